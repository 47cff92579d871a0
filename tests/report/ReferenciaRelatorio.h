#pragma once

#include "Relatorio_Movimentacao.h"

#include "reporting/Page.h"

#include <QStringList>

// Opens the reference statement (sql/Q_Relatorio.sql) with the open report's criteria,
// fragments switched as the report switches its own.
void abreReferencia(dbe::Query& referencia, RelatorioMovimentacao& relatorio);

// The open report laid out twice at one print time: from the reference statement
// (sql/Q_Relatorio.sql, with its windows) and from the report's own rows. Both layouts
// run the report's handlers, so the per-material summary is the same in both.
struct DuasImpressoes {
    reporting::Document referencia;
    reporting::Document relatorio;
};
DuasImpressoes imprimeComAReferencia(RelatorioMovimentacao& relatorio);

// Where two documents differ: the page count, then, page by page, every item (text with
// its place, size and weight; lines, shading, pictures by place), the first limite.
QStringList diferencas(const reporting::Document& esperado, const reporting::Document& obtido,
                       int limite = 20);

#pragma once

#include "Criterios_Movimentacao.h"
#include "Exporta_Movimentacao.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace cli {

// One run as the command line asks for it.
struct Pedido {
    QString database;  // "sqlite:FILE" or "postgresql:CONNINFO"
    CriteriosMovimentacao criterios;
    QString saida;
    FormatoSaida formato = FormatoSaida::Pdf;
};

// Parses the arguments (the program name first). Returns the run, or none after writing
// the reason, in the user's words, to erro.
std::optional<Pedido> leArgumentos(const QStringList& argumentos, const QString& databasePadrao,
                                   QString& erro);

QString textoDeAjuda();

// Connects, validates the criteria as the window does and writes the report. Messages go
// to mensagem; progresso is told pages (PDF) or rows read (XLSX, CSV). interrompido is
// asked while the statement runs and at every page or row: true stops the run, and nothing
// is written. Returns the exit status: 0 on success, 1 when a criterion was refused or the
// report failed, kInterrompido when it was stopped.
constexpr int kInterrompido = 130;  // as a shell reports a program ended by Ctrl+C
int executa(const Pedido& pedido, const std::function<void(const QString&)>& mensagem,
            const std::function<void(int)>& progresso, const std::function<bool()>& interrompido);

}  // namespace cli

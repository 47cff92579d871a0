#pragma once

#include "core/DateTime.h"
#include "core/Variant.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

namespace dbe {
class Query;
}

// Shared routines of the module. Each database routine runs its own query on "Data_Base"
// and passes database failures on unchanged.

// Connection parameters the host left in orvek.orvek_session (names "*BDE*" + parameter),
// as NAME=VALUE lines each ended by CR LF; the rows are deleted after reading.
QString GetParametrosSessao();

// The company's legal name upper-cased (a-z only); "<Todas>" for codes of 0 or less.
QString GetNomeEmpresa(double codigo);

// The current company's logo; none on any failure (no row, null, not a bitmap, database error).
std::optional<QImage> GetLogotipoEmpresa();

// resultColumn of the first row of table whose keyColumn equals key (bound as text);
// extra, when not empty, is added as "AND (extra)". Null when there is no row.
core::Variant GetValorCampo(const QString& tabela, const QString& campoResultado, const QString& campoChave,
                            const QString& condicao, const core::Variant& chave);

// The session's current company as a 32-bit integer variant; 0 when none is set.
core::Variant GetEmpresaAtual();

// The database server's clock.
core::DateTime GetDataHoraServidor();

// Value-list transfer table ORVEK.CLAUSULA_IN.
void DeleteClausulaIn(int chave);
// Adds one row; raises "Tipo de dado inválido!" for a kind with no column, sending nothing.
void InsertClausulaIn(int chave, const core::Variant& valor);

// texto with every occurrence of procura replaced by troca, left to right, without overlap.
QString SubstituiTexto(const QString& texto, const QString& procura, const QString& troca);

// Switches the named optional fragments of the statement on or off by rewriting its text.
void HabilitaTrechosSQL(dbe::Query& consulta, const QStringList& nomes, bool habilitar);

// Whether the action is allowed on the window; every action is allowed in this module.
bool PermiteAcao(const QString& acao, const QString& janela);

// ORVEK.PKG_ERRO and ORVEK_FIS.PKG_INCONSISTENCIA_CONTABIL.

#include "Functions.h"

namespace orvek::server {
namespace {

constexpr qsizetype kDetailLength = 200;

// The user's wording of a raw error text: the message of the first known pattern found in
// it (orvek__erro_padrao), else a general message followed by the first line of the text.
void mensagemErro(Connection& c, sqlite3_context* context, sqlite3_value** args)
{
    const auto raw = valueText(args[0]);
    if (!raw) {
        sqlite3_result_null(context);
        return;
    }
    {
        auto known = c.run("SELECT mensagem FROM orvek__erro_padrao"
                           " WHERE instr(lower(?1), lower(padrao)) > 0 ORDER BY ordem LIMIT 1");
        sqlite3_bind_value(known.get(), 1, args[0]);
        if (known.step()) {
            sqlite3_result_value(context, sqlite3_column_value(known.get(), 0));
            return;
        }
    }
    QString detail = raw->section(u'\n', 0, 0).trimmed();
    if (detail.size() > kDetailLength)
        detail = detail.left(kDetailLength) + QStringLiteral("...");
    resultText(context, QStringLiteral("Ocorreu um erro no banco de dados.\n") + detail);
}

// Removes the recorded inconsistencies of the current company (of every company when the
// session has none).
void clearRecorded(const Connection& c)
{
    execute(c.db(),
            "DELETE FROM orvek_fis__inconsistencia_contabilizacao"
            " WHERE ?1 IS NULL OR codigo_empresa = ?1",
            {c.empresa});
}

// Records the accounting inconsistencies of the current company (of every company when the
// session has none), replacing what was recorded before for it:
//   - an entry (other than a transfer) of positive quantity without a positive unit value
//     cannot be posted at cost;
//   - a movement after which the warehouse balance is negative leaves the stock account
//     with a credit balance.
void gravaInconsistencia(Connection& c, sqlite3_context* context, sqlite3_value**)
{
    clearRecorded(c);
    execute(c.db(),
            "INSERT INTO orvek_fis__inconsistencia_contabilizacao"
            "       (codigo_empresa, data, chave, especie, documento, descricao_erro)"
            "SELECT codigo_empresa, data_saldo, sequencial_material, especie, documento,"
            "       'Entrada sem valor unitário: material ' || codigo_material"
            "       || ', almoxarifado ' || codigo_almoxarifado || '.'"
            "  FROM orvek_mat__conta_corrente_estoque"
            " WHERE (?1 IS NULL OR codigo_empresa = ?1)"
            "   AND operacao = 'E' AND especie NOT IN ('TRA', 'TRM') AND quantidade > 0"
            "   AND (valor_unitario IS NULL OR valor_unitario <= 0)"
            " UNION ALL "
            "SELECT codigo_empresa, data_saldo, sequencial_material, especie, documento,"
            "       'Saldo negativo do material ' || codigo_material || ' no almoxarifado '"
            "       || codigo_almoxarifado || ' após o movimento: '"
            "       || replace(printf('%.2f', saldo_almoxarifado), '.', ',') || '.'"
            "  FROM orvek_mat__conta_corrente_estoque"
            " WHERE (?1 IS NULL OR codigo_empresa = ?1) AND saldo_almoxarifado < 0",
            {c.empresa});
    sqlite3_result_null(context);
}

void zeraInconsistencia(Connection& c, sqlite3_context* context, sqlite3_value**)
{
    clearRecorded(c);
    sqlite3_result_null(context);
}

}  // namespace

void registerPackageFunctions(sqlite3* db, const std::shared_ptr<Connection>& connection)
{
    addFunction(db, connection, "orvek__pkg_erro__mensagem_erro", 1, mensagemErro);
    addFunction(db, connection, "orvek_fis__pkg_inconsistencia_contabil__grava_inconsistencia", 0,
                gravaInconsistencia);
    addFunction(db, connection, "orvek_fis__pkg_inconsistencia_contabil__zera_inconsistencia", 0,
                zeraInconsistencia);
}

}  // namespace orvek::server

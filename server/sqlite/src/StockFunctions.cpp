// Balances and average costs of the stock ledger (orvek_mat__conta_corrente_estoque).
//
// Every movement row carries running figures, so each function below is one indexed seek
// for the last movement before (or up to) the date, in ledger order (DATA_SALDO, then
// SEQUENCIAL_MATERIAL):
//   SALDO_ANTERIOR(material, almoxarifado, data)      balance after the last movement with
//                                                     DATA_SALDO < data
//   ESTOQUE_ATUAL_ALMOXARIFADO(material, almox, data) the same with DATA_SALDO <= data
//   CUSTO_MEDIO(material, data, empresa)              average cost after the last movement
//                                                     of the material in the company with
//                                                     DATA_SALDO <= data
//   CUSTO_MEDIO_ANTERIOR(material, data, empresa)     the same with DATA_SALDO < data
// Each gives NULL when no movement qualifies.
//
// Average cost rules (moving weighted average per material and company, all warehouses):
//   - An entry with a unit value and a quantity > 0 recomputes it, when the company's
//     quantity after the entry is > 0, as (base * average + quantity * unit) / (base +
//     quantity), where base is the quantity before the entry. Stock at or below zero
//     carries no value, and stock whose cost is still unknown neither: base is then 0 and
//     the average restarts at the entry's unit value.
//   - An entry that leaves the company's quantity at or below zero, an entry without unit
//     value or of quantity 0, every exit and every transfer between warehouses (TRA, TRM,
//     which keep the company's stock) leave the average unchanged.
//   - Before the first entry with a value the average is unknown (NULL).

#include "Decimal.h"
#include "Functions.h"

#include <vector>

namespace orvek::server {
namespace {

// Binds the date argument in stored form at index 3 (a date may also come as text in the
// session's form); false for NULL.
bool bindDate(const Connection& c, sqlite3_stmt* statement, sqlite3_value* value)
{
    // Read the type first: reading a number as text may change it.
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL)
        return false;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    if (type == SQLITE_TEXT && isStoredDate(bytes, sqlite3_value_bytes(value))) {
        sqlite3_bind_value(statement, 3, value);
        return true;
    }
    const QString text = *valueText(value);
    const auto date = type == SQLITE_TEXT ? parseDate(text, c.nls) : std::nullopt;
    if (!date)
        throw FunctionError(QStringLiteral("invalid date: '%1'").arg(text));
    const QByteArray utf8 = date->toUtf8();
    sqlite3_bind_text(statement, 3, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    return true;
}

// Binds (key1, key2, date) to lookup and returns its single column, or NULL without a row.
void seek(Connection& c, sqlite3_context* context, const char* lookup, sqlite3_value* key1,
          sqlite3_value* key2, sqlite3_value* date)
{
    auto run = c.run(lookup);
    if (!bindDate(c, run.get(), date) || sqlite3_value_type(key1) == SQLITE_NULL
        || sqlite3_value_type(key2) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_bind_value(run.get(), 1, key1);
    sqlite3_bind_value(run.get(), 2, key2);
    if (run.step())
        sqlite3_result_value(context, sqlite3_column_value(run.get(), 0));
    else
        sqlite3_result_null(context);
}

void saldoAnterior(Connection& c, sqlite3_context* context, sqlite3_value** args)
{
    seek(c, context,
         "SELECT saldo_almoxarifado FROM orvek_mat__conta_corrente_estoque"
         " WHERE codigo_material = ?1 AND codigo_almoxarifado = ?2 AND data_saldo < ?3"
         " ORDER BY data_saldo DESC, sequencial_material DESC LIMIT 1",
         args[0], args[1], args[2]);
}

void estoqueAtualAlmoxarifado(Connection& c, sqlite3_context* context, sqlite3_value** args)
{
    seek(c, context,
         "SELECT saldo_almoxarifado FROM orvek_mat__conta_corrente_estoque"
         " WHERE codigo_material = ?1 AND codigo_almoxarifado = ?2 AND data_saldo <= ?3"
         " ORDER BY data_saldo DESC, sequencial_material DESC LIMIT 1",
         args[0], args[1], args[2]);
}

void custoMedio(Connection& c, sqlite3_context* context, sqlite3_value** args)
{
    seek(c, context,
         "SELECT custo_medio FROM orvek_mat__conta_corrente_estoque"
         " WHERE codigo_material = ?1 AND codigo_empresa = ?2 AND data_saldo <= ?3"
         " ORDER BY data_saldo DESC, sequencial_material DESC LIMIT 1",
         args[0], args[2], args[1]);
}

void custoMedioAnterior(Connection& c, sqlite3_context* context, sqlite3_value** args)
{
    seek(c, context,
         "SELECT custo_medio FROM orvek_mat__conta_corrente_estoque"
         " WHERE codigo_material = ?1 AND codigo_empresa = ?2 AND data_saldo < ?3"
         " ORDER BY data_saldo DESC, sequencial_material DESC LIMIT 1",
         args[0], args[2], args[1]);
}

struct CompanyFigures {
    double quantity = 0;
    std::optional<double> averageCost;

    void apply(const char* operation, const char* kind, double moved, std::optional<double> unitValue)
    {
        if (operation[0] != 'E') {
            quantity = decimalSum(quantity, -moved);
            return;
        }
        const bool transfer = qstrcmp(kind, "TRA") == 0 || qstrcmp(kind, "TRM") == 0;
        if (!transfer && unitValue && moved > 0 && quantity + moved > 0) {
            const double base = averageCost && quantity > 0 ? quantity : 0.0;
            averageCost = (base * averageCost.value_or(0.0) + moved * *unitValue) / (base + moved);
        }
        quantity = decimalSum(quantity, moved);
    }
};

std::optional<double> optionalDouble(sqlite3_stmt* statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_double(statement, column);
}

void bindValues(StatementRun& run, std::initializer_list<sqlite3_value*> values)
{
    int index = 0;
    for (sqlite3_value* v : values)
        sqlite3_bind_value(run.get(), ++index, v);
}

// Trigger helper, for the movement just inserted (sequencial, material, almoxarifado,
// empresa, data, operacao, quantidade):
//   - its warehouse balance continues from the movement before it, and every later
//     movement of the material in the warehouse shifts by its signed quantity;
//   - saldo_empresa and custo_medio are walked from the movement before it through every
//     later movement of the material in the company (the average is not additive).
void registraMovimento(Connection& c, sqlite3_context* context, sqlite3_value** args)
{
    sqlite3_value* const sequence = args[0];
    sqlite3_value* const material = args[1];
    sqlite3_value* const warehouse = args[2];
    sqlite3_value* const company = args[3];
    sqlite3_value* const date = args[4];
    const bool entry = qstrcmp(reinterpret_cast<const char*>(sqlite3_value_text(args[5])), "E") == 0;
    const double signedQuantity = (entry ? 1.0 : -1.0) * sqlite3_value_double(args[6]);

    double warehouseBalance = signedQuantity;
    {
        auto before = c.run("SELECT saldo_almoxarifado FROM orvek_mat__conta_corrente_estoque"
                            " WHERE codigo_material = ?1 AND codigo_almoxarifado = ?2"
                            "   AND (data_saldo, sequencial_material) < (?3, ?4)"
                            " ORDER BY data_saldo DESC, sequencial_material DESC LIMIT 1");
        bindValues(before, {material, warehouse, date, sequence});
        if (before.step())
            warehouseBalance = decimalSum(warehouseBalance, sqlite3_column_double(before.get(), 0));
    }
    {
        auto shift = c.run("UPDATE orvek_mat__conta_corrente_estoque SET saldo_almoxarifado = "
                           "orvek__soma_decimal(saldo_almoxarifado, ?5)"
                           " WHERE codigo_material = ?1 AND codigo_almoxarifado = ?2"
                           "   AND (data_saldo, sequencial_material) > (?3, ?4)");
        bindValues(shift, {material, warehouse, date, sequence});
        sqlite3_bind_double(shift.get(), 5, signedQuantity);
        shift.step();
    }

    CompanyFigures figures;
    {
        auto before = c.run("SELECT saldo_empresa, custo_medio FROM orvek_mat__conta_corrente_estoque"
                            " WHERE codigo_material = ?1 AND codigo_empresa = ?2"
                            "   AND (data_saldo, sequencial_material) < (?3, ?4)"
                            " ORDER BY data_saldo DESC, sequencial_material DESC LIMIT 1");
        bindValues(before, {material, company, date, sequence});
        if (before.step()) {
            figures.quantity = sqlite3_column_double(before.get(), 0);
            figures.averageCost = optionalDouble(before.get(), 1);
        }
    }
    struct Result {
        qint64 sequence;
        CompanyFigures figures;
    };
    std::vector<Result> results;  // written after the read ends
    {
        auto from = c.run("SELECT sequencial_material, operacao, especie, quantidade, valor_unitario"
                          "  FROM orvek_mat__conta_corrente_estoque"
                          " WHERE codigo_material = ?1 AND codigo_empresa = ?2"
                          "   AND (data_saldo, sequencial_material) >= (?3, ?4)"
                          " ORDER BY data_saldo, sequencial_material");
        bindValues(from, {material, company, date, sequence});
        while (from.step()) {
            sqlite3_stmt* s = from.get();
            figures.apply(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
                          reinterpret_cast<const char*>(sqlite3_column_text(s, 2)),
                          sqlite3_column_double(s, 3), optionalDouble(s, 4));
            results.push_back({sqlite3_column_int64(s, 0), figures});
        }
    }
    const qint64 inserted = sqlite3_value_int64(sequence);
    for (const Result& r : results) {
        auto write = c.run("UPDATE orvek_mat__conta_corrente_estoque"
                           "   SET saldo_empresa = ?2, custo_medio = ?3, saldo_almoxarifado = coalesce(?4, "
                           "saldo_almoxarifado)"
                           " WHERE sequencial_material = ?1");
        sqlite3_bind_int64(write.get(), 1, r.sequence);
        sqlite3_bind_double(write.get(), 2, r.figures.quantity);
        if (r.figures.averageCost)
            sqlite3_bind_double(write.get(), 3, *r.figures.averageCost);
        if (r.sequence == inserted)
            sqlite3_bind_double(write.get(), 4, warehouseBalance);
        write.step();
    }
    sqlite3_result_null(context);
}

}  // namespace

void registerStockFunctions(sqlite3* db, const std::shared_ptr<Connection>& connection)
{
    addFunction(db, connection, "orvek_mat__saldo_anterior", 3, saldoAnterior);
    addFunction(db, connection, "orvek_mat__estoque_atual_almoxarifado", 3, estoqueAtualAlmoxarifado);
    addFunction(db, connection, "orvek_mat__custo_medio", 3, custoMedio);
    addFunction(db, connection, "orvek_mat__custo_medio_anterior", 3, custoMedioAnterior);
    addFunction(db, connection, "orvek_mat__registra_movimento", 7, registraMovimento);
}

}  // namespace orvek::server

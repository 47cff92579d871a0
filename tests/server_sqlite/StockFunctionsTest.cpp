/*
 * Checks the SQL functions that derive stock balances and average costs from a ledger of
 * movements, along with the ledger's refusal of changes and the view over it. The StockFunctions
 * fixture seeds the catalogue, then inserts kLedger in sequence order, and the tests query figures
 * worked out by hand. Where a figure does not exist the functions give NULL, which arrives as an
 * invalid QVariant and is kept distinct from zero. StockLedger builds two databases of its own to
 * compare insertion orders.
 */
#include "SqliteTestDb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// One ledger row for company 1. The operation "E" adds the quantity to the warehouse and "S" takes
// it away, so quantity itself stays positive.
struct Movement {
    int seq;
    const char* date;
    const char* operation;
    double quantity;
    // An invalid QVariant is bound as NULL, which is how the exits without a price are stored.
    QVariant unit;
    int warehouse;
    const char* kind;
    // Last and defaulted, so the kLedger rows can leave it out; only the test on material 11 sets
    // it.
    int material = 10;
};

// Material 10, company 1, warehouses 1 and 2; figures worked out by hand:
//   seq date        move                 wh1  wh2  company qty  average
//   1   2024-01-10  E 10 @ 5   wh1        10        10          5
//   2   2024-01-15  E 10 @ 8   wh2             10   20          6.5
//   3   2024-01-20  S  4       wh1         6        16          6.5
//   4   2024-02-01  E  4 @ 10  wh1        10        20          7.2   (16*6.5 + 40) / 20
//   5   2024-02-01  S  3 TRA   wh1         7        17          7.2
//   6   2024-02-01  E  3 @ 99 TRA wh2          13   20          7.2   transfers keep it
//   7   2024-03-01  S 30       wh2            -17  -10          7.2
//   8   2024-03-05  E 15 @ 4   wh2             -2    5          4     stock below zero has no value
const std::vector<Movement> kLedger = {
    {1, "2024-01-10", "E", 10, 5.0, 1, "NFE"},
    {2, "2024-01-15", "E", 10, 8.0, 2, "NFE"},
    {3, "2024-01-20", "S", 4, QVariant(), 1, "REQ"},
    {4, "2024-02-01", "E", 4, 10.0, 1, "AJE"},
    {5, "2024-02-01", "S", 3, 7.2, 1, "TRA"},
    {6, "2024-02-01", "E", 3, 99.0, 2, "TRA"},
    {7, "2024-03-01", "S", 30, QVariant(), 2, "REQ"},
    {8, "2024-03-05", "E", 15, 4.0, 2, "NFE"},
};

// Rows that others refer to go in first: companies, unit, family and group come before the
// materials and warehouses that name their codes. Company 2 gets no warehouse and no movements,
// which lets a test ask for a company without any figures.
void seedCatalogue(Db& db)
{
    db.exec("INSERT INTO orvek_fis__empresa (codigo_empresa, razao_social) VALUES (1, 'Alfa'), (2, 'Beta')");
    db.exec("INSERT INTO orvek_mat__unidade_medida VALUES ('UN', 'Unidade')");
    db.exec("INSERT INTO orvek_mat__familia VALUES (1, 'Ferragens')");
    db.exec("INSERT INTO orvek_mat__grupo VALUES (1, 1, 'Parafusos')");
    db.exec("INSERT INTO orvek_mat__material (codigo_material, nome, codigo_unidade_medida, codigo_familia,"
            " codigo_grupo) VALUES (10, 'PARAFUSO', 'UN', 1, 1), (11, 'PORCA', 'UN', 1, 1)");
    db.exec("INSERT INTO orvek_mat__almoxarifado (codigo_almoxarifado, codigo_empresa, nome, descricao)"
            " VALUES (1, 1, 'Central', 'Central'), (2, 1, 'Obra', 'Obra')");
}

// Company 1 and the document text are fixed in the statement, so the eight bound values follow the
// column order with those two skipped.
void insert(Db& db, const Movement& m)
{
    db.exec("INSERT INTO orvek_mat__conta_corrente_estoque (sequencial_material, codigo_empresa,"
            " codigo_material, codigo_almoxarifado, data_saldo, documento, operacao, especie, quantidade,"
            " valor_unitario) VALUES (?1, 1, ?2, ?3, ?4, 'DOC', ?5, ?6, ?7, ?8)",
            {m.seq, m.material, m.warehouse, m.date, m.operation, m.kind, m.quantity, m.unit});
}

// Compares a figure that may be NULL. Validity is checked first, because an invalid QVariant
// converts to 0.0 and would pass for a real zero. The tolerance allows for averages such as 7.2,
// which binary floating point cannot hold exactly.
void expectFigure(const QVariant& got, const QVariant& expected, const std::string& where)
{
    ASSERT_EQ(got.isValid(), expected.isValid()) << where;
    if (got.isValid()) {
        EXPECT_NEAR(got.toDouble(), expected.toDouble(), 1e-9) << where;
    }
}

// The two balance functions take material, warehouse and date; the two cost functions below take
// material, date and company, since the average is kept across the warehouses.
const char* const kSaldoAnterior = "SELECT orvek_mat__saldo_anterior(?1, ?2, ?3)";
const char* const kEstoqueAtual = "SELECT orvek_mat__estoque_atual_almoxarifado(?1, ?2, ?3)";
const char* const kCustoMedio = "SELECT orvek_mat__custo_medio(?1, ?2, ?3)";
const char* const kCustoMedioAnterior = "SELECT orvek_mat__custo_medio_anterior(?1, ?2, ?3)";

class StockFunctions : public ::testing::Test {
protected:
    void SetUp() override
    {
        seedCatalogue(db);
        for (const Movement& m : kLedger)
            insert(db, m);
    }
    // Declared before db, so the file exists when the connection opens and the connection closes
    // before the temporary folder goes.
    ServerFile file;
    Db db{file.path()};
};

// The "anterior" balance leaves out the movements of the given day and the "atual" one includes
// them. For warehouse 1 on 2024-02-01 that is 10 - 4 = 6 before the day, and 6 + 4 - 3 = 7 with
// it. A time of day counts too: 23:59:59 on 2024-03-04 still precedes the entry of 2024-03-05, so
// warehouse 2 stands at 13 - 30 = -17.
TEST_F(StockFunctions, BalancesBeforeAndAtADate)
{
    struct Case {
        const char* sql;
        int warehouse;
        const char* date;
        QVariant expected;
    } cases[] = {
        {kSaldoAnterior, 1, "2024-01-10", QVariant()},  // nothing before the first movement
        {kSaldoAnterior, 1, "2024-01-11", 10},
        {kEstoqueAtual, 1, "2024-01-09", QVariant()},
        {kEstoqueAtual, 1, "2024-01-10", 10},
        {kEstoqueAtual, 1, "2024-01-20", 6},
        {kSaldoAnterior, 1, "2024-02-01", 6},
        {kEstoqueAtual, 1, "2024-02-01", 7},
        {kEstoqueAtual, 2, "2024-02-01", 13},
        {kEstoqueAtual, 2, "2024-03-01", -17},
        {kSaldoAnterior, 2, "2024-03-05", -17},
        {kEstoqueAtual, 2, "2025-12-31", -2},
        {kEstoqueAtual, 2, "2024-03-04 23:59:59", -17},
        {kSaldoAnterior, 1, "2024-02-01 00:00:00", 6},  // midnight is the plain date
    };
    for (const Case& c : cases)
        expectFigure(db.value(c.sql, {10, c.warehouse, c.date}), c.expected,
                     std::string(c.sql) + " wh " + std::to_string(c.warehouse) + " " + c.date);
}

// The same split by day holds for the cost: on 2024-02-01 the earlier average is 6.5 and the
// current one 7.2. Before the first valued entry the result is NULL rather than 0.
TEST_F(StockFunctions, AverageCostMovesWithValuedEntriesOnly)
{
    struct Case {
        const char* sql;
        const char* date;
        QVariant expected;
    } cases[] = {
        {kCustoMedio, "2024-01-09", QVariant()},
        {kCustoMedio, "2024-01-10", 5.0},
        {kCustoMedioAnterior, "2024-01-15", 5.0},
        {kCustoMedio, "2024-01-15", 6.5},
        {kCustoMedio, "2024-01-20", 6.5},       // an exit keeps it
        {kCustoMedioAnterior, "2024-02-01", 6.5},
        {kCustoMedio, "2024-02-01", 7.2},       // the transfer pair at 99 does not move it
        {kCustoMedio, "2024-03-01", 7.2},
        {kCustoMedio, "2024-03-05", 4.0},       // after stock below zero, restarts at the entry
        {kCustoMedioAnterior, "2024-01-10", QVariant()},
    };
    // The company arrives as a floating-point number, as the module binds it.
    for (const Case& c : cases)
        expectFigure(db.value(c.sql, {10, c.date, 1.0}), c.expected, std::string(c.sql) + " " + c.date);
    // Company 2 is in the catalogue but has no movements, so the stock of company 1 must not leak
    // into its average.
    EXPECT_FALSE(db.value(kCustoMedio, {10, "2024-12-31", 2}).isValid()) << "other company";
}

TEST_F(StockFunctions, AverageCostUnknownUntilStockAboveZeroIsValued)
{
    // Exit first, then an entry that only covers the shortfall, then a valued entry.
    insert(db, {20, "2024-05-01", "S", 5, QVariant(), 1, "REQ", 11});
    // The stock goes from -5 to 0, so nothing is left to carry a value and the average stays NULL.
    insert(db, {21, "2024-05-02", "E", 5, 2.0, 1, "NFE", 11});
    // The stock goes from 0 to 5, all of it at 3.0. Had the entry at 2.0 been counted, the average
    // would come out below 3.
    insert(db, {22, "2024-05-03", "E", 5, 3.0, 1, "NFE", 11});
    EXPECT_FALSE(db.value(kCustoMedio, {11, "2024-05-02", 1}).isValid());
    EXPECT_DOUBLE_EQ(db.value(kCustoMedio, {11, "2024-05-03", 1}).toDouble(), 3.0);
}

// A NULL argument gives NULL and no error, whereas text that cannot be read as a date makes the
// statement fail.
TEST_F(StockFunctions, NullArgumentsGiveNullAndBadDatesFail)
{
    EXPECT_FALSE(db.value(kSaldoAnterior, {10, 1, QVariant()}).isValid());
    EXPECT_FALSE(db.value(kCustoMedio, {QVariant(), "2024-12-31", 1}).isValid());
    EXPECT_NE(db.error(kEstoqueAtual, {10, 1, "31/12/2024"}).find("invalid date"), std::string::npos)
        << "day-first text needs the session's settings";
    // This changes how the same connection reads dates, so it has to follow the failing check
    // above. The same text then reads as 31 December 2024, when warehouse 1 holds 7.
    db.exec("SELECT orvek__set_nls_parameters()");
    EXPECT_EQ(db.value(kEstoqueAtual, {10, 1, "31/12/2024"}).toDouble(), 7);
}

TEST(StockLedger, InsertedOutOfDateOrderGivesTheSameFigures)
{
    // An entry dated before most of the ledger, inserted last in one database and in date
    // order in the other. By hand: balance of wh1 becomes 17 at the end, and the average
    // after it is (10*5 + 10*11) / 20 = 8.
    std::vector<Movement> ledger = kLedger;
    ledger.push_back({9, "2024-01-12", "E", 10, 11.0, 1, "NFE"});
    std::vector<Movement> byDate = ledger;
    // Text order equals date order for year-first dates. The stable sort keeps movements 4, 5 and
    // 6, all of 2024-02-01, in their sequence.
    std::stable_sort(byDate.begin(), byDate.end(),
                     [](const Movement& a, const Movement& b) { return qstrcmp(a.date, b.date) < 0; });
    // Among others, the three movements of 2024-02-01 arrive as 6, 5, 4, so the figures cannot
    // depend on the order of insertion within a day either.
    std::vector<Movement> reversed(ledger.rbegin(), ledger.rend());

    ServerFile inOrder, outOfOrder;
    Db a(inOrder.path()), b(outOfOrder.path());
    seedCatalogue(a);
    seedCatalogue(b);
    for (const Movement& m : byDate)
        insert(a, m);
    for (const Movement& m : reversed)
        insert(b, m);

    // Warehouse 1 ended at 7 without the extra entry, and 7 + 10 = 17.
    EXPECT_EQ(b.value(kEstoqueAtual, {10, 1, "2024-12-31"}).toDouble(), 17);
    EXPECT_DOUBLE_EQ(b.value(kCustoMedio, {10, "2024-01-12", 1}).toDouble(), 8.0);
    for (const char* date : {"2024-01-10", "2024-01-12", "2024-01-15", "2024-01-20", "2024-02-01",
                             "2024-03-01", "2024-03-05", "2024-12-31"}) {
        // Balances are sums of whole quantities and are compared exactly; the averages below go
        // through the tolerance of expectFigure. On 2024-01-10 the earlier figures must be NULL in
        // both databases.
        for (const char* sql : {kSaldoAnterior, kEstoqueAtual})
            for (int wh : {1, 2})
                EXPECT_EQ(a.value(sql, {10, wh, date}), b.value(sql, {10, wh, date})) << sql << " " << date;
        for (const char* sql : {kCustoMedio, kCustoMedioAnterior})
            expectFigure(b.value(sql, {10, date, 1}), a.value(sql, {10, date, 1}), std::string(sql) + " " + date);
    }
}

// Both statements must be refused with the ledger's own message. If one succeeded, error would
// return an empty string, the search would find nothing and the test would fail.
TEST_F(StockFunctions, LedgerOnlyGrows)
{
    EXPECT_NE(db.error("UPDATE orvek_mat__conta_corrente_estoque SET quantidade = 1 WHERE sequencial_material = 1")
                  .find("append-only"),
              std::string::npos);
    EXPECT_NE(db.error("DELETE FROM orvek_mat__conta_corrente_estoque WHERE sequencial_material = 1").find("append-only"),
              std::string::npos);
}

TEST_F(StockFunctions, ViewCarriesTheReportColumns)
{
    // Warehouse 2 has movements 2, 6, 7 and 8; the first is dated in January, so three fall within
    // the range.
    EXPECT_EQ(db.value("SELECT count(*) FROM orvek_mat__v_conta_corrente_estoque"
                       " WHERE codigo_familia = 1 AND codigo_grupo = 1 AND descricao_almoxarifado = 'Obra'"
                       " AND data_saldo BETWEEN ?1 AND ?2",
                       {"2024-02-01", "2024-03-31"}).toInt(), 3);
    // Movement 4 is 4 units at 10, hence 40.
    EXPECT_DOUBLE_EQ(db.value("SELECT valor_total FROM orvek_mat__v_conta_corrente_estoque"
                              " WHERE sequencial_material = 4").toDouble(), 40.0);
}

}  // namespace

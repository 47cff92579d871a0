// The server contract, held to the same figures on SQLite and PostgreSQL: each test body
// runs once per server, on a fresh database, through the engine's drivers. Statements are
// written in PostgreSQL's form; on SQLite "s.x" becomes "s__x" and "$N" becomes "?N", as
// the dialect adapter emits them.

#include "PgTestDatabase.h"

#include "core/Errors.h"
#include "core/IsoDate.h"
#include "dbe/Driver.h"
#include "server_postgres/PostgresServer.h"
#include "server_sqlite/SqliteServer.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

using dbe::Value;
using ::testing::HasSubstr;

enum class Server { SQLite, PostgreSQL };

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the enum's namespace;
// messages then show the server's name instead of a raw value.
void PrintTo(Server server, std::ostream* out)
{
    *out << (server == Server::SQLite ? "SQLite" : "PostgreSQL");
}

// Turns a statement into the form the chosen server takes. PostgreSQL gets it unchanged; for
// SQLite "orvek_mat.custo_medio($1, $2, $3)" becomes "orvek_mat__custo_medio(?1, ?2, ?3)". The
// replacement works on plain text and does not skip quoted literals, so a literal holding "orvek."
// would change as well.
QString backendText(Server server, const QString& sql)
{
    if (server == Server::PostgreSQL)
        return sql;
    // Only these five schema names are rewritten, in either case, and the captured name keeps its
    // case: "ORVEK.CLAUSULA_IN" becomes "ORVEK__CLAUSULA_IN". A new schema has to be added here,
    // or its statements reach SQLite with the dot.
    static const QRegularExpression schema(QStringLiteral("\\b(orvek(?:_mat|_fis|_ger|_fin)?)\\."),
                                           QRegularExpression::CaseInsensitiveOption);
    // Takes all the digits of the number, so "$10" would become "?10".
    static const QRegularExpression placeholder(QStringLiteral("\\$(\\d+)"));
    return QString(sql).replace(schema, QStringLiteral("\\1__")).replace(placeholder, QStringLiteral("?\\1"));
}

// One connection to one server, with every statement passing through value(). Company, value lists
// and role belong to the connection, so a test that compares two users opens two of these on the
// same database.
class Session {
public:
    // serverName is a file path for SQLite and a libpq connection string for PostgreSQL; both
    // travel as the SERVER NAME parameter. The SQLite driver has to be registered first, which
    // newDatabase() does.
    Session(Server server, const QString& serverName) : server_(server)
    {
        dbe::ParamList params;
        params.setValue(QStringLiteral("SERVER NAME"), serverName);
        conn_ =
            dbe::driver(server == Server::SQLite ? QStringLiteral("SQLITE") : QStringLiteral("POSTGRESQL"))
                .connect(params);
    }
    // First column of the first row (null when there is none).
    Value value(const QString& sql, const std::vector<Value>& args = {})
    {
        auto s = conn_->prepare(backendText(server_, sql));
        // Parameter positions start at 1, so args[0] fills $1.
        for (size_t i = 0; i < args.size(); ++i)
            s->bind(static_cast<int>(i) + 1, args[i]);
        s->execute();
        // A statement without a result set, such as an INSERT, has no column to read and gives a
        // null Value, as an empty result does. A caller that must tell null from no row has to
        // count rows instead.
        return s->next() && s->columnCount() > 0 ? s->column(0) : Value();
    }
    // Goes through value(), so a SELECT run for its effect, such as the one that sets the company,
    // also has its first row fetched.
    void exec(const QString& sql, const std::vector<Value>& args = {}) { value(sql, args); }
    QString error(const QString& sql, const std::vector<Value>& args = {})
    {
        // Only core::DatabaseError is turned into text; any other exception goes on to the test
        // and fails it.
        try {
            exec(sql, args);
        } catch (const core::DatabaseError& e) {
            return e.message();
        }
        // An empty string stands for success, which is why tests compare with QString() or check
        // isEmpty().
        return {};
    }
    // The message the user is shown for the failure of sql ("" when it succeeded).
    QString shownError(const QString& sql, const std::vector<Value>& args = {})
    {
        // The translation runs on the same connection right after the failure, so a failed
        // statement must leave the connection usable. On success there is no second query and the
        // empty text is returned.
        const QString raw = error(sql, args);
        return raw.isEmpty()
                   ? raw
                   : value(QStringLiteral("SELECT orvek.pkg_erro__mensagem_erro($1)"), {Value::text(raw)})
                         .toString();
    }

private:
    Server server_;
    std::unique_ptr<dbe::Connection> conn_;
};

// Accepts a date with or without a time, as in "2024-03-04 23:59:59". EXPECT_TRUE does not stop
// the test: a literal that cannot be parsed is reported with its text and the run goes on.
Value day(const char* iso)
{
    core::DateTime d;
    EXPECT_TRUE(core::parseIso(QString::fromLatin1(iso), d)) << iso;
    return Value::dateTime(d);
}

// A figure as the shortest decimal that reads back as the same double: "690.6", never
// "690.5999999999992".
QString decimal(const Value& v)
{
    // Null gets a word of its own, so two nulls compare equal as text while null and zero stay
    // different.
    return v.isNull() ? QStringLiteral("null")
                      : QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
}

// Loaded into each database of the Contract fixture, in the order the references need: a group
// must name an existing family. Tests rely on the exact rows: materials 10 and 11, one group, two
// companies, and both warehouses in company 1. The PostgresRole tests run element 0 alone and
// count two companies, so the company insert has to stay first.
const char* const kCatalogue[] = {
    "INSERT INTO orvek_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Alfa'), (2, 'Beta')",
    "INSERT INTO orvek_mat.unidade_medida VALUES ('UN', 'Unidade')",
    "INSERT INTO orvek_mat.familia VALUES (1, 'Ferragens')",
    "INSERT INTO orvek_mat.grupo VALUES (1, 1, 'Parafusos')",
    ("INSERT INTO orvek_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, "
     "codigo_grupo)"
     " VALUES (10, 'PARAFUSO', 'UN', 1, 1), (11, 'PORCA', 'UN', 1, 1)"),
    ("INSERT INTO orvek_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, nome, descricao)"
     " VALUES (1, 1, 'Central', 'Central'), (2, 1, 'Obra', 'Obra')"),
};

// One row of the stock ledger. It is an aggregate filled by position, and the two members with
// defaults come last, so most rows can leave them out; a row for another company has to write the
// material too.
struct Movement {
    int seq;
    const char* date;
    const char* operation;
    const char* quantity;  // decimal text, as a user types it
    const char* unit;      // nullptr: no unit value
    int warehouse;
    const char* kind;
    int material = 10;
    int company = 1;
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
    {1, "2024-01-10", "E", "10", "5", 1, "NFE"},     {2, "2024-01-15", "E", "10", "8", 2, "NFE"},
    {3, "2024-01-20", "S", "4", nullptr, 1, "REQ"},  {4, "2024-02-01", "E", "4", "10", 1, "AJE"},
    {5, "2024-02-01", "S", "3", "7.2", 1, "TRA"},    {6, "2024-02-01", "E", "3", "99", 2, "TRA"},
    {7, "2024-03-01", "S", "30", nullptr, 2, "REQ"}, {8, "2024-03-05", "E", "15", "4", 2, "NFE"},
};

// The two balance functions take material, warehouse, date; the two cost functions further down
// take material, date, company. Cost is a figure of the whole company, so no warehouse is passed.
const char* const kSaldoAnterior = "SELECT orvek_mat.saldo_anterior($1, $2, $3)";
const char* const kEstoqueAtual = "SELECT orvek_mat.estoque_atual_almoxarifado($1, $2, $3)";
// With the date in second place, arguments built for a balance function do not fit here.
const char* const kCustoMedio = "SELECT orvek_mat.custo_medio($1, $2, $3)";
const char* const kCustoMedioAnterior = "SELECT orvek_mat.custo_medio_anterior($1, $2, $3)";

// nullptr becomes a null Value, which is how a movement without a unit value is stored. Other text
// is bound as a double, so "0.7" leaves here as a binary number and the server side has to bring
// it back to the decimal.
Value number(const char* text)
{
    return text ? Value::floating(QString::fromLatin1(text).toDouble()) : Value();
}

// Runs each test body once per server. SetUp makes the default database, connect() opens as many
// connections to it as a test wants, and newDatabase() adds another for tests that compare two
// ledgers.
class Contract : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override
    {
        // Comes before newDatabase(), which for this parameter needs a PostgreSQL server to create
        // a database on.
        if (GetParam() == Server::PostgreSQL)
            ORVEK_REQUIRE_PG();
        db_ = newDatabase();
    }

    // A fresh database of the server with the catalogue; returns its server name.
    QString newDatabase()
    {
        QString name;
        if (GetParam() == Server::SQLite) {
            // Runs for each new SQLite database, so registering has to stand being repeated within
            // one process.
            orvek::server::registerSqliteServer();
            name =
                dirs_.emplace_back(std::make_unique<QTemporaryDir>())->filePath(QStringLiteral("estoque.db"));
            // The same role password as the PostgreSQL databases carry, so the role test can use
            // one constant on both servers.
            orvek::server::createSqliteDatabase(
                name, QString::fromLatin1(orvek::pgtest::PgTestDatabase::kRolePassword));
        } else {
            name = pgDbs_.emplace_back(std::make_unique<orvek::pgtest::PgTestDatabase>())->conninfo();
        }
        // This connection ends with the function. Tests open their own, so nothing set for the
        // connection while the catalogue was loaded can reach them.
        Session s(GetParam(), name);
        for (const char* sql : kCatalogue)
            s.exec(QString::fromLatin1(sql));
        return name;
    }

    // An empty name means the fixture's default database. Each call opens a new connection, so two
    // calls give two independent sessions on the same data.
    Session connect(const QString& database = {}) const
    {
        return Session(GetParam(), database.isEmpty() ? db_ : database);
    }

    static void insert(Session& s, const Movement& m)
    {
        // The document is the literal 'DOC' between $5 and $6, so the nine values below fill the
        // nine placeholders and not the ten columns. Keep the two lists in step when adding a
        // column.
        s.exec(QStringLiteral(
                   "INSERT INTO orvek_mat.conta_corrente_estoque (sequencial_material, codigo_empresa,"
                   " codigo_material, codigo_almoxarifado, data_saldo, documento, operacao, especie,"
                   " quantidade, valor_unitario) VALUES ($1, $2, $3, $4, $5, 'DOC', $6, $7, $8, $9)"),
               {Value::integer(m.seq), Value::integer(m.company), Value::integer(m.material),
                Value::integer(m.warehouse), day(m.date), Value::text(QString::fromLatin1(m.operation)),
                Value::text(QString::fromLatin1(m.kind)), number(m.quantity), number(m.unit)});
    }
    // One statement per movement, in the order of the vector. The test on insertion order depends
    // on this.
    static void insert(Session& s, const std::vector<Movement>& ledger)
    {
        for (const Movement& m : ledger)
            insert(s, m);
    }

    QString db_;

private:
    // These own the databases until the fixture is destroyed; the names returned by newDatabase()
    // are of use only that long. The pointers let the vectors grow without moving the objects
    // themselves.
    std::vector<std::unique_ptr<QTemporaryDir>> dirs_;
    std::vector<std::unique_ptr<orvek::pgtest::PgTestDatabase>> pgDbs_;
};

// Compares a figure that may be absent: nullopt demands a null, not a zero. The tolerance of 1e-9
// allows for averages such as 7.2, which have no exact double.
void expectFigure(const Value& got, std::optional<double> expected, const std::string& where)
{
    // ASSERT ends only this helper, not the calling test, so the remaining cases of a loop still
    // run. It also keeps a null from being read as a number below.
    ASSERT_EQ(got.isNull(), !expected.has_value()) << where;
    if (expected) {
        EXPECT_NEAR(got.toDouble(), *expected, 1e-9) << where;
    }
}

// Both functions give the balance of one warehouse, but saldo_anterior leaves out the given day
// and estoque_atual includes it. For warehouse 1 on 2024-02-01 the first gives 6 and the second 6
// + 4 - 3 = 7. Before the first movement the answer is null rather than 0.
TEST_P(Contract, BalancesBeforeAndAtADate)
{
    Session s = connect();
    insert(s, kLedger);
    struct Case {
        const char* sql;
        int warehouse;
        const char* date;
        std::optional<double> expected;
    } cases[] = {
        {kSaldoAnterior, 1, "2024-01-10", std::nullopt},  // nothing before the first movement
        {kSaldoAnterior, 1, "2024-01-11", 10},
        {kEstoqueAtual, 1, "2024-01-09", std::nullopt},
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
    // The dates with a time check the edges of a day: one second before 2024-03-05 the entry of 15
    // does not count yet, so warehouse 2 still stands at -17.
    for (const Case& c : cases)
        expectFigure(s.value(QString::fromLatin1(c.sql),
                             {Value::integer(10), Value::integer(c.warehouse), day(c.date)}),
                     c.expected, std::string(c.sql) + " wh " + std::to_string(c.warehouse) + " " + c.date);
}

// The average is weighted over the company's stock in all its warehouses: 10 at 5 in warehouse 1
// and 10 at 8 in warehouse 2 give 130 / 20 = 6.5. custo_medio includes the movements of the given
// day; custo_medio_anterior stops before it, so on 2024-01-15 it still gives 5.
TEST_P(Contract, AverageCostMovesWithValuedEntriesOnly)
{
    Session s = connect();
    insert(s, kLedger);
    struct Case {
        const char* sql;
        const char* date;
        std::optional<double> expected;
    } cases[] = {
        {kCustoMedio, "2024-01-09", std::nullopt},
        {kCustoMedio, "2024-01-10", 5.0},
        {kCustoMedioAnterior, "2024-01-15", 5.0},
        {kCustoMedio, "2024-01-15", 6.5},
        {kCustoMedio, "2024-01-20", 6.5},  // an exit keeps it
        {kCustoMedioAnterior, "2024-02-01", 6.5},
        {kCustoMedio, "2024-02-01", 7.2},  // the transfer pair at 99 does not move it
        {kCustoMedio, "2024-03-01", 7.2},
        {kCustoMedio, "2024-03-05", 4.0},  // after stock below zero, restarts at the entry
        {kCustoMedioAnterior, "2024-01-10", std::nullopt},
    };
    // The company arrives as a floating-point number, as the module binds it.
    for (const Case& c : cases)
        expectFigure(
            s.value(QString::fromLatin1(c.sql), {Value::integer(10), day(c.date), Value::floating(1)}),
            c.expected, std::string(c.sql) + " " + c.date);
    // The ledger belongs to company 1. Company 2 has no movement of the material, and its average
    // is null, not company 1's figure.
    EXPECT_TRUE(
        s.value(QString::fromLatin1(kCustoMedio), {Value::integer(10), day("2024-12-31"), Value::integer(2)})
            .isNull())
        << "other company";

    // Exit first, then an entry that only covers the shortfall, then a valued entry.
    insert(s, {{20, "2024-05-01", "S", "5", nullptr, 1, "REQ", 11},
               {21, "2024-05-02", "E", "5", "2", 1, "NFE", 11},
               {22, "2024-05-03", "E", "5", "3", 1, "NFE", 11}});
    // The exit leaves -5 and the entry of 5 brings the stock to exactly 0. With nothing in stock
    // there is no average, although that entry had a price of 2.
    EXPECT_TRUE(
        s.value(QString::fromLatin1(kCustoMedio), {Value::integer(11), day("2024-05-02"), Value::integer(1)})
            .isNull());
    // The stock was 0 before this entry, so its own price of 3 becomes the average and the earlier
    // price of 2 plays no part.
    expectFigure(
        s.value(QString::fromLatin1(kCustoMedio), {Value::integer(11), day("2024-05-03"), Value::integer(1)}),
        3.0, "after the valued entry");
}

// A null argument gives a null result and no error. The second half shows that the reading of a
// text date depends on a setting of the connection, so the same call is made before and after that
// setting.
TEST_P(Contract, NullArgumentsGiveNullAndDayFirstDatesNeedTheSessionSettings)
{
    Session s = connect();
    insert(s, kLedger);
    EXPECT_TRUE(s.value(QString::fromLatin1(kSaldoAnterior), {Value::integer(10), Value::integer(1), Value()})
                    .isNull());
    EXPECT_TRUE(
        s.value(QString::fromLatin1(kCustoMedio), {Value(), day("2024-12-31"), Value::integer(1)}).isNull());
    // Bound as text, which leaves the conversion to the server. With 31 in first place it can be
    // read only as day first, so a month-first reading cannot pass by accident.
    const Value dayFirst = Value::text(QStringLiteral("31/12/2024"));
    EXPECT_EQ(
        s.shownError(QString::fromLatin1(kEstoqueAtual), {Value::integer(10), Value::integer(1), dayFirst}),
        QStringLiteral("Data inválida."));
    // Has to come after the refused call above and on the same connection, since it changes how
    // that connection reads dates.
    s.exec(QStringLiteral("SELECT orvek.set_nls_parameters()"));
    // The closing balance of warehouse 1: every movement of the ledger is earlier than this date.
    expectFigure(
        s.value(QString::fromLatin1(kEstoqueAtual), {Value::integer(10), Value::integer(1), dayFirst}), 7,
        "31/12/2024 after SET_NLS_PARAMETERS");
}

// Figures have to follow the movement dates and not the order of insertion. Two databases receive
// the same nine movements in opposite orders, and each function is then compared between them day
// by day.
TEST_P(Contract, MovementsInsertedOutOfDateOrderGiveTheSameFigures)
{
    // An entry dated before most of the ledger, inserted last in one database and in date
    // order in the other. By hand: balance of wh1 becomes 17 at the end, and the average
    // after it is (10*5 + 10*11) / 20 = 8.
    std::vector<Movement> byDate = kLedger;
    byDate.push_back({9, "2024-01-12", "E", "10", "11", 1, "NFE"});
    // ISO dates sort correctly as text. The stable sort keeps movements of one day in ledger
    // order, so 4, 5 and 6 stay together as written and movement 9 lands between 1 and 2.
    std::stable_sort(byDate.begin(), byDate.end(),
                     [](const Movement& a, const Movement& b) { return qstrcmp(a.date, b.date) < 0; });
    // Turns the order within a day round as well: 6, 5, 4. Exits now arrive before the entries
    // that cover them, so the server has to accept a stock that is negative for a while.
    const std::vector<Movement> reversed(byDate.rbegin(), byDate.rend());

    Session a = connect();
    Session b = connect(newDatabase());
    insert(a, byDate);
    insert(b, reversed);

    // The ledger leaves 7 in warehouse 1 and the added entry brings 10 more.
    expectFigure(b.value(QString::fromLatin1(kEstoqueAtual),
                         {Value::integer(10), Value::integer(1), day("2024-12-31")}),
                 17, "final balance");
    expectFigure(
        b.value(QString::fromLatin1(kCustoMedio), {Value::integer(10), day("2024-01-12"), Value::integer(1)}),
        8.0, "average after the late entry");
    // Covers each day that has a movement and one date after the last, so a wrong figure at any
    // step of the ledger shows up.
    for (const char* date : {"2024-01-10", "2024-01-12", "2024-01-15", "2024-01-20", "2024-02-01",
                             "2024-03-01", "2024-03-05", "2024-12-31"}) {
        for (const char* sql : {kSaldoAnterior, kEstoqueAtual})
            for (int wh : {1, 2}) {
                const std::vector<Value> args = {Value::integer(10), Value::integer(wh), day(date)};
                // Balances have to agree digit by digit as text, nulls included. The averages
                // below are compared within the tolerance of expectFigure instead.
                EXPECT_EQ(decimal(a.value(QString::fromLatin1(sql), args)),
                          decimal(b.value(QString::fromLatin1(sql), args)))
                    << sql << " " << date;
            }
        for (const char* sql : {kCustoMedio, kCustoMedioAnterior}) {
            const std::vector<Value> args = {Value::integer(10), day(date), Value::integer(1)};
            const Value expected = a.value(QString::fromLatin1(sql), args);
            // Carries a null over as nullopt, so where one database has no average the other must
            // have none either.
            expectFigure(b.value(QString::fromLatin1(sql), args),
                         expected.isNull() ? std::nullopt : std::optional<double>(expected.toDouble()),
                         std::string(sql) + " " + date);
        }
    }
}

// Quantities and money are decimals on both servers: balances, sums and rounding give the
// decimal figure, never a binary float's neighbour of it.
TEST_P(Contract, FiguresAreExactDecimals)
{
    // The quantities are chosen to go wrong in binary: as doubles, 0.7 + 0.1 + 0.1 gives
    // 0.8999999999999999. The results are compared as text through decimal(), because a tolerance
    // would hide just that difference.
    Session s = connect();
    insert(s, {{1, "2024-01-02", "E", "0.7", "1.15", 1, "NFE", 11},
               {2, "2024-01-03", "E", "0.1", "1.15", 1, "NFE", 11},
               {3, "2024-01-04", "E", "0.1", "1.15", 1, "NFE", 11},
               {4, "2024-01-05", "E", "1.4", "2.375", 2, "NFE", 11},
               {5, "2024-01-06", "S", "0.3", nullptr, 1, "REQ", 11}});
    // Runs a statement without parameters on s, which is captured by reference, and gives the
    // figure as text.
    const auto figure = [&s](const char* sql) { return decimal(s.value(QString::fromLatin1(sql))); };
    EXPECT_EQ(decimal(s.value(QString::fromLatin1(kEstoqueAtual),
                              {Value::integer(11), Value::integer(1), day("2024-01-04")})),
              QStringLiteral("0.9"));
    // saldo_anterior leaves out the given day, so the date is one day after the exit: 0.9 - 0.3 =
    // 0.6.
    EXPECT_EQ(decimal(s.value(QString::fromLatin1(kSaldoAnterior),
                              {Value::integer(11), Value::integer(1), day("2024-01-07")})),
              QStringLiteral("0.6"));
    // The filter leaves out the entry of 1.4 in warehouse 2 and the exit, so the same three
    // quantities are added, this time by the sum aggregate.
    EXPECT_EQ(figure("SELECT sum(quantidade) FROM orvek_mat.v_conta_corrente_estoque"
                     " WHERE codigo_almoxarifado = 1 AND operacao = 'E'"),
              QStringLiteral("0.9"));
    // The same sum as a window function: the running totals are 0.7, 0.8 and 0.9, and max picks
    // the last. On SQLite a window calls an aggregate in a different way from a plain sum, so it
    // needs a check of its own.
    EXPECT_EQ(
        figure(
            "SELECT max(t) FROM (SELECT sum(quantidade) OVER (ORDER BY sequencial_material) t"
            " FROM orvek_mat.v_conta_corrente_estoque WHERE codigo_almoxarifado = 1 AND operacao = 'E') w"),
        QStringLiteral("0.9"));
    // 1,4 x 2,375 = 3,325 and 0,1 x 1,15 = 0,115: halves round away from zero.
    EXPECT_EQ(figure("SELECT round(valor_total, 2) FROM orvek_mat.v_conta_corrente_estoque WHERE "
                     "sequencial_material = 4"),
              QStringLiteral("3.33"));
    EXPECT_EQ(figure("SELECT round(valor_total, 2) FROM orvek_mat.v_conta_corrente_estoque WHERE "
                     "sequencial_material = 2"),
              QStringLiteral("0.12"));
    // Each line is rounded before it is added. Rounding only the total would give 4.36, from 0.805
    // + 0.115 + 0.115 + 3.325.
    EXPECT_EQ(
        figure(
            "SELECT sum(round(valor_total, 2)) FROM orvek_mat.v_conta_corrente_estoque WHERE operacao = 'E'"),
        QStringLiteral("4.38"));  // 0,81 + 0,12 + 0,12 + 3,33
    // For a negative number, away from zero means down, so adding a half and cutting off would
    // give the wrong answer here.
    EXPECT_EQ(figure("SELECT round(-3.325, 2)"), QStringLiteral("-3.33"));
    // Rounding halves to the even neighbour would give 2.
    EXPECT_EQ(figure("SELECT round(2.5)"), QStringLiteral("3"));
}

// No movement falls between two monthly reports: a movement is dated by its day.
TEST_P(Contract, MovementsAreDatedByTheDay)
{
    Session s = connect();
    insert(s, kLedger);
    // Binds only the date and leaves out the unit value. Both attempts use sequence 30, which
    // works only because the first is refused and leaves no row behind.
    const QString insertAt = QStringLiteral(
        "INSERT INTO orvek_mat.conta_corrente_estoque (sequencial_material, codigo_empresa, codigo_material,"
        " codigo_almoxarifado, data_saldo, documento, operacao, especie, quantidade) VALUES"
        " (30, 1, 10, 1, $1, 'DOC', 'E', 'AJE', 1)");
    EXPECT_EQ(s.shownError(insertAt, {day("2025-12-31 14:00:00")}),
              QStringLiteral("Movimentos de estoque são datados por dia: a data não pode ter hora."));
    // The eight movements of kLedger and nothing more.
    EXPECT_EQ(s.value(QStringLiteral("SELECT count(*) FROM orvek_mat.conta_corrente_estoque")),
              Value::integer(8));

    s.exec(insertAt, {day("2025-12-31")});
    // The upper bound is midnight at the start of 2025-12-31. A movement stored at 14:00 that day
    // would lie beyond it and also before a January report, which is why times are refused.
    EXPECT_EQ(s.value(QStringLiteral("SELECT count(*) FROM orvek_mat.v_conta_corrente_estoque"
                                     " WHERE data_saldo BETWEEN $1 AND $2"),
                      {day("2025-12-01"), day("2025-12-31")}),
              Value::integer(1));
    // 7 left by the ledger plus the entry of 1.
    expectFigure(s.value(QString::fromLatin1(kEstoqueAtual),
                         {Value::integer(10), Value::integer(1), day("2025-12-31")}),
                 8, "the last day's movement counts at that day");
}

// Changes and deletions are refused with the same message, so a correction has to be a new
// movement. The last check reads the balance again to show that neither attempt had an effect.
TEST_P(Contract, TheLedgerOnlyGrows)
{
    Session s = connect();
    insert(s, kLedger);
    const QString shown = QStringLiteral("Movimentos de estoque não podem ser alterados nem excluídos.");
    EXPECT_EQ(s.shownError(QStringLiteral("UPDATE orvek_mat.conta_corrente_estoque SET quantidade = 1"
                                          " WHERE sequencial_material = 1")),
              shown);
    EXPECT_EQ(s.shownError(QStringLiteral(
                  "DELETE FROM orvek_mat.conta_corrente_estoque WHERE sequencial_material = 1")),
              shown);
    expectFigure(s.value(QString::fromLatin1(kEstoqueAtual),
                         {Value::integer(10), Value::integer(1), day("2024-01-10")}),
                 10, "first movement kept");
}

TEST_P(Contract, ViewCarriesTheReportColumns)
{
    Session s = connect();
    insert(s, kLedger);
    // Movements 6, 7 and 8 are the ones of warehouse 2 in this period; movement 2 is also there
    // but falls in January. Family and group come from the material and the description from the
    // warehouse, so the view has to join both.
    EXPECT_EQ(s.value(QStringLiteral(
                          "SELECT count(*) FROM orvek_mat.v_conta_corrente_estoque"
                          " WHERE codigo_familia = 1 AND codigo_grupo = 1 AND descricao_almoxarifado = 'Obra'"
                          " AND data_saldo BETWEEN $1 AND $2"),
                      {day("2024-02-01"), day("2024-03-31")})
                  .toInt64(),
              3);
    // Quantity 4 at a unit value of 10.
    expectFigure(s.value(QStringLiteral("SELECT valor_total FROM orvek_mat.v_conta_corrente_estoque"
                                        " WHERE sequencial_material = 4")),
                 40.0, "valor_total");
}

// The current company is kept for each connection and not in the database: two connections set
// different companies and each reads back its own.
TEST_P(Contract, CompanyIsPerConnection)
{
    Session a = connect();
    Session b = connect();
    const QString get = QStringLiteral("SELECT orvek.pkg_orvek__get_empresa()");
    const QString set = QStringLiteral("SELECT orvek.pkg_orvek__set_empresa($1)");
    EXPECT_TRUE(a.value(get).isNull()) << "none before it is set";
    // The company is sent as a floating-point 2 and read back as the integer 2, so a whole number
    // in floating form has to be accepted.
    a.exec(set, {Value::floating(2)});
    EXPECT_TRUE(b.value(get).isNull());
    b.exec(set, {Value::integer(1)});
    EXPECT_EQ(a.value(get), Value::integer(2));
    EXPECT_EQ(b.value(get), Value::integer(1));
    // A fraction is refused and not rounded, and the check after it shows that the company set
    // before stays current.
    EXPECT_EQ(a.shownError(set, {Value::floating(1.5)}), QStringLiteral("Número inválido."));
    EXPECT_EQ(a.value(get), Value::integer(2));
}

// Both tables can be filled by several connections under the same key without mixing. Two
// connections use CHAVE 1 with different numbers, and each must see, match and delete only its own
// rows.
TEST_P(Contract, ValueListsAndHandOverRowsArePrivateToEachConnection)
{
    Session a = connect();
    Session b = connect();
    const QString insert =
        QStringLiteral("INSERT INTO ORVEK.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( $1 , $2 )");
    const QString count = QStringLiteral("SELECT count(*) FROM orvek.clausula_in WHERE chave = 1");
    // The number is bound as text and read back below as a number, so the server has to convert it
    // on the way in.
    a.exec(insert, {Value::integer(1), Value::text(QStringLiteral("15"))});
    b.exec(insert, {Value::integer(1), Value::text(QStringLiteral("16"))});
    b.exec(insert, {Value::integer(1), Value::text(QStringLiteral("16"))});
    EXPECT_EQ(a.value(count), Value::integer(1));
    EXPECT_EQ(b.value(count), Value::integer(2)) << "duplicates are kept";
    EXPECT_EQ(decimal(a.value(QStringLiteral("SELECT numero FROM orvek.clausula_in"))), QStringLiteral("15"));
    // The report's filter compares the list with integer group codes.
    EXPECT_EQ(b.value(QStringLiteral(
                  "SELECT count(*) FROM orvek_mat.grupo"
                  " WHERE codigo_grupo + 15 IN (select numero from orvek.clausula_in c where c.chave = 1)")),
              Value::integer(1));

    // Uses the same key as the other connection's list, so the delete has to be limited to the
    // caller's rows and not only to the key.
    b.exec(QStringLiteral("DELETE FROM ORVEK.CLAUSULA_IN WHERE CHAVE = $1"), {Value::integer(1)});
    EXPECT_EQ(b.value(count), Value::integer(0));
    EXPECT_EQ(a.value(count), Value::integer(1)) << "another connection's list is untouched";

    // In LIKE only % and _ are wildcards, so the asterisks of '*BDE*%' match themselves. n_value
    // gives the order in which the rows are read back.
    a.exec(QStringLiteral(
        "INSERT INTO orvek.orvek_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '2', 1)"));
    EXPECT_EQ(b.value(QStringLiteral("SELECT count(*) FROM orvek.orvek_session")), Value::integer(0));
    EXPECT_EQ(a.value(QStringLiteral(
                  "select c_value from orvek.orvek_session where name like '*BDE*%' order by n_value")),
              Value::text(QStringLiteral("2")));
}

// Both servers word their errors differently, yet the user has to get one sentence. The cases
// provoke a duplicate key (company 1 is in the catalogue), a missing parent (there is no family
// 99) and text where a number is due.
TEST_P(Contract, ErrorsOfTheServerAreShownInTheUsersWords)
{
    Session s = connect();
    struct Case {
        const char* sql;
        const char* shown;
    } cases[] = {
        {"INSERT INTO orvek_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'B')",
         "Registro já cadastrado: a informação não pode ser duplicada."},
        {"INSERT INTO orvek_mat.grupo VALUES (2, 99, 'Sem família')",
         "Operação não permitida: o registro está relacionado a outras informações."},
        {"SELECT orvek.pkg_orvek__set_empresa('x')", "Número inválido."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.shownError(QString::fromLatin1(c.sql)), QString::fromUtf8(c.shown)) << c.sql;

    // From here on the function gets made-up messages directly, which reaches the fallback for
    // errors it does not recognise.
    const QString mensagem = QStringLiteral("select orvek.pkg_erro__mensagem_erro($1) mensagem");
    const QString longLine = QString(250, u'x');
    // An unknown error keeps only its first line, under a general sentence; the DETAIL line is
    // dropped.
    EXPECT_EQ(s.value(mensagem, {Value::text(QStringLiteral("disk full\nDETAIL:  x"))}),
              Value::text(QStringLiteral("Ocorreu um erro no banco de dados.\ndisk full")));
    // 250 characters are cut to 200 and marked with an ellipsis, so the user can see that the text
    // goes on.
    EXPECT_EQ(s.value(mensagem, {Value::text(longLine)}),
              Value::text(QStringLiteral("Ocorreu um erro no banco de dados.\n") + longLine.left(200)
                          + QStringLiteral("...")));
    // Without an error message there is nothing to translate, and null comes back in place of the
    // general sentence.
    EXPECT_TRUE(s.value(mensagem, {Value()}).isNull());
}

// Recording looks only at the company set on the connection and replaces what an earlier run
// recorded. The figures follow from the three movements: 5 in and 8 out of warehouse 1 leaves -3,
// while company 2 has a single entry with a price.
TEST_P(Contract, InconsistenciesRecordedForTheCurrentCompanyThenCleared)
{
    Session s = connect();
    // Both warehouses of the catalogue belong to company 1, so company 2 needs one of its own.
    s.exec(QStringLiteral(
        "INSERT INTO orvek_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, nome, descricao)"
        " VALUES (3, 2, 'Beta', 'Beta')"));
    // Company 1: an entry without value, then an exit beyond the stock. Company 2: fine.
    insert(s, {{1, "2024-01-02", "E", "5", nullptr, 1, "AJE"},
               {2, "2024-01-03", "S", "8", "1", 1, "REQ"},
               {3, "2024-01-02", "E", "5", "3", 3, "NFE", 10, 2}});
    const QString count = QStringLiteral("SELECT count(*) FROM orvek_fis.inconsistencia_contabilizacao");
    const QString grava =
        QStringLiteral("SELECT orvek_fis.pkg_inconsistencia_contabil__grava_inconsistencia()");
    const QString setEmpresa = QStringLiteral("SELECT orvek.pkg_orvek__set_empresa($1)");

    // Company 2 goes first, while the table is still empty. A count of 0 then shows that the
    // faults of company 1 are not picked up for it.
    s.exec(setEmpresa, {Value::integer(2)});
    s.exec(grava);
    EXPECT_EQ(s.value(count), Value::integer(0));

    s.exec(setEmpresa, {Value::integer(1)});
    s.exec(grava);
    s.exec(grava);
    EXPECT_EQ(s.value(count), Value::integer(2)) << "recording again replaces, not adds";
    // Key 2 is the exit: the message carries the material, the warehouse and the balance after the
    // movement, with a decimal comma. Key 1, checked next, is the entry without a value, under the
    // date of its movement.
    EXPECT_EQ(s.value(QStringLiteral(
                  "SELECT descricao_erro FROM orvek_fis.inconsistencia_contabilizacao WHERE chave = 2")),
              Value::text(QStringLiteral(
                  "Saldo negativo do material 10 no almoxarifado 1 após o movimento: -3,00.")));
    EXPECT_EQ(
        s.value(QStringLiteral("SELECT data FROM orvek_fis.inconsistencia_contabilizacao WHERE chave = 1")),
        day("2024-01-02"));

    s.exec(QStringLiteral("SELECT orvek_fis.pkg_inconsistencia_contabil__zera_inconsistencia()"));
    EXPECT_EQ(s.value(count), Value::integer(0));
}

// The code column is numeric, but searches treat it as text, with LIKE as well as with quoted
// values. The catalogue holds codes 10 and 11, so '%1%' finds both, '%0' only 10, and >= '11' only
// 11.
TEST_P(Contract, NumericCodesSearchedAsText)
{
    Session s = connect();
    struct Case {
        const char* where;
        long long matches;
    } cases[] = {
        {"Upper(\"Código\") LIKE '%1%' ", 2}, {"Lower(\"Código\") LIKE '1%' ", 2},
        {"\"Código\" LIKE '%0' ", 1},         {"\"Código\" = '11' ", 1},
        {"\"Código\" >= '11' ", 1},           {"Upper(\"Descrição\") LIKE '%PORCA%' ", 1},
    };
    // The condition goes in through a single arg() call. It may itself contain "%1", as '%1%'
    // does, and a second chained arg() would take that for a placeholder.
    for (const Case& c : cases)
        EXPECT_EQ(s.value(QStringLiteral(
                              "SELECT count(*) FROM (SELECT Nome \"Descrição\", CODIGO_material \"Código\""
                              " FROM ORVEK_MAT.Material) T WHERE %1")
                              .arg(QString::fromUtf8(c.where))),
                  Value::integer(c.matches))
            << c.where;
    // Text keeps its own functions.
    EXPECT_EQ(s.value(QStringLiteral("SELECT upper('ação')")), Value::text(QStringLiteral("AÇÃO")));
}

// The two refusals differ in their detail but share the beginning "role not enabled", and the user
// gets one sentence for it. Neither may repeat the password that was tried.
TEST_P(Contract, RoleIsEnabledOnlyWithItsPassword)
{
    Session s = connect();
    const QString wrong = QStringLiteral("WR0NGPASSW0RD");
    const QString error = s.error(QStringLiteral("SELECT set_role('ORVEK_USER', $1)"), {Value::text(wrong)});
    const QString unknown = s.error(QStringLiteral("SELECT set_role('OUTRO', $1)"), {Value::text(wrong)});
    EXPECT_THAT(error.toStdString(), HasSubstr("role not enabled: invalid password for role 'ORVEK_USER'"));
    EXPECT_THAT(unknown.toStdString(), HasSubstr("role not enabled: role 'OUTRO' does not exist"));
    EXPECT_FALSE(error.contains(wrong)) << "the password must not be shown";
    EXPECT_FALSE(unknown.contains(wrong));
    EXPECT_EQ(s.value(QStringLiteral("SELECT orvek.pkg_erro__mensagem_erro($1)"), {Value::text(error)}),
              Value::text(QStringLiteral("Não foi possível habilitar a função de acesso do sistema.")));
    // The lower-case role name is accepted too, and the empty text means that the statement
    // succeeded.
    EXPECT_EQ(s.error(QStringLiteral("SELECT set_role('orvek_user', $1)"),
                      {Value::text(QString::fromLatin1(orvek::pgtest::PgTestDatabase::kRolePassword))}),
              QString());
}

// A user's own login, as orvek-admin makes it: it logs in and holds no right on the data.
struct UserLogin {
    // Logins belong to the whole PostgreSQL server and not to one database, so the name is built
    // from the database's name to keep test databases apart.
    UserLogin(const orvek::pgtest::PgTestDatabase& db, const QString& password)
        : db_(db), name_(QStringLiteral("%1_maria").arg(db.name()))
    {
        orvek::server::addPostgresUser(db.conninfo(), name_, password);
        // In a libpq connection string a later keyword replaces an earlier one, so the appended
        // user and password win.
        conninfo_ = db.conninfo() + QStringLiteral(" user=%1 password=%2").arg(name_, password);
    }
    // PostgreSQL refuses to drop a role that still holds rights or objects, so DROP OWNED has to
    // come first. It runs through db_, which therefore has to outlive this object: declare the
    // database before the login.
    ~UserLogin() { db_.exec(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(name_)); }
    const QString& conninfo() const { return conninfo_; }
    const QString& name() const { return name_; }

private:
    const orvek::pgtest::PgTestDatabase& db_;
    QString name_;
    QString conninfo_;
};

// Sends the statement over a plain libpq connection, without the dbe driver and without
// backendText(), so the server itself has to refuse it. An empty result means that it was
// accepted.
QString rawError(PGconn* conn, const QString& sql)
{
    try {
        orvek::pgtest::scalar(conn, sql.toUtf8());
    } catch (const core::DatabaseError& e) {
        return e.message();
    }
    return {};
}

// A user's login reaches the role's rights by no path but the role password: every way
// in below fails, on a connection of the user's own, sent as written.
TEST(PostgresRole, TheRightsTakeTheRolePasswordByEveryPath)
{
    ORVEK_REQUIRE_PG();
    orvek::pgtest::PgTestDatabase db;
    db.exec(QString::fromLatin1(kCatalogue[0]));
    const UserLogin user(db, QStringLiteral("abc1234"));
    const auto conn = orvek::pgtest::connectPg(user.conninfo());
    const QString login = db.roleLogin();
    // The list covers changing identity, reading and writing the data directly, calling the
    // functions behind the role, granting the role's login to oneself and reading stored
    // passwords. A new function or table of the server side may need a line here.
    const QString attempts[] = {
        QStringLiteral("SET ROLE %1").arg(login),
        QStringLiteral("SET ROLE orvek_user"),
        QStringLiteral("SET SESSION AUTHORIZATION %1").arg(login),
        QStringLiteral("SELECT count(*) FROM orvek_fis.empresa"),
        QStringLiteral("SELECT orvek_mat.saldo_anterior(1, 1, now()::timestamp)"),
        QStringLiteral("SELECT orvek_fis.pkg_inconsistencia_contabil__grava_inconsistencia()"),
        QStringLiteral("INSERT INTO orvek.clausula_in (chave, numero) VALUES (1, 5)"),
        QStringLiteral("SELECT count(*) FROM orvek.clausula_in_linha"),
        QStringLiteral("SELECT public.desafio_papel('orvek_user')"),
        QStringLiteral("SELECT public.set_role('orvek_user', 'x')"),
        QStringLiteral("SELECT orvek.instala_papel('orvek_user', '%1')").arg(user.name()),
        QStringLiteral("GRANT %1 TO %2").arg(login, user.name()),
        QStringLiteral("SELECT rolpassword FROM pg_authid"),
    };
    // Any error will do; only a statement that succeeds fails the test, and it is then named.
    for (const QString& sql : attempts)
        EXPECT_FALSE(rawError(conn.get(), sql).isEmpty()) << sql.toStdString();
    // What every login may read holds no secret.
    EXPECT_EQ(orvek::pgtest::scalar(conn.get(), "SELECT string_agg(column_name, ',' ORDER BY column_name)"
                                                " FROM information_schema.columns"
                                                " WHERE table_schema = 'orvek' AND table_name = 'papel'"),
              QByteArray("login,nome"));
    // An empty list means that the check has nothing to report, so the attempts left the server
    // side as it was installed.
    EXPECT_EQ(orvek::server::checkPostgres(db.conninfo()), QStringList());
}

// Enabling the role opens the connection again as the role's login; the user's name goes
// with it. A wrong password leaves the user's connection as it was.
TEST(PostgresRole, EnablingTheRoleLogsInAsItsLogin)
{
    ORVEK_REQUIRE_PG();
    orvek::pgtest::PgTestDatabase db;
    db.exec(QString::fromLatin1(kCatalogue[0]));
    const UserLogin user(db, QStringLiteral("abc1234"));
    Session s(Server::PostgreSQL, user.conninfo());
    // Several failures in a row on one connection: each has to report the wrong password, and the
    // checks after the loop show that the user's own login is still in place.
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_THAT(s.error(QStringLiteral("SELECT set_role('ORVEK_USER', $1)"),
                            {Value::text(QStringLiteral("ERRADA%1").arg(attempt))})
                        .toStdString(),
                    HasSubstr("invalid password"));
    EXPECT_EQ(s.value(QStringLiteral("SELECT current_user")), Value::text(user.name()));
    EXPECT_THAT(s.error(QStringLiteral("SELECT count(*) FROM orvek_fis.empresa")).toStdString(),
                HasSubstr("permission denied"));

    // From here the same Session object works as the role's login, which the next check shows
    // through current_user.
    s.exec(QStringLiteral("SELECT set_role('ORVEK_USER', $1)"),
           {Value::text(QString::fromLatin1(orvek::pgtest::PgTestDatabase::kRolePassword))});
    EXPECT_EQ(s.value(QStringLiteral("SELECT current_user")), Value::text(db.roleLogin()));
    // Once the login has changed, current_user no longer tells who is working, so the user's name
    // travels as the application name.
    EXPECT_EQ(s.value(QStringLiteral("SELECT current_setting('application_name')")),
              Value::text(user.name()));
    EXPECT_EQ(s.value(QStringLiteral("SELECT count(*) FROM orvek_fis.empresa")), Value::integer(2));
    s.exec(
        QStringLiteral("INSERT INTO orvek.orvek_session (name, c_value, n_value) VALUES ('*BDE*A', '1', 1)"));
    // Read from the database owner's side, because orvek.orvek_session shows a connection only its
    // own rows. The row has to carry the user's name and not the login of the role.
    db.exec(QStringLiteral("CREATE TABLE public.visto AS SELECT usuario FROM orvek.orvek_session_linha"));
    Session admin(Server::PostgreSQL, db.conninfo());
    EXPECT_EQ(admin.value(QStringLiteral("SELECT usuario FROM public.visto")), Value::text(user.name()));
}

// Statement logging, error statements and plan logging on: enabling the role, with the
// right password, a wrong one, and role names the server would take as written, leaves no
// password in the server's log.
TEST(PostgresRole, ThePasswordNeverReachesTheServerLog)
{
    ORVEK_REQUIRE_PG();
    // The time in milliseconds makes both passwords peculiar to this run. The log outlives single
    // tests, so a fixed password could be found there from some other statement.
    const QString password = QStringLiteral("SENHA%1LOG").arg(QDateTime::currentMSecsSinceEpoch());
    const QString wrong = QStringLiteral("ERRADA%1LOG").arg(QDateTime::currentMSecsSinceEpoch());
    orvek::pgtest::PgTestDatabase db(password);
    const QString settings[] = {QStringLiteral("log_statement = 'all'"),
                                QStringLiteral("log_min_duration_statement = 0"),
                                QStringLiteral("log_min_error_statement = 'debug5'"),
                                QStringLiteral("session_preload_libraries = 'auto_explain'"),
                                QStringLiteral("auto_explain.log_min_duration = 0"),
                                QStringLiteral("auto_explain.log_nested_statements = on"),
                                QStringLiteral("auto_explain.log_verbose = on")};
    // ALTER DATABASE ... SET takes effect only for connections opened afterwards, so the Session
    // below has to come after this loop.
    for (const QString& setting : settings)
        db.exec(QStringLiteral("ALTER DATABASE %1 SET %2").arg(db.name(), setting));
    Session s(Server::PostgreSQL, db.conninfo());
    // The doubled quote is SQL's way of writing one quote inside a literal, so the last name is
    // O'RVEK.
    const char* const badNames[] = {"ORVEK#USER", "PAPÉL_ORVEK", "O''RVEK"};
    for (const char* name : badNames) {
        const QString role = QString::fromUtf8(name);
        // Each name is tried with the password written into the statement and then with it bound
        // as a parameter, since the two can reach a log in different ways.
        EXPECT_THAT(s.error(QStringLiteral("SELECT set_role('%1', '%2')").arg(role, wrong)).toStdString(),
                    HasSubstr("role not enabled"))
            << name;
        EXPECT_THAT(s.error(QStringLiteral("SELECT set_role('%1', $1)").arg(role), {Value::text(password)})
                        .toStdString(),
                    HasSubstr("role not enabled"))
            << name;
    }
    // The call inside an expression, with a quoted name and with a schema in front. All are
    // refused although the password is right: only the plain forms used below enable the role.
    for (const char* shape :
         {"SELECT set_role('ORVEK_USER', '%1') + 1", "SELECT \"set_role\"('ORVEK_USER', '%1')",
          "SELECT public.set_role('ORVEK_USER', '%1')"})
        EXPECT_THAT(s.error(QString::fromLatin1(shape).arg(password)).toStdString(),
                    HasSubstr("role not enabled"))
            << shape;
    // A well-formed call with a wrong password. It gets as far as a failed login on the server,
    // which the log check further down looks for.
    EXPECT_THAT(
        s.error(QStringLiteral("SELECT set_role('ORVEK_USER', $1)"), {Value::text(wrong)}).toStdString(),
        HasSubstr("invalid password"));
    EXPECT_EQ(s.error(QStringLiteral("SELECT set_role('ORVEK_USER', $1)"), {Value::text(password)}),
              QString());
    // The literal form has to work as well, here on a connection where the role is already
    // enabled.
    EXPECT_EQ(s.error(QStringLiteral("SELECT set_role('ORVEK_USER', '%1')").arg(password)), QString());
    // This database was made without the catalogue, so the count is 0; what matters is that the
    // role may read the table.
    EXPECT_EQ(s.value(QStringLiteral("SELECT count(*) FROM orvek_fis.empresa")), Value::integer(0));

    Session admin(Server::PostgreSQL, orvek::pgtest::adminConninfo());
    // Expects the log as server.log next to the data directory and opens it as a local file, so
    // the test needs a server on the same machine with that layout.
    QFile log(QFileInfo(admin.value(QStringLiteral("SHOW data_directory")).toString()
                        + QStringLiteral("/../server.log"))
                  .absoluteFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QByteArray text = log.readAll();
    // These three checks come first because a missing password proves nothing unless statements,
    // plans and the failed login were in fact logged.
    EXPECT_TRUE(text.contains("orvek.papel")) << "the statements were logged";
    EXPECT_TRUE(text.contains("Query Text")) << "the plans were logged";
    EXPECT_TRUE(text.contains("password authentication failed")) << "the failed login was logged";
    EXPECT_FALSE(text.contains(password.toUtf8()));
    EXPECT_FALSE(text.contains(wrong.toUtf8()));
}

// A backup of the database holds no role password, nor anything that stands for it.
TEST(PostgresRole, ABackupHoldsNoRolePassword)
{
    ORVEK_REQUIRE_PG();
    const QString password = QStringLiteral("SENHA%1DUMP").arg(QDateTime::currentMSecsSinceEpoch());
    orvek::pgtest::PgTestDatabase db(password);
    Session admin(Server::PostgreSQL, db.conninfo());
    // pg_dump refuses a server newer than itself, so the program is taken from the server's own
    // directory and not from the search path.
    const QString bin =
        admin.value(QStringLiteral("SELECT setting FROM pg_config WHERE name = 'BINDIR'")).toString();
    QProcess dump;
    dump.start(bin + QStringLiteral("/pg_dump"), {QStringLiteral("--dbname=") + db.conninfo()});
    // Waits up to 60 seconds; the exit code means something only once the process has finished.
    ASSERT_TRUE(dump.waitForFinished(60000));
    ASSERT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
    const QByteArray text = dump.readAllStandardOutput();
    // Shows that the dump has content, so that the absences below are not those of an empty
    // output.
    EXPECT_TRUE(text.contains("orvek.papel")) << "the dump holds the server side";
    EXPECT_FALSE(text.contains(password.toUtf8()));
    // PostgreSQL's stored form of a SCRAM password begins with this text, so finding it would mean
    // that a password verifier was dumped.
    EXPECT_FALSE(text.contains("SCRAM-SHA-256"));
    EXPECT_FALSE(text.contains("hash_senha"));
}

// A search for part of a material's name reads, through the names' trigram index, only the
// names that hold the text, for the role's login as for anyone; without the index verifica
// names the fix, and atualiza, on the current version, makes it.
TEST(PostgresServerSide, ASearchForPartOfANameReadsOnlyTheNamesThatHoldIt)
{
    ORVEK_REQUIRE_PG();
    orvek::pgtest::PgTestDatabase db;
    for (const char* sql : kCatalogue)
        db.exec(QString::fromLatin1(sql));
    // Adds 20,000 names, enough for an index to pay off. Code 1207 becomes 'PARAFUSO M7 ITEM
    // 1207', since 1207 % 50 is 7, and is one of the 22 names that the search finds.
    db.exec(
        QStringLiteral("INSERT INTO orvek_mat.material (codigo_material, nome, codigo_unidade_medida,"
                       " codigo_familia, codigo_grupo) SELECT i, 'PARAFUSO M' || (i % 50) || ' ITEM ' || i,"
                       " 'UN', 1, 1 FROM generate_series(100, 20099) i"));
    // Gives the planner fresh statistics on the new rows; without them its choice of plan would
    // rest on guesses.
    db.exec(QStringLiteral("VACUUM ANALYZE orvek_mat.material"));
    // Logs in directly as the role's login, because the plan has to be the one that the
    // application's users get.
    Session papel(
        Server::PostgreSQL,
        db.conninfo()
            + QStringLiteral(" user=%1 password=%2")
                  .arg(db.roleLogin(), QString::fromLatin1(orvek::pgtest::PgTestDatabase::kRolePassword)));
    // A lookup's cursor takes the index from some 200,000 names on (lookup_bench); here
    // the statement alone shows the index serves the LIKE.
    const QString busca =
        QStringLiteral("SELECT nome, codigo_material FROM orvek_mat.material WHERE nome LIKE '%M7 ITEM 12%'");
    // value() returns only the first row. The JSON format delivers the whole plan in one row,
    // whereas the text format gives a row per line and would lose the index name.
    const auto plano = [&] {
        return papel.value(QStringLiteral("EXPLAIN (FORMAT JSON) ") + busca).toString().toStdString();
    };
    EXPECT_THAT(plano(), HasSubstr("material_nome_trigramas"));
    const Value achados =
        papel.value(QStringLiteral("SELECT count(*) FROM orvek_mat.material WHERE nome LIKE '%M7 ITEM 12%'"));
    // strpos compares every name without the trigram index, so it gives an independent count to
    // hold the indexed search to.
    EXPECT_EQ(achados, papel.value(QStringLiteral("SELECT count(*) FROM orvek_mat.material"
                                                  " WHERE strpos(nome, 'M7 ITEM 12') > 0")));
    // Keeps the comparison above from passing with 0 on both sides.
    EXPECT_GT(achados.toInt64(), 0);

    db.exec(QStringLiteral("DROP INDEX orvek_mat.material_nome_trigramas"));
    EXPECT_EQ(orvek::server::checkPostgres(db.conninfo()),
              QStringList{QStringLiteral("Falta o índice da pesquisa por parte do nome do material: rode "
                                         "orvek-admin atualiza com o dono do banco.")});
    // The first run has to build the missing index and the second finds it in place; both return
    // 3, so repeating the upgrade does no harm.
    for (int vez = 0; vez < 2; ++vez)
        EXPECT_EQ(orvek::server::upgradePostgres(db.conninfo()), 3);
    EXPECT_EQ(orvek::server::checkPostgres(db.conninfo()), QStringList());
    // The index has to be used again by the connection that was open all along, and not merely
    // exist.
    EXPECT_THAT(plano(), HasSubstr("material_nome_trigramas"));
}

// Adding a server to the enum takes a value here too, and each helper that treats whatever is not
// SQLite as PostgreSQL has to be looked at.
INSTANTIATE_TEST_SUITE_P(Servers, Contract, ::testing::Values(Server::SQLite, Server::PostgreSQL),
                         [](const ::testing::TestParamInfo<Server>& info) {
                             // GoogleTest allows only letters, digits and underscores in this
                             // suffix, and the names must differ from each other.
                             return info.param == Server::SQLite ? "SQLite" : "PostgreSQL";
                         });

}  // namespace

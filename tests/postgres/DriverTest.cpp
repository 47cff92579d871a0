// The PostgreSQL driver on its own: connection, typed parameters and fields, errors, and
// uni-directional queries read through a cursor in batches.

#include "PgTestDatabase.h"

#include "core/Errors.h"
#include "dbe/Database.h"
#include "dbe/Driver.h"
#include "dbe/Query.h"
#include "dbe/Session.h"

#include <QCoreApplication>
#include <QDateTime>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

using dbe::Value;
using dbe::ValueType;

// Tests the driver at two levels. The first tests drive connections and statements directly:
// prepare, bind, execute, then next before each row is read. The later ones go through Query
// objects that find their Database by name in a Session, and read either as a uni-directional
// stream or on demand. There the helper queries share the connection of the query under test,
// which is how they can see the transaction and the cursors it holds. Expected failures pass
// through errorOf, which turns a DatabaseError into its message.
std::unique_ptr<dbe::Connection> connectTo(const QString& conninfo, const QString& user = {},
                                           const QString& password = {})
{
    dbe::ParamList params;
    params.setValue(QStringLiteral("SERVER NAME"), conninfo);
    // An empty name or password is left out of the parameters instead of being set as empty, so a
    // login can also be given inside the conninfo.
    if (!user.isEmpty())
        params.setValue(QStringLiteral("USER NAME"), user);
    if (!password.isEmpty())
        params.setValue(QStringLiteral("PASSWORD"), password);
    return dbe::driver(QStringLiteral("POSTGRESQL")).connect(params);
}

// Runs a statement with the given values and returns the first row.
std::vector<Value> firstRow(dbe::Connection& c, const QString& sql, const std::vector<Value>& args = {})
{
    auto s = c.prepare(sql);
    // Parameters count from 1 and columns from 0: args[0] goes to $1, while column(0) is the first
    // field.
    for (size_t i = 0; i < args.size(); ++i)
        s->bind(static_cast<int>(i) + 1, args[i]);
    s->execute();
    // Stays empty when the statement returns no row, so check the size before indexing.
    std::vector<Value> row;
    if (s->next())
        for (int i = 0; i < s->columnCount(); ++i)
            row.push_back(s->column(i));
    return row;
}

// Gives the message of the DatabaseError that f throws, or an empty string when f throws nothing.
// Other exceptions pass through and fail the test.
QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const core::DatabaseError& e) {
        return e.message();
    }
    return {};
}

// Each test gets a fresh fixture and so a connection of its own; temporary tables made by one test
// are gone before the next.
class PgDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORVEK_REQUIRE_PG();
        conn = connectTo(orvek::pgtest::adminConninfo());
    }
    std::unique_ptr<dbe::Connection> conn;
};

TEST_F(PgDriverTest, ParametersComeBackWithTheirValueAndKind)
{
    // The explicit length is needed because the data starts with a zero byte, where a plain C
    // string would end. Ten covers the nine bytes written and the literal's closing zero.
    const QByteArray bytes("\x00\x01\xff\x80 BM\\x", 10);
    // 10:20:30 is 37230 seconds, about 0.4309 of a day. That fraction has no exact double, so this
    // value is checked below by its text to the second and not by equality.
    const core::DateTime moment(core::DateTime::fromDate(2024, 3, 15).days()
                                + (10 * 3600 + 20 * 60 + 30) / 86400.0);
    // The pairs differ only for currency, which comes back as floating. The first integer is one
    // beyond 2^53 in size, so a detour through a double would change its last digit.
    struct Case {
        Value in;
        Value out;
    } cases[] = {
        {Value::integer(-9007199254740993LL), Value::integer(-9007199254740993LL)},
        {Value::floating(0.1), Value::floating(0.1)},
        {Value::floating(-1.5e300), Value::floating(-1.5e300)},
        {Value::currency(1234.5678), Value::floating(1234.5678)},
        {Value::dateTime(core::DateTime::fromDate(2024, 2, 29)),
         Value::dateTime(core::DateTime::fromDate(2024, 2, 29))},
        {Value::text(QStringLiteral("Almoxarifado Ação 'x'")),
         Value::text(QStringLiteral("Almoxarifado Ação 'x'"))},
        {Value::text(QString()), Value::text(QString())},
        {Value::blob(bytes), Value::blob(bytes)},
        {Value(), Value()},
    };
    for (const Case& c : cases) {
        // Nothing in this statement tells the server a type, so the kind that comes back depends
        // on what the driver sends with the value.
        const auto row = firstRow(*conn, QStringLiteral("SELECT $1"), {c.in});
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(row[0], c.out) << c.in.toString().toStdString();
    }
    const auto row = firstRow(*conn, QStringLiteral("SELECT $1"), {Value::dateTime(moment)});
    EXPECT_EQ(row[0].type(), ValueType::DateTime);
    EXPECT_EQ(dbe::isoText(row[0].toDateTime()), QStringLiteral("2024-03-15 10:20:30"));
}

TEST_F(PgDriverTest, FieldsAreTypedByTheColumnType)
{
    // The values below are checked in the order of this list, so a new column belongs at the end
    // or shifts the indexes.
    const auto row = firstRow(
        *conn,
        QStringLiteral(
            "SELECT 7::int2, 70000::int4, 5000000000::int8, 12.50::numeric, 2.5::float4, 0.25::float8, "
            "true, false, DATE '2024-03-15', TIMESTAMP '2024-03-15 08:09:10.5', "
            "'abc'::text, 'de'::varchar(5), 'f'::char(3), '\\x00ff'::bytea, "
            "TIMESTAMPTZ '2024-03-15 08:00:00+00', 42::numeric(10,0)"));
    ASSERT_EQ(row.size(), 16u);
    EXPECT_EQ(row[0], Value::integer(7));
    EXPECT_EQ(row[1], Value::integer(70000));
    EXPECT_EQ(row[2], Value::integer(5000000000LL));
    // numeric arrives as floating, and so does the last column, numeric(10,0), although it cannot
    // hold decimals.
    EXPECT_EQ(row[3], Value::floating(12.5));
    EXPECT_EQ(row[4], Value::floating(2.5));
    EXPECT_EQ(row[5], Value::floating(0.25));
    // Booleans have no kind of their own here: true is integer 1 and false is integer 0.
    EXPECT_EQ(row[6], Value::integer(1));
    EXPECT_EQ(row[7], Value::integer(0));
    EXPECT_EQ(row[8], Value::dateTime(core::DateTime::fromDate(2024, 3, 15)));
    // 08:09:10.5 is 29350.5 seconds of 86400, not exact in binary, hence the comparison that
    // allows a few units in the last place.
    EXPECT_DOUBLE_EQ(row[9].toDateTime().days(),
                     core::DateTime::fromDate(2024, 3, 15).days() + (8 * 3600 + 9 * 60 + 10.5) / 86400.0);
    EXPECT_EQ(row[10], Value::text(QStringLiteral("abc")));
    EXPECT_EQ(row[11], Value::text(QStringLiteral("de")));
    // The server pads char(3) with blanks, and the driver must hand them over untrimmed.
    EXPECT_EQ(row[12], Value::text(QStringLiteral("f  ")));
    EXPECT_EQ(row[13], Value::blob(QByteArray("\x00\xff", 2)));
    // A time with zone is expected in the local time of the test process, so the expected value is
    // computed from UTC and holds in whatever zone the test runs.
    const QDateTime utc(QDate(2024, 3, 15), QTime(8, 0), Qt::UTC);
    EXPECT_EQ(row[14].toDateTime().toQDateTime(), utc.toLocalTime());
    EXPECT_EQ(row[15], Value::floating(42));
}

TEST_F(PgDriverTest, UntypedTextTakesTheTypeTheStatementNeeds)
{
    conn->executeDirect(
        QStringLiteral("CREATE TEMP TABLE t (codigo integer, valor numeric, dia timestamp); "
                       "INSERT INTO t VALUES (12, 1.5, '2024-03-15'), (13, 2, '2024-03-16')"));
    // PostgreSQL has no operator comparing integer with text. The value must therefore go out
    // without a fixed type, so that the server reads '12' as the integer the column needs.
    const auto byCode = firstRow(*conn, QStringLiteral("SELECT valor FROM t WHERE codigo = $1"),
                                 {Value::text(QStringLiteral("12"))});
    ASSERT_EQ(byCode.size(), 1u);
    EXPECT_EQ(byCode[0], Value::floating(1.5));
    const auto byDay = firstRow(*conn, QStringLiteral("SELECT codigo FROM t WHERE dia = $1"),
                                {Value::dateTime(core::DateTime::fromDate(2024, 3, 16))});
    ASSERT_EQ(byDay.size(), 1u);
    EXPECT_EQ(byDay[0], Value::integer(13));
}

TEST_F(PgDriverTest, AStatementRunsAgainWithValuesOfAnotherKind)
{
    // The type of $1 cannot stay as the first run set it, since 1.5 is no integer. The third run
    // goes back to an integer and must give integer 3, not a floating one left from the second.
    auto s = conn->prepare(QStringLiteral("SELECT $1 + 1"));
    EXPECT_EQ(s->parameterCount(), 1);
    const Value inputs[] = {Value::integer(1), Value::floating(1.5), Value::integer(2)};
    const Value outputs[] = {Value::integer(2), Value::floating(2.5), Value::integer(3)};
    for (int i = 0; i < 3; ++i) {
        s->bind(1, inputs[i]);
        s->execute();
        ASSERT_TRUE(s->next());
        EXPECT_EQ(s->column(0), outputs[i]);
        EXPECT_FALSE(s->next());
        // Readies the statement for the next bind and execute.
        s->reset();
    }
}

TEST_F(PgDriverTest, PlaceholdersInQuotesAndCommentsAreNotCounted)
{
    // Four of the placeholders sit in a string, a quoted name, a block comment and a line comment.
    // The newline ends the last of these, so $2 after it counts, and with $1 that makes 2. The
    // statement is only prepared, never executed, and the test creates no table x.
    EXPECT_EQ(conn->prepare(QStringLiteral("SELECT '$9', \"$8\" /* $7 */ -- $6\n, $2 FROM x WHERE y = $1"))
                  ->parameterCount(),
              2);
}

TEST_F(PgDriverTest, RowsAffectedAndColumnNames)
{
    conn->executeDirect(QStringLiteral("CREATE TEMP TABLE r (n integer)"));
    auto insert = conn->prepare(QStringLiteral("INSERT INTO r SELECT generate_series(1, $1)"));
    insert->bind(1, Value::integer(3));
    insert->execute();
    // With 3 bound the series inserts 1, 2 and 3. The count is there after execute, with no row
    // read.
    EXPECT_EQ(insert->rowsAffected(), 3);
    // The quoted alias must keep its capital and its accent, which also checks how column names
    // are decoded.
    auto select = conn->prepare(QStringLiteral("SELECT n AS \"Código\", n * 2 dobro FROM r ORDER BY n"));
    select->execute();
    EXPECT_EQ(select->columnName(0), QStringLiteral("Código"));
    EXPECT_EQ(select->columnName(1), QStringLiteral("dobro"));
    int rows = 0;
    while (select->next())
        ++rows;
    EXPECT_EQ(rows, 3);
}

TEST_F(PgDriverTest, ErrorsCarryTheServerMessage)
{
    // prepare and execute share one call, so the test holds whichever of the two reports the
    // missing table. The fragments looked for are English, so the server must send its messages in
    // that language.
    EXPECT_THAT(
        errorOf([&] { conn->prepare(QStringLiteral("SELECT * FROM nao_existe"))->execute(); }).toStdString(),
        ::testing::HasSubstr("relation \"nao_existe\" does not exist"));
    EXPECT_THAT(errorOf([&] { conn->executeDirect(QStringLiteral("SELEC 1")); }).toStdString(),
                ::testing::HasSubstr("syntax error"));
    // The statement itself is valid and fails only for the bound 0, so the error has to come from
    // execute.
    auto s = conn->prepare(QStringLiteral("SELECT 1 / $1"));
    s->bind(1, Value::integer(0));
    EXPECT_THAT(errorOf([&] { s->execute(); }).toStdString(), ::testing::HasSubstr("division by zero"));
}

TEST_F(PgDriverTest, AStatementOutlivingItsConnectionFailsCleanly)
{
    auto s = conn->prepare(QStringLiteral("SELECT 1"));
    s->execute();
    // The statement still exists when its connection is destroyed. Executing it must throw a
    // DatabaseError rather than reach for the closed connection.
    conn.reset();
    EXPECT_FALSE(errorOf([&] { s->execute(); }).isEmpty());
}

TEST_F(PgDriverTest, AWrongLoginPasswordIsRefusedWithoutShowingIt)
{
    // Roles belong to the whole server, not to one database, so the process id keeps runs at the
    // same time from claiming the same name.
    const QString login = QStringLiteral("orvek_login_%1").arg(QCoreApplication::applicationPid());
    const QString right = QStringLiteral("s3nha7x");
    const QString wrong = QStringLiteral("errada9");
    conn->executeDirect(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(login, right));
    // The server has to ask this role for a password; with a login method that needs none, the
    // connection would succeed and the message stay empty.
    const QString error = errorOf([&] { connectTo(orvek::pgtest::adminConninfo(), login, wrong); });
    // Here the user comes from the conninfo and only the password from the parameters, a second
    // route by which it could reach a message.
    const QString noAccount = errorOf(
        [&] { connectTo(orvek::pgtest::adminConninfo() + QStringLiteral(" user=ninguem"), {}, wrong); });
    // The right password must work, or the refusal above could be due to the role and not to the
    // password.
    EXPECT_NO_THROW(connectTo(orvek::pgtest::adminConninfo(), login, right));
    conn->executeDirect(QStringLiteral("DROP ROLE %1").arg(login));

    EXPECT_THAT(error.toStdString(), ::testing::HasSubstr("password authentication failed"));
    EXPECT_FALSE(error.contains(wrong));
    EXPECT_FALSE(noAccount.isEmpty());
    EXPECT_FALSE(noAccount.contains(wrong));
}

// libpq quotes the pieces of a conninfo it cannot read; a password among them must not
// reach a message, not even as what a mask hides.
TEST(PgConnectionText, AnUnreadableConninfoIsNeverQuoted)
{
    dbe::ParamList params;
    // The last word has no '=', which makes the whole text unreadable to libpq, so the attempt
    // ends before a server is contacted.
    params.setValue(QStringLiteral("SERVER NAME"), QStringLiteral("host=/nao/existe password=a dbname"));
    QString error;
    try {
        dbe::driver(QStringLiteral("POSTGRESQL")).connect(params);
    } catch (const core::DatabaseError& e) {
        error = e.message();
    }
    // The whole message is compared, since a search for the password alone would miss other quoted
    // pieces.
    EXPECT_EQ(error,
              QStringLiteral(
                  "O texto de conexão do PostgreSQL é inválido: use palavra=valor separados por espaços."));
}

// Uni-directional queries through the engine, on one connection of their own session.
class PgStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORVEK_REQUIRE_PG();
        database = std::make_unique<dbe::Database>(session);
        // Queries find the database by this name within the session, so it must match the one they
        // are constructed with.
        database->setDatabaseName(QStringLiteral("Data_Base"));
        database->setParams(
            dbe::ParamList({QStringLiteral("SERVER NAME=postgresql:") + orvek::pgtest::adminConninfo()}));
    }

    // A stream of the numbers 1 .. last with a text each.
    std::unique_ptr<dbe::Query> numbers(int last)
    {
        // Returned unopened. A last of 0 makes an empty series, and each text repeats its number,
        // so row 7 reads 'linha 7'.
        auto q = std::make_unique<dbe::Query>(session, QStringLiteral("Data_Base"));
        q->setText(
            QStringLiteral("SELECT n, 'linha ' || n AS texto FROM generate_series(1, :ultimo) n ORDER BY n"));
        q->paramByName(QStringLiteral("ultimo")).setInteger(last);
        q->setUniDirectional(true);
        return q;
    }

    // Asks over the same connection as the query under test, so the answer reflects that query's
    // transaction. A condition comes back as 1 or 0.
    long long scalar(const QString& sql)
    {
        dbe::Query q(session, QStringLiteral("Data_Base"));
        q.setText(sql);
        q.open();
        return q.field(0).asLargeInt();
    }
    // Named ones: the statement asking is itself an unnamed one.
    long long openCursors()
    {
        // pg_cursors lists only the cursors of the asking session, so this works only on the
        // stream's own connection.
        return scalar(QStringLiteral("SELECT count(*) FROM pg_cursors WHERE name <> ''"));
    }

    // Declared before the database, which is built on it, so that the database is destroyed first.
    dbe::Session session{QStringLiteral("stream")};
    std::unique_ptr<dbe::Database> database;
};

TEST_F(PgStreamTest, EveryRowComesInOrderWhileOtherStatementsRunBetweenReads)
{
    dbe::Query other(session, QStringLiteral("Data_Base"));
    other.setText(QStringLiteral("SELECT :n * 2"));
    // None, part of a batch, exactly one batch, several with a part.
    for (const int last : {0, 7, 1000, 2500}) {
        SCOPED_TRACE(last);
        auto q = numbers(last);
        // Counts from 1, so an empty stream never enters the loop and expected - 1 gives 0.
        int expected = 1;
        for (q->open(); !q->eof(); q->next(), ++expected) {
            ASSERT_EQ(q->fieldByName(QStringLiteral("n")).asInteger(), expected);
            EXPECT_EQ(q->fieldByName(QStringLiteral("texto")).asString(),
                      QStringLiteral("linha %1").arg(expected));
            // A full statement runs between two reads of the stream, which works only if the
            // stream does not keep the connection busy with an unfinished result.
            other.paramByName(QStringLiteral("n")).setInteger(expected);
            other.open();
            EXPECT_EQ(other.field(0).asInteger(), 2 * expected);
            other.close();
        }
        EXPECT_EQ(expected - 1, last);
        // The names must still be there at the end of the stream, even when it had no rows.
        EXPECT_EQ(q->fieldNames(), QStringList({QStringLiteral("n"), QStringLiteral("texto")}));
        // Nothing has called close yet: reaching the end is enough to release the cursor.
        EXPECT_EQ(openCursors(), 0);
    }
}

TEST_F(PgStreamTest, AStreamOutlivesTheTransactionItStartedIn)
{
    database->connection().executeDirect(QStringLiteral("BEGIN"));
    auto q = numbers(2500);
    q->open();
    // Opening stands on row 1, so these 1499 steps lead to row 1500.
    for (int i = 1; i < 1500; ++i)
        q->next();
    // A commit closes an ordinary cursor, yet the remaining rows must still arrive, in order and
    // without a gap.
    database->connection().executeDirect(QStringLiteral("COMMIT"));
    int expected = 1500;
    for (; !q->eof(); q->next(), ++expected)
        ASSERT_EQ(q->field(0).asInteger(), expected);
    EXPECT_EQ(expected, 2501);
}

// Outside a transaction the stream reads in one of its own, read-only, that ends with the
// read however it ends; the rows come as the server makes them, so the first batch is read
// before a later row fails.
TEST_F(PgStreamTest, AStreamReadsInATransactionOfItsOwnThatEndsWithIt)
{
    // Gives 1 while the connection is inside the stream's read-only transaction and 0 once that
    // has ended.
    const QString readOnly = QStringLiteral("SELECT current_setting('transaction_read_only') = 'on'");
    const struct {
        const char* how;
        std::function<void(dbe::Query&)> end;
    } endings[] = {
        {"lida ate o fim",
         [](dbe::Query& q) {
             while (!q.eof())
                 q.next();
         }},
        {"fechada no meio", [](dbe::Query& q) { q.close(); }},
    };
    for (const auto& e : endings) {
        SCOPED_TRACE(e.how);
        auto q = numbers(2500);
        q->open();
        // Row 1201 is past the first batch and well short of 2500, so the cursor is still in use
        // when the ending is applied.
        for (int i = 0; i < 1200; ++i)
            q->next();
        EXPECT_EQ(scalar(readOnly), 1);
        e.end(*q);
        EXPECT_EQ(scalar(readOnly), 0);
        EXPECT_EQ(openCursors(), 0);
    }

    dbe::Query failing(session, QStringLiteral("Data_Base"));
    // Row 1500 divides by zero. The batches are rows 1 to 256, then 257 to 1256; the third would
    // hold the failing row and is lost whole, so 1256 rows are read.
    failing.setText(QStringLiteral("SELECT 1 / (n - 1500) FROM generate_series(1, 2500) n"));
    failing.setUniDirectional(true);
    failing.open();
    int read = 0;
    const QString error = errorOf([&] {
        for (; !failing.eof(); failing.next())
            ++read;
    });
    EXPECT_THAT(error.toStdString(), ::testing::HasSubstr("division by zero"));
    EXPECT_EQ(read, 256 + 1000);  // a screenful, then whole batches up to the failing one
    EXPECT_EQ(scalar(readOnly), 0);
}

// Another statement that fails while the stream reads ends the stream's transaction at once:
// the connection serves the next statement as it would without the stream, and the stream
// fails and closes. A change is refused while the stream reads.
TEST_F(PgStreamTest, AFailureBesideTheStreamEndsItAndLeavesTheConnectionReady)
{
    // Not a temporary table: a read-only transaction may write those.
    dbe::Connection& connection = database->connection();
    // Clears what a run that stopped before the final DROP may have left, since this table is not
    // temporary.
    connection.executeDirect(QStringLiteral("DROP TABLE IF EXISTS escrita_ao_ler"));
    connection.executeDirect(QStringLiteral("CREATE TABLE escrita_ao_ler (n integer)"));
    // An error while running, a write that the stream's read-only transaction refuses, and an
    // error before running.
    const char* failures[] = {"SELECT 1 / 0", "INSERT INTO escrita_ao_ler VALUES (1)",
                              "SELECT * FROM nao_existe"};
    for (const char* sql : failures) {
        SCOPED_TRACE(sql);
        auto q = numbers(2500);
        q->open();
        dbe::Query other(session, QStringLiteral("Data_Base"));
        other.setText(QString::fromUtf8(sql));
        EXPECT_NE(errorOf([&] { other.open(); }), QString());
        // PostgreSQL rejects further statements in a failed transaction until it ends, so an
        // answer of 42 proves that it was ended.
        EXPECT_EQ(scalar(QStringLiteral("SELECT 41 + 1")), 42);
        // Rows already fetched may still come, but the stream must then throw. A plain end would
        // pass off a cut result as complete.
        EXPECT_NE(errorOf([&] {
                      while (!q->eof())
                          q->next();
                  }),
                  QString());
        EXPECT_FALSE(q->active());
        EXPECT_EQ(openCursors(), 0);
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM escrita_ao_ler")), 0);
    connection.executeDirect(QStringLiteral("DROP TABLE escrita_ao_ler"));
}

// A stop while a batch is fetched ends the stream and its transaction; the connection goes on.
TEST_F(PgStreamTest, AStopWhileFetchingEndsTheStreamAndItsTransaction)
{
    dbe::Query q(session, QStringLiteral("Data_Base"));
    // At half a millisecond or more per row, a batch of 1000 takes at least half a second, which
    // leaves time for the stop to be noticed during the fetch.
    q.setText(QStringLiteral("SELECT n, pg_sleep(0.0005) FROM generate_series(1, 3000) n"));
    q.setUniDirectional(true);
    q.open();
    bool stop = false;
    // The handler returns false to ask for a stop. It is set after open, so only the later fetches
    // can be interrupted.
    database->connection().setProgressHandler([&stop] { return !stop; });
    stop = true;
    bool aborted = false;
    try {
        while (!q.eof())
            q.next();
    } catch (const core::Abort&) {
        aborted = true;
    }
    // Must be removed before the queries below, which it would stop too; it also refers to a local
    // variable.
    database->connection().setProgressHandler({});
    EXPECT_TRUE(aborted);
    EXPECT_FALSE(q.active());
    EXPECT_EQ(scalar(QStringLiteral("SELECT current_setting('transaction_read_only') = 'on'")), 0);
    EXPECT_EQ(openCursors(), 0);
}

// In a transaction of the caller's, the stream neither ends it nor makes it read-only.
TEST_F(PgStreamTest, AStreamLeavesTheCallersTransactionAlone)
{
    database->connection().executeDirect(QStringLiteral("BEGIN"));
    // The id belongs to the transaction, so finding the same one after the stream shows that the
    // caller's was neither ended nor replaced.
    const long long transaction = scalar(QStringLiteral("SELECT txid_current()"));
    auto q = numbers(2500);
    for (q->open(); !q->eof(); q->next()) {
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT txid_current()")), transaction);
    EXPECT_EQ(scalar(QStringLiteral("SELECT current_setting('transaction_read_only') = 'on'")), 0);
    database->connection().executeDirect(QStringLiteral("ROLLBACK"));
}

TEST_F(PgStreamTest, ClosingOrFreeingEarlyClosesTheCursor)
{
    auto q = numbers(2500);
    q->open();
    for (int i = 0; i < 1200; ++i)
        q->next();
    EXPECT_EQ(openCursors(), 1);
    q->close();
    EXPECT_EQ(openCursors(), 0);

    // A closed stream can be opened again and starts over from row 1.
    q->open();
    EXPECT_EQ(q->field(0).asInteger(), 1);
    int rows = 0;
    for (; !q->eof(); q->next())
        ++rows;
    EXPECT_EQ(rows, 2500);

    q->open();
    q->next();
    // Destroys the query while it is open; the destructor has to close the cursor, as no one else
    // can.
    q.reset();
    EXPECT_EQ(openCursors(), 0);
}

// A grid's query: its rows are held past the transaction they were declared in, which ends
// once the first batch is read, so the rest never keep a transaction open.
class PgForwardTest : public PgStreamTest {
protected:
    // On demand differs from uni-directional in that rows read are kept: recordCount grows as more
    // are fetched, and last() reads all the rest.
    std::unique_ptr<dbe::Query> forward(const QString& sql)
    {
        auto q = std::make_unique<dbe::Query>(session, QStringLiteral("Data_Base"));
        q->setText(sql);
        q->setOnDemand(true);
        return q;
    }
    // Each statement runs in a transaction of its own, as outside any.
    bool autocommit()
    {
        // Two calls inside one open transaction would give the same id; different ids mean that
        // each statement had its own.
        const QString transaction = QStringLiteral("SELECT txid_current()");
        return scalar(transaction) != scalar(transaction);
    }
};

TEST_F(PgForwardTest, TheRowsOutliveTheirTransactionWhichEndsAfterTheFirstScreen)
{
    auto q = forward(QStringLiteral("SELECT n FROM generate_series(1, 2500) n ORDER BY n"));
    q->open();
    // Counts the rows fetched so far, not the 2500 of the whole result.
    EXPECT_EQ(q->recordCount(), 200);
    EXPECT_TRUE(autocommit());
    // A holdable cursor is what lets the remaining rows survive the end of their transaction.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM pg_cursors WHERE is_holdable AND name <> ''")), 1);
    q->last();
    EXPECT_EQ(q->recordCount(), 2500);
    EXPECT_EQ(q->field(0).asInteger(), 2500);
    EXPECT_EQ(openCursors(), 0);
    EXPECT_TRUE(autocommit());
}

// A row past the first batch fails when the server writes the rest out: the read says why,
// whichever statement on the connection waited for it, and the connection goes on.
TEST_F(PgForwardTest, AFailureInTheRowsHeldIsTheReadsOwn)
{
    const QString failing = QStringLiteral("SELECT 1 / (n - 1500) FROM generate_series(1, 2500) n");
    // In the second round another statement runs between the open and the read. It must still
    // answer 42, and the error must wait for the query it belongs to.
    for (const bool otherFirst : {false, true}) {
        SCOPED_TRACE(otherFirst);
        auto q = forward(failing);
        q->open();
        EXPECT_EQ(q->recordCount(), 200);
        if (otherFirst) {
            EXPECT_EQ(scalar(QStringLiteral("SELECT 41 + 1")), 42);
        }
        EXPECT_THAT(errorOf([&] { q->last(); }).toStdString(), ::testing::HasSubstr("division by zero"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT 41 + 1")), 42);
        EXPECT_TRUE(autocommit());
        EXPECT_EQ(openCursors(), 0);
    }
}

// Closed before the rest is written out, the server is told to stop writing: every row after
// the first batch would take 10 ms, and whatever the rows' function wrote goes with them.
TEST_F(PgForwardTest, ClosingEarlyStopsWritingTheRestOut)
{
    dbe::Connection& connection = database->connection();
    connection.executeDirect(QStringLiteral("CREATE TEMP TABLE lidas (n integer)"));
    // Each call records its row in lidas, so the table would show it if the query's transaction
    // had been committed. Left to run, the 2744 slow rows would take over 27 seconds.
    connection.executeDirect(QStringLiteral(
        "CREATE FUNCTION pg_temp.le(n integer) RETURNS integer LANGUAGE sql AS "
        "'INSERT INTO lidas VALUES (n); SELECT pg_sleep(CASE WHEN n > 256 THEN 0.01 ELSE 0 END); "
        "SELECT n'"));
    auto q = forward(QStringLiteral("SELECT pg_temp.le(n) FROM generate_series(1, 3000) n"));
    q->open();
    EXPECT_EQ(q->field(0).asInteger(), 1);
    q->close();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM lidas")), 0);
    EXPECT_EQ(openCursors(), 0);
    EXPECT_TRUE(autocommit());

    q->open();  // and opens again as new
    EXPECT_EQ(q->recordCount(), 200);
    // The second round frees the open query instead of closing it, and must leave as little
    // behind.
    q.reset();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM lidas")), 0);
    EXPECT_EQ(openCursors(), 0);
}

TEST_F(PgStreamTest, ErrorsCarryTheServerMessage)
{
    // The first statement fails at the start, the second only in a later batch. Opening and
    // reading share one errorOf below, so both are caught alike.
    struct Case {
        const char* sql;
        const char* message;
    } cases[] = {
        {"SELECT * FROM nao_existe", "relation \"nao_existe\" does not exist"},
        {"SELECT 1 / (n - 1500) FROM generate_series(1, 2500) n", "division by zero"},
    };
    for (const Case& c : cases) {
        dbe::Query q(session, QStringLiteral("Data_Base"));
        q.setText(QString::fromUtf8(c.sql));
        q.setUniDirectional(true);
        const QString error = errorOf([&] {
            for (q.open(); !q.eof(); q.next()) {
            }
        });
        EXPECT_THAT(error.toStdString(), ::testing::HasSubstr(c.message)) << c.sql;
        EXPECT_FALSE(q.active());
        EXPECT_EQ(openCursors(), 0);
    }
}

}  // namespace

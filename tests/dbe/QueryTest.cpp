/*
 * Exercises queries end to end on SQLite: parameter binding, preparation, opening, navigation,
 * field access and client-side edits. The fixture builds a database file, a session and a database
 * registered in it; a query then finds that database by name through the session, and the tests
 * compare what comes back with the few rows inserted by the schema. Errors are mostly checked by
 * their exact message, taken with errorOf. State carries over between the steps of a test, since
 * one query object is often closed, given new text or values and opened again.
 */
#include "dbe/Query.h"

#include "SqliteFile.h"
#include "core/Errors.h"
#include "dbe/Database.h"
#include "dbe/Session.h"

#include "ErrorOf.h"
#include "QtPrinting.h"

#include <gtest/gtest.h>

using dbe::Value;
using dbe::ValueType;

namespace {

// Row counts, positions and prices in the tests rest on these rows: item has three, so valid
// positions are 0 to 2, and codigo 3 costs 3.25. The columns of tipos follow the order in which
// the binding test inserts and expects them.
constexpr const char* kSchema = R"(
    CREATE TABLE tipos (i INTEGER, f REAL, c REAL, d DATE, dt DATETIME, s TEXT, b BLOB, n TEXT);
    CREATE TABLE item (codigo INTEGER PRIMARY KEY, nome TEXT, preco REAL);
    INSERT INTO item VALUES (1, 'um', 1.5), (2, 'dois', 2.0), (3, 'três', 3.25);
)";

core::DateTime moment(int y, int mo, int d, int h = 0, int mi = 0)
{
    // Days are the unit, so the time becomes a fraction of 1440 minutes: 10:30 is 630 / 1440 =
    // 0.4375 of a day.
    return core::DateTime(core::DateTime::fromDate(y, mo, d).days() + (h * 60 + mi) / 1440.0);
}

// Counts the statements a connection prepares.
class CountingConnection final : public dbe::Connection {
public:
    // Owns the wrapped connection but only refers to the counter, which must therefore outlive
    // this object. The test reads the count after the connection has been moved into a handle.
    CountingConnection(std::unique_ptr<dbe::Connection> inner, int& prepares)
        : inner_(std::move(inner)), prepares_(prepares)
    {}
    dbe::Dialect dialect() const override { return inner_->dialect(); }
    bool inProcess() const override { return inner_->inProcess(); }
    QStringList emulatedSchemas() const override { return inner_->emulatedSchemas(); }
    std::unique_ptr<dbe::Statement> prepare(const QString& sql) override
    {
        // Counted before delegating, so a text that the inner connection refuses would count too.
        // Statements run through executeDirect bypass the counter.
        ++prepares_;
        return inner_->prepare(sql);
    }
    void executeDirect(const QString& sql) override { inner_->executeDirect(sql); }
    void* nativeHandle() const override { return inner_->nativeHandle(); }

private:
    std::unique_ptr<dbe::Connection> inner_;
    int& prepares_;
};

// Google Test builds the fixture anew for each test, so rows deleted or tables dropped in one
// don't reach the next.
class QueryOnSqlite : public ::testing::Test {
protected:
    QueryOnSqlite()
    {
        db.setDatabaseName(QStringLiteral("Data_Base"));
        db.setParams(dbe::ParamList({QStringLiteral("SERVER NAME=") + file.target()}));
    }

    std::unique_ptr<dbe::Query> query(const QString& text)
    {
        // Spelled in lower case while the database is registered as Data_Base: the lookup by name
        // must ignore case.
        auto q = std::make_unique<dbe::Query>(session, QStringLiteral("data_base"));
        q->setText(text);
        return q;
    }

    // Values of column 0 from the current row to the end, walking with next().
    static QStringList walk(dbe::Query& q)
    {
        // Moves the query's own cursor and leaves it at eof, so a second walk without
        // repositioning or reopening returns an empty list. Values are collected as text; integer
        // columns compare as "1", "2".
        QStringList seen;
        for (; !q.eof(); q.next())
            seen.append(q.field(0).asString());
        return seen;
    }

    // Members are destroyed in reverse order: the database goes before the session it refers to,
    // and the file goes last.
    SqliteFile file{kSchema};
    dbe::Session session{QStringLiteral("Consultas")};
    dbe::Database db{session};
};

TEST_F(QueryOnSqlite, BindsEveryTypeByNameAndReadsThemBackTyped)
{
    // The explicit length is needed because the first byte is zero; taken as a C string, the blob
    // would be empty.
    const QByteArray bytes("\x00\x01\xff", 3);
    auto insert = query(QStringLiteral("INSERT INTO tipos VALUES (:i, :F, :c, :d, :dt, :s, :b, :n)"));
    insert->paramByName(QStringLiteral("I")).setInteger(9'000'000'000);
    insert->paramByName(QStringLiteral("f")).setFloat(1.25);
    insert->paramByName(QStringLiteral("c")).setCurrency(10.5);
    // The time given here must be dropped: the column stores 2024-03-05 alone and reads back as
    // midnight, while the same moment set with setDateTime keeps 10:30.
    insert->paramByName(QStringLiteral("d")).setDate(moment(2024, 3, 5, 10, 30));
    insert->paramByName(QStringLiteral("dt")).setDateTime(moment(2024, 3, 5, 10, 30));
    insert->paramByName(QStringLiteral("s")).setString(QStringLiteral("ação"));
    insert->paramByName(QStringLiteral("b")).setBlob(bytes);
    insert->paramByName(QStringLiteral("n")).setNull();
    insert->execSql();
    EXPECT_EQ(insert->rowsAffected(), 1);

    // Stored as the server contract keeps them; expressions carry no declared type.
    auto stored = query(QStringLiteral("SELECT typeof(i) || typeof(f) || typeof(d) || typeof(b) || "
                                       "typeof(n), d || '', dt || '' FROM tipos"));
    stored->open();
    // The typeof results run together without separators: integer, real, text, blob, null.
    EXPECT_EQ(stored->field(0).asString(), QStringLiteral("integerrealtextblobnull"));
    EXPECT_EQ(stored->field(1).value(), Value::text(QStringLiteral("2024-03-05")));
    EXPECT_EQ(stored->field(2).value(), Value::text(QStringLiteral("2024-03-05 10:30:00")));

    auto select = query(QStringLiteral("SELECT * FROM tipos"));
    select->open();
    // In column order. Currency comes back as a plain floating value, and the default Value stands
    // for null.
    const Value expected[] = {Value::integer(9'000'000'000),
                              Value::floating(1.25),
                              Value::floating(10.5),
                              Value::dateTime(moment(2024, 3, 5)),
                              Value::dateTime(moment(2024, 3, 5, 10, 30)),
                              Value::text(QStringLiteral("ação")),
                              Value::blob(bytes),
                              Value()};
    // Stops the test here on a mismatch, since the loop below indexes eight fields.
    ASSERT_EQ(select->fieldCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(select->field(i).value(), expected[i]) << select->field(i).name().toStdString();
}

TEST_F(QueryOnSqlite, DateColumnsHoldingOtherTextStayText)
{
    // Two opposite cases: a DATE column with text that is no date, and a TEXT column whose text
    // looks like one. Neither may turn into a moment when read.
    auto insert = query(QStringLiteral("INSERT INTO tipos (d, s) VALUES ('amanhã', '2024-01-02')"));
    insert->execSql();
    // The literal's time, 03:04:05, is 3 * 3600 + 4 * 60 + 5 = 11045 seconds, the fraction of
    // 86400 expected below.
    auto select = query(QStringLiteral("SELECT d, s, '2024-01-02 03:04:05' AS calculada FROM tipos"));
    select->open();
    EXPECT_EQ(select->field(0).value(), Value::text(QStringLiteral("amanhã")));
    EXPECT_EQ(select->field(1).value().type(), ValueType::Text);
    // Undeclared columns still read as moments on request.
    EXPECT_EQ(select->fieldByName(QStringLiteral("CALCULADA")).asDateTime(),
              core::DateTime(moment(2024, 1, 2).days() + 11045 / 86400.0));
}

TEST_F(QueryOnSqlite, ParametersNeedValuesExceptThoseInsideComments)
{
    auto q =
        query(QStringLiteral("SELECT nome FROM item WHERE codigo = :codigo /* or codigo = :fantasma */"));
    // A name inside a comment is still listed as a parameter; it is merely exempt from needing a
    // value, which is why the open below succeeds with fantasma unset.
    EXPECT_EQ(q->paramNames(), (QStringList{"codigo", "fantasma"}));
    EXPECT_EQ(errorOf([&] { q->open(); }), QStringLiteral("Parâmetro 'codigo' sem valor"));
    EXPECT_FALSE(q->active());
    q->paramByName(QStringLiteral("CODIGO")).setInteger(2);
    q->open();
    EXPECT_EQ(walk(*q), QStringList{"dois"});
}

TEST_F(QueryOnSqlite, ReExecutingWithNewValuesDoesNotPrepareAgain)
{
    int prepares = 0;
    auto inner = dbe::driver(QStringLiteral("sqlite"))
                     .connect(dbe::ParamList({QStringLiteral("SERVER NAME=") + file.path()}));
    // The counter is declared first and so outlives the handle. The handle is local and dies
    // before the fixture's database, which is why the test detaches it before ending.
    dbe::Handle handle(session, std::make_unique<CountingConnection>(std::move(inner), prepares));
    db.setHandle(&handle);

    auto q = query(QStringLiteral("SELECT nome FROM item WHERE codigo = :codigo"));
    QStringList names;
    for (int codigo = 1; codigo <= 3; ++codigo) {
        // Opening an already open query does nothing, so without this the later rounds would stay
        // on the first result, already at eof. In the first round it closes a query that was never
        // opened, which is allowed.
        q->close();
        q->paramByName(QStringLiteral("codigo")).setInteger(codigo);
        q->open();
        names += walk(*q);
    }
    EXPECT_EQ(names, (QStringList{"um", "dois", "três"}));
    EXPECT_EQ(prepares, 1);

    q->setText(q->text());  // the same text keeps the preparation
    q->open();
    EXPECT_EQ(prepares, 1);

    // A different text costs one more preparation, but the parameter of the same name keeps the 3
    // from the last round, hence the price 3.25.
    q->setText(QStringLiteral("SELECT preco FROM item WHERE codigo = :codigo"));
    q->open();
    EXPECT_EQ(prepares, 2);
    EXPECT_DOUBLE_EQ(q->field(0).asFloat(), 3.25);  // the value survived the text change

    db.setHandle(nullptr);  // another connection: prepared anew there
    q->open();
    // The count stays at 2 because the database now uses a connection of its own, which isn't the
    // counting one.
    EXPECT_EQ(prepares, 2);
    EXPECT_TRUE(db.ownsConnection());
    EXPECT_DOUBLE_EQ(q->field(0).asFloat(), 3.25);
}

TEST_F(QueryOnSqlite, OpenNeedsRowsWhileExecSqlRunsAnything)
{
    auto q = query(QStringLiteral("UPDATE item SET preco = preco + 1"));
    // An instruction without a result set is refused by open and leaves the query closed, yet the
    // same text then runs through execSql without being set again.
    EXPECT_EQ(errorOf([&] { q->open(); }), QStringLiteral("A instrução não retorna registros"));
    EXPECT_FALSE(q->active());
    q->execSql();
    EXPECT_EQ(q->rowsAffected(), 3);

    q->setText(QStringLiteral("CREATE TABLE outra (x)"));
    q->execSql();
    // SQLite's own change counter keeps the previous statement's 3 after a CREATE TABLE, so the 0
    // has to be established by the layer above it.
    EXPECT_EQ(q->rowsAffected(), 0);

    q->setText(QStringLiteral("SELECT * FROM nada"));
    EXPECT_EQ(errorOf([&] { q->execSql(); }), QStringLiteral("no such table: nada"));
    EXPECT_EQ(errorOf([&] { q->open(); }), QStringLiteral("no such table: nada"));

    q->setText(QStringLiteral("SELECT count(*) FROM item"));
    q->open();
    EXPECT_EQ(q->field(0).asInteger(), 3);
}

TEST_F(QueryOnSqlite, BlockRunsEachOfItsStatementsWithItsParameters)
{
    // DELETE without FROM is not SQLite syntax, so the text has to be adapted before it reaches
    // the engine.
    auto q = query(QStringLiteral(
        "BEGIN\r\n  DELETE item WHERE codigo = :a;\r\n  DELETE item WHERE codigo = :B;\r\nEND;"));
    q->paramByName(QStringLiteral("a")).setInteger(1);
    // The message spells the parameter as the text does, although the value is set below as b.
    EXPECT_EQ(errorOf([&] { q->execSql(); }), QStringLiteral("Parâmetro 'B' sem valor"));
    q->paramByName(QStringLiteral("b")).setInteger(3);
    q->execSql();
    // The sum over both deletes, 1 + 1. It also shows that the refused run left nothing deleted:
    // had row 1 already gone, this run would count 1.
    EXPECT_EQ(q->rowsAffected(), 2);
    auto rest = query(QStringLiteral("SELECT nome FROM item"));
    rest->open();
    EXPECT_EQ(walk(*rest), QStringList{"dois"});
}

TEST(SqliteSchemas, NamesListedInTheDatabaseAreEmulated)
{
    // The dbe_schemas table lists the emulated names. A reference such as ORVEK_MAT.Material then
    // resolves to the table orvek_mat__material, schema and table joined by two underscores,
    // whatever the case.
    SqliteFile file(R"(
        CREATE TABLE dbe_schemas (name TEXT);
        INSERT INTO dbe_schemas VALUES ('orvek_mat');
        CREATE TABLE orvek_mat__material (codigo INTEGER);
        INSERT INTO orvek_mat__material VALUES (7);
    )");
    dbe::Session session(QStringLiteral("Esquemas"));
    dbe::Database db(session);
    db.setDatabaseName(QStringLiteral("Data_Base"));
    db.setParams(dbe::ParamList({QStringLiteral("SERVER NAME=") + file.target()}));
    EXPECT_EQ(db.connection().emulatedSchemas(), QStringList{"orvek_mat"});
    dbe::Query q(session, QStringLiteral("Data_Base"));
    q.setText(QStringLiteral("SELECT codigo FROM ORVEK_MAT.Material"));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 7);
}

TEST_F(QueryOnSqlite, DriverPreparesExactlyOneStatement)
{
    auto connection = dbe::driver(QStringLiteral("SQLITE"))
                          .connect(dbe::ParamList({QStringLiteral("SERVER NAME=") + file.path()}));
    // Refused while preparing, so neither DELETE runs.
    EXPECT_EQ(errorOf([&] { connection->prepare(QStringLiteral("DELETE FROM item; DELETE FROM tipos")); }),
              QStringLiteral("Mais de uma instrução SQL no mesmo texto"));
    EXPECT_EQ(errorOf([&] { connection->prepare(QStringLiteral(" /* nada */ ")); }),
              QStringLiteral("Instrução SQL vazia"));
    // A closing semicolon followed by a comment is not a second statement.
    auto statement = connection->prepare(QStringLiteral("SELECT ?1 + ?2; -- fim"));
    EXPECT_EQ(statement->parameterCount(), 2);
}

TEST_F(QueryOnSqlite, BeforeOpenRunsOnEveryOpenAndMayRewriteTheText)
{
    auto q = query(QStringLiteral("SELECT nome FROM item WHERE codigo = 1"));
    int calls = 0;
    q->beforeOpen = [&](dbe::Query& self) {
        ++calls;
        self.setText(QStringLiteral("SELECT nome FROM item WHERE codigo = :c"));
        // The first open asks for codigo 2 and the second for 3, so the names read reveal which
        // call supplied the value. Text and value set in the hook apply to the open in progress.
        self.paramByName(QStringLiteral("c")).setInteger(calls + 1);
    };
    q->open();
    q->open();  // already open: nothing happens
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(walk(*q), QStringList{"dois"});
    q->close();
    q->open();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(walk(*q), QStringList{"três"});
}

TEST_F(QueryOnSqlite, BufferedResultNavigatesBothWays)
{
    auto q = query(QStringLiteral("SELECT codigo, nome FROM item ORDER BY codigo"));
    q->open();
    EXPECT_EQ(q->recordCount(), 3);
    EXPECT_TRUE(q->bof());
    EXPECT_FALSE(q->eof());
    EXPECT_EQ(walk(*q), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(q->recNo(), 2);  // eof stays on the last row
    // Eof is a flag on the last row, not a position after it: one step back clears it and lands on
    // row 1, not on row 2.
    q->prior();
    EXPECT_FALSE(q->eof());
    EXPECT_EQ(q->field(1).asString(), QStringLiteral("dois"));
    q->prior();
    // The step before this one reached row 0; this one has nowhere to go and raises bof.
    q->prior();
    EXPECT_TRUE(q->bof());
    EXPECT_EQ(q->recNo(), 0);
    q->last();
    EXPECT_TRUE(q->eof());
    EXPECT_EQ(q->field(0).asInteger(), 3);
    q->setRecNo(1);
    EXPECT_FALSE(q->bof() || q->eof());
    EXPECT_EQ(q->field(1).asString(), QStringLiteral("dois"));
    EXPECT_EQ(q->valueAt(2, 1), Value::text(QStringLiteral("três")));
    q->first();
    EXPECT_EQ(q->recNo(), 0);
    // Positions start at zero, so 3 is just past the last of three rows. The column index 2 below
    // is likewise one too far for a result of two columns.
    EXPECT_THROW(q->setRecNo(3), core::DatabaseError);
    EXPECT_THROW(q->valueAt(0, 2), core::DatabaseError);

    q->setText(QStringLiteral("SELECT nome FROM item WHERE codigo > 9"));
    EXPECT_FALSE(q->active());  // a new text closes the old result
    q->open();
    EXPECT_TRUE(q->isEmpty());
    // An open but empty result yields null fields, whereas reading a field of a closed query
    // raises an error, as checked below.
    EXPECT_TRUE(q->field(0).isNull());
    EXPECT_EQ(q->recordCount(), 0);
    q->close();
    EXPECT_EQ(errorOf([&] { q->field(0).value(); }),
              QStringLiteral("Operação não permitida em consulta fechada"));
}

TEST_F(QueryOnSqlite, UniDirectionalStreamsForwardOnly)
{
    auto q = query(QStringLiteral("SELECT nome FROM item ORDER BY codigo"));
    q->setUniDirectional(true);
    q->open();
    q->first();  // still at the start: allowed
    EXPECT_EQ(walk(*q), (QStringList{"um", "dois", "três"}));
    // After the stream ends, the last row remains readable.
    EXPECT_EQ(q->field(0).asString(), QStringLiteral("três"));
    // Here first fails, unlike the call right after opening: the stream has moved on and can't be
    // rewound.
    for (auto op : {&dbe::Query::prior, &dbe::Query::last, &dbe::Query::first})
        EXPECT_EQ(errorOf([&] { (q.get()->*op)(); }),
                  QStringLiteral("Operação não permitida em consulta unidirecional"));
    EXPECT_THROW(q->recordCount(), core::DatabaseError);

    // Closing in the middle of the stream ends the statement's read on the server.
    q->close();
    q->open();
    q->next();
    EXPECT_EQ(q->field(0).asString(), QStringLiteral("dois"));
    q->close();
    // SQLite refuses to drop a table while a SELECT on the same connection is still in progress,
    // so this succeeds only if the close really ended the read.
    auto drop = query(QStringLiteral("DROP TABLE item"));
    drop->execSql();
}

TEST_F(QueryOnSqlite, FieldsAreFoundByNameAndReadTyped)
{
    auto q = query(QStringLiteral("SELECT codigo AS \"Código\", nome, 2.0 AS inteiro, 2.5 AS fracao, "
                                  "3000000000 AS grande FROM item WHERE codigo = 1"));
    q->open();
    EXPECT_EQ(q->fieldNames(), (QStringList{"Código", "nome", "inteiro", "fracao", "grande"}));
    // Compares addresses: the lookup returns the query's own field object, and case is ignored for
    // the accented letter too.
    EXPECT_EQ(q->findField(QStringLiteral("código")), &q->field(0));
    EXPECT_EQ(&q->fieldByName(QStringLiteral("NOME")), &q->field(1));
    EXPECT_EQ(errorOf([&] { q->fieldByName(QStringLiteral("preco")); }),
              QStringLiteral("Campo 'preco' não encontrado"));

    EXPECT_EQ(q->fieldByName(QStringLiteral("inteiro")).asInteger(), 2);  // float without fraction
    EXPECT_THROW(q->fieldByName(QStringLiteral("fracao")).asInteger(), core::ConvertError);
    // 3000000000 is above the 32-bit maximum of 2147483647, so it must raise instead of wrapping;
    // asLargeInt reads it whole.
    EXPECT_THROW(q->fieldByName(QStringLiteral("grande")).asInteger(), core::ConvertError);
    EXPECT_EQ(q->fieldByName(QStringLiteral("grande")).asLargeInt(), 3'000'000'000LL);
    EXPECT_EQ(q->fieldByName(QStringLiteral("nome")).asVariant().type(), core::varUString);

    // Fields of an unchanged result survive a re-open.
    dbe::Field& nome = q->fieldByName(QStringLiteral("nome"));
    // The reference is used after the reopen; if that rebuilt the field objects, it would dangle.
    q->close();
    q->open();
    EXPECT_EQ(nome.asString(), QStringLiteral("um"));
}

TEST_F(QueryOnSqlite, CachedUpdatesStayOnTheClientUntilClose)
{
    auto q = query(QStringLiteral("SELECT 0 AS sel, nome FROM item ORDER BY codigo"));
    q->open();
    EXPECT_EQ(errorOf([&] { q->setValueAt(0, 0, Value::integer(1)); }),
              QStringLiteral("Alteração de valores requer atualizações em cache"));
    EXPECT_THROW(q->field(0).setValue(Value::integer(1)), core::DatabaseError);

    q->close();
    q->setCachedUpdates(true);
    q->open();
    // Writes a row other than the current one, leaving the cursor on row 0; the next step and the
    // field's setValue then change row 1.
    q->setValueAt(2, 0, Value::integer(1));
    q->next();
    // The value keeps the type it was given: text "1" stays text, even in a column that was read
    // as integers.
    q->fieldByName(QStringLiteral("SEL")).setValue(Value::text(QStringLiteral("1")));
    EXPECT_EQ(q->valueAt(0, 0), Value::integer(0));
    EXPECT_EQ(q->valueAt(1, 0), Value::text(QStringLiteral("1")));
    EXPECT_EQ(q->valueAt(2, 0).toInt64(), 1);
    EXPECT_THROW(q->setValueAt(3, 0, Value()), core::DatabaseError);

    q->close();
    // Reads from the database again, so zeros in all three rows prove that the edits were neither
    // written there nor kept by the query.
    q->open();
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(q->valueAt(row, 0), Value::integer(0));
}

}  // namespace

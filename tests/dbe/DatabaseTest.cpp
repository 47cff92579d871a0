/*
 * Checks the database component: its parameter list, the choice of driver, and how connections are
 * opened, adopted, closed and destroyed under the queries that use them. A query holds a session
 * and a component name; opening it looks the component up and connects it if needed, after which
 * the afterConnect hook runs once. A component may instead borrow another's handle, which it must
 * leave open when it lets go. The fixture gives each test its own SQLite file, session and
 * component.
 */
#include "dbe/Database.h"

#include "SqliteFile.h"
#include "core/Errors.h"
#include "dbe/Query.h"
#include "dbe/Session.h"

#include "ErrorOf.h"
#include "QtPrinting.h"

#include <gtest/gtest.h>

namespace {

TEST(ParamList, ReadsByNameFromTheFirstMatchingLineAfterTheFirstEquals)
{
    // The text mixes the three kinds of line ending, and each ends a line. The ending after the
    // last line does not add a fifth.
    const auto params = dbe::ParamList::fromText(QStringLiteral(
        "SERVER NAME=postgresql:host=x port=5432\r\nserver name=segunda\nLANGUAGE\rDEFAULT COMPANY=\r\n"));
    EXPECT_EQ(params.lines().size(), 4);
    EXPECT_EQ(params.value(QStringLiteral("Server Name")), QStringLiteral("postgresql:host=x port=5432"));
    // An empty value has several meanings: the line has no equals sign, has nothing after it, or
    // does not exist. contains() tells the last from the others.
    EXPECT_EQ(params.value(QStringLiteral("language")), QString());
    EXPECT_TRUE(params.contains(QStringLiteral("Language")));
    EXPECT_TRUE(params.contains(QStringLiteral("DEFAULT COMPANY")));
    // Names are compared whole; the start of "SERVER NAME" is not enough.
    EXPECT_FALSE(params.contains(QStringLiteral("SERVER")));
    EXPECT_EQ(params.value(QStringLiteral("PASSWORD")), QString());

    dbe::ParamList edited = params;
    // An existing name is replaced where it stands and takes the new spelling, while an unknown
    // name is added at the end. text() then writes CRLF after each line, whatever the input used.
    edited.setValue(QStringLiteral("language"), QStringLiteral("2"));
    edited.setValue(QStringLiteral("USER NAME"), QStringLiteral("orvek"));
    EXPECT_EQ(edited.text(),
              QStringLiteral("SERVER NAME=postgresql:host=x port=5432\r\nserver name=segunda\r\n"
                             "language=2\r\nDEFAULT COMPANY=\r\nUSER NAME=orvek\r\n"));
    EXPECT_TRUE(dbe::ParamList::fromText(QString()).lines().isEmpty());
}

TEST(Drivers, AreFoundByNameAndTargetsByScheme)
{
    EXPECT_EQ(dbe::driver(QStringLiteral("sqlite")).name(), QStringLiteral("SQLITE"));
    EXPECT_EQ(dbe::driver(QStringLiteral("PostgreSQL")).name(), QStringLiteral("POSTGRESQL"));
    EXPECT_EQ(errorOf([] { dbe::driver(QStringLiteral("ORACLE")); }),
              QStringLiteral("Driver desconhecido: ORACLE"));

    // Just the first colon separates the scheme, so the one inside the path stays.
    const auto sqlite = dbe::Target::parse(QStringLiteral("SQLite:/tmp/a:b.db"));
    EXPECT_EQ(sqlite.driverName, QStringLiteral("SQLITE"));
    EXPECT_EQ(sqlite.serverName, QStringLiteral("/tmp/a:b.db"));
    const auto pg = dbe::Target::parse(QStringLiteral("postgresql:host=/tmp dbname=orvek"));
    EXPECT_EQ(pg.driverName, QStringLiteral("POSTGRESQL"));
    EXPECT_EQ(pg.serverName, QStringLiteral("host=/tmp dbname=orvek"));
    // The message is the same fixed text for all four. The last input shows why it must not quote
    // what it was given: a connection string may hold a password.
    for (const char* bad : {"", "/tmp/a.db", "oracle:ORCL", "host=x password=segredo"}) {
        const QString message = errorOf([&] { dbe::Target::parse(QString::fromLatin1(bad)); });
        EXPECT_EQ(
            message,
            QStringLiteral("Servidor de banco de dados inválido: use sqlite:ARQUIVO ou postgresql:CONEXAO"));
    }
}

// The component is configured but not opened, so tests can watch the first connection happen.
class DatabaseOnSqlite : public ::testing::Test {
protected:
    DatabaseOnSqlite() { configure(module, QStringLiteral("Data_Base")); }

    void configure(dbe::Database& db, const QString& name)
    {
        db.setDatabaseName(name);
        db.setParams(dbe::ParamList(
            {QStringLiteral("SERVER NAME=") + file.target(), QStringLiteral("DEFAULT COMPANY=5")}));
    }

    // Reads the first column without testing for an empty result, so the statement must return a
    // row. The query is destroyed on return and leaves no dataset open.
    static QString scalar(dbe::Session& s, const QString& database, const QString& sql)
    {
        dbe::Query q(s, database);
        q.setText(sql);
        q.open();
        return q.field(0).asString();
    }

    // Members are destroyed in reverse order: the component goes first, while its session and the
    // file still exist. Changing the order would break that.
    SqliteFile file{"CREATE TABLE empresa (codigo INTEGER); INSERT INTO empresa VALUES (1);"};
    dbe::Session session{QStringLiteral("Modulo")};
    dbe::Database module{session};
};

TEST_F(DatabaseOnSqlite, QueriesFindTheComponentByNameWithoutRegardToCase)
{
    EXPECT_EQ(session.findDatabase(QStringLiteral("DATA_BASE")), &module);
    // An unknown name gives a null pointer here, whereas a query with such a name throws when
    // opened.
    EXPECT_EQ(session.findDatabase(QStringLiteral("outra")), nullptr);
    EXPECT_EQ(scalar(session, QStringLiteral("data_base"), QStringLiteral("SELECT codigo FROM empresa")),
              QStringLiteral("1"));

    dbe::Query orphan(session, QStringLiteral("Inexistente"));
    orphan.setText(QStringLiteral("SELECT 1"));
    EXPECT_EQ(errorOf([&] { orphan.open(); }),
              QStringLiteral("Banco de dados 'Inexistente' não encontrado na sessão Modulo"));
}

TEST_F(DatabaseOnSqlite, FirstQueryOpensAnOwnConnectionAndRunsAfterConnectOnce)
{
    QStringList seen;
    // The hook queries the component that is still connecting. That must use the new connection
    // and not start another round of connecting, which would run the hook again.
    module.afterConnect = [&](dbe::Database& db) {
        seen.append(db.params().value(QStringLiteral("default company")));
        // The set-up itself runs queries on the component that is connecting.
        dbe::Query q(db.session(), db.databaseName());
        q.setText(QStringLiteral("UPDATE empresa SET codigo = :c"));
        // The list has one entry on the first run, so 1 + 4 = 5 is stored. A second run would
        // store 6 and fail the check below.
        q.paramByName(QStringLiteral("c")).setInteger(seen.size() + 4);
        q.execSql();
    };
    EXPECT_FALSE(module.connected());
    EXPECT_EQ(scalar(session, QStringLiteral("DATA_BASE"), QStringLiteral("SELECT codigo FROM empresa")),
              QStringLiteral("5"));
    EXPECT_TRUE(module.connected());
    EXPECT_TRUE(module.ownsConnection());
    // The connection is open by now, so this query must not run the hook again.
    scalar(session, QStringLiteral("Data_Base"), QStringLiteral("SELECT 1"));
    EXPECT_EQ(seen, QStringList{"5"});
}

TEST_F(DatabaseOnSqlite, AfterConnectErrorReachesTheQueryAndLeavesTheConnectionOpen)
{
    // The error travels out through the query that caused the connection, but the connection is
    // not undone: the component still owns it afterwards.
    module.afterConnect = [](dbe::Database&) { throw core::DatabaseError(QStringLiteral("papel recusado")); };
    EXPECT_EQ(errorOf([&] { scalar(session, QStringLiteral("Data_Base"), QStringLiteral("SELECT 1")); }),
              QStringLiteral("papel recusado"));
    EXPECT_TRUE(module.ownsConnection());
}

TEST_F(DatabaseOnSqlite, MissingFileOrTargetLeavesItDisconnected)
{
    module.setParams(dbe::ParamList({QStringLiteral("SERVER NAME=sqlite:/nao/existe.db")}));
    EXPECT_EQ(errorOf([&] { module.open(); }),
              QStringLiteral("Banco de dados não encontrado: /nao/existe.db"));
    EXPECT_FALSE(module.connected());
    // Without a SERVER NAME line there is no target at all, which is an error too.
    module.setParams(dbe::ParamList());
    EXPECT_THROW(module.open(), core::Error);
    EXPECT_FALSE(module.connected());
}

TEST_F(DatabaseOnSqlite, AdoptsAHandleAndLetsItGoWithoutClosingIt)
{
    dbe::Database host{session};
    configure(host, QStringLiteral("Host"));
    host.open();
    // A temporary table is private to its connection: seeing it proves the same one.
    dbe::Query create(session, QStringLiteral("host"));
    create.setText(QStringLiteral("CREATE TEMP TABLE marca AS SELECT 'do host' AS texto"));
    create.execSql();

    bool afterConnectRan = false;
    module.afterConnect = [&](dbe::Database&) { afterConnectRan = true; };
    // Opening this query first gives the component a connection of its own, so that adopting has
    // something to close.
    dbe::Query own(session, QStringLiteral("Data_Base"));
    own.setText(QStringLiteral("SELECT codigo FROM empresa"));
    own.open();
    ASSERT_TRUE(module.ownsConnection());

    // Opening the own connection ran the hook, so the flag is cleared to watch the adoption alone.
    // Adopting must not run it: the session's set-up is the host's affair.
    afterConnectRan = false;
    module.setHandle(host.handle());
    EXPECT_FALSE(own.active());  // adopting closed what was open
    EXPECT_TRUE(module.connected());
    EXPECT_FALSE(module.ownsConnection());
    EXPECT_EQ(module.handle(), host.handle());
    EXPECT_FALSE(afterConnectRan);
    EXPECT_EQ(scalar(session, QStringLiteral("data_base"), QStringLiteral("SELECT texto FROM marca")),
              QStringLiteral("do host"));
    // The query closed by the adoption can be opened again and now runs on the host's connection.
    own.open();
    EXPECT_TRUE(own.active());

    // Letting go closes the queries on this component but not the connection. SQLite drops a
    // temporary table with its connection, so the host still reading marca proves that it was not
    // closed.
    module.setHandle(nullptr);
    EXPECT_FALSE(module.connected());
    EXPECT_FALSE(own.active());
    EXPECT_TRUE(host.connected());
    EXPECT_EQ(scalar(session, QStringLiteral("host"), QStringLiteral("SELECT texto FROM marca")),
              QStringLiteral("do host"));
}

TEST_F(DatabaseOnSqlite, RefusesAHandleOfAnotherSessionAndStaysDisconnected)
{
    dbe::Session other{QStringLiteral("Outra")};
    dbe::Database host{other};
    configure(host, QStringLiteral("Host"));
    host.open();
    // The component is connected before the refusal, to show that it does not fall back to its
    // earlier connection but ends with none.
    module.open();

    EXPECT_EQ(errorOf([&] { module.setHandle(host.handle()); }),
              QStringLiteral("Database handle owned by a different session"));
    EXPECT_FALSE(module.connected());
    EXPECT_EQ(module.handle(), nullptr);
    EXPECT_TRUE(host.connected());
}

TEST_F(DatabaseOnSqlite, ClosingClosesItsDatasets)
{
    dbe::Query a(session, QStringLiteral("Data_Base"));
    dbe::Query b(session, QStringLiteral("DATA_BASE"));
    a.setText(QStringLiteral("SELECT codigo FROM empresa"));
    b.setText(QStringLiteral("SELECT codigo + 1 FROM empresa"));
    a.open();
    // One ordinary and one forward-only dataset are open, and both must be closed.
    b.setUniDirectional(true);
    b.open();

    // Closes the datasets and keeps the connection; close() further down ends both.
    module.closeDataSets();
    EXPECT_FALSE(a.active());
    EXPECT_FALSE(b.active());
    EXPECT_TRUE(module.connected());

    a.open();
    module.close();
    EXPECT_FALSE(a.active());
    EXPECT_FALSE(module.connected());
    a.open();  // connects again on demand, preparing on the new connection
    EXPECT_EQ(a.field(0).asInteger(), 1);
}

TEST_F(DatabaseOnSqlite, DestroyedComponentLeavesItsQueriesSafe)
{
    // Held by pointer so that the component can be destroyed while the query lives on.
    auto db = std::make_unique<dbe::Database>(session);
    configure(*db, QStringLiteral("Temporaria"));
    dbe::Query q(session, QStringLiteral("temporaria"));
    q.setText(QStringLiteral("SELECT codigo FROM empresa"));
    q.open();

    db.reset();
    EXPECT_FALSE(q.active());
    // The query looks its component up by name on opening, so it gets an error here instead of
    // following a dead pointer.
    EXPECT_EQ(errorOf([&] { q.open(); }),
              QStringLiteral("Banco de dados 'temporaria' não encontrado na sessão Modulo"));

    // A new component under the same name, in other letter case, serves the old query without any
    // change to it.
    dbe::Database again{session};
    configure(again, QStringLiteral("TEMPORARIA"));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

}  // namespace

// The module's value list on both servers: each kind of value the routine accepts is read
// back equal once the session has its Brazilian settings (decimal comma, day-first dates).

#include "PgTestDatabase.h"

#include "U_ORVEK.h"
#include "core/DateTime.h"
#include "dbe/Database.h"
#include "dbe/Query.h"
#include "dbe/Session.h"
#include "server_sqlite/SqliteServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

using core::Variant;

enum class Server { SQLite, PostgreSQL };

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of Server.
void PrintTo(Server server, std::ostream* out)
{
    *out << (server == Server::SQLite ? "SQLite" : "PostgreSQL");
}

constexpr const char* kRolePassword = "VALUELISTROLEPASSWORD012345678";

// The routine writes through the default session's "Data_Base", as the module does.
class ValueList : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override
    {
        QString target;
        if (GetParam() == Server::PostgreSQL) {
            // Skips only the PostgreSQL instance; the SQLite one still runs without a cluster.
            ORVEK_REQUIRE_PG();
            pgDb = std::make_unique<orvek::pgtest::PgTestDatabase>(QString::fromLatin1(kRolePassword));
            target = QStringLiteral("postgresql:") + pgDb->conninfo();
        } else {
            ASSERT_TRUE(dir.isValid());
            const QString file = dir.filePath(QStringLiteral("estoque.db"));
            orvek::server::registerSqliteServer();
            orvek::server::createSqliteDatabase(file, QString::fromLatin1(kRolePassword));
            target = QStringLiteral("sqlite:") + file;
        }
        // Both branches meet here: the database takes the name the module's routines look for, and
        // its parameters point that name at the chosen server. This must be complete before the
        // first query, which names no database itself.
        database = std::make_unique<dbe::Database>(dbe::Session::defaultSession());
        database->setDatabaseName(QStringLiteral("Data_Base"));
        database->setParams(dbe::ParamList({QStringLiteral("SERVER NAME=") + target}));
        dbe::Query nls;
        nls.setText(QStringLiteral("BEGIN ORVEK.SET_NLS_PARAMETERS; END;"));
        nls.execSql();
    }

    // Destroyed last to first, so the connection goes before the folder or the PostgreSQL database
    // it uses.
    std::unique_ptr<orvek::pgtest::PgTestDatabase> pgDb;
    QTemporaryDir dir;
    std::unique_ptr<dbe::Database> database;
};

TEST_P(ValueList, NumbersAndDatesAreReadBackEqual)
{
    const core::DateTime dia = core::DateTime::fromDate(2024, 3, 15);
    // A whole number, a fraction and a currency with four decimals. The comparison below is exact,
    // so 1234.5678 must come back without losing a digit to the decimal comma.
    const Variant numeros[] = {
        Variant::fromInteger(15),
        Variant::fromDouble(2.25),
        Variant::fromCurrency(core::Currency::fromDouble(1234.5678)),
    };
    for (const Variant& numero : numeros) {
        SCOPED_TRACE(numero.toString().toStdString());
        // Empties key 1 so that the query, which has no ORDER BY, can only return this pass's
        // value.
        DeleteClausulaIn(1);
        InsertClausulaIn(1, numero);
        dbe::Query q;
        q.setText(QStringLiteral("select numero from orvek.clausula_in where chave = 1"));
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.field(0).asFloat(), numero.toDouble());
    }

    // Key 2 keeps the date apart from the last number. Day 15 cannot be taken for a month.
    InsertClausulaIn(2, Variant::fromDate(dia));
    dbe::Query q;
    q.setText(QStringLiteral("select data from orvek.clausula_in where chave = 2"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).asDateTime(), dia);
}

// The generator's text becomes the end of the test name, where GoogleTest accepts only letters,
// digits and underscores and wants each name once.
INSTANTIATE_TEST_SUITE_P(Servers, ValueList, ::testing::Values(Server::SQLite, Server::PostgreSQL),
                         [](const auto& info) {
                             return std::string(info.param == Server::SQLite ? "SQLite" : "PostgreSQL");
                         });

}  // namespace

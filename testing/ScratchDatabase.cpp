/*
 * Makes and drops throwaway PostgreSQL databases through plain libpq. CREATE and DROP run on the
 * admin conninfo, since a database cannot be dropped from a session of its own, and exec runs on
 * the new database. Each connection made here closes when its step ends.
 */
#include "ScratchDatabase.h"

#include "core/Errors.h"
#include "server_postgres/PostgresServer.h"

#include <QCoreApplication>
#include <atomic>

namespace orvek::pgtest {

namespace {

QString uniqueName()
{
    // The process id keeps parallel processes apart and the counter the databases of one process:
    // orvek_t4242_1, then orvek_t4242_2.
    static std::atomic<int> counter{0};
    return QStringLiteral("orvek_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

}  // namespace

PgConnection connectPg(const QString& conninfo)
{
    PgConnection connection(PQconnectdb(conninfo.toUtf8().constData()), PQfinish);
    if (PQstatus(connection.get()) != CONNECTION_OK)
        throw core::DatabaseError(QString::fromUtf8(PQerrorMessage(connection.get())).trimmed());
    return connection;
}

QByteArray scalar(PGconn* connection, const QByteArray& sql)
{
    PGresult* r = PQexec(connection, sql.constData());
    const ExecStatusType status = PQresultStatus(r);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    // Message and value are copied before PQclear frees the result that holds them.
    const QString message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    const QByteArray value = ok && PQntuples(r) > 0 ? QByteArray(PQgetvalue(r, 0, 0)) : QByteArray();
    PQclear(r);
    if (!ok)
        throw core::DatabaseError(message);
    return value;
}

ScratchDatabase::ScratchDatabase(const QString& admin, const QString& rolePassword)
    : admin_(admin), name_(uniqueName()), conninfo_(admin + QStringLiteral(" dbname=") + name_)
{
    scalar(connectPg(admin_).get(),
           QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(name_).toUtf8());
    // A constructor that throws gets no destructor call, so the database just created is dropped
    // here.
    try {
        orvek::server::createPostgresSchema(conninfo_, rolePassword, roleLogin());
    } catch (...) {
        drop();
        throw;
    }
}

ScratchDatabase::~ScratchDatabase()
{
    try {
        drop();
    } catch (const core::Error&) {
        // A cluster already stopped takes the database with it.
    }
}

QString ScratchDatabase::roleLogin() const
{
    return name_ + QStringLiteral("_papel");
}

void ScratchDatabase::drop() const
{
    const PgConnection admin = connectPg(admin_);
    // FORCE ends sessions still open on the database. The role goes second, because PostgreSQL
    // refuses to drop one that still has grants or objects in a database.
    scalar(admin.get(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_).toUtf8());
    scalar(admin.get(), QStringLiteral("DROP ROLE IF EXISTS %1").arg(roleLogin()).toUtf8());
}

void ScratchDatabase::exec(const QString& sql) const
{
    scalar(connectPg(conninfo_).get(), sql.toUtf8());
}

}  // namespace orvek::pgtest

#include "PgTestDatabase.h"

#include "core/Errors.h"
#include "server_postgres/PostgresServer.h"

#include <QCoreApplication>
#include <atomic>
#include <libpq-fe.h>
#include <memory>

namespace orvek::pgtest {

namespace {

using Conn = std::unique_ptr<PGconn, decltype(&PQfinish)>;

Conn connect(const QString& conninfo) {
    Conn conn(PQconnectdb(conninfo.toUtf8().constData()), PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw core::DatabaseError(QString::fromUtf8(PQerrorMessage(conn.get())).trimmed());
    return conn;
}

void run(PGconn* conn, const QByteArray& sql) {
    PGresult* r = PQexec(conn, sql.constData());
    const ExecStatusType status = PQresultStatus(r);
    const QString message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw core::DatabaseError(message);
}

QString uniqueName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("orvek_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

}  // namespace

QString adminConninfo() {
    return qEnvironmentVariable("ORVEK_TEST_PG");
}

PgTestDatabase::PgTestDatabase(const QString& rolePassword)
    : name_(uniqueName()), conninfo_(adminConninfo() + QStringLiteral(" dbname=") + name_) {
    run(connect(adminConninfo()).get(),
        QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(name_).toUtf8());
    try {
        orvek::server::createPostgresSchema(conninfo_, rolePassword);
    } catch (...) {
        run(connect(adminConninfo()).get(),
            QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name_).toUtf8());
        throw;
    }
}

PgTestDatabase::~PgTestDatabase() {
    try {
        run(connect(adminConninfo()).get(),
            QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_).toUtf8());
    } catch (const core::Error&) {
        // A cluster already stopped takes the database with it.
    }
}

void PgTestDatabase::exec(const QString& sql) const {
    run(connect(conninfo_).get(), sql.toUtf8());
}

}  // namespace orvek::pgtest

#include "server_postgres/PostgresServer.h"

#include "core/Errors.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <libpq-fe.h>
#include <memory>

namespace orvek::server {

namespace {

void check(PGconn* conn, PGresult* result)
{
    const std::unique_ptr<PGresult, decltype(&PQclear)> r(result, PQclear);
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw core::DatabaseError(
            QString::fromUtf8(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(conn)).trimmed());
}

QByteArray schemaScript()
{
    QFile file(QStringLiteral(":/server_postgres/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw core::Error(QStringLiteral("Script do esquema ausente da biblioteca do servidor"));
    return file.readAll();
}

}  // namespace

void createPostgresSchema(const QString& conninfo, const QString& rolePassword)
{
    if (rolePassword.isEmpty())
        throw core::Error(QStringLiteral("A senha da função de acesso não pode ser vazia"));
    const std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(conninfo.toUtf8().constData()),
                                                            PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw core::DatabaseError(QString::fromUtf8(PQerrorMessage(conn.get())).trimmed());
    // One transaction: a failure leaves the database as empty as it was.
    check(conn.get(), PQexec(conn.get(), "BEGIN"));
    check(conn.get(), PQexec(conn.get(), schemaScript().constData()));
    // Salted and hashed here: the password is no statement value a server log could keep.
    QByteArray salt(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray hash =
        QCryptographicHash::hash(salt + rolePassword.toUtf8(), QCryptographicHash::Sha256).toHex();
    const QByteArray saltHex = salt.toHex();
    const char* values[] = {saltHex.constData(), hash.constData()};
    check(conn.get(), PQexecParams(conn.get(), "SELECT orvek.define_hash_papel('ORVEK_USER', $1, $2)", 2,
                                   nullptr, values, nullptr, nullptr, 0));
    check(conn.get(), PQexec(conn.get(), "COMMIT"));
}

}  // namespace orvek::server

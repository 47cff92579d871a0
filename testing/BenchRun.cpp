#include "BenchRun.h"

#include "server_sqlite/SqliteServer.h"

#include <QUuid>

namespace orvek::bench {

QStringList backends(bool withSqlite, const QString& pgAdmin)
{
    QStringList lista;
    if (withSqlite)
        lista << QStringLiteral("sqlite");
    if (!pgAdmin.isEmpty())
        lista << QStringLiteral("postgresql");
    return lista;
}

ThrowawayRun::ThrowawayRun() : password_(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    qputenv("ORVEK_CONFIG", folder_.filePath(QStringLiteral("ausente.conf")).toUtf8());
    qputenv("ORVEK_DATABASE_ROLE_PASSWORD", password_.toUtf8());
    orvek::server::registerSqliteServer();
}

}  // namespace orvek::bench

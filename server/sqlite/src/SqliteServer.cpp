#include "server_sqlite/SqliteServer.h"

#include "Connection.h"
#include "RoleHash.h"

#include <core/Errors.h>

#include <QFile>

namespace orvek::server {
namespace {

const char* const kRole = "ORVEK_USER";

QByteArray schemaScript()
{
    QFile file(QStringLiteral(":/server_sqlite/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw core::Error(QStringLiteral("schema script missing from the server library"));
    return file.readAll();
}

class Database {
public:
    explicit Database(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errstr(sqlite3_errcode(db_)));
            sqlite3_close(db_);
            throw core::DatabaseError(message);
        }
    }
    ~Database() { sqlite3_close(db_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void exec(const QByteArray& sql)
    {
        if (sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }

    void addRole(const QString& password)
    {
        const RoleSecret secret = RoleSecret::create(password);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, "INSERT INTO orvek__papel (nome, sal, hash_senha) VALUES (?1, ?2, ?3)",
                               -1, &statement, nullptr)
            != SQLITE_OK)
            fail();
        sqlite3_bind_text(statement, 1, kRole, -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, secret.salt.constData(), static_cast<int>(secret.salt.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 3, secret.hash.constData(), static_cast<int>(secret.hash.size()),
                          SQLITE_TRANSIENT);
        const int rc = sqlite3_step(statement);
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE)
            fail();
    }

private:
    [[noreturn]] void fail() const { throw core::DatabaseError(QString::fromUtf8(sqlite3_errmsg(db_))); }

    sqlite3* db_ = nullptr;
};

}  // namespace

void registerSqliteServer()
{
    // SQLite keeps each entry point once, so repeating this is harmless.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&openConnection));
}

void createSqliteDatabase(const QString& path, const QString& rolePassword)
{
    if (rolePassword.isEmpty())
        throw core::Error(QStringLiteral("A senha da função de acesso ORVEK_USER não foi configurada."));
    QFile file(path);
    if (file.exists())
        throw core::Error(QStringLiteral("O banco de dados %1 já existe.").arg(path));
    // Creating the file exclusively makes two concurrent creators fail instead of sharing it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw core::Error(
            QStringLiteral("Não foi possível criar o banco de dados %1: %2").arg(path, file.errorString()));
    file.close();
    try {
        Database db(path);
        db.exec("PRAGMA journal_mode = WAL");
        db.exec("BEGIN");
        db.exec(schemaScript());
        db.addRole(rolePassword);
        db.exec("COMMIT");
    } catch (...) {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        throw;
    }
}

}  // namespace orvek::server

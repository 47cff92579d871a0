/*
 * Creates, installs, upgrades and checks the database file, and hooks the server's functions into
 * SQLite. Each operation opens its own Database, asks estado what the file holds where that
 * matters, and closes the connection on leaving. Schema and version number are written in one
 * transaction, so a file never shows one without the other. The role password is a separate step
 * after an install, while creation includes it.
 */
#include "server_sqlite/SqliteServer.h"

#include "Connection.h"
#include "RoleHash.h"

#include "server_versao/VersaoServidor.h"

#include <core/Errors.h>

#include <QFile>
#include <QVariant>

namespace orvek::server {
namespace {

const char* const kRole = "ORVEK_USER";

// Reads from the Qt resources built into the program, so a failure to open is a packaging error
// and not a matter of the user's files.
QByteArray script(const char* name)
{
    QFile file(QStringLiteral(":/server_sqlite/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        throw core::Error(
            QStringLiteral("Script %1 ausente da biblioteca do servidor.").arg(QLatin1String(name)));
    return file.readAll();
}

// Owns one SQLite connection. Closing it rolls back an open transaction, which is why callers may
// throw between BEGIN and COMMIT without cleaning up.
class Database {
public:
    // The default flags lack SQLITE_OPEN_CREATE: a mistyped path fails instead of leaving a new
    // empty database.
    explicit Database(const QString& path, int flags = SQLITE_OPEN_READWRITE)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr) != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errstr(sqlite3_errcode(db_)));
            // SQLite hands out a handle even when opening fails, and the destructor does not run
            // for a constructor that throws, so it is closed here.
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

    // Gives the first column of the first row as text; NULL and no row both give an invalid
    // QVariant.
    QVariant value(const QString& sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            fail();
        QVariant result;
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        // Finalized before any throw, since sqlite3_close refuses a connection that still has
        // statements. The error message of the failed step survives this.
        sqlite3_finalize(statement);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail();
        return result;
    }

    EstadoBanco estado()
    {
        return estadoSqlite([this](const QString& sql) { return value(sql); });
    }

    // The schema and its version, inside the caller's transaction.
    void install()
    {
        exec(script("schema.sql"));
        // user_version is part of the transaction and rolls back with the schema. The script must
        // not open a transaction itself, as SQLite does not nest BEGIN.
        exec("PRAGMA user_version = " + QByteArray::number(kVersaoServidor));
    }

    // Inserts the role or, when it exists, replaces both salt and hash, so the same call sets and
    // changes the password.
    void setRole(const QString& password)
    {
        if (password.isEmpty())
            throw core::Error(QStringLiteral("A senha da função de acesso não pode ser vazia."));
        const RoleSecret secret = RoleSecret::create(password);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(
                db_,
                "INSERT INTO orvek__papel (nome, sal, hash_senha) VALUES (?1, ?2, ?3)"
                " ON CONFLICT (nome) DO UPDATE SET sal = excluded.sal, hash_senha = excluded.hash_senha",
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

// Must run before the connections that need the server's functions are opened, as SQLite calls an
// automatic extension only while opening one.
void registerSqliteServer()
{
    // SQLite keeps each entry point once, so repeating this is harmless.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&openConnection));
}

void createSqliteDatabase(const QString& path, const QString& rolePassword)
{
    // Checked before the file is touched, so a missing setting leaves nothing behind.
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
        // SQLite cannot switch to WAL inside a transaction, so this comes before BEGIN.
        db.exec("PRAGMA journal_mode = WAL");
        db.exec("BEGIN");
        db.install();
        db.setRole(rolePassword);
        db.exec("COMMIT");
    } catch (...) {
        // The connection is already closed here, as db belongs to the try block. The file was
        // created by this call, so removing it with its WAL companions loses no one's data.
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        throw;
    }
}

// Returns true when it installed the schema and false when the system was already there. An empty
// or absent file is accepted. It sets no role password, which checkSqlite then reports.
bool installSqlite(const QString& path)
{
    if (!QFile::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw core::Error(QStringLiteral("Não foi possível criar o banco de dados %1: %2")
                                  .arg(path, file.errorString()));
    }
    Database db(path);
    const EstadoBanco estado = db.estado();
    if (estado.conteudo == Conteudo::OutroSistema)
        throw core::Error(
            QStringLiteral("O arquivo %1 não está vazio e não é deste sistema: instale num arquivo novo.")
                .arg(path));
    if (estado.conteudo == Conteudo::Sistema) {
        exigeVersaoSqlite(estado, path);
        return false;
    }
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("BEGIN IMMEDIATE");
    db.install();
    db.exec("COMMIT");
    return true;
}

// Returns the version found before the upgrade, not the one reached.
int upgradeSqlite(const QString& path)
{
    Database db(path);
    // Takes the write lock before reading the version, so two upgrades cannot both see the old one
    // and run the script twice.
    db.exec("BEGIN IMMEDIATE");
    const EstadoBanco estado = db.estado();
    // Nothing has been written at this point; leaving closes the connection and ends the
    // transaction.
    if (estado.conteudo != Conteudo::Sistema || estado.versao >= kVersaoServidor) {
        exigeVersaoSqlite(estado, path);
        return estado.versao;
    }
    // A version 1 database runs the script. The new version is stamped in the same transaction, so
    // if the script fails the old number stays and the upgrade can be repeated.
    if (estado.versao < 2)
        db.exec(script("atualiza_2.sql"));
    db.exec("PRAGMA user_version = " + QByteArray::number(kVersaoServidor));
    db.exec("COMMIT");
    return estado.versao;
}

void setSqliteRolePassword(const QString& path, const QString& password)
{
    Database db(path);
    // Checks the version first, as the write relies on the role table of this schema.
    exigeVersaoSqlite(db.estado(), path);
    db.setRole(password);
}

// Returns the problems as messages, or an empty list. Damage or a wrong version ends the check at
// once, because the later queries presume a readable file with this schema; after that the
// problems add up.
QStringList checkSqlite(const QString& path)
{
    Database db(path, SQLITE_OPEN_READONLY);
    const QString integrity = db.value(QStringLiteral("PRAGMA quick_check")).toString();
    if (integrity != QLatin1String("ok"))
        return {QStringLiteral("O arquivo %1 está danificado (%2): restaure a cópia de segurança.")
                    .arg(path, integrity)};
    try {
        exigeVersaoSqlite(db.estado(), path);
    } catch (const core::Error& e) {
        return {e.message()};
    }
    QStringList problems;
    if (db.value(
              QStringLiteral("SELECT count(*) FROM orvek__papel WHERE nome = '%1'").arg(QLatin1String(kRole)))
            .toInt()
        == 0)
        problems << QStringLiteral("A senha da função de acesso não foi definida: rode orvek-admin papel.");
    // sqlite_master lists tables and views alike, so one query by name serves both. Only the
    // presence of the objects is tested, not their columns.
    for (const char* table :
         {"orvek_mat__conta_corrente_estoque", "orvek_mat__v_conta_corrente_estoque", "orvek_fis__empresa",
          "orvek__erro_padrao", "orvek_fis__inconsistencia_contabilizacao"})
        if (db.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = '%1'")
                         .arg(QLatin1String(table)))
                .toInt()
            == 0)
            problems << QStringLiteral("Falta o objeto %1: o banco foi alterado.").arg(QLatin1String(table));
    return problems;
}

}  // namespace orvek::server

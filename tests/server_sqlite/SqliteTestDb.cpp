/*
 * Creates a server database in a temporary folder and runs single SQL statements on it through the
 * plain sqlite3 API. ServerFile registers the server before creating the database, and a Db then
 * opens that path for reading and writing. The query methods share run, which hands back a result
 * code: value turns anything but SQLITE_DONE into an exception, while error turns it into text.
 */
#include "SqliteTestDb.h"

#include "server_sqlite/SqliteServer.h"

#include <QUuid>
#include <gtest/gtest.h>

#include <stdexcept>

// dir_ is declared before path_, so the folder exists when the path is built from it.
ServerFile::ServerFile()
    : path_(dir_.filePath(QStringLiteral("estoque.db"))),
      password_(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{
    orvek::server::registerSqliteServer();
    orvek::server::createSqliteDatabase(path_, password_);
}

Db::Db(const QString& path)
{
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // The message belongs to the connection, so it is copied before the close. The handle is
        // closed here because the destructor does not run when a constructor throws.
        const std::string message = sqlite3_errmsg(db_);
        sqlite3_close(db_);
        throw std::runtime_error(message);
    }
}

Db::~Db()
{
    // sqlite3_close refuses with SQLITE_BUSY while a statement is still unfinalized, so a leaked
    // statement fails the test.
    EXPECT_EQ(sqlite3_close(db_), SQLITE_OK) << "connection did not close cleanly";
}

int Db::run(const char* sql, std::initializer_list<QVariant> params, QVariant* first)
{
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &s, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    int index = 1;
    for (const QVariant& p : params) {
        if (p.isNull())
            sqlite3_bind_null(s, index);
        else if (p.typeId() == QMetaType::Int || p.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(s, index, p.toLongLong());
        else if (p.typeId() == QMetaType::Double)
            sqlite3_bind_double(s, index, p.toDouble());
        else
            sqlite3_bind_text(s, index, p.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        ++index;
    }
    bool firstRow = true;
    // Stepping goes on past the first row, so an error raised by a later row still reaches the
    // caller through rc.
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (firstRow && first) {
            switch (sqlite3_column_type(s, 0)) {
            case SQLITE_INTEGER:
                *first = QVariant(qlonglong(sqlite3_column_int64(s, 0)));
                break;
            case SQLITE_FLOAT:
                *first = QVariant(sqlite3_column_double(s, 0));
                break;
            case SQLITE_TEXT:
                *first =
                    QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))));
                break;
            default:
                *first = QVariant();
                break;
            }
        }
        firstRow = false;
    }
    sqlite3_finalize(s);
    return rc;
}

QVariant Db::value(const char* sql, std::initializer_list<QVariant> params)
{
    QVariant first;
    if (run(sql, params, &first) != SQLITE_DONE)
        throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db_));
    return first;
}

std::string Db::error(const char* sql, std::initializer_list<QVariant> params)
{
    return run(sql, params, nullptr) == SQLITE_DONE ? std::string() : std::string(sqlite3_errmsg(db_));
}

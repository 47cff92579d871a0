/*
 * Writes rows into an existing SQLite file over one connection and inside one transaction. The
 * constructor opens the file and begins, beginTable prepares the insert that row then binds and
 * steps once per row, and endTable drops it again, so row belongs between those two. commit ends
 * the transaction; a writer destroyed before that leaves no rows behind. Failed opens, statements
 * and bindings all surface as core::DatabaseError with the connection's message.
 */
#include "SqliteWriter.h"

#include <core/Errors.h>

#include <QDate>

namespace orvek::demo {

SqliteWriter::SqliteWriter(const QString& path)
{
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error, not a new database without tables.
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    db_.reset(db);  // a failed open gives a handle too, for its message
    if (opened != SQLITE_OK)
        fail();
    // A bulk load into a new file: the whole database fits the cache, and the rollback
    // journal needs no file (new pages have nothing to restore).
    exec("PRAGMA cache_size = -1048576");
    exec("PRAGMA journal_mode = MEMORY");
    exec("BEGIN");
}

void SqliteWriter::exec(const char* sql)
{
    if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail();
}

// The text belongs to the connection's latest call, so this must run before another SQLite call
// replaces it.
void SqliteWriter::fail() const
{
    throw core::DatabaseError(QString::fromUtf8(sqlite3_errmsg(db_.get())));
}

void SqliteWriter::beginTable(const QString& table, const QStringList& columns)
{
    QString name = table;
    // SQLite would read the part before a dot as an attached database, so orvek_mat.material
    // becomes orvek_mat__material.
    name.replace(u'.', QStringLiteral("__"));
    QStringList marks;
    // Placeholders count from 1 like the bind indexes in row: three columns give ?1, ?2, ?3.
    for (qsizetype i = 1; i <= columns.size(); ++i)
        marks << QStringLiteral("?%1").arg(i);
    const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(name, columns.join(u", "), marks.join(u", "))
                               .toUtf8();
    insert_.reset();
    sqlite3_stmt* insert = nullptr;
    const int prepared =
        sqlite3_prepare_v3(db_.get(), sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &insert, nullptr);
    insert_.reset(insert);
    if (prepared != SQLITE_OK)
        fail();
}

// Expects one value per column. One too many fails with SQLITE_RANGE; one too few would keep the
// previous row's value, because sqlite3_reset does not clear bindings.
void SqliteWriter::row(const std::vector<QVariant>& values)
{
    int index = 1;
    for (const QVariant& v : values) {
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(insert_.get(), index);
        } else {
            switch (v.typeId()) {
            case QMetaType::LongLong:
            case QMetaType::Int:
                rc = sqlite3_bind_int64(insert_.get(), index, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(insert_.get(), index, v.toDouble());
                break;
            case QMetaType::QDate: {
                // The bytes die with this case, before the step below, so SQLITE_TRANSIENT has
                // SQLite copy them during the bind.
                const QByteArray text = v.toDate().toString(Qt::ISODate).toUtf8();
                rc = sqlite3_bind_text(insert_.get(), index, text.constData(), static_cast<int>(text.size()),
                                       SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                rc = sqlite3_bind_blob(insert_.get(), index, bytes.constData(),
                                       static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text(insert_.get(), index, text.constData(), static_cast<int>(text.size()),
                                       SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            fail();
        ++index;
    }
    if (sqlite3_step(insert_.get()) != SQLITE_DONE) {
        // Copied before the reset, which is itself a call on the connection.
        const QString message = QString::fromUtf8(sqlite3_errmsg(db_.get()));
        sqlite3_reset(insert_.get());
        throw core::DatabaseError(message);
    }
    sqlite3_reset(insert_.get());
}

void SqliteWriter::endTable()
{
    // Finalized before the connection closes, because sqlite3_close refuses while a statement is
    // left.
    insert_.reset();
}

void SqliteWriter::commit()
{
    exec("COMMIT");
    // Possible only once the transaction is over. The WAL mode is recorded in the file, so later
    // connections find it.
    exec("PRAGMA journal_mode = WAL");
}

}  // namespace orvek::demo

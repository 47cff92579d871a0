#include "SqliteWriter.h"

#include <core/Errors.h>

#include <QDate>

namespace orvek::demo {

SqliteWriter::SqliteWriter(const QString& path)
{
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_close(db_);
        throw core::DatabaseError(message);
    }
    try {
        // A bulk load into a new file: the whole database fits the cache, and the rollback
        // journal needs no file (new pages have nothing to restore).
        exec("PRAGMA cache_size = -1048576");
        exec("PRAGMA journal_mode = MEMORY");
        exec("BEGIN");
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

SqliteWriter::~SqliteWriter()
{
    sqlite3_finalize(insert_);
    sqlite3_close(db_);  // an uncommitted load is rolled back
}

void SqliteWriter::exec(const char* sql)
{
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail();
}

void SqliteWriter::fail() const
{
    throw core::DatabaseError(QString::fromUtf8(sqlite3_errmsg(db_)));
}

void SqliteWriter::beginTable(const QString& table, const QStringList& columns)
{
    QString name = table;
    name.replace(u'.', QStringLiteral("__"));
    QStringList marks;
    for (qsizetype i = 1; i <= columns.size(); ++i)
        marks << QStringLiteral("?%1").arg(i);
    const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(name, columns.join(u", "), marks.join(u", "))
                               .toUtf8();
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    if (sqlite3_prepare_v3(db_, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &insert_, nullptr)
        != SQLITE_OK)
        fail();
}

void SqliteWriter::row(const std::vector<QVariant>& values)
{
    int index = 1;
    for (const QVariant& v : values) {
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(insert_, index);
        } else {
            switch (v.typeId()) {
            case QMetaType::LongLong:
            case QMetaType::Int:
                rc = sqlite3_bind_int64(insert_, index, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(insert_, index, v.toDouble());
                break;
            case QMetaType::QDate: {
                const QByteArray text = v.toDate().toString(Qt::ISODate).toUtf8();
                rc = sqlite3_bind_text(insert_, index, text.constData(), static_cast<int>(text.size()),
                                       SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                rc = sqlite3_bind_blob(insert_, index, bytes.constData(), static_cast<int>(bytes.size()),
                                       SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text(insert_, index, text.constData(), static_cast<int>(text.size()),
                                       SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            fail();
        ++index;
    }
    if (sqlite3_step(insert_) != SQLITE_DONE) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_reset(insert_);
        throw core::DatabaseError(message);
    }
    sqlite3_reset(insert_);
}

void SqliteWriter::endTable()
{
    sqlite3_finalize(insert_);
    insert_ = nullptr;
}

void SqliteWriter::commit()
{
    exec("COMMIT");
    exec("PRAGMA journal_mode = WAL");
}

}  // namespace orvek::demo

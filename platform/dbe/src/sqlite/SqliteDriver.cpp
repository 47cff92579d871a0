#include "Drivers.h"
#include "Progress.h"

#include "core/Errors.h"
#include "core/IsoDate.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace dbe {

namespace {

constexpr int kBusyTimeoutMs = 5000;
// Virtual machine steps between two looks at the clock while a statement runs: a few
// microseconds of work, so the progress handler is asked close to its interval.
constexpr int kProgressSteps = 1000;

[[noreturn]] void fail(sqlite3* db)
{
    throw core::DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
}

// A statement that failed because the progress handler stopped it raises the stop.
[[noreturn]] void fail(sqlite3* db, const ProgressWatch& watch)
{
    if (watch.stopped())
        watch.raiseStop();
    fail(db);
}

// SQLite's progress callback: a non-zero answer interrupts the statement running.
int askToGoOn(void* watch)
{
    return static_cast<ProgressWatch*>(watch)->goOn() ? 0 : 1;
}

// Why a file could not be opened, for the user: SQLite's text names its own machinery
// ("automatic extension loading failed: ...") where the set-up of a connection failed.
[[noreturn]] void failOpening(sqlite3* db, const QString& path)
{
    switch (sqlite3_errcode(db)) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw core::DatabaseError(
            QStringLiteral("O banco de dados %1 está em uso por outro usuário. Tente novamente.").arg(path));
    case SQLITE_NOTADB:
        throw core::DatabaseError(QStringLiteral("O arquivo %1 não é um banco de dados.").arg(path));
    default:
        break;
    }
    QString message = QString::fromUtf8(sqlite3_errmsg(db));
    message.remove(QRegularExpression(QStringLiteral("^automatic extension loading failed: ")));
    throw core::DatabaseError(
        QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(path, message));
}

// Dates live as ISO text in columns declared with a date or time type.
bool declaredAsDate(const char* declType)
{
    const QByteArray type = QByteArray(declType).toUpper();
    return type.contains("DATE") || type.contains("TIME");
}

class SqliteStatement final : public Statement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt, std::shared_ptr<ProgressWatch> watch)
        : db_(db), stmt_(stmt), watch_(std::move(watch))
    {
        for (int i = 0; i < sqlite3_column_count(stmt_); ++i)
            dateColumns_.push_back(declaredAsDate(sqlite3_column_decltype(stmt_, i)));
    }
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    int parameterCount() const override { return sqlite3_bind_parameter_count(stmt_); }

    void bind(int index, const Value& value) override
    {
        if (bindValue(index, value) != SQLITE_OK)
            fail(db_);
    }

    void execute() override
    {
        reset();
        const sqlite3_int64 before = sqlite3_total_changes64(db_);
        pending_ = step();
        // Only a statement that changed rows has a count of its own; after anything else
        // sqlite3_changes() still reports an earlier statement.
        if (!pending_ && sqlite3_total_changes64(db_) != before)
            rowsAffected_ = sqlite3_changes64(db_);
    }

    bool next() override
    {
        if (pending_) {
            pending_ = false;
            return true;
        }
        return !done_ && step();
    }

    int columnCount() const override { return sqlite3_column_count(stmt_); }

    QString columnName(int column) const override
    {
        return QString::fromUtf8(sqlite3_column_name(stmt_, column));
    }

    Value column(int column) const override
    {
        switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER:
            return Value::integer(sqlite3_column_int64(stmt_, column));
        case SQLITE_FLOAT:
            return Value::floating(sqlite3_column_double(stmt_, column));
        case SQLITE_TEXT: {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
            const QString text = QString::fromUtf8(bytes, sqlite3_column_bytes(stmt_, column));
            core::DateTime moment;
            if (dateColumns_.at(static_cast<size_t>(column)) && core::parseIso(text, moment))
                return Value::dateTime(moment);
            return Value::text(text);
        }
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
            return Value::blob(QByteArray(bytes, sqlite3_column_bytes(stmt_, column)));
        }
        default:
            return Value();
        }
    }

    long long rowsAffected() const override { return rowsAffected_; }

    void reset() override
    {
        // The error of a failed step was reported by step(); reset repeats it.
        sqlite3_reset(stmt_);
        pending_ = false;
        done_ = false;
        rowsAffected_ = 0;
    }

private:
    // True on a row, false when the statement is done.
    bool step()
    {
        watch_->refuseWhileAsking();
        int rc = SQLITE_OK;
        {
            const ProgressWatch::Running running(*watch_);
            rc = sqlite3_step(stmt_);
        }
        if (rc == SQLITE_ROW)
            return true;
        done_ = true;
        if (rc != SQLITE_DONE)
            fail(db_, *watch_);
        return false;
    }

    int bindValue(int index, const Value& value)
    {
        switch (value.type()) {
        case ValueType::Null:
            return sqlite3_bind_null(stmt_, index);
        case ValueType::Integer:
            return sqlite3_bind_int64(stmt_, index, value.toInt64());
        case ValueType::Float:
        case ValueType::Currency:
            return sqlite3_bind_double(stmt_, index, value.toDouble());
        case ValueType::DateTime:
            return bindText(index, isoText(value.toDateTime()).toUtf8());
        case ValueType::Text:
            return bindText(index, value.toString().toUtf8());
        case ValueType::Blob: {
            const QByteArray bytes = value.toBlob();
            // A null data pointer would bind NULL, not an empty blob.
            if (bytes.isEmpty())
                return sqlite3_bind_zeroblob(stmt_, index, 0);
            return sqlite3_bind_blob64(stmt_, index, bytes.constData(),
                                       static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
        }
        }
        return SQLITE_MISUSE;
    }

    int bindText(int index, const QByteArray& utf8)
    {
        return sqlite3_bind_text64(stmt_, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_;
    std::shared_ptr<ProgressWatch> watch_;  // the connection's; it may close first
    std::vector<bool> dateColumns_;
    bool pending_ = false;  // execute() stepped onto a row that next() has not handed out
    bool done_ = false;
    long long rowsAffected_ = 0;
};

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const QString& path)
    {
        if (!QFileInfo::exists(path))
            throw core::DatabaseError(QStringLiteral("Banco de dados não encontrado: %1").arg(path));
        if (QFileInfo(path).isDir())
            throw core::DatabaseError(
                QStringLiteral("%1 é uma pasta, não um banco de dados: confira o nome do arquivo.")
                    .arg(path));
        // A connection never crosses threads, so SQLite need not lock it on every call.
        const int rc = sqlite3_open_v2(openName(path).constData(), &db_,
                                       openFlags(path) | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
        try {
            if (rc != SQLITE_OK)
                failOpening(db_, path);
            sqlite3_busy_timeout(db_, kBusyTimeoutMs);
            executeDirect(QStringLiteral("PRAGMA foreign_keys = ON"));
            // Reports read the ledger in report order, one material after another, so their
            // pages come in no order: mapped, a page costs no system call.
            executeDirect(QStringLiteral("PRAGMA mmap_size = 1073741824"));
            schemas_ = readEmulatedSchemas();
        } catch (...) {
            sqlite3_close_v2(db_);
            throw;
        }
    }
    // Statements still alive keep the connection as a zombie until they are finalised.
    ~SqliteConnection() override { sqlite3_close_v2(db_); }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    Dialect dialect() const override { return Dialect::SQLite; }
    bool inProcess() const override { return true; }
    QStringList emulatedSchemas() const override { return schemas_; }

    std::unique_ptr<Statement> prepare(const QString& backendSql) override
    {
        watch_->refuseWhileAsking();
        sqlite3_stmt* stmt = compile(backendSql.toUtf8());
        if (!stmt)
            throw core::DatabaseError(QStringLiteral("Instrução SQL vazia"));
        return std::make_unique<SqliteStatement>(db_, stmt, watch_);
    }

    void executeDirect(const QString& backendSql) override
    {
        watch_->refuseWhileAsking();
        int rc = SQLITE_OK;
        {
            const ProgressWatch::Running running(*watch_);
            rc = sqlite3_exec(db_, backendSql.toUtf8().constData(), nullptr, nullptr, nullptr);
        }
        if (rc != SQLITE_OK)
            fail(db_, *watch_);
    }

    void* nativeHandle() const override { return db_; }

    // The callback stays off without a handler: it would only cost time.
    void setProgressHandler(ProgressHandler handler) override
    {
        watch_->setHandler(std::move(handler));
        if (watch_->active())
            sqlite3_progress_handler(db_, kProgressSteps, askToGoOn, watch_.get());
        else
            sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    }

private:
    // A file this user may not write is opened read-only. Without a write-ahead log beside
    // it, nobody writes it now, so it is read as unchanging: SQLite then makes no -wal or
    // -shm file next to it, which a read-only opening of a file in WAL mode otherwise
    // leaves in a writable folder.
    static bool readOnly(const QString& path) { return !QFileInfo(path).isWritable(); }
    static int openFlags(const QString& path)
    {
        return readOnly(path) ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    }
    static QByteArray openName(const QString& path)
    {
        const QByteArray file = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
        if (readOnly(path) && !QFileInfo::exists(path + QStringLiteral("-wal")))
            return file + "?immutable=1";
        return file;
    }

    // One statement: text after it other than blanks and comments would silently not run.
    sqlite3_stmt* compile(const QByteArray& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db_, sql.constData(), static_cast<int>(sql.size()), &stmt, &tail) != SQLITE_OK)
            fail(db_);
        sqlite3_stmt* extra = nullptr;
        const int rest = static_cast<int>(sql.constData() + sql.size() - tail);
        const int rc = sqlite3_prepare_v2(db_, tail, rest, &extra, nullptr);
        if (rc != SQLITE_OK || extra) {
            sqlite3_finalize(extra);
            sqlite3_finalize(stmt);
            throw core::DatabaseError(QStringLiteral("Mais de uma instrução SQL no mesmo texto"));
        }
        return stmt;
    }

    QStringList readEmulatedSchemas()
    {
        QStringList names;
        SqliteStatement exists(
            db_, compile("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'dbe_schemas'"),
            watch_);
        exists.execute();
        if (!exists.next())
            return names;
        SqliteStatement rows(db_, compile("SELECT name FROM dbe_schemas"), watch_);
        rows.execute();
        while (rows.next())
            names.append(rows.column(0).toString());
        return names;
    }

    sqlite3* db_ = nullptr;
    std::shared_ptr<ProgressWatch> watch_ = std::make_shared<ProgressWatch>();
    QStringList schemas_;
};

class SqliteDriver final : public Driver {
public:
    QString name() const override { return QStringLiteral("SQLITE"); }
    std::unique_ptr<Connection> connect(const ParamList& params) override
    {
        return std::make_unique<SqliteConnection>(params.value(QStringLiteral("SERVER NAME")));
    }
};

}  // namespace

std::unique_ptr<Driver> makeSqliteDriver()
{
    return std::make_unique<SqliteDriver>();
}

}  // namespace dbe

/*
 * Equips a new SQLite connection with the server's functions and private objects, and carries SQL
 * calls into C++. openConnection registers the functions and runs the session script; from then on
 * dispatch hands a call to its implementation together with the connection's shared state.
 * Exceptions become SQLite errors at this border, since they must not pass through SQLite's C
 * frames. At closing the cached statements go first, then the functions, whose bindings keep the
 * state alive until then.
 */
#include "Connection.h"

#include "Decimal.h"
#include "Functions.h"

#include <QFile>

namespace orvek::server {
namespace {

constexpr int kSetUpBusyTimeoutMs = 5000;

struct Binding {
    std::shared_ptr<Connection> connection;
    FunctionImpl impl;
};

void dispatch(sqlite3_context* context, int, sqlite3_value** args)
{
    auto* binding = static_cast<Binding*>(sqlite3_user_data(context));
    try {
        binding->impl(*binding->connection, context, args);
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
    }
}

int onTrace(unsigned type, void* context, void*, void*)
{
    if (type == SQLITE_TRACE_CLOSE)
        static_cast<Connection*>(context)->releaseStatements();
    return 0;
}

QByteArray sessionScript()
{
    QFile file(QStringLiteral(":/server_sqlite/session.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw FunctionError("per-connection script missing from the server library");
    return file.readAll();
}

}  // namespace

// Bound values survive a reset, so without the clearing the next run of the cached statement would
// start with the values of this one.
StatementRun::~StatementRun()
{
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

bool StatementRun::step()
{
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw FunctionError(sqlite3_errmsg(sqlite3_db_handle(statement_)));
}

// While one StatementRun lives, a second run of the same sql would step the same statement, and
// its end would reset the first, so such runs must not overlap. A failed prepare erases its empty
// slot, and a later call tries again.
StatementRun Connection::run(const char* sql)
{
    auto& slot = statements_[sql];
    if (!slot) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
            statements_.erase(sql);
            throw FunctionError(sqlite3_errmsg(db_));
        }
        slot.reset(statement);
    }
    return StatementRun(slot.get());
}

// SQLite owns the Binding and deletes it when the function is replaced or the connection closes.
// The function is not flagged deterministic, because its result may depend on the connection's
// state.
void addFunction(sqlite3* db, const std::shared_ptr<Connection>& connection, const char* name, int argCount,
                 FunctionImpl impl)
{
    // On failure SQLite calls the destructor itself.
    const int rc =
        sqlite3_create_function_v2(db, name, argCount, SQLITE_UTF8, new Binding{connection, impl}, dispatch,
                                   nullptr, nullptr, [](void* p) { delete static_cast<Binding*>(p); });
    if (rc != SQLITE_OK)
        throw FunctionError(sqlite3_errmsg(db));
}

void execute(sqlite3* db, const char* sql, std::initializer_list<std::optional<qint64>> params)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        throw FunctionError(sqlite3_errmsg(db));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    int index = 1;
    for (const auto& p : params) {
        // SQLite reads an unbound parameter as NULL, so nullopt only advances the index: {5,
        // nullopt, 7} binds parameters 1 and 3.
        if (p)
            sqlite3_bind_int64(raw, index, *p);
        ++index;
    }
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        throw FunctionError(sqlite3_errmsg(db));
}

std::optional<QString> valueText(sqlite3_value* value)
{
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return std::nullopt;
    // The text is asked for before the byte count because this call may convert the value: the
    // integer 12 becomes "12", 2 bytes.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return QString::fromUtf8(text, sqlite3_value_bytes(value));
}

void resultText(sqlite3_context* context, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which utf8 frees on return.
    sqlite3_result_text(context, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

int openConnection(sqlite3* db, char** errorMessage, const sqlite3_api_routines*)
{
    // The set-up reads the schema: a writer holding the file is waited for, as by every
    // statement, not a failure of the opening.
    sqlite3_busy_timeout(db, kSetUpBusyTimeoutMs);
    // Error texts below are built with sqlite3_mprintf because SQLite releases them with
    // sqlite3_free.
    try {
        auto connection = std::make_shared<Connection>(db);
        registerSessionFunctions(db, connection);
        registerStockFunctions(db, connection);
        registerPackageFunctions(db, connection);
        registerDecimalFunctions(db);
        const QByteArray script = sessionScript();
        char* message = nullptr;
        const int rc = sqlite3_exec(db, script.constData(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            // The opening fails with SQLite's own code (busy, not a database), so the caller
            // can tell the user why.
            *errorMessage = sqlite3_mprintf("%s", message ? message : "per-connection set-up failed");
            sqlite3_free(message);
            return rc;
        }
        // The functions keep the state alive until the connection is gone; the close
        // notice comes first, while the cached statements can still be finalized.
        sqlite3_trace_v2(db, SQLITE_TRACE_CLOSE, onTrace, connection.get());
        return SQLITE_OK;
    } catch (const std::exception& e) {
        *errorMessage = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
}

}  // namespace orvek::server

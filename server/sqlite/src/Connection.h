#pragma once

#include "Nls.h"

#include <QString>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace orvek::server {

// A failure a server function reports to SQLite as the statement's error.
class FunctionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit FunctionError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Ends a run of a cached statement: reset, so it holds no read transaction, and unbound.
class StatementRun {
public:
    explicit StatementRun(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementRun();
    StatementRun(const StatementRun&) = delete;
    StatementRun& operator=(const StatementRun&) = delete;

    sqlite3_stmt* get() const { return statement_; }
    bool step();  // true on a row, false when done; raises FunctionError on failure

private:
    sqlite3_stmt* statement_;
};

// What the server keeps for one connection, from its opening to its closing.
class Connection {
public:
    explicit Connection(sqlite3* db) : db_(db) {}

    sqlite3* db() const { return db_; }

    std::optional<qint64> empresa;  // ORVEK.PKG_ORVEK current company
    NlsSettings nls;
    QString enabledRole;

    // The statement for sql, prepared on its first use on this connection. sql must be a
    // string literal: it is the cache key.
    StatementRun run(const char* sql);

    // Finalizes the cached statements; SQLite refuses to close while they exist.
    void releaseStatements() { statements_.clear(); }

private:
    struct Finalize {
        void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
    };

    sqlite3* db_;
    std::map<const char*, std::unique_ptr<sqlite3_stmt, Finalize>> statements_;
};

// A server function: reads its arguments (as many as registered), sets the result; raises
// FunctionError (or any std::exception) to fail the statement.
using FunctionImpl = void (*)(Connection&, sqlite3_context*, sqlite3_value**);

// Registers name/argCount on db with this connection's state.
void addFunction(sqlite3* db, const std::shared_ptr<Connection>& connection, const char* name, int argCount,
                 FunctionImpl impl);

// Runs one statement with text parameters bound in order (nullopt binds NULL).
void execute(sqlite3* db, const char* sql, std::initializer_list<std::optional<qint64>> params = {});

std::optional<QString> valueText(sqlite3_value* value);  // empty for NULL
void resultText(sqlite3_context* context, const QString& text);

// The per-connection set-up, installed with sqlite3_auto_extension.
int openConnection(sqlite3* db, char** errorMessage, const sqlite3_api_routines*);

}  // namespace orvek::server

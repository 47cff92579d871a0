#pragma once

#include "dbe/Dialect.h"
#include "dbe/ParamList.h"
#include "dbe/Value.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace dbe {

// A prepared backend statement. Placeholders are positional, numbered from 1, in the
// backend's own syntax (?NNN for SQLite, $N for PostgreSQL). Errors: core::DatabaseError
// carrying the server's raw message.
class Statement {
public:
    virtual ~Statement() = default;
    virtual int parameterCount() const = 0;
    virtual void bind(int index, const Value& value) = 0;  // 1-based
    virtual void execute() = 0;                            // runs with the bound values; rows via next()
    // As execute(), for rows read once, in order, to the end or until reset(): a backend
    // may then fetch them in batches rather than all at once.
    virtual void executeForward() { execute(); }
    // As executeForward(), for rows read without pause to their end or until reset(): a
    // backend may hold a transaction open meanwhile.
    virtual void executeStreaming() { executeForward(); }
    virtual bool next() = 0;  // moves to the next row; false past the last
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;  // 0-based
    virtual Value column(int column) const = 0;        // of the current row
    virtual long long rowsAffected() const = 0;
    virtual void reset() = 0;  // ends the current run, keeps the preparation
};

// Asked, while a statement runs, whether to go on; false stops it.
using ProgressHandler = std::function<bool()>;

// One open server connection.
class Connection {
public:
    virtual ~Connection() = default;
    virtual Dialect dialect() const = 0;
    // Whether the server runs inside this process: a statement then costs no round trip.
    virtual bool inProcess() const = 0;
    // Schema names the backend emulates (SQLite): "s.x" is written "s__x".
    virtual QStringList emulatedSchemas() const { return {}; }
    virtual std::unique_ptr<Statement> prepare(const QString& backendSql) = 0;
    virtual void executeDirect(const QString& backendSql) = 0;  // no parameters, no rows
    // As execute() on each statement in order, for statements prepared on this connection;
    // a backend may send them in one round trip. On an error none of them holds a result.
    virtual void executeTogether(const std::vector<Statement*>& statements);
    virtual void* nativeHandle() const = 0;  // sqlite3* or PGconn*
    // Called every few hundredths of a second while a statement of this connection runs
    // on the server (also while a forward-only query fetches), never while the handler
    // itself runs one. When it answers false or raises, the server stops the statement,
    // which then raises core::Abort (or the handler's error) and leaves the connection
    // ready for the next one. An empty handler removes it; a backend that cannot stop a
    // statement never calls it.
    virtual void setProgressHandler(ProgressHandler handler);
};

class Driver {
public:
    virtual ~Driver() = default;
    virtual QString name() const = 0;  // "SQLITE", "POSTGRESQL"
    // Opens a connection. "SERVER NAME" holds the target (a file path for SQLite, a
    // conninfo for PostgreSQL); "USER NAME"/"PASSWORD" the account where one is needed.
    virtual std::unique_ptr<Connection> connect(const ParamList& params) = 0;
};

// Drivers by name (case-insensitive). SQLITE and POSTGRESQL are registered built in.
Driver& driver(const QString& name);
void registerDriver(std::unique_ptr<Driver> driver);

// Opens a connection from a target "sqlite:FILE" or "postgresql:CONNINFO".
struct Target {
    QString driverName;
    QString serverName;
    static Target parse(const QString& spec);  // raises core::Error on an unknown scheme
};

}  // namespace dbe

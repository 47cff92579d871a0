#pragma once

#include "dbe/Driver.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace dbe {

class Query;
class Session;

// The engine object behind a database handle: one open connection and the session it
// belongs to. A handle is what a host passes to the module; both sides share this type.
class Handle {
public:
    Handle(Session& session, std::unique_ptr<Connection> connection);
    Session& session() const { return *session_; }
    Connection& connection() const { return *connection_; }

private:
    Session* session_;
    std::unique_ptr<Connection> connection_;
};

// The connection component: a database name that queries use, a driver, a parameter
// list, and either its own connection or an adopted handle.
class Database {
public:
    Database();  // in the default session
    explicit Database(Session& session);
    ~Database();  // closes an own connection, lets go of an adopted handle
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Session& session() const { return *session_; }

    const QString& databaseName() const { return databaseName_; }
    void setDatabaseName(const QString& name);
    const QString& driverName() const { return driverName_; }
    void setDriverName(const QString& name) { driverName_ = name; }

    const ParamList& params() const { return params_; }
    void setParams(const ParamList& params) { params_ = params; }

    // Runs after an own connection opened (not when a handle is adopted); an error
    // stops it and reaches the operation whose query caused the connection.
    std::function<void(Database&)> afterConnect;

    bool connected() const { return handle_ != nullptr; }
    bool ownsConnection() const { return owned_ != nullptr; }

    // Opens an own connection from the parameter list (driver from "SERVER NAME":
    // "sqlite:FILE" / "postgresql:CONNINFO"), then runs afterConnect.
    void open();
    // Closes its datasets, then closes an own connection or lets go of an adopted handle.
    void close();
    void closeDataSets();

    // The current handle (own or adopted), null when disconnected.
    Handle* handle() const { return handle_; }
    // Adopts a handle (closing what is open first); null lets go. Raises
    // core::DatabaseError "Database handle owned by a different session" when the
    // handle belongs to another session, leaving the component disconnected.
    void setHandle(Handle* handle);

    // The connection, connecting on demand.
    Connection& connection();

private:
    friend class Query;
    void attach(Query* q);
    void detach(Query* q);

    Session* session_;
    QString databaseName_;
    QString driverName_;
    ParamList params_;
    Handle* handle_ = nullptr;
    std::unique_ptr<Handle> owned_;
    std::vector<Query*> queries_;
};

}  // namespace dbe

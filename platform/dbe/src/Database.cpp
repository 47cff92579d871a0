/*
 * Links a component to its server through either a Handle it opens itself or one adopted from
 * outside. handle_ points at the current one, while owned_ is set just for an own connection and
 * decides whether closing ends it. Queries register through attach(), so close() can end their
 * results and drop their preparations before the connection goes.
 */
#include "dbe/Database.h"

#include "core/Errors.h"
#include "dbe/Query.h"
#include "dbe/Session.h"

#include <algorithm>

namespace dbe {

Handle::Handle(Session& session, std::unique_ptr<Connection> connection)
    : session_(&session), connection_(std::move(connection))
{}

Database::Database() : Database(Session::defaultSession()) {}

Database::Database(Session& session) : session_(&session)
{
    session_->add(this);
}

Database::~Database()
{
    close();
    // Queries that still name this component look it up again at their next run.
    for (Query* q : queries_)
        q->database_ = nullptr;
    session_->remove(this);
}

void Database::setDatabaseName(const QString& name)
{
    databaseName_ = name;
}

void Database::open()
{
    if (connected())
        return;
    const Target target = Target::parse(params_.value(QStringLiteral("SERVER NAME")));
    // The driver gets a copy without the scheme; params_ keeps the full target, so open() can
    // parse it again after a close().
    ParamList driverParams = params_;
    driverParams.setValue(QStringLiteral("SERVER NAME"), target.serverName);
    owned_ = std::make_unique<Handle>(*session_, driver(target.driverName).connect(driverParams));
    // Set before afterConnect, so connection() called inside it returns this handle instead of
    // opening again.
    handle_ = owned_.get();
    // The connection stays open when the set-up fails; its error reaches the caller.
    if (afterConnect)
        afterConnect(*this);
}

void Database::close()
{
    closeDataSets();
    // Preparations belong to the connection that is going away.
    for (Query* q : queries_)
        q->unprepare();
    handle_ = nullptr;
    owned_.reset();
}

void Database::closeDataSets()
{
    for (Query* q : queries_)
        q->close();
}

void Database::setHandle(Handle* handle)
{
    // Must precede close(), which would destroy an own handle that the argument points to.
    if (handle != nullptr && handle == handle_)
        return;
    close();
    if (handle == nullptr)
        return;
    if (&handle->session() != session_)
        throw core::DatabaseError(QStringLiteral("Database handle owned by a different session"));
    handle_ = handle;
}

Connection& Database::connection()
{
    if (!connected())
        open();
    return handle_->connection();
}

void Database::attach(Query* q)
{
    if (std::find(queries_.begin(), queries_.end(), q) == queries_.end())
        queries_.push_back(q);
}

void Database::detach(Query* q)
{
    queries_.erase(std::remove(queries_.begin(), queries_.end(), q), queries_.end());
}

}  // namespace dbe

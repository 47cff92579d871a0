/*
 * Keeps a session's databases as plain pointers and finds them by name without regard to case. The
 * list does not own them, so a database must be removed before it is destroyed.
 */
#include "dbe/Session.h"

#include "core/Errors.h"
#include "dbe/Database.h"

#include <algorithm>

namespace dbe {

Session::Session(QString name) : name_(std::move(name)) {}

Session::~Session() = default;

Session& Session::defaultSession()
{
    static Session s(QStringLiteral("Default"));
    return s;
}

Database* Session::findDatabase(const QString& databaseName) const
{
    // If two names match, the one added first is found.
    for (Database* db : databases_)
        if (db->databaseName().compare(databaseName, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

Database& Session::database(const QString& databaseName) const
{
    if (Database* db = findDatabase(databaseName))
        return *db;
    throw core::DatabaseError(
        QStringLiteral("Banco de dados '%1' não encontrado na sessão %2").arg(databaseName, name_));
}

void Session::add(Database* db)
{
    databases_.push_back(db);
}

void Session::remove(Database* db)
{
    // Drops every entry for db; a pointer that is not listed changes nothing.
    databases_.erase(std::remove(databases_.begin(), databases_.end(), db), databases_.end());
}

}  // namespace dbe

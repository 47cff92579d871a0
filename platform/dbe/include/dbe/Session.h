#pragma once

#include <QString>
#include <vector>

namespace dbe {

class Database;

// An engine session: the set of database components that queries find by name.
class Session {
public:
    explicit Session(QString name);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    static Session& defaultSession();  // "Default"

    const QString& name() const { return name_; }
    // Database component by database name, matched without regard to case; null if none.
    Database* findDatabase(const QString& databaseName) const;
    // As findDatabase, raising core::DatabaseError when there is none.
    Database& database(const QString& databaseName) const;

private:
    friend class Database;
    void add(Database* db);
    void remove(Database* db);

    QString name_;
    std::vector<Database*> databases_;
};

}  // namespace dbe

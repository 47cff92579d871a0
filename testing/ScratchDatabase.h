#pragma once

#include <QByteArray>
#include <QString>
#include <libpq-fe.h>
#include <memory>

namespace orvek::pgtest {

// A plain libpq connection, for what tests and benchmarks do around the engine.
using PgConnection = std::unique_ptr<PGconn, decltype(&PQfinish)>;

// Raises core::DatabaseError with the server's message when the connection fails.
PgConnection connectPg(const QString& conninfo);

// Runs SQL text and returns the first value of its first row (empty without one); raises
// core::DatabaseError with the server's message when it fails.
QByteArray scalar(PGconn* connection, const QByteArray& sql);

// A new database with the server schema on a cluster, dropped again on destruction with
// the login of its role.
class ScratchDatabase {
public:
    // admin: a superuser conninfo of the cluster. Raises core::DatabaseError when the
    // cluster refuses.
    ScratchDatabase(const QString& admin, const QString& rolePassword);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    const QString& name() const { return name_; }
    // Conninfo of the superuser on this database ("postgresql:" + it is an engine target).
    const QString& conninfo() const { return conninfo_; }
    // Runs SQL text (one or more statements) as the superuser on this database.
    void exec(const QString& sql) const;
    // The login of the database's role: one of its own, so that databases of the same
    // cluster never share a role password.
    QString roleLogin() const;

private:
    void drop() const;

    QString admin_;
    QString name_;
    QString conninfo_;
};

}  // namespace orvek::pgtest

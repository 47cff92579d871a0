#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace orvek::bench {

// The backends a benchmark run measures: SQLite unless left out, PostgreSQL when a
// superuser conninfo is given.
QStringList backends(bool withSqlite, const QString& pgAdmin);

// A throwaway environment for one run: a folder for its files and a fresh role password,
// handed to the data module through its setting, with the SQLite server registered. The
// folder goes when the run does.
class ThrowawayRun {
public:
    ThrowawayRun();
    QString folder() const { return folder_.path(); }
    const QString& rolePassword() const { return password_; }

private:
    QTemporaryDir folder_;
    QString password_;
};

}  // namespace orvek::bench

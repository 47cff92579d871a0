#pragma once

#include "ScratchDatabase.h"
#include "U_Datamodule_Library.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace orvek::bench {

// Prints a line at once: a run's output is often piped and read while it runs.
void say(const QString& text);

// A memory figure of this process from /proc/self/status in MB: "VmRSS:" the resident
// size now, "VmHWM:" its peak since resetPeak.
double statusMb(const char* field);
// Starts a new peak at the current resident size.
void resetPeak();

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

// A new database of the run on one backend, with the server schema and the run's role
// password, for the caller to fill: on SQLite a file in the run's folder, on PostgreSQL a
// scratch database on the cluster pgAdmin names, dropped with this object.
class RunDatabase {
public:
    RunDatabase(const ThrowawayRun& run, const QString& backend, const QString& name, const QString& pgAdmin);

    bool onSqlite() const { return !postgres_; }
    const QString& sqliteFile() const { return sqliteFile_; }
    const pgtest::ScratchDatabase& postgres() const { return *postgres_; }
    // What the engine opens: "sqlite:FILE" or "postgresql:CONNINFO".
    const QString& target() const { return target_; }

    // Gives back to the system what the load freed, so the peaks measured next are the
    // run's, and says what was made and how long it took since this object was made.
    void loaded(const QString& what) const;

private:
    QElapsedTimer clock_;
    QString backend_;
    QString sqliteFile_;
    std::unique_ptr<pgtest::ScratchDatabase> postgres_;
    QString target_;
};

// The module's data module logged in to a target ("sqlite:FILE" or "postgresql:CONNINFO"),
// as the host is when a user opens a window of the module; DataModule_Library while it lives.
class LoggedInModule {
public:
    LoggedInModule(const QString& folder, const QString& target);
    ~LoggedInModule();
    LoggedInModule(const LoggedInModule&) = delete;
    LoggedInModule& operator=(const LoggedInModule&) = delete;

private:
    TDataModule_Library module_;
};

}  // namespace orvek::bench

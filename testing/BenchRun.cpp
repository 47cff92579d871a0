/*
 * Prepares what a benchmark measures on: a temporary folder with a role password, a filled
 * database on one backend and a logged-in data module, with readings of this process's memory from
 * /proc. The ThrowawayRun comes first and must outlive the rest, because RunDatabase takes the
 * password from it and puts the SQLite file in its folder. The caller fills the RunDatabase, calls
 * loaded, and then opens a LoggedInModule on its target.
 */
#include "BenchRun.h"

#include "server_sqlite/SqliteServer.h"

#include <QFile>
#include <QUuid>

#include <cstdio>
#include <malloc.h>

namespace orvek::bench {

void say(const QString& text)
{
    std::printf("%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

double statusMb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // From "VmHWM:  2048 kB" the label is cut, the blanks trimmed and the first word taken: 2048 /
    // 1024 gives 2.0. A field that is not there gives 0, like a file that cannot be opened.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 asks the kernel to set VmHWM back to the present VmRSS.
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

QStringList backends(bool withSqlite, const QString& pgAdmin)
{
    QStringList lista;
    if (withSqlite)
        lista << QStringLiteral("sqlite");
    if (!pgAdmin.isEmpty())
        lista << QStringLiteral("postgresql");
    return lista;
}

ThrowawayRun::ThrowawayRun() : password_(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    qputenv("ORVEK_CONFIG", folder_.filePath(QStringLiteral("ausente.conf")).toUtf8());
    qputenv("ORVEK_DATABASE_ROLE_PASSWORD", password_.toUtf8());
    orvek::server::registerSqliteServer();
}

RunDatabase::RunDatabase(const ThrowawayRun& run, const QString& backend, const QString& name,
                         const QString& pgAdmin)
    : backend_(backend)
{
    clock_.start();
    if (backend == QLatin1String("sqlite")) {
        sqliteFile_ = run.folder() + QLatin1Char('/') + name + QStringLiteral(".db");
        orvek::server::createSqliteDatabase(sqliteFile_, run.rolePassword());
        target_ = QStringLiteral("sqlite:") + sqliteFile_;
    } else {
        postgres_ = std::make_unique<pgtest::ScratchDatabase>(pgAdmin, run.rolePassword());
        target_ = QStringLiteral("postgresql:") + postgres_->conninfo();
    }
}

void RunDatabase::loaded(const QString& what) const
{
    malloc_trim(0);
    say(QStringLiteral("%1: %2 em %3 s").arg(backend_, what).arg(clock_.elapsed() / 1000.0, 0, 'f', 1));
}

LoggedInModule::LoggedInModule(const QString& folder, const QString& target) : module_(folder)
{
    DataModule_Library = &module_;
    dbe::ParamList params = module_.Database1.params();
    params.setValue(QStringLiteral("SERVER NAME"), target);
    module_.Database1.setParams(params);
    try {
        module_.Database1.open();
    } catch (...) {
        // The destructor does not run when the constructor throws, so the global is cleared here
        // or it would point at a destroyed module.
        DataModule_Library = nullptr;
        throw;
    }
}

LoggedInModule::~LoggedInModule()
{
    DataModule_Library = nullptr;
}

}  // namespace orvek::bench

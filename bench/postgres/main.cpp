// PostgreSQL figures: load time of the demo ledger, per-call time of the balance and cost
// functions, and the movement report statement for one month and one year against SQLite,
// read whole and, for the year, streamed with the peak memory it takes.
//   bench_postgres [movements (1000000)] [calls per function (20000)]
// Needs ORVEK_TEST_PG, the conninfo of a superuser of a throwaway cluster
// (scripts/pg-cluster.sh); makes and drops a database of its own there.

#include "Model.h"
#include "PostgresWriter.h"
#include "ScratchDatabase.h"
#include "SqliteWriter.h"

#include "U_ORVEK.h"
#include "core/Errors.h"
#include "dbe/Database.h"
#include "dbe/Query.h"
#include "dbe/Session.h"
#include "server_sqlite/SqliteServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>

namespace {

using orvek::pgtest::scalar;

struct Function {
    const char* name;
    const char* call;  // with $1 material, $2 warehouse or company, $3 date
};

const Function kFunctions[] = {
    {"SALDO_ANTERIOR", "orvek_mat.saldo_anterior($1, $2, $3)"},
    {"ESTOQUE_ATUAL_ALMOXARIFADO", "orvek_mat.estoque_atual_almoxarifado($1, $2, $3)"},
    {"CUSTO_MEDIO", "orvek_mat.custo_medio($1, $3, $2)"},
    {"CUSTO_MEDIO_ANTERIOR", "orvek_mat.custo_medio_anterior($1, $3, $2)"},
};

// The arguments of call i: spread over the materials (codes first .. first + materials - 1),
// warehouses or companies 1 and 2 and the two years of the ledger.
struct CallArguments {
    int material;
    int second;
    QDate date;
};

CallArguments callArguments(int i, int first, int materials)
{
    return {first + (i * 7919) % materials, 1 + i % 2, QDate(2024, 1, 1).addDays((i * 31) % 731)};
}

// Client calls: one prepared statement, one round trip per call.
void clientCalls(PGconn* conn, const Function& f, int calls, int first, int materials)
{
    const QByteArray sql = QByteArray("SELECT ") + f.call;
    PQclear(PQprepare(conn, f.name, sql.constData(), 3, nullptr));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < calls; ++i) {
        const CallArguments a = callArguments(i, first, materials);
        const QByteArray material = QByteArray::number(a.material);
        const QByteArray second = QByteArray::number(a.second);
        const QByteArray date = a.date.toString(Qt::ISODate).toLatin1();
        const char* values[] = {material.constData(), second.constData(), date.constData()};
        PQclear(PQexecPrepared(conn, f.name, 3, values, nullptr, nullptr, 0));
    }
    const double client = timer.nsecsElapsed() / 1000.0 / calls;
    // The same number of calls inside one statement: the function's own cost.
    timer.restart();
    scalar(conn, QStringLiteral("SELECT count(%1) FROM (SELECT %4 + (g * 7919) % %2 AS m, 1 + g % 2 AS e, "
                                "DATE '2024-01-01' + (g * 31) % 731 AS d FROM generate_series(0, %3) g) a")
                     .arg(QString::fromLatin1(f.call)
                              .replace(QLatin1String("$1"), QLatin1String("m"))
                              .replace(QLatin1String("$2"), QLatin1String("e"))
                              .replace(QLatin1String("$3"), QLatin1String("d::timestamp")))
                     .arg(materials)
                     .arg(calls - 1)
                     .arg(first)
                     .toUtf8());
    const double server = timer.nsecsElapsed() / 1000.0 / calls;
    std::printf("%-28s %7.1f us/call from the client, %6.1f us/call in the server  (%d calls)\n", f.name,
                client, server, calls);
}

// SALDO_ANTERIOR through the engine, as the module calls it: the driver should cost no
// round trip beyond the one per call of the client figure.
void engineCalls(dbe::Session& session, int calls, int first, int materials)
{
    dbe::Query q(session, QStringLiteral("Data_Base"));
    q.setText(QStringLiteral("SELECT ORVEK_MAT.SALDO_ANTERIOR(:material, :almoxarifado, :data) FROM DUAL"));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < calls; ++i) {
        const CallArguments a = callArguments(i, first, materials);
        q.paramByName(QStringLiteral("material")).setInteger(a.material);
        q.paramByName(QStringLiteral("almoxarifado")).setInteger(a.second);
        q.paramByName(QStringLiteral("data")).setDate(core::DateTime::fromDate(a.date));
        q.open();
        q.close();
    }
    std::printf("%-28s %7.1f us/call through the engine\n", "SALDO_ANTERIOR",
                timer.nsecsElapsed() / 1000.0 / calls);
}

QString reportStatement()
{
    QFile file(QStringLiteral(ORVEK_REPORT_SQL_DIR "/Q_Relatorio.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw core::Error(QStringLiteral("cannot read %1").arg(file.fileName()));
    return QString::fromUtf8(file.readAll());
}

// The report statement with no criterion (every fragment off) over the period.
void setUpReport(dbe::Query& q, const QDate& from, const QDate& to)
{
    q.setText(reportStatement());
    HabilitaTrechosSQL(q,
                       {QStringLiteral("P_CODIGO_FAMILIA"), QStringLiteral("P_CODIGO_MATERIAL"),
                        QStringLiteral("P_CODIGO_ALMOXARIFADO"), QStringLiteral("P_TODOS_GRUPOS")},
                       false);
    q.paramByName(QStringLiteral("Operacao")).setString(QStringLiteral("T"));
    q.paramByName(QStringLiteral("Data_Inicial")).setDate(core::DateTime::fromDate(from));
    q.paramByName(QStringLiteral("Data_Final")).setDate(core::DateTime::fromDate(to));
}

// Opened and read whole into the query's buffer.
void report(dbe::Session& session, const QString& server, const QDate& from, const QDate& to)
{
    dbe::Query q(session, QStringLiteral("Data_Base"));
    setUpReport(q, from, to);
    QElapsedTimer timer;
    timer.start();
    q.open();
    const int rows = q.recordCount();
    std::printf("report %s..%s on %-10s %7d rows in %7.3f s\n", qPrintable(from.toString(Qt::ISODate)),
                qPrintable(to.toString(Qt::ISODate)), qPrintable(server), rows, timer.elapsed() / 1000.0);
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
long long statusKb(const char* key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The same statement read uni-directionally, as the report walks it: time and the growth of
// the process's peak resident memory while reading (the peak is first reset to the present;
// where the system refuses that, the whole process's peak is shown).
void streamedReport(dbe::Session& session, const QString& server, const QDate& from, const QDate& to)
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    const bool peakReset = clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
    clearRefs.close();
    const long long before = peakReset ? statusKb("VmHWM") : 0;
    dbe::Query q(session, QStringLiteral("Data_Base"));
    setUpReport(q, from, to);
    q.setUniDirectional(true);
    QElapsedTimer timer;
    timer.start();
    long long rows = 0;
    for (q.open(); !q.eof(); q.next())
        ++rows;
    const double seconds = timer.elapsed() / 1000.0;
    q.close();
    std::printf("streamed %s..%s on %-10s %7lld rows in %7.3f s, peak memory %s%.1f MB\n",
                qPrintable(from.toString(Qt::ISODate)), qPrintable(to.toString(Qt::ISODate)),
                qPrintable(server), rows, seconds, peakReset ? "+" : "of the process ",
                (statusKb("VmHWM") - before) / 1024.0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const qint64 movements = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    const int calls = argc > 2 ? QByteArray(argv[2]).toInt() : 20000;
    const QString admin = qEnvironmentVariable("ORVEK_TEST_PG");
    if (admin.isEmpty() || movements < 1 || calls < 1) {
        std::fprintf(stderr, "uso: ORVEK_TEST_PG=CONNINFO bench_postgres [movimentos] [chamadas]\n");
        return 2;
    }
    const QString rolePassword = QUuid::createUuid().toString(QUuid::Id128);
    try {
        QElapsedTimer timer;
        timer.start();
        const orvek::pgtest::ScratchDatabase database(admin, rolePassword);
        const QString& conninfo = database.conninfo();
        qint64 rows = 0;
        {
            orvek::demo::PostgresWriter writer(conninfo);
            rows = orvek::demo::Model({1, movements}).write(writer);
        }
        const double loadSeconds = timer.elapsed() / 1000.0;
        std::printf("postgresql load: %lld movements, %lld rows in %.1f s (%.0f movements/s)\n",
                    static_cast<long long>(movements), static_cast<long long>(rows), loadSeconds,
                    movements / loadSeconds);

        const orvek::pgtest::PgConnection conn = orvek::pgtest::connectPg(conninfo);
        const int first = scalar(conn.get(), "SELECT min(codigo_material) FROM orvek_mat.material").toInt();
        const int materials =
            scalar(conn.get(), "SELECT max(codigo_material) FROM orvek_mat.material").toInt() - first + 1;
        for (const Function& f : kFunctions)
            clientCalls(conn.get(), f, calls, first, materials);

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("bench.db"));
        orvek::server::registerSqliteServer();
        orvek::server::createSqliteDatabase(file, rolePassword);
        timer.restart();
        {
            orvek::demo::SqliteWriter writer(file);
            orvek::demo::Model({1, movements}).write(writer);
        }
        std::printf("sqlite load (same rows): %.1f s\n", timer.elapsed() / 1000.0);

        dbe::Session pgSession(QStringLiteral("pg"));
        dbe::Database pg(pgSession);
        pg.setDatabaseName(QStringLiteral("Data_Base"));
        pg.setParams(dbe::ParamList({QStringLiteral("SERVER NAME=postgresql:") + conninfo}));
        dbe::Session liteSession(QStringLiteral("lite"));
        dbe::Database lite(liteSession);
        lite.setDatabaseName(QStringLiteral("Data_Base"));
        lite.setParams(dbe::ParamList({QStringLiteral("SERVER NAME=sqlite:") + file}));
        // Connected before the clock starts: the figures are the statement's.
        pg.open();
        lite.open();
        engineCalls(pgSession, calls, first, materials);
        const std::pair<QDate, QDate> periods[] = {{QDate(2025, 12, 1), QDate(2025, 12, 31)},
                                                   {QDate(2025, 1, 1), QDate(2025, 12, 31)}};
        // Streamed first: the buffered reads below raise the process's resident memory.
        streamedReport(pgSession, QStringLiteral("postgresql"), periods[1].first, periods[1].second);
        streamedReport(liteSession, QStringLiteral("sqlite"), periods[1].first, periods[1].second);
        for (const auto& [from, to] : periods) {
            report(pgSession, QStringLiteral("postgresql"), from, to);
            report(liteSession, QStringLiteral("sqlite"), from, to);
        }
        return 0;
    } catch (const core::Error& e) {
        std::fprintf(stderr, "bench_postgres: %s\n", qPrintable(e.message()));
        return 1;
    }
}

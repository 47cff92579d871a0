// Load time of the demo ledger and per-call time of the balance and cost functions.
//   bench_server_sqlite [movements (1000000)] [calls per function (200000)]

#include "Model.h"
#include "SqliteWriter.h"

#include "server_sqlite/SqliteServer.h"

#include <QDate>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUuid>
#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <random>

namespace {

// Each statement is bound in one order, material, second key, date, and its numbered parameters
// put them where the function expects them: (?1, ?3, ?2) passes material, date, company. One loop
// can thus time all the functions.
struct Function {
    const char* name;
    const char* sql;
    bool warehouseSecond;  // (material, warehouse, date) or (material, date, company)
};

const Function kFunctions[] = {
    {"SALDO_ANTERIOR", "SELECT orvek_mat__saldo_anterior(?1, ?2, ?3)", true},
    {"ESTOQUE_ATUAL_ALMOXARIFADO", "SELECT orvek_mat__estoque_atual_almoxarifado(?1, ?2, ?3)", true},
    {"CUSTO_MEDIO", "SELECT orvek_mat__custo_medio(?1, ?3, ?2)", false},
    {"CUSTO_MEDIO_ANTERIOR", "SELECT orvek_mat__custo_medio_anterior(?1, ?3, ?2)", false},
};

// Gives 0 when the statement can't be prepared, returns no row or returns NULL, as min() does on
// an empty table; callers can't tell these from a real 0.
qint64 scalar(sqlite3* db, const char* sql)
{
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    const qint64 v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_finalize(s);
    return v;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const qint64 movements = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    const int calls = argc > 2 ? QByteArray(argv[2]).toInt() : 200000;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    // Comes before any database is created or opened; the plain sqlite3_open_v2 further down adds
    // no functions of its own.
    orvek::server::registerSqliteServer();
    // Wall time and processor time: on a shared machine the second is the steadier figure.
    QElapsedTimer timer;
    timer.start();
    std::clock_t cpu = std::clock();
    orvek::server::createSqliteDatabase(path, QUuid::createUuid().toString());
    qint64 rows = 0;
    {
        // The block destroys the writer before the load time is read and before the file is opened
        // again for reading.
        orvek::demo::SqliteWriter writer(path);
        rows = orvek::demo::Model({1, movements}).write(writer);
    }
    const double loadSeconds = timer.elapsed() / 1000.0;
    std::printf("load: %lld movements, %lld rows in %.1f s wall, %.1f s processor\n",
                static_cast<long long>(movements), static_cast<long long>(rows), loadSeconds,
                double(std::clock() - cpu) / CLOCKS_PER_SEC);

    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const qint64 firstMaterial = scalar(db, "SELECT min(codigo_material) FROM orvek_mat__material");
    const qint64 lastMaterial = scalar(db, "SELECT max(codigo_material) FROM orvek_mat__material");
    // The fixed seed repeats the same arguments from run to run. The generator isn't restarted
    // between functions, so each one gets different draws.
    std::mt19937_64 random(42);
    const QDate first(2024, 1, 1);
    for (const Function& f : kFunctions) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, f.sql, -1, &s, nullptr);
        qint64 nonNull = 0;
        timer.restart();
        cpu = std::clock();
        for (int i = 0; i < calls; ++i) {
            // The + 1 includes the last material and keeps the divisor at 1 when both ends are 0.
            const qint64 material = firstMaterial + qint64(random() % (lastMaterial - firstMaterial + 1));
            const qint64 second = f.warehouseSecond ? qint64(1 + random() % 8) : qint64(1 + random() % 2);
            // Offsets 0 to 730 cover two whole years, 366 + 365 days, so the last date is
            // 2025-12-31.
            const QByteArray date = first.addDays(qint64(random() % 731)).toString(Qt::ISODate).toLatin1();
            sqlite3_bind_int64(s, 1, material);
            sqlite3_bind_int64(s, 2, second);
            // SQLite must take its own copy, since date is destroyed at the end of each round
            // while the binding stays.
            sqlite3_bind_text(s, 3, date.constData(), static_cast<int>(date.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) != SQLITE_NULL)
                ++nonNull;
            // Without the reset, the next round's binds would be refused on a statement still in
            // progress.
            sqlite3_reset(s);
        }
        // Includes drawing and binding the arguments, but not preparing the statement: 200,000
        // calls in 1 s give 5 us.
        const double wallMicros = timer.nsecsElapsed() / 1000.0 / calls;
        const double cpuMicros = double(std::clock() - cpu) * 1e6 / CLOCKS_PER_SEC / calls;
        std::printf("%-28s %8.2f us/call wall, %6.2f us/call processor (%d calls, %lld with a value)\n",
                    f.name, wallMicros, cpuMicros, calls, static_cast<long long>(nonNull));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return 0;
}

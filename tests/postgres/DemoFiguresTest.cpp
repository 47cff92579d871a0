// One demo data set loaded into both servers prints the same report: every figure of the
// movement report's rows and of each material's summary, as printed (to the cent), is the
// same on SQLite and PostgreSQL, and each warehouse and material is one block of rows.

#include "CrossBackend.h"
#include "PgTestDatabase.h"

#include "Model.h"
#include "PostgresWriter.h"
#include "SqliteWriter.h"
#include "core/Format.h"
#include "server_sqlite/SqliteServer.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using dbe::Value;
using pgtest::Backend;
using pgtest::Result;
using pgtest::Row;

// Reads the statement from the directory compiled in as ORVEK_REPORT_SQL_DIR. A file that cannot
// be opened records a failure and yields an empty text; ASSERT_TRUE is not possible here because
// the function returns a value.
QString reportSql(const char* name)
{
    QFile file(QStringLiteral(ORVEK_REPORT_SQL_DIR "/%1.sql").arg(QLatin1String(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

// As the report prints a figure.
QString printed(const Value& v)
{
    // Null prints like zero, so a null on one server and 0 on the other agree here, unlike in
    // pgtest::same. Differences that vanish at two decimals do not count either.
    return core::formatFloat(QStringLiteral("#,0.00;-#,0.00"), v.isNull() ? 0.0 : v.toDouble());
}

Value day(int y, int m, int d)
{
    return Value::dateTime(core::DateTime::fromDate(y, m, d));
}

// The data is loaded once for the suite and kept in static members, while each test opens its own
// pair of backends on it.
class DemoFigures : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without a PostgreSQL connection nothing is built and pgDb_ stays null, which is why
        // SetUp calls ORVEK_REQUIRE_PG() before it touches pgDb_.
        if (orvek::pgtest::adminConninfo().isEmpty())
            return;
        pgDb_ = new orvek::pgtest::PgTestDatabase();
        dir_ = new QTemporaryDir();
        const QString file = dir_->filePath(QStringLiteral("demo.db"));
        orvek::server::registerSqliteServer();
        orvek::server::createSqliteDatabase(
            file, QString::fromLatin1(orvek::pgtest::PgTestDatabase::kRolePassword));
        // Both writers are fed from this one model with a fixed seed, so a difference in the
        // report cannot come from two separately generated data sets.
        const orvek::demo::Model model({.seed = 7, .movements = 60000});
        orvek::demo::PostgresWriter pgWriter(pgDb_->conninfo());
        orvek::demo::SqliteWriter liteWriter(file);
        model.write(pgWriter);
        model.write(liteWriter);
        liteTarget_ = QStringLiteral("sqlite:") + file;
    }
    static void TearDownTestSuite()
    {
        // Deleting null does nothing, so this also works when the set-up returned early. Deleting
        // dir_ removes the SQLite file with it; the backends are gone by then, as they belong to
        // the test object.
        delete pgDb_;
        delete dir_;
        pgDb_ = nullptr;
        dir_ = nullptr;
    }
    void SetUp() override
    {
        ORVEK_REQUIRE_PG();
        pg_ = std::make_unique<Backend>(QStringLiteral("pg"),
                                        QStringLiteral("postgresql:") + pgDb_->conninfo());
        lite_ = std::make_unique<Backend>(QStringLiteral("lite"), liteTarget_);
    }

    // The report statement over the period, all warehouses and materials, as the report
    // opens it when no criterion is set.
    static Result report(Backend& b, const Value& first, const Value& last)
    {
        return b.open(
            reportSql("Q_Relatorio")
                .replace(QRegularExpression(QStringLiteral("/\\*P_[A-Z_]+\\(I\\)\\*/")), QStringLiteral("/*"))
                .replace(QRegularExpression(QStringLiteral("/\\*P_[A-Z_]+\\(F\\)\\*/")),
                         QStringLiteral("*/")),
            {{QStringLiteral("Operacao"), Value::text(QStringLiteral("T"))},
             {QStringLiteral("Data_Inicial"), first},
             {QStringLiteral("Data_Final"), last}});
    }

    // The eight figures of one material's summary band, as printed; adds its stock value at
    // the end of the period to stockValue.
    static QStringList summary(Backend& b, const Row& row, const Result& r, const Value& first,
                               const Value& last, double& stockValue)
    {
        // The keys come from the row that closes the block. If a column is missing, indexOf gives
        // -1, which becomes a huge size_t, and at() throws instead of reading outside the row.
        const Value material =
            row.at(static_cast<size_t>(r.columns.indexOf(QStringLiteral("CODIGO_MATERIAL"))));
        const Value warehouse =
            row.at(static_cast<size_t>(r.columns.indexOf(QStringLiteral("CODIGO_ALMOXARIFADO"))));
        const Value company = Value::floating(
            row.at(static_cast<size_t>(r.columns.indexOf(QStringLiteral("CODIGO_EMPRESA")))).toDouble());
        QStringList figures;
        // Each of the four statements gives two figures. Their order in the list is fixed, since
        // the caller compares the lists of the two servers position by position.
        for (const auto& [statement, date] :
             {std::pair{"Q_Saldo_Anterior", first}, std::pair{"Q_Saldo_Atual", last}}) {
            const Result one = b.open(reportSql(statement), {{QStringLiteral("material"), material},
                                                             {QStringLiteral("almoxarifado"), warehouse},
                                                             {QStringLiteral("data"), date},
                                                             {QStringLiteral("codigo_empresa"), company}});
            // at(0) throws if the statement returns no row, so an empty answer cannot pass as
            // zero.
            figures << printed(one.rows.at(0).at(0)) << printed(one.rows.at(0).at(1));
            // The value is added as a number, not as its printed text, so rounding to the cent
            // happens once, on the grand total.
            if (date == last)
                stockValue += one.rows.at(0).at(1).isNull() ? 0.0 : one.rows.at(0).at(1).toDouble();
        }
        for (const char* statement : {"Q_Entradas", "Q_Saidas"}) {
            const Result one = b.open(reportSql(statement), {{QStringLiteral("material"), material},
                                                             {QStringLiteral("almoxarifado"), warehouse},
                                                             {QStringLiteral("data_inicial"), first},
                                                             {QStringLiteral("data_final"), last}});
            figures << printed(one.rows.at(0).at(0)) << printed(one.rows.at(0).at(1));
        }
        return figures;
    }

    // Every printed figure of the period on both servers, and the blocks' shape.
    void expectSamePrintedReport(const Value& first, const Value& last)
    {
        // The rows are not sorted here: row i of one server is compared with row i of the other,
        // so the order of the report is tested as well.
        const Result pgRows = report(*pg_, first, last);
        const Result liteRows = report(*lite_, first, last);
        ASSERT_EQ(pgRows.columns, liteRows.columns);
        ASSERT_EQ(pgRows.rows.size(), liteRows.rows.size());
        // Two empty reports would agree without comparing anything, and rows[0] is read at the
        // end.
        ASSERT_FALSE(pgRows.rows.empty());
        const QStringList& columns = pgRows.columns;
        const int warehouseColumn = columns.indexOf(QStringLiteral("CODIGO_ALMOXARIFADO"));
        const int materialColumn = columns.indexOf(QStringLiteral("CODIGO_MATERIAL"));
        const QStringList figures = {QStringLiteral("ESTOQUE_ANTERIOR"),   QStringLiteral("ESTOQUE_ATUAL"),
                                     QStringLiteral("QUANTIDADE"),         QStringLiteral("TOTAL"),
                                     QStringLiteral("TOTAL_QUANTIDADE"),   QStringLiteral("TOTAL_NOTAS"),
                                     QStringLiteral("VALOR_TOTAL_ESTOQUE")};
        const auto at = [&columns](const Row& row, const char* name) {
            return row.at(static_cast<size_t>(columns.indexOf(QLatin1String(name))));
        };
        // Holds the blocks whose last row has been seen; meeting one of them again means its rows
        // were not contiguous.
        QSet<QString> closedBlocks;
        std::map<qint64, std::pair<double, double>> warehouseSums;  // quantity, movement values
        double pgStockValue = 0;
        double liteStockValue = 0;
        // Shared by row figures and summaries. It rises on each difference, but only the first 20
        // are described: with 25 differences there are 20 messages, and the final check reports
        // 25.
        int mismatches = 0;
        for (size_t i = 0; i < pgRows.rows.size(); ++i) {
            const Row& p = pgRows.rows[i];
            const Row& l = liteRows.rows[i];
            EXPECT_EQ(p.at(0).toInt64(), l.at(0).toInt64()) << "row " << i << ": another movement";
            for (const QString& name : figures) {
                const auto c = static_cast<size_t>(columns.indexOf(name));
                if (printed(p.at(c)) != printed(l.at(c)) && ++mismatches <= 20)
                    ADD_FAILURE() << "movement " << p.at(0).toInt64() << " " << name.toStdString()
                                  << ": PostgreSQL " << printed(p.at(c)).toStdString() << ", SQLite "
                                  << printed(l.at(c)).toStdString();
            }
            // The slash keeps pairs apart that would otherwise run together, such as 1/23 and
            // 12/3.
            const QString block = QStringLiteral("%1/%2")
                                      .arg(p.at(static_cast<size_t>(warehouseColumn)).toInt64())
                                      .arg(p.at(static_cast<size_t>(materialColumn)).toInt64());
            EXPECT_FALSE(closedBlocks.contains(block))
                << "warehouse/material " << block.toStdString() << " comes back after another material";
            // Looks one row ahead; the test for the final row comes first so that rows[i + 1] is
            // never read past the end. For blocks 1/5, 1/5, 1/7 the second and third rows are the
            // closing ones.
            const bool lastOfBlock =
                i + 1 == pgRows.rows.size()
                || QStringLiteral("%1/%2")
                           .arg(pgRows.rows[i + 1].at(static_cast<size_t>(warehouseColumn)).toInt64())
                           .arg(pgRows.rows[i + 1].at(static_cast<size_t>(materialColumn)).toInt64())
                       != block;
            // The first row of a warehouse creates its entry with both sums at zero. The sums use
            // PostgreSQL's rows only, as the SQLite figures have just been compared with them.
            auto& sums = warehouseSums[at(p, "CODIGO_ALMOXARIFADO").toInt64()];
            sums.first += at(p, "QUANTIDADE").toDouble();
            sums.second += at(p, "TOTAL").isNull() ? 0.0 : at(p, "TOTAL").toDouble();
            // Running the summaries only on the closing row adds each block's stock value to the
            // grand total once, however many movements the block has.
            if (lastOfBlock) {
                closedBlocks.insert(block);
                const QStringList pgSummary = summary(*pg_, p, pgRows, first, last, pgStockValue);
                const QStringList liteSummary = summary(*lite_, l, liteRows, first, last, liteStockValue);
                if (pgSummary != liteSummary && ++mismatches <= 20)
                    ADD_FAILURE() << "summary of " << block.toStdString() << ": PostgreSQL "
                                  << pgSummary.join(u' ').toStdString() << ", SQLite "
                                  << liteSummary.join(u' ').toStdString();
            }
        }
        EXPECT_EQ(mismatches, 0);
        // Each warehouse's totals count its own rows once; the grand total of stock value
        // is that of every listed warehouse and material once.
        for (const Row& p : pgRows.rows) {
            // This needs a second pass: each row carries the total of its whole warehouse, and the
            // sums are complete only after the last row. A wrong total ends the function here,
            // before the grand totals are checked.
            const auto& [quantity, values] = warehouseSums[at(p, "CODIGO_ALMOXARIFADO").toInt64()];
            ASSERT_EQ(printed(at(p, "TOTAL_QUANTIDADE")), printed(Value::floating(quantity)))
                << "warehouse " << at(p, "CODIGO_ALMOXARIFADO").toInt64();
            ASSERT_EQ(printed(at(p, "TOTAL_NOTAS")), printed(Value::floating(values)))
                << "warehouse " << at(p, "CODIGO_ALMOXARIFADO").toInt64();
        }
        // Each server's grand total is held against the sum of its own summaries, so the report
        // statement and the balance statement have to agree within one server too.
        EXPECT_EQ(printed(at(pgRows.rows[0], "VALOR_TOTAL_ESTOQUE")), printed(Value::floating(pgStockValue)));
        EXPECT_EQ(printed(at(liteRows.rows[0], "VALOR_TOTAL_ESTOQUE")),
                  printed(Value::floating(liteStockValue)));
    }

    // Opened afresh in SetUp and closed with the test object, before the suite's database and
    // directory are removed.
    std::unique_ptr<Backend> pg_;
    std::unique_ptr<Backend> lite_;

private:
    // Raw pointers because their lifetime is that of the suite: SetUpTestSuite creates the objects
    // and TearDownTestSuite deletes them.
    static inline orvek::pgtest::PgTestDatabase* pgDb_ = nullptr;
    static inline QTemporaryDir* dir_ = nullptr;
    static inline QString liteTarget_;
};

// One test, so the demo is generated once: the periods where single cents, shared
// descriptions and shared names showed.
TEST_F(DemoFigures, EveryPrintedFigureIsTheSameOnBothServers)
{
    const std::pair<Value, Value> periods[] = {{day(2024, 1, 1), day(2024, 1, 31)},
                                               {day(2025, 11, 1), day(2025, 11, 30)},
                                               {day(2025, 10, 1), day(2025, 12, 31)}};
    for (const auto& [first, last] : periods) {
        // Names the period in every failure below. A failed ASSERT leaves only
        // expectSamePrintedReport, so the remaining periods still run.
        SCOPED_TRACE(dbe::isoText(first.toDateTime()).toStdString() + " to "
                     + dbe::isoText(last.toDateTime()).toStdString());
        expectSamePrintedReport(first, last);
    }
}

}  // namespace

/*
 * Lays out a report over a live database query and compares every printed text in order. SetUp
 * fills a small table through the sqlite3 library, closes it and points the dbe database at the
 * same file. The test then wraps the open query in a QueryCursor, from which generate() takes its
 * rows, and runs once buffered and once unidirectional.
 */
#include "Support.h"

#include "reporting/QueryCursor.h"

#include "core/Format.h"
#include "dbe/Database.h"
#include "dbe/Query.h"
#include "dbe/Session.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace reporting;
using namespace reporting::test;

namespace {

// A report over an open query on a throwaway SQLite file, read buffered and streamed.
class QueryCursorTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        core::formatSettings() = core::FormatSettings::brazilian();
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("movimentos.db");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        const char* schema = "CREATE TABLE mov (almox INTEGER, data TEXT, quantidade REAL);"
                             "INSERT INTO mov VALUES (1, '2024-03-01', 1500.5), (1, '2024-03-02', -2),"
                             "                       (2, '2024-03-03', 7), (2, '2024-03-04', 1234567.891);";
        // The result is kept and checked only after closing, so the handle is released even if the
        // SQL fails.
        const int rc = sqlite3_exec(db, schema, nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK);
        database.setDatabaseName("Data_Base");
        database.setParams(dbe::ParamList({"SERVER NAME=sqlite:" + path}));
    }

    QTemporaryDir dir;
    // Declared before the database built on it, so it is destroyed after it.
    dbe::Session session{"Relatorios"};
    dbe::Database database{session};
};

TEST_P(QueryCursorTest, AReportWalksAnOpenQueryAndItsGroupFooterReadsTheGroupsLastRow)
{
    dbe::Query query(session, "Data_Base");
    query.setText("SELECT almox, data, quantidade FROM mov ORDER BY almox, data");
    query.setUniDirectional(GetParam());
    query.open();
    QueryCursor cursor(query);
    Report report;
    report.setData(&cursor);
    // A group ends when ALMOX changes, so the query must sort by it first.
    Group& group = report.addGroup("almox", "ALMOX");
    group.footer.height = 5;
    Label& last = group.footer.add<Label>("last", QRectF(0, 0, 50, 5));
    // The change of group shows only once the next row is read, yet the footer must still see the
    // last row of the closing group: 2024-03-02, not 2024-03-03.
    group.footer.beforePrint = [&] { last.caption = "fim " + report.row().value("data").toString(); };
    report.detail.height = 5;
    DataText& date = report.detail.add<DataText>("data", QRectF(0, 0, 20, 5));
    // The field names differ in case from the query's columns, so the lookup must ignore case.
    date.field = "DATA";
    date.displayFormat = "dd/mm/yyyy";
    DataText& quantity = report.detail.add<DataText>("qtd", QRectF(30, 0, 30, 5));
    quantity.field = "Quantidade";
    quantity.displayFormat = "#,0.00;-#,0.00";

    const QStringList expected({"01/03/2024", "1.500,50", "02/03/2024", "-2,00", "fim 2024-03-02",
                                "03/03/2024", "7,00", "04/03/2024", "1.234.567,89", "fim 2024-03-04"});

    EXPECT_EQ(allTexts(generate(report)), expected);
    // The layout reads to the end without closing the query.
    EXPECT_TRUE(query.eof());
    EXPECT_TRUE(query.active());  // the caller closes it
    // A second layout (print after preview, a retry) starts from the first row again.
    EXPECT_EQ(allTexts(generate(report)), expected);
}

INSTANTIATE_TEST_SUITE_P(BufferedAndStreamed, QueryCursorTest, ::testing::Bool());

}  // namespace

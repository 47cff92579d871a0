/*
 * Checks how a QueryModel presents a dbe::Query to Qt views: rows, headers, batches, client-side
 * sorting, check boxes and row colours, plus the column cursor of a DataGrid on top of it. Each
 * test gets a fresh SQLite file filled by SetUp, opens the fixture's query and reads cells through
 * the model. Model rows and query records are numbered separately, which matters once the model
 * sorts.
 */
#include "widgets/QueryModel.h"
#include "ModalHelper.h"
#include "dbe/Database.h"
#include "dbe/Query.h"
#include "dbe/Session.h"
#include "widgets/DataGrid.h"

#include <QColor>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A query over a small SQLite table, on a session of its own.
class QueryModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("t.db"));
        // The temporary QFile closes at the end of this statement and leaves an empty file, which
        // SQLite takes as an empty database.
        ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));  // the driver opens existing files only
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setParams(dbe::ParamList({QStringLiteral("SERVER NAME=sqlite:%1").arg(file)}));
        run(QStringLiteral("create table grupo (codigo integer, nome text, preco real)"));
        run(QStringLiteral("insert into grupo values (1, 'Parafusos', 2.5), (2, null, null)"));
        query.setText(QStringLiteral("select codigo, nome, preco from grupo order by codigo"));
    }

    void run(const QString& sql)
    {
        dbe::Query q(session, QStringLiteral("Data_Base"));
        q.setText(sql);
        q.execSql();
    }

    // Members are destroyed in reverse order, so the query, database and session go before the
    // directory holding their file; keep dir first.
    QTemporaryDir dir;
    dbe::Session session{QStringLiteral("widgets-test")};
    dbe::Database database{session};
    dbe::Query query{session, QStringLiteral("Data_Base")};
};

TEST_F(QueryModelTest, ShowsTheRowsOfTheOpenQuery)
{
    widgets::QueryModel model(query);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);

    // The model was built on a closed query, so refresh() follows the open, and later the close,
    // before the counts are read again.
    query.open();
    model.refresh();
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("codigo"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("nome"));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("1"));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("Parafusos"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QString());  // null
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), QString());
    EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));

    query.close();
    model.refresh();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(QueryModelTest, DataGridMovesItsColumnCursor)
{
    query.open();
    widgets::QueryModel model(query);
    widgets::DataGrid grid;
    grid.setModel(&model);
    EXPECT_EQ(grid.fieldCount(), 3);
    EXPECT_EQ(grid.selectedIndex(), 0);
    // Moving the column must keep the row: from row 0 the cursor goes to (0, 2), and below from
    // (1, 2) to (1, 1).
    grid.setSelectedIndex(2);
    EXPECT_EQ(grid.selectedIndex(), 2);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    grid.setCurrentIndex(model.index(1, 2));
    grid.setSelectedIndex(1);
    EXPECT_EQ(grid.currentIndex(), model.index(1, 1));
}

// Buffered, or read on demand: then the query holds only the rows the view took.
TEST_F(QueryModelTest, LongResultsReachTheViewABatchAtATime)
{
    run(QStringLiteral("create table n (i integer)"));
    // The recursion adds i + 1 while i < 1000, giving 1 to 1000, so in query order row r shows r +
    // 1 (row 399 shows 400).
    run(QStringLiteral(
        "insert into n with recursive c(i) as (select 1 union all select i + 1 from c where i < 1000) "
        "select i from c"));
    query.setText(QStringLiteral("select i from n order by i"));
    for (const bool onDemand : {false, true}) {
        // On the first pass the query was never opened, so close() has to accept that; on the
        // second it ends the buffered run before the mode changes.
        query.close();
        query.setOnDemand(onDemand);
        query.open();
        widgets::QueryModel model(query);
        model.refresh();
        EXPECT_EQ(model.rowCount(), widgets::QueryModel::kBatch);
        ASSERT_TRUE(model.canFetchMore({}));
        model.fetchMore({});
        EXPECT_EQ(model.rowCount(), 2 * widgets::QueryModel::kBatch);
        EXPECT_EQ(query.recordCount(), onDemand ? 2 * widgets::QueryModel::kBatch : 1000) << onDemand;
        EXPECT_EQ(model.data(model.index(399, 0)).toString(), QStringLiteral("400"));

        // The client's order leaves the query as it is and maps rows to records.
        model.sort(0, Qt::DescendingOrder);
        EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("1000"));
        // Descending order puts value 1000, which is record 999, in row 0; record 0 therefore
        // lands in the last row, 999.
        EXPECT_EQ(model.record(0), 999);
        EXPECT_EQ(query.valueAt(0, 0).toString(), QStringLiteral("1"));
        EXPECT_EQ(model.rowOfRecord(0), 999) << "rows are fetched up to the record";
        EXPECT_EQ(model.rowCount(), 1000);
        // Column -1 drops the client's order, so row 0 is record 0 again.
        model.sort(-1);
        EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("1"));
        while (model.canFetchMore({}))
            model.fetchMore({});
        EXPECT_EQ(model.rowCount(), 1000) << onDemand;
        EXPECT_EQ(model.data(model.index(999, 0)).toString(), QStringLiteral("1000"));
    }
}

TEST_F(QueryModelTest, CheckBoxColumnWritesOnlyTheClientRowAndRowsTakeTheirColour)
{
    // With cached updates the edit below stays in the client, and closing without applying it
    // discards it.
    query.setCachedUpdates(true);
    query.open();
    widgets::QueryModel model(query);
    widgets::GridColumn marca;
    marca.field = 0;
    marca.checkBox = true;
    // A title set to empty gives an empty header, while nome leaves its title alone and shows the
    // field name.
    marca.title = QString();
    widgets::GridColumn nome;
    nome.field = 1;
    model.setColumns({marca, nome, widgets::GridColumn()});
    model.rowColour = [this](int record) {
        // The colour follows the current client value, so marking record 1 below would turn it red
        // too; the colour checks must come before setData(). An invalid QColor means no
        // ForegroundRole value.
        return query.valueAt(record, 0).toString() == u"1" ? QColor(Qt::red) : QColor();
    };
    model.refresh();
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QString());
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("nome"));
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QString()) << "a column bound to no field";
    EXPECT_TRUE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_EQ(model.data(model.index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(model.data(model.index(1, 1), Qt::ForegroundRole).isValid());

    // Checking the box writes 1 over record 1's codigo of 2; reopening reads 2 back from the
    // table.
    ASSERT_TRUE(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(query.valueAt(1, 0).toString(), QStringLiteral("1"));
    query.close();
    query.open();
    EXPECT_EQ(query.valueAt(1, 0).toString(), QStringLiteral("2")) << "the mark never reached the table";
}

}  // namespace

#include "ModalHelper.h"
#include "dbe/Database.h"
#include "dbe/Query.h"
#include "dbe/Session.h"
#include "widgets/DataGrid.h"
#include "widgets/QueryModel.h"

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
    grid.setSelectedIndex(2);
    EXPECT_EQ(grid.selectedIndex(), 2);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    grid.setCurrentIndex(model.index(1, 2));
    grid.setSelectedIndex(1);
    EXPECT_EQ(grid.currentIndex(), model.index(1, 1));
}

}  // namespace

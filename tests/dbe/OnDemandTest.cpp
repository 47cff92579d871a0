// Queries read on demand, as grids open them, on SQLite and (with ORVEK_TEST_PG)
// PostgreSQL: the rows of the buffered query, read from the server only as far as asked,
// also while other statements run on the same connection between the reads.

#include "PgTestDatabase.h"
#include "SqliteFile.h"

#include "dbe/Database.h"
#include "dbe/Query.h"
#include "dbe/Session.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Backend {
    const char* name;
    const char* rows;  // :n numbered rows with a text, in order
};

const Backend kBackends[] = {
    {"sqlite", "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < :n) "
               "SELECT x, 'linha ' || x AS texto FROM c WHERE x <= :n ORDER BY x"},
    {"postgres", "SELECT x, 'linha ' || x AS texto FROM generate_series(1, :n) x ORDER BY x"},
};

constexpr int kRows = 1000;

class OnDemand : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        QString target = file.target();
        if (GetParam().name == std::string("postgres")) {
            ORVEK_REQUIRE_PG();
            target = QStringLiteral("postgresql:") + orvek::pgtest::adminConninfo();
        }
        db.setDatabaseName(QStringLiteral("Data_Base"));
        db.setParams(dbe::ParamList({QStringLiteral("SERVER NAME=") + target}));
    }

    std::unique_ptr<dbe::Query> rows(bool onDemand, int n = kRows)
    {
        auto q = std::make_unique<dbe::Query>(session, QStringLiteral("Data_Base"));
        q->setText(QString::fromLatin1(GetParam().rows));
        q->paramByName(QStringLiteral("n")).setInteger(n);
        q->setOnDemand(onDemand);
        return q;
    }

    void run(const QString& sql)
    {
        dbe::Query q(session, QStringLiteral("Data_Base"));
        q.setText(sql);
        q.execSql();
    }

    // Every row the query holds, as "x:texto".
    static QStringList held(dbe::Query& q)
    {
        QStringList all;
        for (int i = 0; i < q.recordCount(); ++i)
            all << q.valueAt(i, 0).toString() + QLatin1Char(':') + q.valueAt(i, 1).toString();
        return all;
    }

    QStringList buffered()
    {
        auto q = rows(false);
        q->open();
        return held(*q);
    }

    SqliteFile file{""};
    dbe::Session session{QStringLiteral("SobDemanda")};
    dbe::Database db{session};
};

TEST_P(OnDemand, ReadsOnlyAsFarAsAskedAndEndsWithTheBufferedRows)
{
    const QStringList all = buffered();
    ASSERT_EQ(all.size(), kRows);

    auto q = rows(true);
    q->open();
    EXPECT_EQ(q->recordCount(), 200);
    EXPECT_TRUE(q->canFetchMore());
    EXPECT_EQ(q->fetchMore(300), 300);
    EXPECT_EQ(q->recordCount(), 500);
    q->setRecNo(749);  // past the rows read: reads up to it
    EXPECT_EQ(q->recordCount(), 750);
    EXPECT_EQ(q->field(0).asInteger(), 750);
    for (; !q->eof(); q->next()) {  // walking on reads the rest
    }
    EXPECT_FALSE(q->canFetchMore());
    EXPECT_EQ(q->fetchMore(10), 0);
    EXPECT_EQ(held(*q), all);

    q->close();
    q->open();  // opens again from the first row
    EXPECT_EQ(q->recordCount(), 200);
    q->last();
    EXPECT_EQ(q->recordCount(), kRows);
    EXPECT_EQ(q->field(0).asInteger(), kRows);
    EXPECT_EQ(held(*q), all);
}

TEST_P(OnDemand, ShortResultsAreWholeOnOpen)
{
    for (const int n : {0, 1, 199}) {
        auto q = rows(true, n);
        q->open();
        EXPECT_EQ(q->recordCount(), n) << n;
        EXPECT_EQ(q->isEmpty(), n == 0) << n;
        EXPECT_FALSE(q->canFetchMore()) << n;
    }
}

// The module writes its value lists and runs its blocks on the connection the lookups use.
TEST_P(OnDemand, OtherStatementsOnTheConnectionLeaveTheRowsToCome)
{
    const QStringList all = buffered();
    auto q = rows(true);
    q->open();
    run(QStringLiteral("CREATE TEMP TABLE lista (chave INTEGER, valor TEXT)"));
    run(QStringLiteral("INSERT INTO lista VALUES (1, 'a'), (1, 'b')"));
    EXPECT_EQ(q->fetchMore(100), 100);
    run(QStringLiteral("DELETE FROM lista WHERE valor = 'a'"));
    auto other = rows(true, 300);  // a second one open at once
    other->open();
    EXPECT_EQ(buffered(), all);
    other->last();
    EXPECT_EQ(other->recordCount(), 300);
    EXPECT_EQ(q->fetchMore(-1), kRows - 300);
    EXPECT_EQ(held(*q), all);
    EXPECT_EQ(held(*other), all.mid(0, 300));
    run(QStringLiteral("DROP TABLE lista"));
}

INSTANTIATE_TEST_SUITE_P(Backends, OnDemand, ::testing::ValuesIn(kBackends),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

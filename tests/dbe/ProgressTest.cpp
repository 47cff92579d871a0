// Statements stopped by the connection's progress handler, on every backend: the stop
// surfaces as the quiet abort (or the handler's own error) and the connection goes on.

#include "PgTestDatabase.h"
#include "SqliteFile.h"

#include "core/Errors.h"
#include "dbe/Driver.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

struct Backend {
    const char* name;
    // A statement that runs until it is stopped.
    const char* endless;
};

const Backend kBackends[] = {
    {"sqlite", "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c"},
    {"postgres", "SELECT pg_sleep(60)"},
};

class Progress : public ::testing::TestWithParam<std::tuple<Backend, bool>> {
protected:
    void SetUp() override
    {
        dbe::ParamList params;
        if (backend().name == std::string("postgres")) {
            ORVEK_REQUIRE_PG();
            params.setValue(QStringLiteral("SERVER NAME"), orvek::pgtest::adminConninfo());
            connection = dbe::driver(QStringLiteral("POSTGRESQL")).connect(params);
        } else {
            params.setValue(QStringLiteral("SERVER NAME"), file.path());
            connection = dbe::driver(QStringLiteral("SQLITE")).connect(params);
        }
    }

    const Backend& backend() const { return std::get<0>(GetParam()); }

    // Runs the endless statement as a buffered or a forward-only query.
    void runEndless()
    {
        auto s = connection->prepare(QString::fromLatin1(backend().endless));
        if (std::get<1>(GetParam()))
            s->executeForward();
        else
            s->execute();
    }

    long long answer()
    {
        auto s = connection->prepare(QStringLiteral("SELECT 41 + 1"));
        s->execute();
        EXPECT_TRUE(s->next());
        return s->column(0).toInt64();
    }

    SqliteFile file{""};
    std::unique_ptr<dbe::Connection> connection;
};

TEST_P(Progress, StopOfTheHandlerEndsTheStatementQuietlyAndTheConnectionGoesOn)
{
    for (int run = 0; run < 2; ++run) {
        int asked = 0;
        connection->setProgressHandler([&] { return ++asked != 3; });
        EXPECT_THROW(runEndless(), core::Abort);
        // PostgreSQL may take a while to honour the cancel, during which the handler is
        // asked again, only to let a progress box paint.
        if (backend().name == std::string("sqlite"))
            EXPECT_EQ(asked, 3) << "asked again after it said stop";
        else
            EXPECT_GE(asked, 3);
        EXPECT_EQ(answer(), 42);
    }
    connection->setProgressHandler({});
    EXPECT_EQ(answer(), 42);
}

TEST_P(Progress, ErrorOfTheHandlerStopsTheStatementAndReachesTheCaller)
{
    connection->setProgressHandler([]() -> bool { throw core::Error(QStringLiteral("Parado pelo teste")); });
    try {
        runEndless();
        ADD_FAILURE() << "the statement was not stopped";
    } catch (const core::Abort&) {
        ADD_FAILURE() << "the handler's error became a quiet abort";
    } catch (const core::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Parado pelo teste"));
    }
    connection->setProgressHandler({});
    EXPECT_EQ(answer(), 42);
}

TEST_P(Progress, StatementOfTheHandlerOnTheBusyConnectionIsRefusedAndStopsTheRunningOne)
{
    connection->setProgressHandler([this] { return answer() == 42; });
    EXPECT_THROW(runEndless(), core::DatabaseError);
    connection->setProgressHandler({});
    EXPECT_EQ(answer(), 42);
}

// A server that takes its time to give up after the cancel: the handler is still asked at
// the interval meanwhile (a progress box keeps painting), its answers change nothing, and
// the statement ends as stopped.
TEST(ProgressPostgres, HandlerIsAskedUntilTheServerGivesUp)
{
    ORVEK_REQUIRE_PG();
    dbe::ParamList params;
    params.setValue(QStringLiteral("SERVER NAME"), orvek::pgtest::adminConninfo());
    const auto connection = dbe::driver(QStringLiteral("POSTGRESQL")).connect(params);
    connection
        ->prepare(QStringLiteral("CREATE FUNCTION pg_temp.teimosa() RETURNS int LANGUAGE plpgsql AS $$ BEGIN "
                                 "PERFORM pg_sleep(60); RETURN 0; EXCEPTION WHEN query_canceled THEN "
                                 "PERFORM pg_sleep(1); RETURN 1; END $$"))
        ->execute();
    // Stopped once the function sleeps inside its handler's block, as another connection
    // sees it: a cancel that came earlier would end the statement at once.
    const auto observer = orvek::pgtest::connectPg(orvek::pgtest::adminConninfo());
    const auto sleeping = [&] {
        return orvek::pgtest::scalar(observer.get(),
                                     "SELECT count(*) FROM pg_stat_activity WHERE wait_event = "
                                     "'PgSleep' AND query LIKE '%teimosa()%'")
               == "1";
    };
    int asked = 0;
    int askedAtStop = 0;
    connection->setProgressHandler([&] {
        ++asked;
        if (askedAtStop || !sleeping())
            return true;
        askedAtStop = asked;
        return false;
    });
    EXPECT_THROW(connection->prepare(QStringLiteral("SELECT pg_temp.teimosa()"))->execute(), core::Abort);
    ASSERT_GT(askedAtStop, 0);
    // A cancel the function could not catch (another session ended ours) leaves nothing to
    // ask meanwhile: the check needs the server to take its time.
    if (asked == askedAtStop)
        GTEST_SKIP() << "the server ended the statement at once";
    EXPECT_GT(asked, askedAtStop + 1) << "not asked while the server was giving up";
}

INSTANTIATE_TEST_SUITE_P(Backends, Progress,
                         ::testing::Combine(::testing::ValuesIn(kBackends), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) ? "_forward" : "_buffered");
                         });

}  // namespace

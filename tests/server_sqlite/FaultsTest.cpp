// What the real world does to a database file: it shrinks under a reader, another program
// holds it while a connection opens, or it is not a database at all.

#include "SqliteTestDb.h"

#include "core/Errors.h"
#include "dbe/Driver.h"

#include <QFile>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::unique_ptr<dbe::Connection> open(const QString& path)
{
    dbe::ParamList params;
    params.setValue(QStringLiteral("SERVER NAME"), path);
    return dbe::driver(QStringLiteral("SQLITE")).connect(params);
}

QString openingError(const QString& path)
{
    // Only DatabaseError becomes text; other exceptions go on to the test. An empty result means
    // that the file opened, and that connection is dropped at once.
    try {
        open(path);
    } catch (const core::DatabaseError& e) {
        return e.message();
    }
    return {};
}

TEST(TruncatedFile, ReadingOnGivesAnErrorNotACrash)
{
    ServerFile file;
    {
        Db db(file.path());
        db.exec("CREATE TABLE grande (x BLOB)");
        // 4000 rows of 1000 random bytes make about 4 MB, so the three quarters cut off later are
        // sure to contain rows.
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000)"
                " INSERT INTO grande SELECT randomblob(1000) FROM n");
        // Moves the contents of the write-ahead log into the main file, so the rows are read from
        // the file that gets cut.
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    Db reader(file.path());
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reader.handle(), "SELECT length(x) FROM grande", -1, &statement, nullptr),
              SQLITE_OK);
    // One row is fetched first, so the statement is already in the middle of its read when the
    // file shrinks.
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    QFile raw(file.path());
    ASSERT_TRUE(raw.resize(raw.size() / 4));
    int rc;
    // Rows still within reach may go on arriving; only the code that ends the loop matters.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    EXPECT_NE(rc, SQLITE_DONE) << "the rows past the end of the file cannot have been read";
    sqlite3_finalize(statement);
}

// Another program's write transaction, held in a thread for the given time.
class Writer {
public:
    Writer(const QString& path, std::chrono::milliseconds hold) : db_(path)
    {
        // In write-ahead mode readers get past an exclusive transaction. With a rollback journal
        // the same lock keeps them out too.
        db_.exec("PRAGMA journal_mode = DELETE");
        // The lock is taken here and not in the thread, so it is already held when the constructor
        // returns and the test opens its own connection.
        db_.exec("BEGIN EXCLUSIVE");
        thread_ = std::thread([this, hold] {
            std::this_thread::sleep_for(hold);
            db_.exec("COMMIT");
        });
    }
    // The thread still uses db_ for its COMMIT, so it must end before the members are destroyed.
    ~Writer() { thread_.join(); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

private:
    Db db_;
    std::thread thread_;
};

TEST(BusyDatabase, OpeningWaitsForAWriterLikeAnyStatement)
{
    ServerFile file;
    // The hold is shorter than the wait that opening is expected to allow; the 5600 ms of the next
    // test is longer. A change to that wait must keep it between the two.
    Writer writer(file.path(), std::chrono::milliseconds(1500));
    const auto connection = open(file.path());
    auto statement = connection->prepare(QStringLiteral("SELECT count(*) FROM orvek_mat__material"));
    statement->execute();
    ASSERT_TRUE(statement->next());
    EXPECT_EQ(statement->column(0).toInt64(), 0);
}

TEST(BusyDatabase, AWriterThatOutlastsTheWaitIsToldInTheUsersWords)
{
    ServerFile file;
    Writer writer(file.path(), std::chrono::milliseconds(5600));
    const QString error = openingError(file.path());
    EXPECT_EQ(error, QStringLiteral("O banco de dados %1 está em uso por outro usuário. Tente novamente.")
                         .arg(file.path()));
}

TEST(OpeningFails, WithTheReasonAndNotSqlitesMachinery)
{
    ServerFile file;
    QFile raw(file.path());
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file must have contents, since SQLite takes an empty file for a new database. These 8192
    // bytes do not begin with its header.
    raw.write(QByteArray(8192, 'x'));
    raw.close();
    const QString error = openingError(file.path());
    EXPECT_EQ(error, QStringLiteral("O arquivo %1 não é um banco de dados.").arg(file.path()));
    EXPECT_THAT(error.toStdString(), Not(HasSubstr("automatic extension")));
}

}  // namespace

/*
 * Checks what a connection to the server's SQLite file does beyond plain SQLite: turning text into
 * numbers and dates, keeping session rows and the enabled role to itself, and handling case. Tests
 * open several connections to one file to show which state belongs to a connection and which to
 * the file. The last test turns to creating the file and reads its raw bytes.
 */
#include "SqliteTestDb.h"

#include "server_sqlite/SqliteServer.h"

#include <core/Errors.h>

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The file is declared first because both connections are opened on its path while the members are
// initialised, and it must outlive them.
class Session : public ::testing::Test {
protected:
    ServerFile file;
    Db a{file.path()};
    Db b{file.path()};
};

const char* const kInsertNumero = "INSERT INTO orvek__clausula_in ( CHAVE , NUMERO ) VALUES ( ?1 , ?2 )";
const char* const kInsertData = "INSERT INTO orvek__clausula_in ( CHAVE , DATA ) VALUES ( ?1 , ?2 )";
const char* const kCountKey1 = "SELECT count(*) FROM orvek__clausula_in WHERE chave = 1";

TEST_F(Session, ValueListConvertsTextWithTheSessionSettings)
{
    struct Case {
        bool brazilian;
        const char* sql;
        const char* text;
        QVariant stored;  // invalid: the insert must fail
    } cases[] = {
        {false, kInsertNumero, "1.5", 1.5},
        {false, kInsertNumero, "1,5", QVariant()},
        {false, kInsertData, "2024-01-05", "2024-01-05"},
        {false, kInsertData, "05/01/2024", QVariant()},
        {true, kInsertNumero, "15", 15},
        {true, kInsertNumero, " -1,25 ", -1.25},
        {true, kInsertNumero, "1.234,5", QVariant()},  // no group separators
        {true, kInsertNumero, "12a", QVariant()},
        {true, kInsertData, "05/01/2024", "2024-01-05"},
        {true, kInsertData, "5/1/2024 08:30:00", "2024-01-05 08:30:00"},
        {true, kInsertData, "05/01/2024 00:00:00", "2024-01-05"},
        {true, kInsertData, "2024-01-05", "2024-01-05"},  // dates bound as dates arrive so
        {true, kInsertData, "31/02/2024", QVariant()},
        {true, kInsertData, "05-01-2024", QVariant()},
    };
    for (const Case& c : cases) {
        // A new connection for each case keeps the Brazilian settings of one case out of the next.
        // It also starts with no clause rows: the first case stores key 1, and the second still
        // expects to count none.
        Db db(file.path());
        if (c.brazilian)
            db.exec("SELECT orvek__set_nls_parameters()");
        const std::string where = std::string(c.sql) + " '" + c.text + "'";
        // A refused text must fail with a conversion error and leave no row behind. 31/02/2024 has
        // the right form but is not a real day, so it belongs here too.
        if (!c.stored.isValid()) {
            const std::string error = db.error(c.sql, {1, c.text});
            EXPECT_TRUE(error.find("invalid number") != std::string::npos
                        || error.find("invalid date") != std::string::npos)
                << where << ": " << error;
            EXPECT_EQ(db.value(kCountKey1).toInt(), 0) << where << ": the row must not be added";
            continue;
        }
        db.exec(c.sql, {1, c.text});
        // An insert fills only one of the two columns, so coalesce finds the one used. With
        // Brazilian settings the day comes first: "5/1/2024 08:30:00" is stored as "2024-01-05
        // 08:30:00", while a time of midnight is dropped.
        const QVariant got = db.value("SELECT coalesce(numero, data) FROM orvek__clausula_in");
        EXPECT_EQ(got.toString(), c.stored.toString()) << where;
    }
}

TEST_F(Session, ValueListKeepsTextAndBlankIsNull)
{
    a.exec("INSERT INTO orvek__clausula_in ( CHAVE , CARACTER ) VALUES ( ?1 , ?2 )", {2, "1,5 x"});
    a.exec(kInsertNumero, {2, ""});
    EXPECT_EQ(a.value("SELECT caracter FROM orvek__clausula_in WHERE caracter IS NOT NULL").toString(),
              "1,5 x");
    // Both rows have key 2. The first holds a text, so only the second can have neither number nor
    // text.
    EXPECT_EQ(a.value("SELECT count(*) FROM orvek__clausula_in WHERE chave = 2 AND numero IS NULL"
                      " AND caracter IS NULL")
                  .toInt(),
              1);
}

TEST_F(Session, HandOverRowsArePerConnectionAndLikeIsCaseSensitive)
{
    // Only the first name matches the pattern: the second differs in case and the third has a
    // letter in front. In LIKE the asterisk is an ordinary character. The delete therefore leaves
    // two rows.
    a.exec("INSERT INTO orvek__orvek_session (name, c_value, n_value) VALUES"
           " ('*BDE*LANGUAGE', '2', 1), ('*bde*LOWER', 'x', 2), ('X*BDE*LATER', 'y', 3)");
    EXPECT_EQ(b.value("SELECT count(*) FROM orvek__orvek_session").toInt(), 0);
    EXPECT_EQ(a.value("select count(*) from orvek__orvek_session where name like '*BDE*%'").toInt(), 1);
    a.exec("delete from orvek__orvek_session where name like '*BDE*%'");
    EXPECT_EQ(a.value("SELECT count(*) FROM orvek__orvek_session").toInt(), 2);
    // SQLite's own LIKE ignores the case of ASCII letters and would give 1, so the connection has
    // to change it.
    EXPECT_EQ(a.value("SELECT 'abc' LIKE 'A%'").toInt(), 0);
}

TEST_F(Session, UpperAndLowerChangeAccentedLetters)
{
    // SQLite's built-in upper and lower change only ASCII letters, so these results need
    // replacements that also pass null through.
    EXPECT_EQ(a.value("SELECT upper(?1)", {"ação é útil"}).toString(), "AÇÃO É ÚTIL");
    EXPECT_EQ(a.value("SELECT lower(?1)", {"ÇÉU"}).toString(), "çéu");
    EXPECT_FALSE(a.value("SELECT upper(NULL)").isValid());
}

TEST_F(Session, RoleNeedsItsPassword)
{
    const QByteArray wrong = "NAO-E-A-SENHA-123";
    const std::string wrongError = a.error("SELECT set_role('ORVEK_USER', ?1)", {QString::fromLatin1(wrong)});
    EXPECT_NE(wrongError.find("role not enabled"), std::string::npos) << wrongError;
    EXPECT_EQ(wrongError.find(wrong.constData()), std::string::npos) << "the password must not be shown";
    // The right password does not help with another role name. After both refusals no role may be
    // enabled.
    EXPECT_NE(a.error("SELECT set_role('OUTRO', ?1)", {file.rolePassword()}), "");
    EXPECT_FALSE(a.value("SELECT orvek__papel_habilitado()").isValid());

    // The role name is accepted in small letters and reported in capitals. Connection b, open on
    // the same file, still has no role.
    a.exec("SELECT set_role('orvek_user', ?1)", {file.rolePassword()});
    EXPECT_EQ(a.value("SELECT orvek__papel_habilitado()").toString(), "ORVEK_USER");
    EXPECT_FALSE(b.value("SELECT orvek__papel_habilitado()").isValid());
}

TEST(CreateDatabase, KeepsNoClearPasswordAndRefusesAnExistingFile)
{
    ServerFile file;
    {
        Db db(file.path());
        // Empties the write-ahead log into the main file, so the search of its bytes covers all
        // that was written.
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    QFile raw(file.path());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains(file.rolePassword().toUtf8()));
    EXPECT_THROW(orvek::server::createSqliteDatabase(file.path(), QStringLiteral("X")), core::Error);
    EXPECT_THROW(orvek::server::createSqliteDatabase(file.path() + QStringLiteral(".novo"), QString()),
                 core::Error);
    // A refused creation must not leave a file under the new name.
    EXPECT_FALSE(QFile::exists(file.path() + QStringLiteral(".novo")));
}

}  // namespace

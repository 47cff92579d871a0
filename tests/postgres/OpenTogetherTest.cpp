// Several queries opened together through the engine, on SQLite and on PostgreSQL (where
// they go to the server in one pipeline).

#include "PgTestDatabase.h"

#include "core/Errors.h"
#include "dbe/Database.h"
#include "dbe/Query.h"
#include "dbe/Session.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <ostream>

namespace {

// Runs each test once on SQLite and once on PostgreSQL, chosen by the BackendCase parameter. SetUp
// prepares an empty database of that kind and loads these statements, which must stay in order as
// the second fills the table the first creates. The tests then build queries on one shared
// connection setup, open them with dbe::openTogether and read each to its end. Results are checked
// against the same query opened alone or against figures worked out from the seven rows here.
const char* const kFixture[] = {
    "CREATE TABLE mov (material INTEGER, tipo CHAR(1), qtd INTEGER)",
    "INSERT INTO mov VALUES (1, 'E', 10), (1, 'S', 4), (1, 'E', 5), (2, 'E', 7), (2, 'S', 7),"
    " (3, 'S', 2), (4, 'E', 1)",
};

struct BackendCase {
    // Selects the branch in SetUp and also ends the test's name, so it may hold only letters,
    // digits and underscores.
    const char* name;
    const char* overflowMessage;  // what the server says of abs() of the lowest integer
};

// googletest finds this function through the namespace of BackendCase; without it, failures would
// show the parameter as raw bytes.
void PrintTo(const BackendCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpenTogether : public ::testing::TestWithParam<BackendCase> {
protected:
    void SetUp() override
    {
        QString target;
        // Any name other than this one takes the SQLite branch.
        if (QString::fromLatin1(GetParam().name) == QLatin1String("postgresql")) {
            ORVEK_REQUIRE_PG();
            pgDb = std::make_unique<orvek::pgtest::PgTestDatabase>();
            target = QStringLiteral("postgresql:") + pgDb->conninfo();
        } else {
            ASSERT_TRUE(dir.isValid());
            const QString file = dir.filePath(QStringLiteral("mov.db"));
            // SQLite accepts a file of zero length as an empty database, so creating it is all the
            // preparation needed. The QFile closes at the end of this block, before the first
            // query runs.
            QFile empty(file);
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
            target = QStringLiteral("sqlite:") + file;
        }
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setParams(dbe::ParamList({QStringLiteral("SERVER NAME=") + target}));
        for (const char* sql : kFixture) {
            dbe::Query q(session, QStringLiteral("Data_Base"));
            q.setText(QString::fromLatin1(sql));
            q.execSql();
        }
    }

    std::unique_ptr<dbe::Query> query(const QString& text)
    {
        auto q = std::make_unique<dbe::Query>(session, QStringLiteral("Data_Base"));
        q->setText(text);
        return q;
    }

    // Every row of an open query as text, fields separated by '|'.
    static QStringList rows(dbe::Query& q)
    {
        QStringList seen;
        // Moves the query to its end, so a second call without reopening would return nothing.
        for (; !q.eof(); q.next()) {
            QStringList fields;
            for (int i = 0; i < q.fieldCount(); ++i)
                fields << q.field(i).asString();
            seen << fields.join(u'|');
        }
        return seen;
    }

    // The rows of the same text and values opened on its own.
    QStringList alone(dbe::Query& like)
    {
        auto q = query(like.text());
        // Values are copied by position, which fits because the same text yields the same
        // parameters in the same order.
        for (int i = 0; i < like.paramCount(); ++i)
            q->param(i).set(like.param(i).value());
        q->open();
        return rows(*q);
    }

    // Members are destroyed from the last to the first, so the database and session go before the
    // directory and the PostgreSQL database they use.
    std::unique_ptr<orvek::pgtest::PgTestDatabase> pgDb;
    QTemporaryDir dir;
    dbe::Session session{QStringLiteral("juntas")};
    dbe::Database database{session};
};

TEST_P(OpenTogether, RowsAreThoseOfEachOpenedAloneAcrossReopens)
{
    auto entradas =
        query(QStringLiteral("SELECT SUM(qtd) AS total FROM mov WHERE material = :material AND tipo = 'E'"));
    auto saidas =
        query(QStringLiteral("SELECT SUM(qtd) AS total FROM mov WHERE material = :material AND tipo = 'S'"));
    auto linhas =
        query(QStringLiteral("SELECT tipo, qtd FROM mov WHERE material = :material ORDER BY tipo, qtd"));
    auto acima = query(QStringLiteral("SELECT material, COUNT(*) AS n FROM mov WHERE qtd > :minimo"
                                      " GROUP BY material ORDER BY material"));
    // Holds plain pointers; the unique_ptrs above keep the queries alive.
    const std::initializer_list<dbe::Query*> all{entradas.get(), saidas.get(), linhas.get(), acima.get()};
    // Material 3 has no 'E' row and 9 has no rows at all. A SUM over nothing still gives one row
    // holding null, while the plain list gives none.
    for (int material : {1, 2, 3, 9}) {
        SCOPED_TRACE(material);
        for (dbe::Query* q : all)
            q->close();
        for (dbe::Query* q : {entradas.get(), saidas.get(), linhas.get()})
            q->paramByName(QStringLiteral("material")).setInteger(material);
        // The same number serves as a minimum quantity here: with 9 only the movement of 10
        // remains, so the result is material 1 with a count of 1.
        acima->paramByName(QStringLiteral("minimo")).setInteger(material);
        dbe::openTogether(all);
        for (dbe::Query* q : all) {
            ASSERT_TRUE(q->active());
            const QStringList together = rows(*q);
            // Each query is opened alone while others of the group are still open, so the group
            // must not block the connection.
            EXPECT_EQ(together, alone(*q)) << q->text().toStdString();
            // One known case, so the comparison cannot pass on two wrong answers.
            if (material == 1 && q == linhas.get()) {
                // Material 1 has E 10, S 4 and E 5. Quantities sort as numbers, which puts 5
                // before 10.
                EXPECT_EQ(together, (QStringList{QStringLiteral("E|5"), QStringLiteral("E|10"),
                                                 QStringLiteral("S|4")}));
            }
        }
    }
}

TEST_P(OpenTogether, AFailureRaisesTheServerMessageClosesAllAndTheConnectionGoesOn)
{
    auto primeira = query(QStringLiteral("SELECT COUNT(*) AS n FROM mov WHERE material = :material"));
    // Only one row has material 4, so this returns a single value.
    auto absoluto = query(QStringLiteral("SELECT abs(:n) AS a FROM mov WHERE material = 4"));
    auto ultima = query(QStringLiteral("SELECT MAX(qtd) AS m FROM mov WHERE material = :material"));
    auto nova = query(QStringLiteral("SELECT qtd FROM mov WHERE material = :material AND tipo = 'S'"));
    const std::initializer_list<dbe::Query*> all{primeira.get(), absoluto.get(), ultima.get(), nova.get()};
    for (dbe::Query* q : {primeira.get(), ultima.get(), nova.get()})
        q->paramByName(QStringLiteral("material")).setInteger(1);
    absoluto->paramByName(QStringLiteral("n")).setInteger(-3);
    // nova is left out, so the failing group below mixes statements that have already run with one
    // that has not.
    dbe::openTogether({primeira.get(), absoluto.get(), ultima.get()});  // prepared on the server

    struct Failure {
        const char* what;
        std::function<void()> breakIt;
        QString message;
    } failures[] = {
        {"error while running",
         [&] {
             // The lowest 64-bit integer has no positive counterpart, so abs() overflows on the
             // server.
             absoluto->paramByName(QStringLiteral("n")).setInteger(std::numeric_limits<long long>::min());
         },
         QString::fromLatin1(GetParam().overflowMessage)},
        {"error while preparing", [&] { nova->setText(QStringLiteral("SELECT nao_existe FROM mov")); },
         QStringLiteral("nao_existe")},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        for (dbe::Query* q : all)
            q->close();
        primeira->open();  // already open: closed as well on the failure
        f.breakIt();
        QString message;
        // If nothing is thrown the message stays empty and the check below fails.
        try {
            dbe::openTogether(all);
        } catch (const core::DatabaseError& e) {
            message = e.message();
        }
        EXPECT_TRUE(message.contains(f.message)) << message.toStdString();
        for (dbe::Query* q : all)
            EXPECT_FALSE(q->active()) << q->text().toStdString();

        // Both changes are undone whichever was made. The new text needs its parameter set again
        // before the group can reopen.
        absoluto->paramByName(QStringLiteral("n")).setInteger(-3);
        nova->setText(QStringLiteral("SELECT qtd FROM mov WHERE material = :material AND tipo = 'S'"));
        nova->paramByName(QStringLiteral("material")).setInteger(1);
        dbe::openTogether(all);
        // For material 1 the expected figures are three rows, a largest quantity of 10 and one 'S'
        // row of 4; abs(-3) gives the other 3.
        EXPECT_EQ(rows(*primeira), QStringList{QStringLiteral("3")});
        EXPECT_EQ(rows(*absoluto), QStringList{QStringLiteral("3")});
        EXPECT_EQ(rows(*ultima), QStringList{QStringLiteral("10")});
        EXPECT_EQ(rows(*nova), QStringList{QStringLiteral("4")});
        auto depois = query(QStringLiteral("SELECT COUNT(*) FROM mov"));
        depois->open();
        EXPECT_EQ(depois->field(0).asInteger(), 7);
    }
}

TEST_P(OpenTogether, AUniDirectionalQueryAmongThemStillOpensEveryOne)
{
    auto total = query(QStringLiteral("SELECT SUM(qtd) AS s FROM mov WHERE tipo = :tipo"));
    auto fluxo =
        query(QStringLiteral("SELECT material, qtd FROM mov WHERE tipo = :tipo ORDER BY material, qtd"));
    auto contagem = query(QStringLiteral("SELECT COUNT(*) AS n FROM mov WHERE tipo = :tipo"));
    // One stream among ordinary queries. total is read to its end first, while fluxo is already
    // open.
    fluxo->setUniDirectional(true);
    for (dbe::Query* q : {total.get(), fluxo.get(), contagem.get()})
        q->paramByName(QStringLiteral("tipo")).setString(QStringLiteral("S"));
    dbe::openTogether({total.get(), fluxo.get(), contagem.get()});
    // The 'S' quantities are 4, 7 and 2, which add up to 13 over three rows.
    EXPECT_EQ(rows(*total), QStringList{QStringLiteral("13")});
    EXPECT_EQ(rows(*fluxo),
              (QStringList{QStringLiteral("1|4"), QStringLiteral("2|7"), QStringLiteral("3|2")}));
    EXPECT_EQ(rows(*contagem), QStringList{QStringLiteral("3")});
}

// The two servers word the same overflow differently, so each case brings its own text.
INSTANTIATE_TEST_SUITE_P(Backends, OpenTogether,
                         ::testing::Values(BackendCase{"sqlite", "integer overflow"},
                                           BackendCase{"postgresql", "bigint out of range"}),
                         [](const ::testing::TestParamInfo<BackendCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

/*
 * Checks how a query derives its parameter list and its lines from the SQL text it holds, and what
 * survives when that text changes. The fixture gives each test its own session and query, so no
 * text or bound value carries over. Setting the text or the lines rebuilds the parameters, and the
 * tests read the result back through names, positions and errors.
 */
#include "dbe/Query.h"

#include "core/Errors.h"
#include "dbe/Session.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

namespace {

class QueryText : public ::testing::Test {
protected:
    dbe::Session session{QStringLiteral("Texto")};
    // The session comes first because members are built in order and the query takes it.
    dbe::Query query{session, QStringLiteral("Data_Base")};
};

TEST_F(QueryText, ParameterListFollowsTheScannerRules)
{
    struct Case {
        const char* text;
        QStringList names;
    };
    // Names match without regard to case and keep their first spelling. A double colon is literal,
    // and comments are scanned like code, so :C and :D count even inside them.
    const Case cases[] = {
        {"select 1 from dual", {}},
        {"where a = :Familia and b = :FAMILIA or c = :familia", {"Familia"}},
        {"where a = :x and b = :y and c = :x", {"x", "y"}},
        {"select a::date, '::b' from t", {}},
        {"select ':a', \":b\", `:c` from t where d = :d", {"d"}},
        {"where 1 = 1 /*P(R) and c = ::C P(R)*/ and e = :E", {"E"}},
        {"where 1 = 1 /* and c = :C */ -- :D", {"C", "D"}},
        {"where a = :1", {"1"}},
    };
    for (const Case& c : cases) {
        query.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(query.paramNames(), c.names) << c.text;
    }
}

TEST_F(QueryText, RebuildKeepsValuesOfParametersStillPresent)
{
    query.setText(QStringLiteral("select :A, :b, :c"));
    query.paramByName(QStringLiteral("a")).setInteger(1);
    query.paramByName(QStringLiteral("B")).setString(QStringLiteral("dois"));

    // The value 1 bound under A must move to a, which takes the new spelling.
    query.setText(QStringLiteral("select :a, :D"));  // B and C vanish
    ASSERT_EQ(query.paramNames(), (QStringList{"a", "D"}));
    EXPECT_TRUE(query.param(0).bound());
    EXPECT_EQ(query.param(0).value(), dbe::Value::integer(1));
    EXPECT_FALSE(query.param(1).bound());

    query.setText(QStringLiteral("select :a, :b"));  // B reappears without its old value
    EXPECT_TRUE(query.paramByName(QStringLiteral("A")).bound());
    EXPECT_FALSE(query.paramByName(QStringLiteral("b")).bound());

    query.clear();
    EXPECT_EQ(query.paramCount(), 0);
    EXPECT_EQ(query.findParam(QStringLiteral("a")), nullptr);
    try {
        query.paramByName(QStringLiteral("zeta"));
        FAIL() << "no error";
    } catch (const core::DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Parâmetro 'zeta' não encontrado"));
    }
}

TEST_F(QueryText, TextIsEveryLineFollowedByCrLf)
{
    // The bare line feed inside the second entry stays as it is; only the end of the entry gets CR
    // LF.
    query.setLines({QStringLiteral("SELECT *"), QStringLiteral("FROM t\nWHERE a = :a")});
    query.addLine(QStringLiteral("ORDER BY 1"));
    EXPECT_EQ(query.text(), QStringLiteral("SELECT *\r\nFROM t\nWHERE a = :a\r\nORDER BY 1\r\n"));
    EXPECT_EQ(query.paramNames(), QStringList{"a"});

    // CR LF, LF and a lone CR each end a line.
    query.setText(QStringLiteral("a\r\nb\nc\rd"));
    EXPECT_EQ(query.lines(), (QStringList{"a", "b", "c", "d"}));
    const QStringList blankInside{QStringLiteral("x"), QString(), QStringLiteral("y")};
    query.setLines(blankInside);
    query.setText(query.text());
    EXPECT_EQ(query.lines(), blankInside);
    query.setText(QString());
    EXPECT_TRUE(query.lines().isEmpty());
    EXPECT_EQ(query.text(), QString());
}

}  // namespace

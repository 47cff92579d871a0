#include "dbe/dialect/Parameters.h"

#include <gtest/gtest.h>

namespace {

using dbe::Dialect;
using dbe::dialect::scanParameters;
using dbe::dialect::toPositional;

TEST(ScanParameters, FollowsTheStatementLayerRules)
{
    struct Case {
        const char* text;
        QStringList names;
    };
    const Case cases[] = {
        {"SELECT 1 FROM DUAL", {}},
        {"WHERE a = :Material AND b = :DATA_1", {"Material", "DATA_1"}},
        {"VALUES ( :CHAVE , :DADOS )", {"CHAVE", "DADOS"}},
        {"WHERE x = :1", {"1"}},
        {"WHERE x = :a$b#c", {"a$b#c"}},
        // A repeated name counts once, with its first spelling.
        {"DECODE(:familia, 0, x, :FAMILIA) + :Familia", {"familia"}},
        // Two colons are a literal colon; a switched-off fragment hides its parameters.
        {"/*P_X(R) AND a = ::FAMILIA P_X(R)*/ AND b = :MATERIAL", {"MATERIAL"}},
        {"x::y", {}},
        // Quoted text is not scanned.
        {"WHERE a = ':no' AND \"b:no\" = `:no` AND c = :yes", {"yes"}},
        {"WHERE a = 'it''s :no' AND b = :yes", {"yes"}},
        // Comments are not recognised: a parameter inside one is still a parameter,
        // and a quote inside one starts quoted text.
        {"/*P_F(I)*/ AND a = :FAMILIA /*P_F(F)*/", {"FAMILIA"}},
        {"-- :inLine\nx", {"inLine"}},
        {"/* it's */ :hidden ' */ :shown", {"shown"}},
        {"a = :x:y", {"x", "y"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scanParameters(QString::fromUtf8(c.text)), c.names) << c.text;
}

TEST(ToPositional, NumbersParametersPerTarget)
{
    struct Case {
        const char* text;
        const char* sqlite;
        const char* postgres;
        QStringList names;
    };
    const Case cases[] = {
        {"SELECT 1", "SELECT 1", "SELECT 1", {}},
        {"WHERE a = :Data_Final AND b = :DATA_INICIAL AND c = :data_final",
         "WHERE a = ?1 AND b = ?2 AND c = ?1",
         "WHERE a = $1 AND b = $2 AND c = $1",
         {"DATA_FINAL", "DATA_INICIAL"}},
        {"SELECT f(:1) x", "SELECT f(?1) x", "SELECT f($1) x", {"1"}},
        // Literal colons: '::' becomes ':' outside quotes, inside comments too.
        {"SELECT 'a::b', \"c::d\", x::y /* ::k */",
         "SELECT 'a::b', \"c::d\", x:y /* :k */",
         "SELECT 'a::b', \"c::d\", x:y /* :k */",
         {}},
        // A parameter in a comment or in quotes is not sent.
        {"SELECT :a /* :b */ -- :c\n, ':d', :e",
         "SELECT ?1 /* :b */ -- :c\n, ':d', ?2",
         "SELECT $1 /* :b */ -- :c\n, ':d', $2",
         {"A", "E"}},
        {"/*P_F(R) AND x = ::FAMILIA P_F(R)*/ AND y = :MATERIAL",
         "/*P_F(R) AND x = :FAMILIA P_F(R)*/ AND y = ?1",
         "/*P_F(R) AND x = :FAMILIA P_F(R)*/ AND y = $1",
         {"MATERIAL"}},
    };
    for (const Case& c : cases) {
        const auto lite = toPositional(QString::fromUtf8(c.text), Dialect::SQLite);
        const auto pg = toPositional(QString::fromUtf8(c.text), Dialect::PostgreSQL);
        EXPECT_EQ(lite.sql, QString::fromUtf8(c.sqlite)) << c.text;
        EXPECT_EQ(pg.sql, QString::fromUtf8(c.postgres)) << c.text;
        EXPECT_EQ(lite.parameters, c.names) << c.text;
        EXPECT_EQ(pg.parameters, c.names) << c.text;
    }
}

}  // namespace

/*
 * Checks plain text replacement and the switching of marked passages in a query's SQL. An enabled
 * passage stands between two closed comments, so its condition is live; a disabled one lies inside
 * a single comment with its colons doubled, so that its parameters vanish from the query.
 * HabilitaTrechosSQL turns one form into the other for the names given, and the tests compare the
 * lines and parameters after each switch. No database is needed, as the queries are not opened.
 */
#include "U_ORVEK.h"

#include "dbe/Query.h"

#include <gtest/gtest.h>

namespace {

TEST(SubstituiTexto, TrocaTodasSemSobreposicao)
{
    // The search goes on after the replaced part: "aaa" with "aa" gives "b" plus the left-over
    // "a". With ":" turned into "::" it must not look at its own output, or it would not end. An
    // empty search text leaves the input as it is.
    const struct {
        const char *texto, *procura, *troca, *esperado;
    } casos[] = {
        {"abc", "z", "x", "abc"},        {"aaa", "aa", "b", "ba"}, {"::", ":", "::", "::::"},
        {"a.b.c", ".", "--", "a--b--c"}, {"abc", "", "x", "abc"},  {"", "a", "x", ""},
        {"AbA", "a", "x", "AbA"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(SubstituiTexto(QString::fromUtf8(c.texto), QString::fromUtf8(c.procura),
                                 QString::fromUtf8(c.troca)),
                  QString::fromUtf8(c.esperado))
            << c.texto << " / " << c.procura;
}

const QString LinhaFamilia =
    QStringLiteral("   /*P_CODIGO_FAMILIA(I)*/ AND C.CODIGO_FAMILIA = DECODE(:FAMILIA, 0, C.CODIGO_FAMILIA, "
                   ":FAMILIA) /*P_CODIGO_FAMILIA(F)*/");
const QString LinhaFamiliaDesligada =
    QStringLiteral("   /*P_CODIGO_FAMILIA(R) AND C.CODIGO_FAMILIA = DECODE(::FAMILIA, 0, C.CODIGO_FAMILIA, "
                   "::FAMILIA) P_CODIGO_FAMILIA(R)*/");
const QStringList Familia = {QStringLiteral("P_CODIGO_FAMILIA")};

TEST(HabilitaTrechosSQL, DesligaELigaDevolvendoOTextoComOsParametros)
{
    // One name marks two separate passages, and the last line has a double colon outside them that
    // must survive both switches.
    const QStringList original = {
        QStringLiteral("SELECT * FROM ORVEK_MAT.MATERIAL C WHERE C.CODIGO_MATERIAL = :MATERIAL"),
        LinhaFamilia,
        QStringLiteral("UNION ALL SELECT * FROM ORVEK_MAT.MATERIAL C WHERE 1 = 1"),
        LinhaFamilia,
        QStringLiteral("  AND C.NOME <> 'a::b'"),
    };
    dbe::Query q;
    q.setLines(original);
    q.paramByName(QStringLiteral("FAMILIA")).setInteger(3);
    q.paramByName(QStringLiteral("MATERIAL")).setInteger(9);

    HabilitaTrechosSQL(q, Familia, false);
    EXPECT_EQ(q.lines(), (QStringList{original[0], LinhaFamiliaDesligada, original[2], LinhaFamiliaDesligada,
                                      original[4]}));
    // FAMILIA occurs just inside the passages, so it disappears from the list, while MATERIAL
    // keeps the value bound before the switch.
    EXPECT_EQ(q.paramNames(), QStringList{QStringLiteral("MATERIAL")});
    EXPECT_TRUE(q.paramByName(QStringLiteral("MATERIAL")).bound());

    // Doubling the colons a second time would give ::::FAMILIA and could not be undone by one
    // switch back.
    HabilitaTrechosSQL(q, Familia, false);
    EXPECT_EQ(q.lines()[1], LinhaFamiliaDesligada) << "switching off twice changes nothing";

    HabilitaTrechosSQL(q, Familia, true);
    EXPECT_EQ(q.lines(), original);
    ASSERT_NE(q.findParam(QStringLiteral("FAMILIA")), nullptr);
    EXPECT_FALSE(q.findParam(QStringLiteral("FAMILIA"))->bound()) << "back without a value";
}

TEST(HabilitaTrechosSQL, DoisPontosJaDobradosVoltamDobrados)
{
    // Every colon inside the passage is doubled, so 'h::m' becomes 'h::::m' and halving restores
    // it. Doubling just the single ones would lose the difference between :A and ::.
    const QString original = QStringLiteral("/*N(I)*/ AND X = :A AND Y = 'h::m' /*N(F)*/");
    dbe::Query q;
    q.setLines({original});

    HabilitaTrechosSQL(q, {QStringLiteral("N")}, false);
    EXPECT_EQ(q.lines().front(), QStringLiteral("/*N(R) AND X = ::A AND Y = 'h::::m' N(R)*/"));
    HabilitaTrechosSQL(q, {QStringLiteral("N")}, true);
    EXPECT_EQ(q.lines().front(), original);
}

TEST(HabilitaTrechosSQL, CincoTrechosDeUmNomeEVariosNomesNumaChamada)
{
    QStringList original;
    for (int i = 0; i < 5; ++i) {
        original << LinhaFamilia
                 << QStringLiteral("/*P_CODIGO_MATERIAL(I)*/ AND C.CODIGO_MATERIAL = :MATERIAL "
                                   "/*P_CODIGO_MATERIAL(F)*/");
    }
    dbe::Query q;
    q.setLines(original);

    HabilitaTrechosSQL(q, {QStringLiteral("P_CODIGO_FAMILIA"), QStringLiteral("P_CODIGO_MATERIAL")}, false);
    const QString texto = q.lines().join(QLatin1Char('\n'));
    // Ten lines with one passage each, and two (R) marks per passage, make 20.
    EXPECT_EQ(texto.count(QStringLiteral("(R)")), 20);
    EXPECT_FALSE(texto.contains(QStringLiteral("(I)*/")));
    EXPECT_TRUE(q.paramNames().isEmpty());

    HabilitaTrechosSQL(q, Familia, true);
    // Only the family passages were switched back on. The material ones sit at the odd indexes and
    // must still be disabled.
    QStringList esperado = original;
    for (int i = 1; i < esperado.size(); i += 2)
        esperado[i] = QStringLiteral("/*P_CODIGO_MATERIAL(R) AND C.CODIGO_MATERIAL = ::MATERIAL "
                                     "P_CODIGO_MATERIAL(R)*/");
    EXPECT_EQ(q.lines(), esperado);
    EXPECT_EQ(q.paramNames(), QStringList{QStringLiteral("FAMILIA")});
}

TEST(HabilitaTrechosSQL, TextoMalFormadoTermina)
{
    // A passage needs a start mark followed by an end mark. Without such a pair the text stays
    // unchanged, and an end mark that comes first is passed over. With two starts before one end,
    // both starts are rewritten.
    const struct {
        const char* texto;
        bool habilitar;
        const char* esperado;
    } casos[] = {
        {"/*N(F)*/ a /*N(I)*/ b", false, "/*N(F)*/ a /*N(I)*/ b"},
        {"/*N(I)*/ so o inicio :X", false, "/*N(I)*/ so o inicio :X"},
        {"N(R)*/ a /*N(R) b", true, "N(R)*/ a /*N(R) b"},
        {"/*N(F)*/ a /*N(I)*/ :X /*N(F)*/", false, "/*N(F)*/ a /*N(R) ::X N(R)*/"},
        {"/*N(I)*/ a /*N(I)*/ b /*N(F)*/", false, "/*N(R) a /*N(R) b N(R)*/"},
        {"sem trechos", true, "sem trechos"},
    };
    for (const auto& c : casos) {
        dbe::Query q;
        q.setLines({QString::fromUtf8(c.texto)});
        HabilitaTrechosSQL(q, {QStringLiteral("N")}, c.habilitar);
        EXPECT_EQ(q.lines(), QStringList{QString::fromUtf8(c.esperado)}) << c.texto;
    }
}

}  // namespace

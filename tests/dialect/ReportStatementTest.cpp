/*
 * Translates one large report statement for both targets and checks it in three ways: by expected
 * pieces of text, by preparing it on an SQLite stub, and by running it on two sample rows.
 * Optional conditions sit between marker comments, and a helper can switch them off before
 * translation by stretching a comment over them.
 */
#include "DialectFixture.h"
#include "SqliteCheck.h"
#include "dbe/dialect/Parameters.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using dbe::Dialect;
using dialect_test::StubDatabase;
using dialect_test::translated;

QString reportText()
{
    QFile file(QStringLiteral(REPORT_SQL_DIR "/Q_Relatorio.sql"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

// The statement with its optional fragments switched off: each becomes one comment.
QString withFragmentsOff(QString text)
{
    for (const char* name :
         {"P_CODIGO_FAMILIA", "P_TODOS_GRUPOS", "P_CODIGO_MATERIAL", "P_CODIGO_ALMOXARIFADO"}) {
        const QString n = QLatin1String(name);
        text.replace("/*" + n + "(I)*/", "/*" + n + "(R)").replace("/*" + n + "(F)*/", n + "(R)*/");
    }
    return text;
}

const QString branch2Sqlite = QStringLiteral(
    "FROM orvek_mat__v_conta_corrente_estoque C, orvek_mat__material M"
    " LEFT JOIN orvek_ger__objeto_custo O ON O.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO"
    " LEFT JOIN orvek_mat__tipo_movimentacao T ON T.CODIGO_TIPO_MOVIMENTACAO = C.CODIGO_TIPO_MOVIMENTACAO\n"
    " WHERE C.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n   /*P_CODIGO_FAMILIA(I)*/");
// PostgreSQL binds JOIN tighter than a comma, so with a comma the ON conditions could not refer to
// C; CROSS JOIN puts it in reach. SQLite treats both alike and keeps the comma.
const QString branch2Postgres = QStringLiteral(
    "FROM ORVEK_MAT.V_CONTA_CORRENTE_ESTOQUE C CROSS JOIN ORVEK_MAT.MATERIAL M"
    " LEFT JOIN ORVEK_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO"
    " LEFT JOIN ORVEK_MAT.TIPO_MOVIMENTACAO T ON T.CODIGO_TIPO_MOVIMENTACAO = C.CODIGO_TIPO_MOVIMENTACAO\n"
    " WHERE C.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n   /*P_CODIGO_FAMILIA(I)*/");

TEST(ReportStatement, TranslatesEveryConstructForBothTargets)
{
    const QString oracle = reportText();
    const QStringList lite = translated(oracle, Dialect::SQLite);
    const QStringList pg = translated(oracle, Dialect::PostgreSQL);
    ASSERT_EQ(lite.size(), 1);
    ASSERT_EQ(pg.size(), 1);
    EXPECT_TRUE(lite[0].contains(branch2Sqlite)) << lite[0].toStdString();
    EXPECT_TRUE(pg[0].contains(branch2Postgres)) << pg[0].toStdString();
    // DECODE takes two nulls as equal, which = does not, hence IS here and IS NOT DISTINCT FROM
    // for PostgreSQL.
    EXPECT_TRUE(lite[0].contains("CASE WHEN :OPERACAO IS 'E' THEN 'E' WHEN :OPERACAO IS 'S' THEN 'S' "
                                 "ELSE XXX.OPERACAO END = XXX.OPERACAO"));
    EXPECT_TRUE(pg[0].contains("CASE WHEN :OPERACAO IS NOT DISTINCT FROM 'E' THEN 'E' WHEN :OPERACAO "
                               "IS NOT DISTINCT FROM 'S' THEN 'S' ELSE XXX.OPERACAO END = XXX.OPERACAO"));
    for (const QString& text : {lite[0], pg[0]}) {
        EXPECT_EQ(text.count("(+)"), 0);
        EXPECT_EQ(text.count("DECODE(", Qt::CaseInsensitive), 0);
        EXPECT_EQ(text.count("NVL(", Qt::CaseInsensitive), 0);
        EXPECT_EQ(text.count("/*P_"), 40);  // every fragment marker kept
        EXPECT_EQ(dbe::dialect::scanParameters(text), dbe::dialect::scanParameters(oracle));
    }
}

TEST(ReportStatement, PreparesOnSqliteWithFragmentsOnAndOff)
{
    StubDatabase db;
    // value(0) gives an empty string when no statement came back, where an index would be out of
    // range.
    const QString on = translated(reportText(), Dialect::SQLite).value(0);
    EXPECT_EQ(db.prepareError(on), "");
    EXPECT_EQ(dbe::dialect::toPositional(on, Dialect::SQLite).parameters,
              QStringList({"DATA_INICIAL", "DATA_FINAL", "FAMILIA", "TODOS_GRUPOS", "MATERIAL",
                           "ALMOXARIFADO", "OPERACAO"}));
    const QString off = translated(withFragmentsOff(reportText()), Dialect::SQLite).value(0);
    EXPECT_EQ(db.prepareError(off), "");
    // Four of the seven names stood only in fragments that are now comments, and parameters in
    // comments are not sent.
    EXPECT_EQ(dbe::dialect::toPositional(off, Dialect::SQLite).parameters,
              QStringList({"DATA_INICIAL", "DATA_FINAL", "OPERACAO"}));
}

TEST(ReportStatement, OuterJoinedExitsKeepRowsWithoutCostObject)
{
    StubDatabase db;
    // Row 2 has no cost object, so an inner join would lose it; kept, it shows its movement type
    // as origin.
    db.exec("INSERT INTO orvek_mat__material VALUES (7, 'Parafuso', 'UN', 0, 1);"
            "INSERT INTO orvek_mat__tipo_movimentacao VALUES (3, 'Consumo');"
            "INSERT INTO orvek_ger__objeto_custo VALUES (9, 'Obra');"
            // Two exits: one to a cost object, one with only a movement type.
            "INSERT INTO orvek_mat__v_conta_corrente_estoque VALUES"
            " (1, 7, '2024-03-05', 'D1', 'S', 'REQ', 2, 'Central', 4, 2.5, 10, 1, 9, 3, 1, 1),"
            " (2, 7, '2024-03-06', 'D2', 'S', 'REQ', 2, 'Central', 1, 2.5, 2.5, 1, NULL, 3, 1, 1);");
    const QString sql = translated(withFragmentsOff(reportText()), Dialect::SQLite).value(0);
    // OPERACAO is T, neither E nor S, so the condition compares each row's own value with itself
    // and lets both rows through.
    const QStringList rows =
        db.rows("SELECT SEQUENCIAL_MATERIAL, ORIGEM, TOTAL, ESTOQUE_ATUAL FROM (" + sql + ")",
                {{"DATA_INICIAL", "2024-03-01"}, {"DATA_FINAL", "2024-03-31"}, {"OPERACAO", "T"}});
    // The stub balance function gives NULL, read as 0: the running balance goes -4, -5.
    EXPECT_EQ(rows, QStringList({"1|Obra|10.0|-4", "2|Consumo|2.5|-5"}));
}

}  // namespace

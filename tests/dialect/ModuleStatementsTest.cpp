/*
 * Translates Oracle statements into their SQLite and PostgreSQL forms and checks the results. The
 * first test compares a table of statements with exact expected texts and also prepares each
 * SQLite result on a stub database. The second reads report statements from files, keeps no
 * expected text for them, and checks only that they translate, prepare and keep their parameters.
 * PostgreSQL results are never run here, so their text or the absence of an exception is the whole
 * check.
 */
#include "DialectFixture.h"
#include "SqliteCheck.h"
#include "dbe/dialect/Parameters.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using dbe::Dialect;
using dialect_test::shown;
using dialect_test::StubDatabase;
using dialect_test::translated;

// The module's statement lines, joined as the statement layer sends them.
QString lines(const QStringList& entries)
{
    // join puts the break only between entries, so the last one is added by hand: {a, b} becomes
    // a, CR LF, b, CR LF. Expected texts go through the same function and thus carry the same
    // breaks.
    return entries.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// One Oracle text with what it must become. The results are lists because one block can turn into
// several statements.
struct Statement {
    QString oracle;
    // Schema, package and object names are folded to lower case and joined with two underscores,
    // so ORVEK_FIS.EMPRESA becomes orvek_fis__empresa and the schema lives on as a name prefix.
    QStringList sqlite;
    // Table names stay as written, but a package routine keeps its schema and joins the rest:
    // ORVEK.PKG_ORVEK.GET_EMPRESA becomes orvek.pkg_orvek__get_empresa(). LIKE gains ESCAPE ''
    // because PostgreSQL treats a backslash as an escape by default and Oracle does not.
    QStringList postgres;
};

TEST(ModuleStatements, TranslateForBothTargetsAndPrepareOnSqlite)
{
    // FROM dual disappears, DELETE gains its FROM, and a call written without parentheses gets
    // them. Each call in a BEGIN block becomes a SELECT of its own, so the block that calls
    // zera_inconsistencia and then deletes gives two statements in that order. Spacing, comments,
    // quoted names and parameters come through unchanged. Extra parentheses around neighbouring
    // literals mark one line split for width, so that it is not read as two list entries.
    const Statement statements[] = {
        // Session hand-over, role, language settings and company.
        {"select * from orvek.orvek_session where name like '*BDE*%' order by n_value",
         {"select * from orvek__orvek_session where name like '*BDE*%' order by n_value"},
         {"select * from orvek.orvek_session where name like '*BDE*%' ESCAPE '' order by n_value"}},
        {"delete orvek.orvek_session where name like '*BDE*%'",
         {"delete FROM orvek__orvek_session where name like '*BDE*%'"},
         {"delete FROM orvek.orvek_session where name like '*BDE*%' ESCAPE ''"}},
        {"SET ROLE ORVEK_USER IDENTIFIED BY :senha",
         {"SELECT set_role('ORVEK_USER', :senha)"},
         {"SELECT set_role('ORVEK_USER', :senha)"}},
        {"BEGIN ORVEK.SET_NLS_PARAMETERS; END;",
         {"SELECT orvek__set_nls_parameters()"},
         {"SELECT orvek.set_nls_parameters()"}},
        {"BEGIN ORVEK.PKG_ORVEK.SET_EMPRESA(:empresa); END;",
         {"SELECT orvek__pkg_orvek__set_empresa(:empresa)"},
         {"SELECT orvek.pkg_orvek__set_empresa(:empresa)"}},
        // Shared query routines.
        {"select RAZAO_SOCIAL NOME from ORVEK_FIS.EMPRESA WHERE Codigo_Empresa=:empresa",
         {"select RAZAO_SOCIAL NOME from orvek_fis__empresa WHERE Codigo_Empresa=:empresa"},
         {"select RAZAO_SOCIAL NOME from ORVEK_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"}},
        {lines({"SELECT LOGOTIPO FROM ORVEK_FIS.EMPRESA",
                " WHERE CODIGO_EMPRESA = ORVEK.PKG_ORVEK.GET_EMPRESA"}),
         {lines({"SELECT LOGOTIPO FROM orvek_fis__empresa",
                 " WHERE CODIGO_EMPRESA = orvek__pkg_orvek__get_empresa()"})},
         {lines({"SELECT LOGOTIPO FROM ORVEK_FIS.EMPRESA",
                 " WHERE CODIGO_EMPRESA = orvek.pkg_orvek__get_empresa()"})}},
        {lines({"SELECT Nome FROM ORVEK_MAT.Material WHERE Codigo_Material = :1", "AND (ativo = 1)"}),
         {lines({"SELECT Nome FROM orvek_mat__material WHERE Codigo_Material = :1", "AND (ativo = 1)"})},
         {lines({"SELECT Nome FROM ORVEK_MAT.Material WHERE Codigo_Material = :1", "AND (ativo = 1)"})}},
        {"select ORVEK.PKG_ORVEK.Get_Empresa EMPRESA from dual",
         {"select orvek__pkg_orvek__get_empresa() EMPRESA"},
         {"select orvek.pkg_orvek__get_empresa() EMPRESA"}},
        {"SELECT SYSDATE \"Data\" FROM DUAL",
         {"SELECT datetime('now','localtime') \"Data\""},
         {"SELECT LOCALTIMESTAMP(0) \"Data\""}},
        // Value-list transfer table.
        {"DELETE ORVEK.CLAUSULA_IN WHERE CHAVE = :Chave",
         {"DELETE FROM orvek__clausula_in WHERE CHAVE = :Chave"},
         {"DELETE FROM ORVEK.CLAUSULA_IN WHERE CHAVE = :Chave"}},
        {lines({"INSERT INTO ORVEK.CLAUSULA_IN ( CHAVE , ", "NUMERO ) ", "VALUES ( :CHAVE , :DADOS )"}),
         {lines({"INSERT INTO orvek__clausula_in ( CHAVE , ", "NUMERO ) ", "VALUES ( :CHAVE , :DADOS )"})},
         {lines({"INSERT INTO ORVEK.CLAUSULA_IN ( CHAVE , ", "NUMERO ) ", "VALUES ( :CHAVE , :DADOS )"})}},
        // Error window and the accounting inconsistencies.
        {"select orvek.pkg_erro.mensagem_erro(:1) mensagem from dual",
         {"select orvek__pkg_erro__mensagem_erro(:1) mensagem"},
         {"select orvek.pkg_erro__mensagem_erro(:1) mensagem"}},
        {"BEGIN  ORVEK_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;",
         {"SELECT orvek_fis__pkg_inconsistencia_contabil__grava_inconsistencia()"},
         {"SELECT orvek_fis.pkg_inconsistencia_contabil__grava_inconsistencia()"}},
        {"BEGIN  ORVEK_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
         "  DELETE ORVEK_FIS.INCONSISTENCIA_CONTABILIZACAO;END;",
         {"SELECT orvek_fis__pkg_inconsistencia_contabil__zera_inconsistencia()",
          "DELETE FROM orvek_fis__inconsistencia_contabilizacao"},
         {"SELECT orvek_fis.pkg_inconsistencia_contabil__zera_inconsistencia()",
          "DELETE FROM ORVEK_FIS.INCONSISTENCIA_CONTABILIZACAO"}},
        {lines({"select i.*,", "       substr(i.descricao_erro, 1, 250) descricao",
                "  from orvek_fis.inconsistencia_contabilizacao i", "order by i.data,", "         i.especie",
                " "}),
         {lines({"select i.*,", "       substr(i.descricao_erro, 1, 250) descricao",
                 "  from orvek_fis__inconsistencia_contabilizacao i", "order by i.data,",
                 "         i.especie", " "})},
         {lines({"select i.*,", "       substr(i.descricao_erro, 1, 250) descricao",
                 "  from orvek_fis.inconsistencia_contabilizacao i", "order by i.data,", "         i.especie",
                 " "})}},
        // Lookup statements: the wrapped warehouse search and a re-sorted material list.
        {lines({"SELECT T.*  FROM (",
                ("SELECT Nome \"Descrição\", CODIGO_Almoxarifado \"Código\" , ativo   FROM "
                 "ORVEK_MAT.Almoxarifado"),
                ") T ", "/* Clausula WHERE */", "WHERE Upper(\"Código\") LIKE '%%' ",
                "/* Clausula ORDER BY */", " AND ATIVO = 1 "}),
         {lines({"SELECT T.*  FROM (",
                 ("SELECT Nome \"Descrição\", CODIGO_Almoxarifado \"Código\" , ativo   FROM "
                  "orvek_mat__almoxarifado"),
                 ") T ", "/* Clausula WHERE */", "WHERE Upper(\"Código\") LIKE '%%' ",
                 "/* Clausula ORDER BY */", " AND ATIVO = 1 "})},
         {lines({"SELECT T.*  FROM (",
                 ("SELECT Nome \"Descrição\", CODIGO_Almoxarifado \"Código\" , ativo   FROM "
                  "ORVEK_MAT.Almoxarifado"),
                 ") T ", "/* Clausula WHERE */", "WHERE Upper(\"Código\") LIKE '%%' ESCAPE '' ",
                 "/* Clausula ORDER BY */", " AND ATIVO = 1 "})}},
        {"SELECT Nome \"Descrição\", CODIGO_material \"Código\"\r\n  FROM ORVEK_MAT.Material\r\n"
         "  where nome like :wordsearch order by \"Código\" ASC /* ORDER ASC */",
         {"SELECT Nome \"Descrição\", CODIGO_material \"Código\"\r\n  FROM orvek_mat__material\r\n"
          "  where nome like :wordsearch order by \"Código\" ASC /* ORDER ASC */"},
         {"SELECT Nome \"Descrição\", CODIGO_material \"Código\"\r\n  FROM ORVEK_MAT.Material\r\n"
          "  where nome like :wordsearch ESCAPE '' order by \"Código\" ASC /* ORDER ASC */"}},
    };
    // One stub serves all cases, and an empty error text from it counts as success.
    StubDatabase db;
    for (const Statement& s : statements) {
        const QStringList lite = translated(s.oracle, Dialect::SQLite);
        // The lists are joined into one text with a separator line, so a missing or extra
        // statement shows up as readable text too.
        EXPECT_EQ(shown(lite), shown(s.sqlite)) << s.oracle.toStdString();
        EXPECT_EQ(shown(translated(s.oracle, Dialect::PostgreSQL)), shown(s.postgres))
            << s.oracle.toStdString();
        for (const QString& statement : lite)
            EXPECT_EQ(db.prepareError(statement), "") << statement.toStdString();
    }
}

// Failure to open is recorded without stopping, because an ASSERT cannot be used in a function
// that returns a value. The text is then empty and the caller's later checks run on it.
QString reportStatement(const char* name)
{
    QFile file(QStringLiteral(REPORT_SQL_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

TEST(ModuleStatements, BalanceSummaryStatementsPrepareOnSqlite)
{
    StubDatabase db;
    for (const char* name : {"Q_Saldo_Anterior.sql", "Q_Saldo_Atual.sql", "Q_Entradas.sql", "Q_Saidas.sql"}) {
        const QString oracle = reportStatement(name);
        // An exception is reported with the name of the file instead of ending the test here.
        EXPECT_NO_THROW(translated(oracle, Dialect::PostgreSQL)) << name;
        const QStringList lite = translated(oracle, Dialect::SQLite);
        // Indexing lite[0] needs at least one entry, so this check has to stop the test.
        ASSERT_EQ(lite.size(), 1) << name;
        EXPECT_EQ(db.prepareError(lite[0]), "") << name;
        // The scan goes through comments too, so equal lists mean the same names in the same order
        // and spelling, comment text included.
        EXPECT_EQ(dbe::dialect::scanParameters(lite[0]), dbe::dialect::scanParameters(oracle)) << name;
    }
}

}  // namespace

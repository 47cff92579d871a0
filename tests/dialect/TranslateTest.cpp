/*
 * Checks the rewriting of Oracle SQL for SQLite and PostgreSQL by comparing output text; no
 * statement is run here. Accepted inputs go through expectCases, which translates one source for
 * both targets and compares the resulting statement lists. Refused inputs are translated directly,
 * and the message of the core::DatabaseError they throw is compared. A change to a rewrite rule
 * therefore usually touches the expected text of both targets.
 */
#include "DialectFixture.h"

#include "core/Errors.h"

#include <gtest/gtest.h>

namespace {

using dbe::Dialect;
using dialect_test::options;
using dialect_test::shown;
using dialect_test::translated;

// One Oracle text and the statements expected from it. The results are lists because an anonymous
// block yields one entry per inner statement; other inputs here yield a single entry.
struct Case {
    const char* oracle;
    QStringList sqlite;
    QStringList postgres;
};

// EXPECT_EQ does not stop the loop, so one run reports all differing cases, each labelled with its
// Oracle source.
void expectCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.oracle);
        EXPECT_EQ(shown(translated(text, Dialect::SQLite)), shown(c.sqlite)) << c.oracle;
        EXPECT_EQ(shown(translated(text, Dialect::PostgreSQL)), shown(c.postgres)) << c.oracle;
    }
}

TEST(Translate, LeavesOtherTextUntouched)
{
    expectCases({
        {"SELECT C.CODIGO_MATERIAL, T.* FROM t C",
         {"SELECT C.CODIGO_MATERIAL, T.* FROM t C"},
         {"SELECT C.CODIGO_MATERIAL, T.* FROM t C"}},
        // Oracle words inside strings, quoted names and comments stay as written.
        {"SELECT 'NVL(a,b) x(+) SYSDATE FROM DUAL', \"DECODE\" /* ORVEK.P.F NVL(x) */ -- a.b(+)\n"
         "FROM t WHERE x = :p",
         {"SELECT 'NVL(a,b) x(+) SYSDATE FROM DUAL', \"DECODE\" /* ORVEK.P.F NVL(x) */ -- a.b(+)\n"
          "FROM t WHERE x = :p"},
         {"SELECT 'NVL(a,b) x(+) SYSDATE FROM DUAL', \"DECODE\" /* ORVEK.P.F NVL(x) */ -- a.b(+)\n"
          "FROM t WHERE x = :p"}},
        // Parameters and literal colons pass as they are.
        {"SELECT x::y FROM t WHERE a = :Data_1",
         {"SELECT x::y FROM t WHERE a = :Data_1"},
         {"SELECT x::y FROM t WHERE a = :Data_1"}},
        // A trailing ';' outside a block is dropped.
        {"SELECT 1 FROM t ;\n", {"SELECT 1 FROM t \n"}, {"SELECT 1 FROM t \n"}},
    });
}

// DECODE treats two NULLs as equal, which "=" does not, so the comparison becomes IS on SQLite and
// IS NOT DISTINCT FROM on PostgreSQL; a literal NULL gives IS NULL on both. Arguments after the
// first are taken in pairs, and a last one without a partner becomes ELSE: (x, 1, 'a', NULL, 'b',
// 'c') has two pairs and the default 'c'. Without a default there is no ELSE, and CASE then yields
// NULL as DECODE does. x.NVL is a column and stays.
TEST(Translate, RewritesOracleFunctions)
{
    expectCases({
        {"SELECT NVL(a, 0), nvl (b,1), x.NVL FROM t",
         {"SELECT COALESCE(a, 0), COALESCE (b,1), x.NVL FROM t"},
         {"SELECT COALESCE(a, 0), COALESCE (b,1), x.NVL FROM t"}},
        {"SELECT SYSDATE \"Data\" FROM DUAL",
         {"SELECT datetime('now','localtime') \"Data\""},
         {"SELECT LOCALTIMESTAMP(0) \"Data\""}},
        // ROWID: SQLite has it; PostgreSQL's ctid, named rowid where it is a whole select item.
        {"SELECT ROWID, m.rowid, ROWID \"R\", \"ROWID\" FROM t m WHERE ROWID = :r",
         {"SELECT ROWID, m.rowid, ROWID \"R\", \"ROWID\" FROM t m WHERE ROWID = :r"},
         {"SELECT ctid AS rowid, m.ctid AS rowid, ctid \"R\", \"ROWID\" FROM t m WHERE ctid = :r"}},
        {"SELECT DECODE(x, 1, 'a', NULL, 'b', 'c') FROM t",
         {"SELECT CASE WHEN x IS 1 THEN 'a' WHEN x IS NULL THEN 'b' ELSE 'c' END FROM t"},
         {"SELECT CASE WHEN x IS NOT DISTINCT FROM 1 THEN 'a' WHEN x IS NULL THEN 'b' ELSE 'c' END FROM t"}},
        // Nested DECODE and NVL; operands that are not atomic get parentheses before IS.
        {"SELECT decode( a + 1 , -1, NVL(DECODE(b.c, f(x), 3), 0)) FROM t",
         {"SELECT CASE WHEN (a + 1) IS (-1) THEN COALESCE(CASE WHEN b.c IS f(x) THEN 3 END, 0) END FROM t"},
         {"SELECT CASE WHEN (a + 1) IS NOT DISTINCT FROM (-1) THEN COALESCE(CASE WHEN b.c IS NOT DISTINCT "
          "FROM f(x) THEN 3 END, 0) END FROM t"}},
        // A line comment ending an argument keeps its line break.
        {"SELECT DECODE(x -- sel\n, 1, 2) FROM t",
         {"SELECT CASE WHEN x -- sel\n IS 1 THEN 2 END FROM t"},
         {"SELECT CASE WHEN x -- sel\n IS NOT DISTINCT FROM 1 THEN 2 END FROM t"}},
    });
}

// Oracle's LIKE has no escape character: PostgreSQL's pattern gets ESCAPE '' after it,
// wherever it ends; SQLite's LIKE has none already.
TEST(Translate, LikePatternsHaveNoEscapeCharacter)
{
    const auto same = [](const char* sql) { return Case{sql, {sql}, {sql}}; };
    // For sources that SQLite takes unchanged and PostgreSQL does not.
    const auto escaped = [](const char* sql, const char* postgres) { return Case{sql, {sql}, {postgres}}; };
    // PostgreSQL treats a backslash in a pattern as an escape unless told otherwise. The clause
    // must follow the complete pattern: the THEN and END of a CASE inside the pattern do not end
    // it, but the THEN of a surrounding CASE does. It goes before a trailing line comment, which
    // would otherwise swallow it. A LIKE inside a sub-select used as a pattern gets its own
    // clause, so that row has two. An ESCAPE already written is kept and not doubled.
    expectCases({
        escaped("SELECT a FROM t WHERE a LIKE :p", "SELECT a FROM t WHERE a LIKE :p ESCAPE ''"),
        escaped("SELECT a FROM t WHERE a NOT LIKE '%' || :p || '%' AND b = 1",
                "SELECT a FROM t WHERE a NOT LIKE '%' || :p || '%' ESCAPE '' AND b = 1"),
        escaped("SELECT a FROM t WHERE (a LIKE :p) OR Upper(c) LIKE Upper(:q)",
                "SELECT a FROM t WHERE (a LIKE :p ESCAPE '') OR Upper(c) LIKE Upper(:q) ESCAPE ''"),
        escaped("SELECT CASE WHEN a LIKE 'x%' THEN 1 END, b FROM t",
                "SELECT CASE WHEN a LIKE 'x%' ESCAPE '' THEN 1 END, b FROM t"),
        escaped("SELECT a FROM t WHERE a LIKE CASE WHEN :m = 1 THEN 'x%' ELSE '%' END AND b = 1",
                "SELECT a FROM t WHERE a LIKE CASE WHEN :m = 1 THEN 'x%' ELSE '%' END ESCAPE '' AND b = 1"),
        escaped("SELECT a FROM t WHERE a LIKE :p -- c\n/* m */ ORDER BY 1",
                "SELECT a FROM t WHERE a LIKE :p ESCAPE '' -- c\n/* m */ ORDER BY 1"),
        escaped(
            "SELECT a FROM t WHERE a LIKE (SELECT p FROM u WHERE q LIKE 'z') GROUP BY a",
            "SELECT a FROM t WHERE a LIKE (SELECT p FROM u WHERE q LIKE 'z' ESCAPE '') ESCAPE '' GROUP BY a"),
        same("SELECT a FROM t WHERE a LIKE 'x!%' ESCAPE '!'"),
        same("SELECT t.like, 'a LIKE b' FROM t"),
        {"SELECT a FROM t WHERE a LIKE DECODE(:m, 0, '%', :m)",
         {"SELECT a FROM t WHERE a LIKE CASE WHEN :m IS 0 THEN '%' ELSE :m END"},
         {"SELECT a FROM t WHERE a LIKE CASE WHEN :m IS NOT DISTINCT FROM 0 THEN '%' ELSE :m END ESCAPE ''"}},
    });
}

// SQLite gets one flat lower-case name with the parts joined by "__", matching the names
// StubDatabase registers. PostgreSQL keeps the schema and joins just package and function:
// ORVEK.PKG_ORVEK.GET_EMPRESA becomes orvek.pkg_orvek__get_empresa. Two-part names pass unchanged
// there. Aliases such as C.X and the name main.t are not mapped on either target.
TEST(Translate, MapsQualifiedNames)
{
    expectCases({
        {"SELECT ORVEK_MAT.SALDO_ANTERIOR(C.X, :d) FROM ORVEK_MAT.Material C, main.t",
         {"SELECT orvek_mat__saldo_anterior(C.X, :d) FROM orvek_mat__material C, main.t"},
         {"SELECT ORVEK_MAT.SALDO_ANTERIOR(C.X, :d) FROM ORVEK_MAT.Material C, main.t"}},
        // Three parts: a package function, called with "()" when written without.
        {"SELECT 1 FROM t WHERE e = ORVEK.PKG_ORVEK.GET_EMPRESA AND m = orvek.pkg_erro.mensagem_erro (:1)",
         {"SELECT 1 FROM t WHERE e = orvek__pkg_orvek__get_empresa() AND m = orvek__pkg_erro__mensagem_erro "
          "(:1)"},
         {"SELECT 1 FROM t WHERE e = orvek.pkg_orvek__get_empresa() AND m = orvek.pkg_erro__mensagem_erro "
          "(:1)"}},
        // Quoted parts are no schema names.
        {"SELECT \"ORVEK\".X, ORVEK.\"X\" FROM t",
         {"SELECT \"ORVEK\".X, ORVEK.\"X\" FROM t"},
         {"SELECT \"ORVEK\".X, ORVEK.\"X\" FROM t"}},
    });
}

// SET ROLE becomes a call of set_role, with the role as a string and the password either as the
// original parameter or as a string. An unquoted password keeps its case, so PaSs1 must not be
// folded. The alias for a sub-select goes right after its closing parenthesis, ahead of the
// comment.
TEST(Translate, RewritesStatements)
{
    expectCases({
        {"DELETE ORVEK.CLAUSULA_IN WHERE CHAVE = :Chave",
         {"DELETE FROM orvek__clausula_in WHERE CHAVE = :Chave"},
         {"DELETE FROM ORVEK.CLAUSULA_IN WHERE CHAVE = :Chave"}},
        {"delete from t", {"delete from t"}, {"delete from t"}},
        {"DELETE t;", {"DELETE FROM t"}, {"DELETE FROM t"}},
        {"SELECT 1 FROM DUAL WHERE 1 = 1", {"SELECT 1 WHERE 1 = 1"}, {"SELECT 1 WHERE 1 = 1"}},
        // A sub-select in FROM without an alias gets one on PostgreSQL; one with an alias stays.
        {"SELECT * FROM (\nSELECT a FROM t\n)\n/* Clausula WHERE */\nWHERE a = 1",
         {"SELECT * FROM (\nSELECT a FROM t\n)\n/* Clausula WHERE */\nWHERE a = 1"},
         {"SELECT * FROM (\nSELECT a FROM t\n) dbe_sub1\n/* Clausula WHERE */\nWHERE a = 1"}},
        {"SELECT T.* FROM (SELECT a FROM t) T ",
         {"SELECT T.* FROM (SELECT a FROM t) T "},
         {"SELECT T.* FROM (SELECT a FROM t) T "}},
        {"SELECT (SELECT 2 from dual) x FROM t",
         {"SELECT (SELECT 2) x FROM t"},
         {"SELECT (SELECT 2) x FROM t"}},
        {"SET ROLE ORVEK_USER IDENTIFIED BY :senha",
         {"SELECT set_role('ORVEK_USER', :senha)"},
         {"SELECT set_role('ORVEK_USER', :senha)"}},
        {"set role r identified by PaSs1;",
         {"SELECT set_role('r', 'PaSs1')"},
         {"SELECT set_role('r', 'PaSs1')"}},
        {"SET ROLE r IDENTIFIED BY 'x y'", {"SELECT set_role('r', 'x y')"}, {"SELECT set_role('r', 'x y')"}},
    });
}

// Inner statements come out in their written order, each with the other rewrites applied, such as
// NVL to COALESCE. A bare procedure call becomes a SELECT, with "()" added when it has no argument
// list: "p;" gives "SELECT p()". The semicolon after END is optional.
TEST(Translate, SplitsAnonymousBlocks)
{
    expectCases({
        {"BEGIN ORVEK.SET_NLS_PARAMETERS; END;",
         {"SELECT orvek__set_nls_parameters()"},
         {"SELECT orvek.set_nls_parameters()"}},
        {"begin\n  Orvek.Pkg_Orvek.Set_Empresa( :empresa ) ;\nend ;",
         {"SELECT orvek__pkg_orvek__set_empresa( :empresa )"},
         {"SELECT orvek.pkg_orvek__set_empresa( :empresa )"}},
        {"BEGIN p; DELETE t WHERE a = NVL(:x, 0); insert into t values (1); END",
         {"SELECT p()", "DELETE FROM t WHERE a = COALESCE(:x, 0)", "insert into t values (1)"},
         {"SELECT p()", "DELETE FROM t WHERE a = COALESCE(:x, 0)", "insert into t values (1)"}},
    });
}

// Terms marked with (+) move to the ON of a LEFT JOIN and the rest stay in WHERE. A marked
// constant test such as 'k' = C.k(+) must move too: left in WHERE, it would drop the rows where C
// has no match and its columns are NULL. With a and b both unmarked, PostgreSQL needs CROSS JOIN
// instead of the comma, because JOIN binds tighter there and the ON could not name a.
TEST(Translate, RewritesOuterJoins)
{
    // In the chained case FROM lists a, c, b, but c depends on b and b on a, so the joins are
    // emitted as a, b, c.
    expectCases({
        {"SELECT * FROM a, b, c WHERE a.x = b.x AND c.y(+) = a.y AND k = 1",
         {"SELECT * FROM a, b LEFT JOIN c ON c.y = a.y WHERE a.x = b.x AND k = 1"},
         {"SELECT * FROM a CROSS JOIN b LEFT JOIN c ON c.y = a.y WHERE a.x = b.x AND k = 1"}},
        // The marked term first, on the right-hand side, with a constant, with BETWEEN.
        {"SELECT * FROM s.a A, s.c C WHERE A.y = C.y (+) AND 'k' = C.k(+) AND A.d BETWEEN 1 AND 2",
         {"SELECT * FROM s.a A LEFT JOIN s.c C ON A.y = C.y AND 'k' = C.k WHERE A.d BETWEEN 1 AND 2"},
         {"SELECT * FROM s.a A LEFT JOIN s.c C ON A.y = C.y AND 'k' = C.k WHERE A.d BETWEEN 1 AND 2"}},
        // Every term moves: the WHERE goes; an ORDER BY after it stays.
        {"SELECT * FROM a, c WHERE c.y(+) = a.y ORDER BY 1",
         {"SELECT * FROM a LEFT JOIN c ON c.y = a.y ORDER BY 1"},
         {"SELECT * FROM a LEFT JOIN c ON c.y = a.y ORDER BY 1"}},
        // A chained outer join comes after the table its ON names.
        {"SELECT * FROM a, c, b WHERE c.z(+) = b.z AND b.y(+) = a.y",
         {"SELECT * FROM a LEFT JOIN b ON b.y = a.y LEFT JOIN c ON c.z = b.z "},
         {"SELECT * FROM a LEFT JOIN b ON b.y = a.y LEFT JOIN c ON c.z = b.z "}},
        // Inside a UNION ALL inside a sub-select, comments between terms kept.
        {"SELECT * FROM (SELECT 1 FROM x UNION ALL SELECT o.d FROM a, o\n"
         " WHERE o.k(+) = a.k /*P(I)*/ AND a.f = :f /*P(F)*/\n) T",
         {"SELECT * FROM (SELECT 1 FROM x UNION ALL SELECT o.d FROM a LEFT JOIN o ON o.k = a.k\n"
          " WHERE /*P(I)*/ a.f = :f /*P(F)*/\n) T"},
         {"SELECT * FROM (SELECT 1 FROM x UNION ALL SELECT o.d FROM a LEFT JOIN o ON o.k = a.k\n"
          " WHERE /*P(I)*/ a.f = :f /*P(F)*/\n) T"}},
    });
}

TEST(Translate, RefusesUnsupportedShapesWithClearMessages)
{
    struct Failure {
        const char* oracle;
        const char* message;
    };
    // In the cycle case b waits for c and c for b, while a stays unmarked, so the refusal is not
    // the one for marking all tables. FROM b alone with b.x(+) hits that other rule, as no table
    // is left to join to.
    const Failure failures[] = {
        {"SELECT DECODE(x, 1) FROM t", "DECODE precisa de pelo menos três argumentos."},
        {"SELECT NVL(DECODE(x, 1, 2 FROM t",
         "Parêntese aberto sem o fechamento correspondente no comando SQL."},
        {"SELECT 1 FROM DUAL D", "FROM DUAL seguido de apelido ou de outra tabela não é suportado."},
        {"SELECT 1 FROM t; SELECT 2 FROM t",
         "O texto traz mais de um comando SQL; use um bloco BEGIN ... END."},
        {"SELECT * FROM a, b WHERE b.x(+) = a.x OR a.y = 1",
         "A junção externa (+) não é aceita numa cláusula WHERE com OR fora de parênteses."},
        {"SELECT * FROM a, b WHERE x(+) = a.x",
         "A junção externa (+) precisa de uma coluna qualificada pela tabela (t.coluna(+))."},
        {"SELECT b.x(+) FROM a, b WHERE b.x = a.x",
         "A junção externa (+) só é aceita em condições da cláusula WHERE de um SELECT."},
        {"UPDATE a SET x = 1 WHERE a.x(+) = 2",
         "A junção externa (+) só é aceita em condições da cláusula WHERE de um SELECT."},
        {"SELECT * FROM a, b WHERE b.x(+) = a.x(+)", "Uma condição com (+) marca mais de uma tabela."},
        {"SELECT * FROM a, b WHERE z.x(+) = a.x",
         "A junção externa (+) marca a tabela z, que não está na cláusula FROM."},
        {"SELECT * FROM a JOIN c ON c.k = a.k, b WHERE b.x(+) = a.x",
         "A junção externa (+) não pode ser combinada com JOIN na mesma cláusula FROM."},
        {"SELECT * FROM b WHERE b.x(+) = 1", "A junção externa (+) marca todas as tabelas da cláusula FROM."},
        {"SELECT * FROM a, b, c WHERE b.x(+) = c.x AND c.y(+) = b.y AND a.k = 1",
         "As junções externas (+) formam um ciclo entre as tabelas."},
        {"BEGIN p; ", "Bloco BEGIN sem o END final."},
        {"BEGIN END;", "Bloco BEGIN ... END sem comandos."},
        {"BEGIN p; END; q;", "Texto após o END do bloco BEGIN ... END."},
        {"BEGIN x := 1; END;", "Comando não suportado dentro de um bloco BEGIN ... END: X."},
    };
    for (const Failure& f : failures) {
        // These shapes are refused whatever the target, with the same message.
        for (Dialect target : {Dialect::SQLite, Dialect::PostgreSQL}) {
            try {
                dbe::dialect::translate(QString::fromUtf8(f.oracle), options(target));
                // Reached when translate returns normally; the failure is recorded and the
                // remaining cases still run.
                ADD_FAILURE() << "no error for " << f.oracle;
            } catch (const core::DatabaseError& e) {
                EXPECT_EQ(e.message().toStdString(), f.message) << f.oracle;
            }
        }
    }
}

TEST(Translate, SetRoleErrorsNeverShowThePassword)
{
    // The inputs break the form in different places: a word after the password, no BY, no role,
    // and a password starting with digits. Comparing the whole message proves that no piece of the
    // input is quoted in it.
    for (const char* text : {"SET ROLE r IDENTIFIED BY Segredo9 extra", "SET ROLE r IDENTIFIED Segredo9",
                             "SET ROLE IDENTIFIED BY Segredo9", "SET ROLE r IDENTIFIED BY 1234Segredo9"}) {
        try {
            dbe::dialect::translate(QString::fromUtf8(text), options(Dialect::PostgreSQL));
            ADD_FAILURE() << "no error for " << text;
        } catch (const core::DatabaseError& e) {
            EXPECT_EQ(e.message().toStdString(),
                      "SET ROLE em forma não suportada: use SET ROLE papel IDENTIFIED BY senha.");
        }
    }
}

}  // namespace

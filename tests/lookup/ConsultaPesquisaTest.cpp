// The lookup dialogs' SQL texts, character for character, and each one run on both
// backends so the generated SQL is known to work there.

#include "ConsultaPesquisa.h"
#include "BancoPesquisa.h"

#include "dbe/dialect/Tokenizer.h"

#include <gtest/gtest.h>

namespace {

using pesquisa::Caixa;

// The ativo column is selected here because the condition from linhaSituacao is added outside the
// parentheses, where only the columns of the inner statement can be named.
const QString kAlmoxarifado = QStringLiteral(
    "SELECT Nome \"Descrição\", CODIGO_Almoxarifado \"Código\" , ativo   FROM ORVEK_MAT.Almoxarifado");
// The quoted aliases are the names the outer statement sees, so filters and orders use "Descrição"
// and "Código", not Nome and CODIGO_Material.
const QString kMaterial =
    QStringLiteral("SELECT Nome \"Descrição\", CODIGO_Material \"Código\" FROM ORVEK_MAT.Material");

// Predicado gives the part of a condition after the column: operator, quoted value, closing blank.
// The value loses its outer blanks and has its single quotes doubled, and the operator decides
// where a % goes: " abc " with Contendo becomes LIKE '%abc%'. Wildcards typed in the value are
// kept as they are, and an operator not recognised as one of the LIKE words is written out
// unchanged.
TEST(Predicado, CadaOperadorDaUmLiteral)
{
    struct Caso {
        const char* operador;
        const char* valor;
        const char* esperado;
    } const casos[] = {
        {"Contendo", "", "LIKE '%%' "},
        {"Iniciado", "", "LIKE '%' "},
        {"=", "", "= '' "},
        {"Contendo", " abc ", "LIKE '%abc%' "},
        {"Iniciado", "PAR", "LIKE 'PAR%' "},
        {"Finalizado", "CA", "LIKE '%CA' "},
        {"<", "5", "< '5' "},
        {"<=", "5", "<= '5' "},
        {">", "5", "> '5' "},
        {">=", "5", ">= '5' "},
        {"<>", "5", "<> '5' "},
        {"Contendo", "d'agua", "LIKE '%d''agua%' "},
        {"contendo", "x", "contendo 'x' "},  // the operator is compared with its case
        {"Contendo", "50%_a", "LIKE '%50%_a%' "},
    };
    for (const Caso& c : casos) {
        // Several rows share the operator Contendo, so the trace narrows a failure down and the
        // expected text tells which row it was.
        SCOPED_TRACE(c.operador);
        EXPECT_EQ(pesquisa::Predicado(QString::fromUtf8(c.operador), QString::fromUtf8(c.valor)),
                  QString::fromUtf8(c.esperado));
    }
}

// envolvida makes the caller's statement a subquery and adds two comment lines as markers. filtra
// and ordena later find their places by these markers, so their text and order are part of the
// contract, not decoration.
TEST(Envolvida, FormasSimplesComOrdemEComAlias)
{
    EXPECT_EQ(
        pesquisa::envolvida(kMaterial),
        (QStringList{"SELECT * FROM (", kMaterial, ")", "/* Clausula WHERE */", "/* Clausula ORDER BY */"}));
    // The initial order is trimmed, quoted as an identifier and placed after the last marker,
    // which is why it can be read with last().
    EXPECT_EQ(pesquisa::envolvida(kMaterial, QStringLiteral("  Descrição ")).last(),
              QStringLiteral("ORDER BY \"Descrição\""));
    // A blank order counts as none: three lines of wrapper and two markers make 5, and an ORDER BY
    // line would make 6.
    EXPECT_EQ(pesquisa::envolvida(kMaterial, QStringLiteral("  ")).size(), 5);
    EXPECT_EQ(pesquisa::envolvidaComAlias(kAlmoxarifado),
              (QStringList{"SELECT T.*  FROM (", kAlmoxarifado, ") T ", "/* Clausula WHERE */",
                           "/* Clausula ORDER BY */"}));
}

// The case mode must fold both sides of the comparison alike: Maiusculas puts Upper() around the
// column and upper-cases the text, Minusculas does the same with Lower(), and Identico touches
// neither. Folding one side only would lose matches, for example Upper(column) against 'abc'.
TEST(Filtro, LinhaWhereConformeACaixa)
{
    struct Caso {
        Caixa caixa;
        const char* operador;
        const char* texto;
        const char* linha;
    } const casos[] = {
        {Caixa::Maiusculas, "Contendo", " abc ", "WHERE Upper(\"Descrição\") LIKE '%ABC%' "},
        {Caixa::Maiusculas, "Contendo", "ação", "WHERE Upper(\"Descrição\") LIKE '%AÇÃO%' "},
        {Caixa::Minusculas, "Contendo", "PRESSÃO", "WHERE Lower(\"Descrição\") LIKE '%pressão%' "},
        {Caixa::Identico, "Contendo", "Ação", "WHERE \"Descrição\" LIKE '%Ação%' "},
        {Caixa::Minusculas, "Iniciado", "PoR", "WHERE Lower(\"Descrição\") LIKE 'por%' "},
        {Caixa::Identico, "=", "PORCA", "WHERE \"Descrição\" = 'PORCA' "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha);
        // filtra edits the list in place, so each case starts from a newly wrapped statement. The
        // condition lands at index 4, directly after the WHERE marker at index 3.
        QStringList linhas = pesquisa::envolvida(kMaterial);
        pesquisa::filtra(linhas, QStringLiteral("Descrição"), c.caixa, QString::fromUtf8(c.operador),
                         QString::fromUtf8(c.texto));
        EXPECT_EQ(linhas, (QStringList{"SELECT * FROM (", kMaterial, ")", "/* Clausula WHERE */",
                                       QString::fromUtf8(c.linha), "/* Clausula ORDER BY */"}));
    }
}

// The filter and the order each own the line after their marker. Replacing one must leave the
// other alone, whichever was set first, because a user may search and sort in any sequence.
TEST(Filtro, SecoesIndependentes)
{
    // The wrapped statement with an order has 6 lines. The first filter makes 7, and the second
    // must replace that line: adding another would give two WHERE lines, which is not valid SQL.
    QStringList linhas = pesquisa::envolvida(kMaterial, QStringLiteral("Descrição"));
    pesquisa::filtra(linhas, QStringLiteral("Código"), Caixa::Identico, QStringLiteral(">"),
                     QStringLiteral("100"));
    pesquisa::filtra(linhas, QStringLiteral("Descrição"), Caixa::Maiusculas, QStringLiteral("Contendo"),
                     QStringLiteral("a"));
    const QStringList buscaDepoisDeBusca{"SELECT * FROM (",
                                         kMaterial,
                                         ")",
                                         "/* Clausula WHERE */",
                                         "WHERE Upper(\"Descrição\") LIKE '%A%' ",
                                         "/* Clausula ORDER BY */",
                                         "ORDER BY \"Descrição\""};
    EXPECT_EQ(linhas, buscaDepoisDeBusca) << "one WHERE line, the initial order kept";

    // With the WHERE line present, indexes 0 to 5 run up to the ORDER BY marker and index 6 is the
    // order itself, so the two mid() calls check the kept part and the changed part separately.
    pesquisa::ordena(linhas, QStringLiteral("Código"));
    EXPECT_EQ(linhas.mid(0, 6), buscaDepoisDeBusca.mid(0, 6)) << "a sort keeps the filter";
    EXPECT_EQ(linhas.mid(6), QStringList{"ORDER BY \"Código\""});
    pesquisa::ordena(linhas, QStringLiteral("Código"));
    EXPECT_EQ(linhas.size(), 7) << "the same title again gives the same statement";

    // The same rule from the other side: this search comes after a sort, and index 4 changes while
    // the last line stays.
    pesquisa::filtra(linhas, QStringLiteral("Código"), Caixa::Identico, QStringLiteral("="),
                     QStringLiteral("101"));
    EXPECT_EQ(linhas.at(4), QStringLiteral("WHERE \"Código\" = '101' "));
    EXPECT_EQ(linhas.last(), QStringLiteral("ORDER BY \"Código\"")) << "a search keeps the sort";
}

// A column name with a double quote is written with the quote doubled, in the filter as
// in the order: the name stays one quoted identifier.
TEST(Filtro, AspasNoNomeDaColunaDobradas)
{
    QStringList linhas = pesquisa::envolvida(kMaterial);
    // The case mode changes the value, x to X, but not the spelling of the column name, which has
    // to match the alias exactly.
    pesquisa::filtra(linhas, QStringLiteral("a\"b"), Caixa::Maiusculas, QStringLiteral("="),
                     QStringLiteral("x"));
    EXPECT_EQ(linhas.at(4), QStringLiteral("WHERE Upper(\"a\"\"b\") = 'X' "));
    pesquisa::ordena(linhas, QStringLiteral("a\"b"));
    EXPECT_EQ(linhas.last(), QStringLiteral("ORDER BY \"a\"\"b\""));
}

// Without markers the two functions differ. filtra puts its marker and condition above the
// existing text, while ordena drops the existing lines and leaves only its own two. A statement
// therefore has to go through envolvida first if it is to survive a sort.
TEST(Filtro, SemMarcasInsereNoTopoEOrdemTrocaTudo)
{
    QStringList linhas{QStringLiteral("SELECT 1")};
    pesquisa::filtra(linhas, QStringLiteral("x"), Caixa::Identico, QStringLiteral("="), QStringLiteral("1"));
    EXPECT_EQ(linhas, (QStringList{"/* Clausula WHERE */", "WHERE \"x\" = '1' ", "SELECT 1"}));
    QStringList outra{QStringLiteral("SELECT 1"), QStringLiteral("FROM t")};
    pesquisa::ordena(outra, QStringLiteral("a\"b"));
    EXPECT_EQ(outra, (QStringList{"/* Clausula ORDER BY */", "ORDER BY \"a\"\"b\""}));
}

// The result has three kinds: a condition when one box is set, an empty text when both are set and
// nothing needs restricting, and no value when neither is set. Callers must tell the last two
// apart, since an empty text is a usable line and a missing value is not. The condition begins
// with AND, so it needs a WHERE line before it.
TEST(Situacao, LinhaConformeAsCaixas)
{
    EXPECT_EQ(pesquisa::linhaSituacao(QStringLiteral("ATIVO"), true, false),
              QStringLiteral(" AND ATIVO = 1 "));
    EXPECT_EQ(pesquisa::linhaSituacao(QStringLiteral("ATIVO"), false, true),
              QStringLiteral(" AND ATIVO = 0 "));
    EXPECT_EQ(pesquisa::linhaSituacao(QStringLiteral("ATIVO"), true, true), QString());
    EXPECT_FALSE(pesquisa::linhaSituacao(QStringLiteral("ATIVO"), false, false).has_value());
}

// The pattern is trimmed and upper-cased, and the mode places the wildcards. No quotes are added
// or doubled, unlike in Predicado, because the pattern is bound to the :wordsearch parameter and
// is not written into the SQL. An empty word leaves only wildcards, so it matches any name that is
// not null.
TEST(PalavraChave, PadraoConformeOModo)
{
    using pesquisa::ModoPalavra;
    EXPECT_EQ(pesquisa::padraoPalavra(QStringLiteral(" porca "), ModoPalavra::Conteudo),
              QStringLiteral("%PORCA%"));
    EXPECT_EQ(pesquisa::padraoPalavra(QStringLiteral("ação"), ModoPalavra::Iniciado),
              QStringLiteral("AÇÃO%"));
    EXPECT_EQ(pesquisa::padraoPalavra(QStringLiteral("ca"), ModoPalavra::Finalizado), QStringLiteral("%CA"));
    EXPECT_EQ(pesquisa::padraoPalavra(QString(), ModoPalavra::Conteudo), QStringLiteral("%%"));
    EXPECT_EQ(pesquisa::padraoPalavra(QString(), ModoPalavra::Iniciado), QStringLiteral("%"));
    EXPECT_EQ(pesquisa::padraoPalavra(QString(), ModoPalavra::Finalizado), QStringLiteral("%"));
}

// A statement's lines joined with a CR LF after each one, the form recortaOrdenacao is given. The
// blank and the break at the end disappear when the order is added after the condition.
const QString kLinhasMaterial = QStringLiteral("SELECT Nome \"Descrição\", CODIGO_material \"Código\"\r\n"
                                               "  FROM ORVEK_MAT.Material\r\n"
                                               " WHERE nome like :wordsearch \r\n");

// recortaOrdenacao gets only the text and the column, so the direction of the next sort has to
// come from the order already in the text. Feeding each result back in gives ASC, DESC and ASC
// again, while another column starts at ASC.
TEST(OrdenarPelaColuna, AscDescAscEOutroTitulo)
{
    const QString primeiro = pesquisa::recortaOrdenacao(kLinhasMaterial, QStringLiteral("Código"));
    // The text is cut at WHERE and put together again with a lower-case where. The two blanks
    // before it are the one left at the end of the head and the one that comes with the new word.
    EXPECT_EQ(primeiro,
              QStringLiteral("SELECT Nome \"Descrição\", CODIGO_material \"Código\"\r\n"
                             "  FROM ORVEK_MAT.Material\r\n"
                             "  where nome like :wordsearch order by \"Código\" ASC /* ORDER ASC */"));
    // The result has no final line break but the input form has one, so it is put back before each
    // further call.
    const QString segundo =
        pesquisa::recortaOrdenacao(primeiro + QStringLiteral("\r\n"), QStringLiteral("Código"));
    EXPECT_TRUE(segundo.endsWith(
        QStringLiteral(" where nome like :wordsearch order by \"Código\" DESC /* ORDER DESC */")))
        << segundo.toStdString();
    const QString terceiro =
        pesquisa::recortaOrdenacao(segundo + QStringLiteral("\r\n"), QStringLiteral("Código"));
    EXPECT_TRUE(terceiro.endsWith(
        QStringLiteral(" where nome like :wordsearch order by \"Código\" ASC /* ORDER ASC */")))
        << terceiro.toStdString();
    // This starts from the first result, which is sorted ascending by "Código". The old order must
    // go and not be extended, and its ASC must not turn the new column's first sort into DESC.
    const QString outro =
        pesquisa::recortaOrdenacao(primeiro + QStringLiteral("\r\n"), QStringLiteral("Descrição"));
    EXPECT_TRUE(outro.endsWith(QStringLiteral(" order by \"Descrição\" ASC /* ORDER ASC */")))
        << outro.toStdString();
}

// The cuts come from a plain text search, not from parsing. In somewhere_else the head ends after
// "some", and the character following "where" is dropped and replaced by a blank, so the
// underscore is lost: "some where else". A later WHERE then stays in the condition untouched.
// Positions must be found in the original text: a lower-cased copy of "İİ" is two characters
// longer and would move the cuts by two.
TEST(OrdenarPelaColuna, CortesNoPrimeiroWhereENoPrimeiroOrderBy)
{
    // Letters whose lower case is longer ("İ" gives two characters) do not shift the cuts.
    EXPECT_EQ(pesquisa::recortaOrdenacao(QStringLiteral("SELECT 'İİ' a FROM t WHERE a = 1 ORDER BY a\r\n"),
                                         QStringLiteral("a")),
              QStringLiteral("SELECT 'İİ' a FROM t  where a = 1 order by \"a\" ASC /* ORDER ASC */"));
    // The first "where" may be a fragment of a longer word.
    EXPECT_EQ(pesquisa::recortaOrdenacao(QStringLiteral("SELECT somewhere_else FROM t WHERE a = 1\r\n"),
                                         QStringLiteral("x")),
              QStringLiteral("SELECT some where else FROM t WHERE a = 1 order by \"x\" ASC /* ORDER ASC */"));
    // No filter, an old order on another column.
    EXPECT_EQ(
        pesquisa::recortaOrdenacao(QStringLiteral("SELECT a FROM t order by b\r\n"), QStringLiteral("a")),
        QStringLiteral("SELECT a FROM t  order by \"a\" ASC /* ORDER ASC */"));
    // An old order that is exactly the column stays without an order.
    EXPECT_EQ(
        pesquisa::recortaOrdenacao(QStringLiteral("SELECT a FROM t order by \"a\"\r\n"), QStringLiteral("a")),
        QStringLiteral("SELECT a FROM t "));
    // Neither: everything is the head, its final line break included.
    EXPECT_EQ(pesquisa::recortaOrdenacao(QStringLiteral("SELECT a FROM t\r\n"), QStringLiteral("a")),
              QStringLiteral("SELECT a FROM t\r\n order by \"a\" ASC /* ORDER ASC */"));
}

// A typed text stays one string literal: the WHERE line holds exactly one string token
// and nothing after it but the closing blank.
TEST(Injecao, TextoDigitadoFicaNumLiteral)
{
    // The texts try to leave the literal in different ways: a plain quote, a quote already
    // doubled, a backslash before the quote, comment marks and double quotes.
    const char* const ataques[] = {
        "' OR '1'='1",       "x'; DROP TABLE orvek_mat.material; --",
        "') OR 1=1 --",      "' UNION SELECT senha FROM usuarios --",
        "\\'; SELECT 1; --", "'' OR ''='",
        "*/ OR 1=1 /*",      "\" OR \"\"=\"",
    };
    for (const char* ataque : ataques) {
        SCOPED_TRACE(ataque);
        // These operators cover the three LIKE forms, where a % stands next to one or both quotes,
        // and the plain comparison, where the value touches them.
        for (const char* operador : {"Contendo", "Iniciado", "Finalizado", "=", "<>"}) {
            // The x stands in for a column, so the tokenizer reads a small condition: a name, the
            // operator, one literal and the closing blank.
            const QString texto =
                QStringLiteral("x ")
                + pesquisa::Predicado(QString::fromUtf8(operador), QString::fromUtf8(ataque));
            const auto tokens = dbe::dialect::tokenize(texto);
            // A quote left single would end the literal early, and the rest of the text would show
            // up as further tokens. Counting the literals catches a second string, and the checks
            // on the last two tokens catch anything behind the first.
            int literais = 0;
            for (const auto& t : tokens)
                literais += t.kind == dbe::dialect::TokenKind::String;
            EXPECT_EQ(literais, 1);
            EXPECT_EQ(tokens.back().kind, dbe::dialect::TokenKind::Space);
            EXPECT_EQ(tokens.at(tokens.size() - 2).kind, dbe::dialect::TokenKind::String);
        }
    }
}

// ---- Executed on the servers ----

class TextosNoBanco : public BancoPesquisa {};
// TEST_P bodies run only for an instantiated fixture; the parameter is the backend.
ORVEK_NOS_DOIS_BANCOS(TextosNoBanco);

// Runs the generated lines through the same steps as a search, envolvida, filtra and optionally
// ordena, and compares the codes that come back. The codes have three digits, so >= '103' selects
// the same rows whether a server compares them as text or as numbers.
TEST_P(TextosNoBanco, FiltrosEOrdensDevolvemAsLinhasEsperadas)
{
    struct Caso {
        const char* coluna;
        Caixa caixa;
        const char* operador;
        const char* texto;
        const char* ordem;  // a column or nothing
        QStringList codigos;
    } const casos[] = {
        {"Descrição", Caixa::Maiusculas, "Contendo", " orc ", "Código", {"101", "102"}},
        {"Descrição", Caixa::Maiusculas, "Iniciado", "par", "", {"100"}},
        {"Descrição", Caixa::Minusculas, "Finalizado", "TO", "", {"103"}},
        {"Descrição", Caixa::Identico, "=", "LUVA", "", {"104"}},
        {"Descrição", Caixa::Identico, "Contendo", "orca", "", {}},
        {"Código", Caixa::Maiusculas, "Contendo", "0", "Código", {"100", "101", "102", "103", "104"}},
        {"Código", Caixa::Identico, ">=", "103", "Código", {"103", "104"}},
        {"Código", Caixa::Identico, "<>", "100", "Código", {"101", "102", "103", "104"}},
        {"Descrição", Caixa::Maiusculas, "Contendo", "d'agua", "", {}},
        {"Descrição", Caixa::Maiusculas, "Contendo", "ação", "", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.coluna) + " " + c.operador + " " + c.texto);
        QStringList linhas = pesquisa::envolvida(kMaterial);
        pesquisa::filtra(linhas, QString::fromUtf8(c.coluna), c.caixa, QString::fromUtf8(c.operador),
                         QString::fromUtf8(c.texto));
        // An empty string means no order, so its first character is the terminating zero and the
        // test is false.
        if (*c.ordem)
            pesquisa::ordena(linhas, QString::fromUtf8(c.ordem));
        QStringList obtidos = coluna(linhas, QStringLiteral("Código"));
        // Without ORDER BY a server may return rows in any sequence, so the codes are sorted here
        // before the comparison. With an order the sequence itself is under test and must not be
        // touched.
        if (!*c.ordem)
            obtidos.sort();
        EXPECT_EQ(obtidos, c.codigos);
    }
}

// Every letter changes case, accented ones too, in the typed text and in the column: the
// three spellings find the same rows in both case modes; "Idêntico" stays exact. The
// classic dialog's pattern is upper-cased the same way.
TEST_P(TextosNoBanco, MaiusculasEMinusculasAcentuadas)
{
    // The fixture's own names have no accents. 105 and 107 are stored in capitals and 106 in mixed
    // case, so a match on both 105 and 106 needs the column folded as well as the typed text.
    const char* const materiais[] = {
        "INSERT INTO ORVEK_MAT.MATERIAL VALUES (105, 'VÁLVULA DE PRESSÃO', 'UN', 1, 11, 0)",
        "INSERT INTO ORVEK_MAT.MATERIAL VALUES (106, 'Chave de pressão', 'UN', 1, 11, 0)",
        "INSERT INTO ORVEK_MAT.MATERIAL VALUES (107, 'ENGATE DE AÇÃO RÁPIDA', 'UN', 1, 11, 0)"};
    carga(materiais);
    struct Caso {
        const char* palavras[3];
        QStringList codigos;
    } const casos[] = {
        {{"pressão", "PRESSÃO", "Pressão"}, {"105", "106"}},
        {{"ação", "AÇÃO", "Ação"}, {"107"}},
    };
    // Sorting the codes makes the result independent of the server's row order, since no order is
    // asked for.
    const auto busca = [](Caixa caixa, const char* texto) {
        QStringList linhas = pesquisa::envolvida(kMaterial);
        pesquisa::filtra(linhas, QStringLiteral("Descrição"), caixa, QStringLiteral("Contendo"),
                         QString::fromUtf8(texto));
        QStringList codigos = coluna(linhas, QStringLiteral("Código"));
        codigos.sort();
        return codigos;
    };
    // Two words in three spellings and two folding modes give 12 searches per backend.
    for (const Caso& c : casos)
        for (const char* palavra : c.palavras)
            for (Caixa caixa : {Caixa::Maiusculas, Caixa::Minusculas}) {
                SCOPED_TRACE(std::string(palavra)
                             + (caixa == Caixa::Maiusculas ? " Maiúsculas" : " Minúsculas"));
                EXPECT_EQ(busca(caixa, palavra), c.codigos);
            }
    // With Identico nothing is folded: the capitals match only 105, the small letters only 106,
    // and the spelling "Pressão" is stored in no name.
    EXPECT_EQ(busca(Caixa::Identico, "PRESSÃO"), QStringList{"105"});
    EXPECT_EQ(busca(Caixa::Identico, "pressão"), QStringList{"106"});
    EXPECT_EQ(busca(Caixa::Identico, "Pressão"), QStringList());

    // This statement does not fold the column, so the upper-cased pattern is compared with the
    // name as stored. It finds 105 because that name is in capitals, provided the accented letters
    // are upper-cased too.
    dbe::Query classica;
    classica.setLines(
        {QStringLiteral("SELECT CODIGO_material FROM ORVEK_MAT.Material WHERE nome like :wordsearch")});
    classica.paramByName(QStringLiteral("wordsearch"))
        .setString(
            pesquisa::padraoPalavra(QStringLiteral("válvula de pressão"), pesquisa::ModoPalavra::Conteudo));
    classica.open();
    ASSERT_FALSE(classica.eof());
    EXPECT_EQ(classica.field(0).asString(), QStringLiteral("105"));
}

// A backslash is a character like any other in a search, on both servers: a text ending
// in one is found, and one before % or _ leaves them wildcards.
TEST_P(TextosNoBanco, BarraInvertidaEUmCaractereComum)
{
    const char* const materiais[] = {
        "INSERT INTO ORVEK_MAT.MATERIAL VALUES (108, 'CABO REDE C:\\', 'UN', 1, 11, 0)",
        "INSERT INTO ORVEK_MAT.MATERIAL VALUES (109, 'BROCA 5\\% AÇO', 'UN', 1, 11, 0)",
        "INSERT INTO ORVEK_MAT.MATERIAL VALUES (110, 'BROCA 5% AÇO', 'UN', 1, 11, 0)"};
    carga(materiais);
    const auto filtro = [](const char* operador, const char* texto) {
        QStringList linhas = pesquisa::envolvida(kMaterial);
        pesquisa::filtra(linhas, QStringLiteral("Descrição"), Caixa::Identico, QString::fromUtf8(operador),
                         QString::fromUtf8(texto));
        QStringList codigos = coluna(linhas, QStringLiteral("Código"));
        codigos.sort();
        return codigos;
    };
    EXPECT_EQ(filtro("Finalizado", "C:\\"), QStringList{"108"});
    // The pattern is %5\%%, a 5 followed by a real backslash and then anything, so only 109 fits.
    // With the backslash as an escape it would ask for a literal 5% and find 110 instead.
    EXPECT_EQ(filtro("Contendo", "5\\%"), QStringList{"109"});
    // The typed % stays a wildcard, so this finds any name with a 5 in it, and 108 has none.
    EXPECT_EQ(filtro("Contendo", "5%"), (QStringList{"109", "110"}));

    dbe::Query classica;
    classica.setLines(
        {QStringLiteral("SELECT CODIGO_material FROM ORVEK_MAT.Material WHERE nome like :wordsearch")});
    classica.paramByName(QStringLiteral("wordsearch"))
        .setString(pesquisa::padraoPalavra(QStringLiteral("rede c:\\"), pesquisa::ModoPalavra::Finalizado));
    classica.open();
    ASSERT_FALSE(classica.eof());
    EXPECT_EQ(classica.field(0).asString(), QStringLiteral("108"));
}

// A column alias holding a double quote is searched and sorted on the server.
TEST_P(TextosNoBanco, ColunaComAspasNoNome)
{
    // The alias in the SQL has its quotes doubled, but the column's name is Nome "curto" with
    // single ones. filtra, ordena and the field lookup take that plain name, and the first two do
    // the doubling.
    const QString sql = QStringLiteral("SELECT Nome \"Nome \"\"curto\"\"\" FROM ORVEK_MAT.Material");
    QStringList linhas = pesquisa::envolvida(sql);
    pesquisa::filtra(linhas, QStringLiteral("Nome \"curto\""), Caixa::Maiusculas, QStringLiteral("Iniciado"),
                     QStringLiteral("p"));
    pesquisa::ordena(linhas, QStringLiteral("Nome \"curto\""));
    // Two materials are called PORCA, so the name appears twice.
    EXPECT_EQ(coluna(linhas, QStringLiteral("Nome \"curto\"")), (QStringList{"PARAFUSO", "PORCA", "PORCA"}));
}

// Covers both ways of ordering: an initial order given to envolvida, and the repeated recutting of
// a whole statement text.
TEST_P(TextosNoBanco, OrdemDescendenteEInicialDoDialogo5)
{
    EXPECT_EQ(coluna(pesquisa::envolvida(kMaterial, QStringLiteral("Código")), QStringLiteral("Código")),
              (QStringList{"100", "101", "102", "103", "104"}));
    // The pattern is a literal and not :wordsearch, so the recut text can run without binding a
    // parameter. P% leaves 100, 101 and 102.
    const QString s = QStringLiteral("SELECT Nome \"Descrição\", CODIGO_material \"Código\"\r\n"
                                     "  FROM ORVEK_MAT.Material\r\n WHERE nome like 'P%' \r\n");
    const QString asc = pesquisa::recortaOrdenacao(s, QStringLiteral("Código"));
    EXPECT_EQ(coluna({asc}, QStringLiteral("Código")), (QStringList{"100", "101", "102"}));
    // The line break is added again because the recut text lacks it; the second pass over the same
    // column then reverses the rows.
    const QString desc = pesquisa::recortaOrdenacao(asc + QStringLiteral("\r\n"), QStringLiteral("Código"));
    EXPECT_EQ(coluna({desc}, QStringLiteral("Código")), (QStringList{"102", "101", "100"}));
}

TEST_P(TextosNoBanco, ExemploDoAlmoxarifadoComSituacao)
{
    struct Caso {
        bool ativos;
        bool inativos;
        QStringList codigos;
    } const casos[] = {
        {true, false, {"1", "2", "3"}},
        {false, true, {"4", "5"}},
        {true, true, {"1", "2", "3", "4", "5"}},
    };
    for (const Caso& c : casos) {
        QStringList linhas = pesquisa::envolvidaComAlias(kAlmoxarifado);
        // An empty text gives LIKE '%%', which matches every code. The line is still needed, as it
        // supplies the WHERE that the following AND continues.
        pesquisa::filtra(linhas, QStringLiteral("Código"), Caixa::Maiusculas, QStringLiteral("Contendo"),
                         QString());
        // The dereference is valid because no case here has both boxes off, the one combination
        // without a value. The condition goes after the ORDER BY marker, which works because that
        // marker is only a comment; after a real ORDER BY line the AND would become part of the
        // sort expression.
        linhas.append(*pesquisa::linhaSituacao(QStringLiteral("ATIVO"), c.ativos, c.inativos));
        if (c.ativos && !c.inativos) {
            EXPECT_EQ(linhas, (QStringList{"SELECT T.*  FROM (", kAlmoxarifado, ") T ",
                                           "/* Clausula WHERE */", "WHERE Upper(\"Código\") LIKE '%%' ",
                                           "/* Clausula ORDER BY */", " AND ATIVO = 1 "}));
        }
        QStringList obtidos = coluna(linhas, QStringLiteral("Código"));
        // Sorting as text is enough here because the warehouse codes are single digits.
        obtidos.sort();
        EXPECT_EQ(obtidos, c.codigos);
    }
}

TEST_P(TextosNoBanco, AtaquesNoTextoNaoMudamAInstrucao)
{
    // Here the payloads reach the servers themselves. A literal that broke open would return rows,
    // raise an error or delete from the table.
    for (const char* ataque : {"' OR '1'='1", "x'; DELETE FROM ORVEK_MAT.Material; --", "') OR 1=1 --",
                               "' UNION SELECT 'x', 1 --", "*/ OR 1=1 /*"}) {
        SCOPED_TRACE(ataque);
        QStringList linhas = pesquisa::envolvida(kMaterial);
        pesquisa::filtra(linhas, QStringLiteral("Descrição"), Caixa::Identico, QStringLiteral("="),
                         QString::fromUtf8(ataque));
        EXPECT_EQ(coluna(linhas, QStringLiteral("Código")), QStringList())
            << "no row is named like the payload";
    }
    // Runs the bare statement, without wrapper or filter, so the count is that of the table
    // itself: the five materials of the fixture.
    EXPECT_EQ(coluna({kMaterial}, QStringLiteral("Código")).size(), 5) << "the table is intact";
}

}  // namespace

#include "Rewrites.h"

#include <algorithm>

namespace dbe::dialect::detail {

namespace {

std::vector<std::size_t> significantIndices(const TokenList& toks)
{
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < toks.size(); ++i)
        if (!isTrivia(toks[i]))
            indices.push_back(i);
    return indices;
}

bool startsWith(const TokenList& toks, QStringView word)
{
    const std::size_t first = nextSignificant(toks, 0);
    return first < toks.size() && isKeyword(toks[first], word);
}

bool endsClauseAfterDual(const TextToken& tok)
{
    static const char16_t* const keywords[] = {u"WHERE",  u"UNION", u"INTERSECT", u"MINUS",
                                               u"EXCEPT", u"ORDER", u"GROUP",     u"HAVING"};
    if (isPunct(tok, u")") || isPunct(tok, u";"))
        return true;
    for (const char16_t* keyword : keywords)
        if (isKeyword(tok, keyword))
            return true;
    return false;
}

// The password of SET ROLE as SQL text: a parameter or a string literal as written, an
// unquoted word as a string literal of its exact case.
QString passwordOperand(const TextToken& tok)
{
    if (tok.kind == TokenKind::Parameter || tok.kind == TokenKind::String)
        return tok.text;
    if (tok.kind == TokenKind::Word)
        return u'\'' + tok.text + u'\'';
    return {};
}

}  // namespace

// SELECT 1 FROM DUAL WHERE x -> SELECT 1 WHERE x (both backends select without FROM).
// DUAL must end its FROM clause: an alias or a further table after it is refused.
TokenList removeFromDual(const TokenList& toks)
{
    TokenList out;
    for (std::size_t i = 0; i < toks.size(); ++i) {
        const std::size_t dual = nextSignificant(toks, i + 1);
        const bool fromDual = isKeyword(toks[i], u"FROM") && dual < toks.size()
                              && isKeyword(toks[dual], u"DUAL")
                              && !(dual + 1 < toks.size() && isPunct(toks[dual + 1], u"."));
        if (!fromDual) {
            out.push_back(toks[i]);
            continue;
        }
        const std::size_t after = nextSignificant(toks, dual + 1);
        if (after < toks.size() && !endsClauseAfterDual(toks[after]))
            fail(QStringLiteral("FROM DUAL seguido de apelido ou de outra tabela não é suportado."));
        while (!out.empty() && out.back().kind == TokenKind::Space)
            out.pop_back();
        for (std::size_t k = i + 1; k < dual; ++k)
            if (isTrivia(toks[k]) && toks[k].kind != TokenKind::Space)
                out.push_back(toks[k]);
        i = dual;
    }
    return out;
}

// DELETE t WHERE c -> DELETE FROM t WHERE c; DELETE t -> DELETE FROM t.
TokenList addDeleteFrom(const TokenList& toks)
{
    const std::size_t keyword = nextSignificant(toks, 0);
    if (keyword >= toks.size() || !isKeyword(toks[keyword], u"DELETE"))
        return toks;
    const std::size_t next = nextSignificant(toks, keyword + 1);
    if (next < toks.size() && isKeyword(toks[next], u"FROM"))
        return toks;
    TokenList out = slice(toks, {0, keyword + 1});
    append(out, lex(QStringLiteral(" FROM")));
    append(out, slice(toks, {keyword + 1, toks.size()}));
    return out;
}

// SELECT 1; -> SELECT 1. A second statement after the ';' is refused: outside a block
// the text holds one statement.
TokenList dropTrailingSemicolon(const TokenList& toks)
{
    const std::vector<Span> pieces =
        splitTopLevel(toks, {0, toks.size()}, [&](std::size_t k) { return isPunct(toks[k], u";"); });
    for (std::size_t p = 1; p < pieces.size(); ++p)
        if (nextSignificant(toks, pieces[p].begin) < pieces[p].end)
            fail(QStringLiteral("O texto traz mais de um comando SQL; use um bloco BEGIN ... END."));
    if (pieces.size() == 1)
        return toks;
    TokenList out = slice(toks, pieces[0]);
    append(out, slice(toks, {pieces[0].end + 1, toks.size()}));
    return out;
}

bool isSetRoleWithPassword(const TokenList& toks)
{
    const std::vector<std::size_t> words = significantIndices(toks);
    if (words.size() < 2 || !isKeyword(toks[words[0]], u"SET") || !isKeyword(toks[words[1]], u"ROLE"))
        return false;
    for (std::size_t i : words)
        if (isKeyword(toks[i], u"IDENTIFIED"))
            return true;
    return false;
}

// SET ROLE r IDENTIFIED BY p -> SELECT set_role('r', p), which each driver or server
// takes as the enabling of the role.
// p may be a parameter, a string literal or an unquoted word. The messages never quote
// the statement: it may hold the password.
QStringList translateSetRole(const TokenList& toks)
{
    const TokenList clean = dropTrailingSemicolon(toks);
    const std::vector<std::size_t> words = significantIndices(clean);
    const bool shaped = words.size() == 6 && clean[words[2]].kind == TokenKind::Word
                        && isKeyword(clean[words[3]], u"IDENTIFIED") && isKeyword(clean[words[4]], u"BY");
    const QString password = shaped ? passwordOperand(clean[words[5]]) : QString();
    if (password.isEmpty())
        fail(QStringLiteral("SET ROLE em forma não suportada: use SET ROLE papel IDENTIFIED BY senha."));
    const QString role = clean[words[2]].text;
    return {QStringLiteral("SELECT set_role('%1', %2)").arg(role, password)};
}

bool isBlock(const TokenList& toks)
{
    return startsWith(toks, u"BEGIN");
}

// BEGIN s1; s2; END; -> [s1, s2] (each trimmed, in order).
std::vector<TokenList> blockStatements(const TokenList& toks)
{
    const std::size_t begin = nextSignificant(toks, 0);
    const std::vector<Span> pieces =
        splitTopLevel(toks, {begin + 1, toks.size()}, [&](std::size_t k) { return isPunct(toks[k], u";"); });
    std::vector<TokenList> statements;
    bool ended = false;
    for (Span piece : pieces) {
        const TokenList statement = trimmed(toks, piece);
        const std::vector<std::size_t> words = significantIndices(statement);
        if (words.empty())
            continue;
        if (ended)
            fail(QStringLiteral("Texto após o END do bloco BEGIN ... END."));
        if (words.size() == 1 && isKeyword(statement[words[0]], u"END"))
            ended = true;
        else
            statements.push_back(statement);
    }
    if (!ended)
        fail(QStringLiteral("Bloco BEGIN sem o END final."));
    if (statements.empty())
        fail(QStringLiteral("Bloco BEGIN ... END sem comandos."));
    return statements;
}

// name, name(args), s.p.f(args): a procedure call of a block.
bool isProcedureCall(const TokenList& toks)
{
    const std::size_t first = nextSignificant(toks, 0);
    return first < toks.size() && toks[first].kind == TokenKind::Word
           && nextSignificant(toks, afterNameOrCall(toks, first)) >= toks.size();
}

// ORVEK.SET_NLS_PARAMETERS -> SELECT orvek.set_nls_parameters()
// ORVEK.PKG_ORVEK.SET_EMPRESA(:empresa) -> SELECT orvek.pkg_orvek.set_empresa(:empresa)
// The name is lower-cased here and mapped later like any qualified name.
TokenList procedureCallAsSelect(const TokenList& toks)
{
    TokenList out = lex(QStringLiteral("SELECT "));
    std::size_t i = nextSignificant(toks, 0);
    for (; i < toks.size() && !isTrivia(toks[i]) && !isPunct(toks[i], u"("); ++i)
        out.push_back({toks[i].kind, toks[i].text.toLower()});
    const std::size_t open = nextSignificant(toks, i);
    if (open < toks.size())
        append(out, slice(toks, {open, closingParen(toks, open) + 1}));
    else
        append(out, lex(QStringLiteral("()")));
    return out;
}

}  // namespace dbe::dialect::detail

namespace dbe::dialect::detail {

namespace {

// Tokens after a derived table that show it has no alias.
bool endsDerivedTable(const TokenList& toks, std::size_t i)
{
    static const char16_t* const keywords[] = {u"WHERE", u"UNION", u"INTERSECT", u"MINUS", u"EXCEPT",
                                               u"ORDER", u"GROUP", u"HAVING",    u"JOIN",  u"LEFT",
                                               u"RIGHT", u"INNER", u"FULL",      u"CROSS", u"ON"};
    if (i >= toks.size())
        return true;
    if (isPunct(toks[i], u")") || isPunct(toks[i], u";") || isPunct(toks[i], u","))
        return true;
    for (const char16_t* keyword : keywords)
        if (isKeyword(toks[i], keyword))
            return true;
    return false;
}

}  // namespace

// PostgreSQL: SELECT * FROM (SELECT a FROM t) WHERE a = 1
//          -> SELECT * FROM (SELECT a FROM t) dbe_sub1 WHERE a = 1
// Oracle lets a sub-select in FROM (or after JOIN) go without an alias; PostgreSQL 15
// requires one. A sub-select already followed by an alias is left alone.
TokenList aliasDerivedTables(const TokenList& toks, const Spellings& spellings)
{
    if (!spellings.aliasesDerivedTables)
        return toks;
    TokenList out;
    std::vector<std::size_t> pendingAlias;  // ')' indices that get an alias
    for (std::size_t i = 0; i < toks.size(); ++i) {
        if (!isPunct(toks[i], u"("))
            continue;
        const std::size_t before = previousSignificant(toks, i);
        const std::size_t inside = nextSignificant(toks, i + 1);
        const bool derived = before != npos
                             && (isKeyword(toks[before], u"FROM") || isKeyword(toks[before], u"JOIN"))
                             && inside < toks.size() && isKeyword(toks[inside], u"SELECT");
        if (!derived)
            continue;
        const std::size_t close = closingParen(toks, i);
        if (endsDerivedTable(toks, nextSignificant(toks, close + 1)))
            pendingAlias.push_back(close);
    }
    int number = 0;
    for (std::size_t i = 0; i < toks.size(); ++i) {
        out.push_back(toks[i]);
        if (std::find(pendingAlias.begin(), pendingAlias.end(), i) != pendingAlias.end()) {
            out.push_back({TokenKind::Space, QStringLiteral(" ")});
            out.push_back({TokenKind::Word, QStringLiteral("dbe_sub%1").arg(++number)});
        }
    }
    return out;
}

}  // namespace dbe::dialect::detail

/*
 * Turns one Oracle text into the statements to run on the target dialect. The text is lexed once
 * and then takes one of three paths: SET ROLE with a password has its own translation, a plain
 * statement goes through the chain of rewrites, and a block is split with each part sent through
 * that same chain. The rewrites pass token lists along, and text is rendered only at the end.
 */
#include "dbe/dialect/Oracle.h"

#include "Rewrites.h"

namespace dbe::dialect {

namespace {

using namespace detail;

// One statement (not a block) through every rewrite, in an order where each sees the
// shapes it expects: joins before names change, DECODE after its arguments are mapped.
QString translateStatement(const TokenList& statement, const Options& options)
{
    const Spellings& spellings = spellingsFor(options.target);
    TokenList toks = dropTrailingSemicolon(statement);
    toks = ansiOuterJoins(toks, spellings);
    toks = removeFromDual(toks);
    toks = mapQualifiedNames(toks, options.emulatedSchemas, spellings);
    toks = renameNvl(toks);
    toks = replaceSysdate(toks, spellings);
    toks = replaceRowid(toks, spellings);
    toks = likeWithoutEscape(toks, spellings);
    toks = rewriteDecode(toks, spellings);
    toks = addDeleteFrom(toks);
    toks = aliasDerivedTables(toks, spellings);
    return render(toks);
}

QString firstWord(const TokenList& toks)
{
    const std::size_t first = nextSignificant(toks, 0);
    // The "?" stands in when the text is empty or starts with something other than a word; it
    // matches no keyword and fills the error message.
    return first < toks.size() && toks[first].kind == TokenKind::Word ? toks[first].text.toUpper()
                                                                      : QStringLiteral("?");
}

QString translateBlockStatement(const TokenList& statement, const Options& options)
{
    const QString keyword = firstWord(statement);
    if (keyword == u"DELETE" || keyword == u"INSERT" || keyword == u"UPDATE")
        return translateStatement(statement, options);
    // The call is first reshaped as a SELECT, so the same rewrites apply to its names and
    // arguments.
    if (isProcedureCall(statement))
        return translateStatement(procedureCallAsSelect(statement), options);
    fail(QStringLiteral("Comando não suportado dentro de um bloco BEGIN ... END: %1.").arg(keyword));
}

}  // namespace

QStringList translate(const QString& oracleSql, const Options& options)
{
    const TokenList toks = lex(oracleSql);
    if (isSetRoleWithPassword(toks))
        return translateSetRole(toks);
    if (!isBlock(toks))
        return {translateStatement(toks, options)};
    // An unsupported statement throws out of the loop, so the caller gets the whole block
    // translated or nothing of it.
    QStringList statements;
    for (const TokenList& statement : blockStatements(toks))
        statements.append(translateBlockStatement(statement, options));
    return statements;
}

}  // namespace dbe::dialect

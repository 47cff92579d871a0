#include "Rewrites.h"

#include <algorithm>
#include <iterator>

namespace dbe::dialect::detail {

namespace {

// True when the significant token after i opens a parenthesis.
bool callsWithParens(const TokenList& toks, std::size_t i)
{
    const std::size_t next = nextSignificant(toks, i + 1);
    return next < toks.size() && isPunct(toks[next], u"(");
}

// The indices of the parts of the plain-word qualified name starting at `first`
// ("a", "a.b", "a.b.c"); empty when a part after a dot is not a plain word.
std::vector<std::size_t> qualifiedNameParts(const TokenList& toks, std::size_t first)
{
    std::vector<std::size_t> parts{first};
    std::size_t i = first;
    while (i + 2 < toks.size() && isPunct(toks[i + 1], u".")) {
        if (toks[i + 2].kind == TokenKind::QuotedIdent)
            return {};
        if (toks[i + 2].kind != TokenKind::Word)
            break;
        i += 2;
        parts.push_back(i);
    }
    return parts;
}

// The new spelling of a qualified name, or an empty text when it stays as written.
// Names the adapter makes up are written in lower case; both backends fold them.
QString mappedName(const QStringList& parts, const QStringList& emulatedSchemas, const Spellings& spellings)
{
    const bool emulated =
        spellings.emulatesSchemas && emulatedSchemas.contains(parts.first(), Qt::CaseInsensitive);
    if (emulated && (parts.size() == 2 || parts.size() == 3))
        return parts.join(QStringLiteral("__")).toLower();
    if (spellings.packageFunctionsInSchema && parts.size() == 3)
        return (parts[0] + u'.' + parts[1] + QStringLiteral("__") + parts[2]).toLower();
    return {};
}

// A single operand, a qualified name, a call or a parenthesised group needs no parentheses
// of its own next to IS; anything else gets them.
bool isAtomic(const TokenList& operand)
{
    std::size_t i = nextSignificant(operand, 0);
    if (i >= operand.size())
        return true;
    if (isPunct(operand[i], u"("))
        i = closingParen(operand, i) + 1;
    else if (operand[i].kind == TokenKind::Word)
        i = afterNameOrCall(operand, i);
    else
        ++i;
    return nextSignificant(operand, i) >= operand.size();
}

// Words that end a LIKE's pattern when they stand outside its parentheses and CASEs.
bool endsPattern(const TextToken& tok)
{
    static const QStringView words[] = {
        u"AND",    u"OR",    u"ESCAPE",    u"THEN",  u"WHEN",   u"ELSE",    u"END",   u"ORDER", u"GROUP",
        u"HAVING", u"UNION", u"INTERSECT", u"MINUS", u"EXCEPT", u"FROM",    u"WHERE", u"INTO",  u"IS",
        u"NOT",    u"IN",    u"BETWEEN",   u"LIKE",  u"FOR",    u"CONNECT", u"START", u"LIMIT", u"RETURNING"};
    static const QStringView puncts[] = {u",", u";", u"=", u"<", u">", u"<=", u">=", u"<>", u"!="};
    if (tok.kind == TokenKind::Word)
        return std::any_of(std::begin(words), std::end(words),
                           [&](QStringView w) { return isKeyword(tok, w); });
    return tok.kind == TokenKind::Punct
           && std::any_of(std::begin(puncts), std::end(puncts),
                          [&](QStringView p) { return isPunct(tok, p); });
}

// Index of the last token of the pattern of the LIKE at `like`, or npos when it has none or
// names its ESCAPE already.
std::size_t patternEnd(const TokenList& toks, std::size_t like)
{
    std::size_t last = npos;
    int parens = 0;
    int cases = 0;
    std::size_t i = like + 1;
    for (; i < toks.size(); ++i) {
        const TextToken& tok = toks[i];
        if (isTrivia(tok))
            continue;
        if (parens == 0 && cases == 0 && endsPattern(tok))
            break;
        if (isPunct(tok, u"(")) {
            ++parens;
        } else if (isPunct(tok, u")")) {
            if (parens == 0)
                break;
            --parens;
        } else if (parens == 0 && isKeyword(tok, u"CASE")) {
            ++cases;
        } else if (parens == 0 && isKeyword(tok, u"END")) {
            --cases;
        }
        last = i;
    }
    if (i < toks.size() && isKeyword(toks[i], u"ESCAPE"))
        return npos;
    return last;
}

TokenList parenthesisedUnlessAtomic(const TokenList& operand)
{
    if (isAtomic(operand))
        return operand;
    TokenList out{{TokenKind::Punct, QStringLiteral("(")}};
    append(out, operand);
    out.push_back({TokenKind::Punct, QStringLiteral(")")});
    return out;
}

bool isNullLiteral(const TokenList& operand)
{
    const std::size_t i = nextSignificant(operand, 0);
    return i < operand.size() && isKeyword(operand[i], u"NULL")
           && nextSignificant(operand, i + 1) >= operand.size();
}

// One WHEN of a DECODE: a NULL search value matches NULL, as in Oracle.
TokenList decodeWhen(const TokenList& subject, const TokenList& search, const TokenList& result,
                     const Spellings& spellings)
{
    TokenList out = lex(QStringLiteral(" WHEN "));
    append(out, parenthesisedUnlessAtomic(subject));
    if (isNullLiteral(search)) {
        append(out, lex(QStringLiteral(" IS NULL")));
    } else {
        append(out, lex(spellings.nullSafeEquals));
        append(out, parenthesisedUnlessAtomic(search));
    }
    append(out, lex(QStringLiteral(" THEN ")));
    append(out, result);
    return out;
}

}  // namespace

// NVL(a, b) -> COALESCE(a, b). Only the name changes; NVL must be followed by '('.
TokenList renameNvl(const TokenList& toks)
{
    TokenList out = toks;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (isKeyword(out[i], u"NVL") && !followsDot(out, i) && callsWithParens(out, i))
            out[i].text = QStringLiteral("COALESCE");
    return out;
}

// SYSDATE -> datetime('now','localtime') (SQLite) / LOCALTIMESTAMP(0) (PostgreSQL).
// Only the bare word: not a qualified part, not a call.
TokenList replaceSysdate(const TokenList& toks, const Spellings& spellings)
{
    const TokenList now = lex(spellings.now);
    TokenList out;
    for (std::size_t i = 0; i < toks.size(); ++i) {
        const bool qualified = followsDot(toks, i) || (i + 1 < toks.size() && isPunct(toks[i + 1], u"."));
        if (isKeyword(toks[i], u"SYSDATE") && !qualified && !callsWithParens(toks, i))
            append(out, now);
        else
            out.push_back(toks[i]);
    }
    return out;
}

// ROWID -> ctid (PostgreSQL), the row's physical address as Oracle's ROWID is. As a whole
// select item, unaliased, it keeps its name: SELECT ROWID, x -> SELECT ctid AS rowid, x.
// A qualified t.ROWID becomes t.ctid; a call ROWID(...) or a quoted "ROWID" stays.
// SQLite has ROWID itself.
TokenList replaceRowid(const TokenList& toks, const Spellings& spellings)
{
    if (spellings.rowid.isEmpty())
        return toks;
    TokenList out;
    for (std::size_t i = 0; i < toks.size(); ++i) {
        if (!isKeyword(toks[i], u"ROWID") || callsWithParens(toks, i)) {
            out.push_back(toks[i]);
            continue;
        }
        out.push_back({TokenKind::Word, spellings.rowid});
        std::size_t before = previousSignificant(toks, i);
        if (before != npos && followsDot(toks, i))
            before = previousSignificant(toks, previousSignificant(toks, before));
        const std::size_t after = nextSignificant(toks, i + 1);
        const bool startsItem =
            before != npos && (isKeyword(toks[before], u"SELECT") || isPunct(toks[before], u","));
        const bool endsItem =
            after >= toks.size() || isPunct(toks[after], u",") || isKeyword(toks[after], u"FROM");
        if (startsItem && endsItem)
            append(out, lex(QStringLiteral(" AS rowid")));
    }
    return out;
}

// Schema-qualified names.
//   SQLite, schema emulated:  ORVEK_MAT.MATERIAL -> orvek_mat__material,
//                             ORVEK.PKG_ORVEK.GET_EMPRESA -> orvek__pkg_orvek__get_empresa()
//   PostgreSQL:               ORVEK_MAT.MATERIAL unchanged,
//                             ORVEK.PKG_ORVEK.GET_EMPRESA -> orvek.pkg_orvek__get_empresa()
// A rewritten three-part name is a package function; without '(' it is called with "()".
// Names with a quoted part, and alias.column (the alias is no emulated schema), stay.
TokenList mapQualifiedNames(const TokenList& toks, const QStringList& emulatedSchemas,
                            const Spellings& spellings)
{
    TokenList out;
    for (std::size_t i = 0; i < toks.size(); ++i) {
        if (toks[i].kind != TokenKind::Word || followsDot(toks, i)) {
            out.push_back(toks[i]);
            continue;
        }
        const std::vector<std::size_t> parts = qualifiedNameParts(toks, i);
        QStringList names;
        for (std::size_t part : parts)
            names.append(toks[part].text);
        const QString mapped = names.isEmpty() ? QString() : mappedName(names, emulatedSchemas, spellings);
        if (mapped.isEmpty()) {
            out.push_back(toks[i]);
            continue;
        }
        out.push_back({TokenKind::Word, mapped});
        i = parts.back();
        if (parts.size() == 3 && !callsWithParens(toks, i))
            append(out, lex(QStringLiteral("()")));
    }
    return out;
}

// DECODE(x, s1, r1, ..., sN, rN [, d]) -> CASE WHEN x IS s1 THEN r1 ... [ELSE d] END
// (PostgreSQL: IS NOT DISTINCT FROM; a literal NULL search value: x IS NULL).
// Needs at least three arguments; DECODEs inside the arguments are rewritten too.
TokenList rewriteDecode(const TokenList& toks, const Spellings& spellings)
{
    TokenList out;
    for (std::size_t i = 0; i < toks.size(); ++i) {
        if (!isKeyword(toks[i], u"DECODE") || followsDot(toks, i) || !callsWithParens(toks, i)) {
            out.push_back(toks[i]);
            continue;
        }
        const std::size_t open = nextSignificant(toks, i + 1);
        const std::size_t close = closingParen(toks, open);
        std::vector<TokenList> args;
        for (Span arg :
             splitTopLevel(toks, {open + 1, close}, [&](std::size_t k) { return isPunct(toks[k], u","); }))
            args.push_back(trimmed(rewriteDecode(slice(toks, arg), spellings)));
        if (args.size() < 3)
            fail(QStringLiteral("DECODE precisa de pelo menos três argumentos."));
        append(out, lex(QStringLiteral("CASE")));
        std::size_t k = 1;
        for (; k + 1 < args.size(); k += 2)
            append(out, decodeWhen(args[0], args[k], args[k + 1], spellings));
        if (k < args.size()) {
            append(out, lex(QStringLiteral(" ELSE ")));
            append(out, args[k]);
        }
        append(out, lex(QStringLiteral(" END")));
        i = close;
    }
    return out;
}

// a LIKE p -> a LIKE p ESCAPE '' (PostgreSQL). Oracle's LIKE, as SQLite's, has no escape
// character unless ESCAPE names one; PostgreSQL's takes the backslash, so a pattern ending
// in one fails there and "\%" matches only a percent sign. The pattern runs to the first
// AND, OR, THEN, ',', ')' and the like outside its own parentheses and CASEs.
TokenList likeWithoutEscape(const TokenList& toks, const Spellings& spellings)
{
    if (spellings.likeWithoutEscape.isEmpty())
        return toks;
    const TokenList escape = lex(spellings.likeWithoutEscape);
    std::vector<bool> before(toks.size() + 1, false);  // escape goes in before token k
    for (std::size_t i = 0; i < toks.size(); ++i)
        if (isKeyword(toks[i], u"LIKE") && !followsDot(toks, i))
            if (const std::size_t end = patternEnd(toks, i); end != npos)
                before[end + 1] = true;
    TokenList out;
    for (std::size_t k = 0; k <= toks.size(); ++k) {
        if (before[k])
            append(out, escape);
        if (k < toks.size())
            out.push_back(toks[k]);
    }
    return out;
}

}  // namespace dbe::dialect::detail

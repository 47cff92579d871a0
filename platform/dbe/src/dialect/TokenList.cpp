/*
 * Turns SQL text into tokens that own their text, joins them back, and supplies the index walks
 * the rewrites share: skipping blanks and comments, matching parentheses, stepping over a name or
 * call. Positions are indices into the list. A forward search that finds nothing gives
 * toks.size(), a backward one npos, and an unclosed parenthesis throws through fail().
 */
#include "TokenList.h"

#include "core/Errors.h"

namespace dbe::dialect::detail {

TokenList lex(const QString& text)
{
    TokenList toks;
    for (const Token& token : tokenize(text))
        toks.push_back({token.kind, text.mid(token.start, token.length)});
    return toks;
}

QString render(const TokenList& toks)
{
    QString out;
    for (const TextToken& tok : toks)
        out += tok.text;
    return out;
}

TokenList slice(const TokenList& toks, Span span)
{
    return TokenList(toks.begin() + span.begin, toks.begin() + span.end);
}

void append(TokenList& out, const TokenList& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

bool isTrivia(const TextToken& tok)
{
    return tok.kind == TokenKind::Space || tok.kind == TokenKind::LineComment
           || tok.kind == TokenKind::BlockComment;
}

bool isKeyword(const TextToken& tok, QStringView word)
{
    // A quoted identifier has another kind, so "select" in double quotes is not taken for a
    // keyword.
    return tok.kind == TokenKind::Word && tok.text.compare(word, Qt::CaseInsensitive) == 0;
}

bool isPunct(const TextToken& tok, QStringView punct)
{
    return tok.kind == TokenKind::Punct && tok.text == punct;
}

bool followsDot(const TokenList& toks, std::size_t i)
{
    return i > 0 && isPunct(toks[i - 1], u".");
}

std::size_t nextSignificant(const TokenList& toks, std::size_t i)
{
    while (i < toks.size() && isTrivia(toks[i]))
        ++i;
    return i;
}

std::size_t previousSignificant(const TokenList& toks, std::size_t i)
{
    while (i > 0) {
        // Stepping down before the test leaves out the token at i and keeps the unsigned index
        // from passing below 0.
        --i;
        if (!isTrivia(toks[i]))
            return i;
    }
    return npos;
}

std::size_t closingParen(const TokenList& toks, std::size_t open)
{
    // toks[open] must be the '(' itself, as it raises the depth to 1. For (a(b)c) the depth runs
    // 1, 2, 1, 0 and the last ')' is returned.
    int depth = 0;
    for (std::size_t i = open; i < toks.size(); ++i) {
        if (isPunct(toks[i], u"("))
            ++depth;
        else if (isPunct(toks[i], u")") && --depth == 0)
            return i;
    }
    fail(QStringLiteral("Parêntese aberto sem o fechamento correspondente no comando SQL."));
}

TokenList trimmed(const TokenList& toks, Span span)
{
    std::size_t begin = span.begin;
    std::size_t end = span.end;
    while (begin < end && toks[begin].kind == TokenKind::Space)
        ++begin;
    while (end > begin && toks[end - 1].kind == TokenKind::Space)
        --end;
    TokenList out = slice(toks, {begin, end});
    // The comment token ends before its newline, which the loop above may just have dropped.
    if (!out.empty() && out.back().kind == TokenKind::LineComment)
        out.push_back({TokenKind::Space, QStringLiteral("\n")});
    return out;
}

std::size_t afterNameOrCall(const TokenList& toks, std::size_t i)
{
    // For a.b (x), i moves from a to b, the blank is skipped and the index after ')' comes back.
    // Only dots with nothing around them join names; without a call, blanks after the name are
    // left unconsumed.
    while (i + 2 < toks.size() && isPunct(toks[i + 1], u".") && toks[i + 2].kind == TokenKind::Word)
        i += 2;
    const std::size_t open = nextSignificant(toks, i + 1);
    if (open < toks.size() && isPunct(toks[open], u"("))
        return closingParen(toks, open) + 1;
    return i + 1;
}

bool isJoinMarker(const TokenList& toks, std::size_t open)
{
    if (!isPunct(toks[open], u"("))
        return false;
    // Blanks and comments may stand between the three tokens, so ( + ) counts too.
    const std::size_t plus = nextSignificant(toks, open + 1);
    if (plus >= toks.size() || !isPunct(toks[plus], u"+"))
        return false;
    const std::size_t close = nextSignificant(toks, plus + 1);
    return close < toks.size() && isPunct(toks[close], u")");
}

void fail(const QString& message)
{
    throw core::DatabaseError(message);
}

}  // namespace dbe::dialect::detail

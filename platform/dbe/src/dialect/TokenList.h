#pragma once

// Token lists the dialect rewrites work on: each token keeps its own text, so a rewrite
// can cut, move and insert tokens and the untouched ones render back as they were.

#include "dbe/dialect/Tokenizer.h"

#include <QString>
#include <QStringView>
#include <cstddef>
#include <vector>

namespace dbe::dialect::detail {

// A token holding its own text, where a Token only points into the text it was read from.
struct TextToken {
    TokenKind kind;
    QString text;
};
using TokenList = std::vector<TextToken>;

// Half-open range [begin, end) of indices into a token list.
struct Span {
    std::size_t begin;
    std::size_t end;
};

TokenList lex(const QString& text);
QString render(const TokenList& toks);
TokenList slice(const TokenList& toks, Span span);
void append(TokenList& out, const TokenList& more);

bool isTrivia(const TextToken& tok);                     // blanks and comments
bool isKeyword(const TextToken& tok, QStringView word);  // a word, without regard to case
bool isPunct(const TextToken& tok, QStringView punct);
// True when toks[i] follows a '.' directly: the part of a qualified name after its first.
bool followsDot(const TokenList& toks, std::size_t i);

// Index of the first significant token at or after i (toks.size() when none).
std::size_t nextSignificant(const TokenList& toks, std::size_t i);
// Index of the last significant token before i, or npos.
std::size_t previousSignificant(const TokenList& toks, std::size_t i);
inline constexpr std::size_t npos = static_cast<std::size_t>(-1);

// Index of the ')' that closes the '(' at `open`; raises when the text ends first.
std::size_t closingParen(const TokenList& toks, std::size_t open);

// The pieces of a span between tokens at parenthesis depth 0 that `isSeparator` accepts.
template <typename Separator>
std::vector<Span> splitTopLevel(const TokenList& toks, Span span, Separator isSeparator)
{
    std::vector<Span> pieces;
    std::size_t start = span.begin;
    for (std::size_t i = span.begin; i < span.end; ++i) {
        if (isPunct(toks[i], u"(")) {
            i = closingParen(toks, i);
        } else if (isSeparator(i)) {
            pieces.push_back({start, i});
            start = i + 1;
        }
    }
    pieces.push_back({start, span.end});
    return pieces;
}

// The tokens of a span without the blanks at both ends. A line comment left at the end
// keeps a line break after it, so text placed behind it stays live.
TokenList trimmed(const TokenList& toks, Span span);
inline TokenList trimmed(const TokenList& toks)
{
    return trimmed(toks, {0, toks.size()});
}

// Index after the name "a", "a.b", ... starting at the word at i, and after the
// parenthesised arguments that follow it when it is a call.
std::size_t afterNameOrCall(const TokenList& toks, std::size_t i);

// True when the '(' at `open` starts the outer-join marker "(+)".
bool isJoinMarker(const TokenList& toks, std::size_t open);

[[noreturn]] void fail(const QString& message);

}  // namespace dbe::dialect::detail

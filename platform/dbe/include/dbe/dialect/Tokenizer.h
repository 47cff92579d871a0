#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace dbe::dialect {

enum class TokenKind {
    Space,         // blanks and line breaks
    LineComment,   // -- to end of line
    BlockComment,  // /* ... */ (an unterminated one runs to the end)
    String,        // '...' with '' inside
    QuotedIdent,   // "..." or `...`
    Number,
    Word,         // identifier or keyword
    Parameter,    // :name
    DoubleColon,  // ::  (a literal colon)
    Punct,        // any other single character, or an operator of two: <= >= <> != || =>
    Illegal,      // an unterminated string or quoted identifier
};

struct Token {
    TokenKind kind;
    int start;
    int length;
};

// Never fails: every character of the text belongs to exactly one token.
Token nextToken(QStringView text, int position);
std::vector<Token> tokenize(QStringView text);

}  // namespace dbe::dialect

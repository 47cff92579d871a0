/*
 * Cuts SQL text into adjoining tokens, each a kind with a start and a length in the text.
 * tokenize() calls nextToken() where the previous token ended; nextToken() picks the kind from the
 * first one or two characters and lets a helper measure the length. Every token is at least one
 * character long, so the loop ends and the tokens cover the text without gaps. Nothing is rejected
 * here: an unclosed quote becomes an Illegal token.
 */
#include "dbe/dialect/Tokenizer.h"

namespace dbe::dialect {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Narrower than isNameChar: digits, '$' and '#' may continue a word but not start one. So $1 comes
// out as the Punct $ and the Number 1.
bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

// Length of a quoted run starting at `position` (the opening quote); a doubled closing
// quote stands for one quote inside. Returns -1 when the run never closes.
int quotedLength(QStringView text, int position, QChar quote)
{
    for (int i = position + 1; i < text.size(); ++i) {
        if (text[i] != quote)
            continue;
        // Skips both quotes of a doubled pair. In 'it''s' the pair at 3 and 4 is passed over, the
        // quote at 6 closes the run, and the length is 7.
        if (i + 1 < text.size() && text[i + 1] == quote) {
            ++i;
            continue;
        }
        return i + 1 - position;
    }
    return -1;
}

int runLength(QStringView text, int position, bool (*accept)(QChar))
{
    int i = position;
    while (i < text.size() && accept(text[i]))
        ++i;
    return i - position;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
bool isSpace(QChar c)
{
    return c.isSpace();
}

// Digits with an optional fraction and exponent: 12, 1.5, .5, 1e-3.
int numberLength(QStringView text, int position)
{
    int i = position + runLength(text, position, isDigit);
    // The dot belongs to the number only when a digit follows, so "1." gives the Number 1 and then
    // the Punct '.'.
    if (i < text.size() && text[i] == u'.' && i + 1 < text.size() && isDigit(text[i + 1]))
        i += 1 + runLength(text, i + 1, isDigit);
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        // j looks ahead and i moves only once a digit is found: 1e-3 is one number of length 4,
        // while 2em gives the Number 2 and the Word em.
        int j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < text.size() && isDigit(text[j]))
            i = j + runLength(text, j, isDigit);
    }
    return i - position;
}

bool isTwoCharOperator(QChar a, QChar b)
{
    static const char16_t* const operators[] = {u"<=", u">=", u"<>", u"!=", u"||", u"=>"};
    for (const char16_t* op : operators)
        if (a == QChar(op[0]) && b == QChar(op[1]))
            return true;
    return false;
}

}  // namespace

Token nextToken(QStringView text, int position)
{
    const int size = text.size();
    const QChar c = text[position];
    const QChar next = position + 1 < size ? text[position + 1] : QChar();

    if (c.isSpace())
        return {TokenKind::Space, position, runLength(text, position, isSpace)};
    // Comments are tested before operators, or -- would come out as two Punct tokens. The newline
    // stays outside the comment and begins the next Space token.
    if (c == u'-' && next == u'-') {
        const int end = text.indexOf(u'\n', position);
        return {TokenKind::LineComment, position, (end < 0 ? size : end) - position};
    }
    if (c == u'/' && next == u'*') {
        const int end = text.indexOf(u"*/", position + 2);
        return {TokenKind::BlockComment, position, (end < 0 ? size : end + 2) - position};
    }
    if (c == u'\'' || c == u'"' || c == u'`') {
        const int length = quotedLength(text, position, c);
        if (length < 0)
            return {TokenKind::Illegal, position, size - position};
        return {c == u'\'' ? TokenKind::String : TokenKind::QuotedIdent, position, length};
    }
    if (isDigit(c) || (c == u'.' && isDigit(next)))
        return {TokenKind::Number, position, numberLength(text, position)};
    if (isWordStart(c))
        return {TokenKind::Word, position, 1 + runLength(text, position + 1, isNameChar)};
    if (c == u':') {
        // The double colon goes first. A name after a single colon may begin with a digit, so :1
        // is a Parameter, while a colon with no name falls through to Punct.
        if (next == u':')
            return {TokenKind::DoubleColon, position, 2};
        const int nameLength = runLength(text, position + 1, isNameChar);
        if (nameLength > 0)
            return {TokenKind::Parameter, position, 1 + nameLength};
    }
    if (!next.isNull() && isTwoCharOperator(c, next))
        return {TokenKind::Punct, position, 2};
    // A surrogate pair stays in one token.
    const int length = (c.isHighSurrogate() && next.isLowSurrogate()) ? 2 : 1;
    return {TokenKind::Punct, position, length};
}

std::vector<Token> tokenize(QStringView text)
{
    std::vector<Token> tokens;
    for (int position = 0; position < text.size();) {
        const Token token = nextToken(text, position);
        tokens.push_back(token);
        position += token.length;
    }
    return tokens;
}

}  // namespace dbe::dialect

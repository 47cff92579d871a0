/*
 * Checks how SQL text is cut into tokens, including text whose quotes or comments are never
 * closed. lex turns each token's start and length back into the characters it covers, so the tests
 * compare complete lists of kind and text, and a lost, extra or shifted token shows up as a
 * difference.
 */
#include "dbe/dialect/Tokenizer.h"

#include <gtest/gtest.h>

namespace {

using dbe::dialect::TokenKind;

struct Lexed {
    TokenKind kind;
    QString text;
    bool operator==(const Lexed&) const = default;
};

std::vector<Lexed> lex(const QString& text)
{
    std::vector<Lexed> out;
    for (const auto& token : dbe::dialect::tokenize(text))
        out.push_back({token.kind, text.mid(token.start, token.length)});
    return out;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Lexed;
// without it a failed comparison would print raw bytes.
void PrintTo(const Lexed& lexed, std::ostream* os)
{
    *os << int(lexed.kind) << ":" << lexed.text.toStdString();
}

TEST(Tokenizer, SplitsEveryKindAndCoversTheWholeText)
{
    using K = TokenKind;
    // Some neighbours are deliberate: the doubled quote in 'it''s' must not end the string, and
    // "<>--c" has no space, so the operator must stop where the comment begins.
    const QString text =
        QString::fromUtf8("SELECT a.b_1$#, 'it''s', \"Descrição\", `x`, 1.5e3, :p1, :: <>--c\n/*d*/ é");
    const std::vector<Lexed> expected = {
        {K::Word, "SELECT"},
        {K::Space, " "},
        {K::Word, "a"},
        {K::Punct, "."},
        {K::Word, "b_1$#"},
        {K::Punct, ","},
        {K::Space, " "},
        {K::String, "'it''s'"},
        {K::Punct, ","},
        {K::Space, " "},
        {K::QuotedIdent, QString::fromUtf8("\"Descrição\"")},
        {K::Punct, ","},
        {K::Space, " "},
        {K::QuotedIdent, "`x`"},
        {K::Punct, ","},
        {K::Space, " "},
        {K::Number, "1.5e3"},
        {K::Punct, ","},
        {K::Space, " "},
        {K::Parameter, ":p1"},
        {K::Punct, ","},
        {K::Space, " "},
        {K::DoubleColon, "::"},
        {K::Space, " "},
        {K::Punct, "<>"},
        {K::LineComment, "--c"},
        {K::Space, "\n"},
        {K::BlockComment, "/*d*/"},
        {K::Space, " "},
        {K::Word, QString::fromUtf8("é")},
    };
    EXPECT_EQ(lex(text), expected);
}

TEST(Tokenizer, UnterminatedRunsNeverFail)
{
    using K = TokenKind;
    struct Case {
        QString text;
        std::vector<Lexed> expected;
    };
    // An unclosed quote gives one Illegal token up to the end, while an unclosed block comment is
    // still a comment. In ":::a" the first two colons pair up and the third starts the parameter.
    const Case cases[] = {
        {"'abc", {{K::Illegal, "'abc"}}},
        {"x \"ab", {{K::Word, "x"}, {K::Space, " "}, {K::Illegal, "\"ab"}}},
        {"/* open", {{K::BlockComment, "/* open"}}},
        {"-- end", {{K::LineComment, "-- end"}}},
        {":", {{K::Punct, ":"}}},
        {":::a", {{K::DoubleColon, "::"}, {K::Parameter, ":a"}}},
        {"t.col(+)",
         {{K::Word, "t"},
          {K::Punct, "."},
          {K::Word, "col"},
          {K::Punct, "("},
          {K::Punct, "+"},
          {K::Punct, ")"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lex(c.text), c.expected) << c.text.toStdString();
}

}  // namespace

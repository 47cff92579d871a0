/*
 * Finds the ':name' parameters of an SQL text and rewrites them as numbered markers for a backend.
 * Both functions walk the text token by token and match names regardless of case. They differ on
 * comments: scanParameters reports names inside them, while toPositional copies them without
 * numbering any.
 */
#include "dbe/dialect/Parameters.h"

#include "Spellings.h"
#include "dbe/dialect/Tokenizer.h"

namespace dbe::dialect {

namespace {

bool isComment(TokenKind kind)
{
    return kind == TokenKind::LineComment || kind == TokenKind::BlockComment;
}

}  // namespace

QStringList scanParameters(const QString& text)
{
    // The statement layer does not know comments: a comment opener is read as plain
    // characters, so a ':name' inside a comment is still found.
    QStringList names;
    for (int position = 0; position < text.size();) {
        const Token token = nextToken(text, position);
        if (isComment(token.kind)) {
            // Advancing by token.length would skip the whole comment; one character splits the
            // opener, so the rest is lexed as plain text.
            position += 1;
            continue;
        }
        if (token.kind == TokenKind::Parameter) {
            const QString name = text.mid(token.start + 1, token.length - 1);
            // The first spelling wins: ':Id' followed by ':ID' yields only "Id".
            if (!names.contains(name, Qt::CaseInsensitive))
                names.append(name);
        }
        position += token.length;
    }
    return names;
}

Positional toPositional(const QString& backendSql, Dialect target)
{
    const QChar marker = detail::spellingsFor(target).parameterMarker;
    Positional result;
    result.sql.reserve(backendSql.size());
    for (const Token& token : tokenize(backendSql)) {
        const QStringView text = QStringView(backendSql).mid(token.start, token.length);
        switch (token.kind) {
        case TokenKind::Parameter: {
            // indexOf is case-sensitive, so upper-casing lets repeats share a number: ':a, :B, :A'
            // becomes '$1, $2, $1' for PostgreSQL, with parameters A, B.
            const QString name = text.mid(1).toString().toUpper();
            qsizetype index = result.parameters.indexOf(name);
            if (index < 0) {
                result.parameters.append(name);
                index = result.parameters.size() - 1;
            }
            result.sql += marker;
            result.sql += QString::number(index + 1);
            break;
        }
        case TokenKind::DoubleColon:
            result.sql += u':';
            break;
        case TokenKind::LineComment:
        case TokenKind::BlockComment:
            result.sql += text.toString().replace(QStringLiteral("::"), QStringLiteral(":"));
            break;
        default:
            result.sql += text;
        }
    }
    return result;
}

}  // namespace dbe::dialect

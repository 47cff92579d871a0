/*
 * Splits text into lines and joins them back with CR LF; "a\nb" gives two lines and returns as
 * "a\r\nb\r\n", so a round trip unifies the breaks.
 */
#include "Lines.h"

#include <QRegularExpression>

namespace dbe {

QStringList splitLines(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString joinLines(const QStringList& lines)
{
    QString out;
    for (const QString& line : lines)
        out += line + QStringLiteral("\r\n");
    return out;
}

}  // namespace dbe

/*
 * Reads numbers and dates from text under a session's settings. The date parsers walk the text
 * with one position that digits and expect advance, pass the rest to timePart, and end in stored,
 * which checks the calendar and writes the stored form. A failure at any step comes back as an
 * empty optional, so the caller words the error. isStoredDate is a shortcut on raw bytes and must
 * agree with what stored writes.
 */
#include "Nls.h"

#include <QDate>
#include <QTime>

namespace orvek::server {
namespace {

// Reads a run of exactly `count` digits (or 1..count when `atLeastOne`) at pos.
std::optional<int> digits(QStringView text, qsizetype& pos, int count, bool atLeastOne = false)
{
    int value = 0;
    int read = 0;
    // isDigit also accepts digits of other scripts; the limit of 128 keeps the subtraction of '0'
    // valid.
    while (read < count && pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 128) {
        value = value * 10 + (text[pos].unicode() - '0');
        ++pos;
        ++read;
    }
    if (read == count || (atLeastOne && read > 0))
        return value;
    return std::nullopt;
}

// Advances pos only on a match, so a caller can try one separator and then another at the same
// place.
bool expect(QStringView text, qsizetype& pos, QChar c)
{
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// Optional " hh:mm[:ss]" (or "Thh:mm[:ss]" in ISO) up to the end of the text.
std::optional<QTime> timePart(QStringView text, qsizetype pos, bool allowT)
{
    // A date without a time counts as midnight, which stored then leaves out of the text.
    if (pos == text.size())
        return QTime(0, 0);
    if (!(expect(text, pos, u' ') || (allowT && expect(text, pos, u'T'))))
        return std::nullopt;
    const auto h = digits(text, pos, 2, true);
    if (!h || !expect(text, pos, u':'))
        return std::nullopt;
    const auto m = digits(text, pos, 2);
    if (!m)
        return std::nullopt;
    int s = 0;
    if (expect(text, pos, u':')) {
        const auto sec = digits(text, pos, 2);
        if (!sec)
            return std::nullopt;
        s = *sec;
    }
    // Anything after the time makes the whole text invalid, so "2024-03-05 10:20x" is refused
    // rather than cut.
    if (pos != text.size())
        return std::nullopt;
    const QTime t(*h, *m, s);
    return t.isValid() ? std::optional(t) : std::nullopt;
}

std::optional<QString> stored(int y, int mo, int d, const std::optional<QTime>& time)
{
    // The digit runs only bound the length of each part; this is where 31 February is refused. An
    // empty time means that timePart failed, not that there was no time.
    const QDate date(y, mo, d);
    if (!date.isValid() || !time)
        return std::nullopt;
    QString text = date.toString(u"yyyy-MM-dd");
    if (*time != QTime(0, 0))
        text += time->toString(u" HH:mm:ss");
    return text;
}

std::optional<QString> isoDate(QStringView text)
{
    qsizetype pos = 0;
    const auto y = digits(text, pos, 4);
    if (!y || !expect(text, pos, u'-'))
        return std::nullopt;
    const auto mo = digits(text, pos, 2);
    if (!mo || !expect(text, pos, u'-'))
        return std::nullopt;
    const auto d = digits(text, pos, 2);
    if (!d)
        return std::nullopt;
    return stored(*y, *mo, *d, timePart(text, pos, true));
}

// Day and month may have one digit, unlike in ISO: "5/3/2024 7:05" gives "2024-03-05 07:05:00".
std::optional<QString> dayMonthYearDate(QStringView text)
{
    qsizetype pos = 0;
    const auto d = digits(text, pos, 2, true);
    if (!d || !expect(text, pos, u'/'))
        return std::nullopt;
    const auto mo = digits(text, pos, 2, true);
    if (!mo || !expect(text, pos, u'/'))
        return std::nullopt;
    const auto y = digits(text, pos, 4);
    if (!y)
        return std::nullopt;
    return stored(*y, *mo, *d, timePart(text, pos, false));
}

}  // namespace

// Rewrites the text with a decimal point and lets Qt convert it. With a comma as separator
// "-12,50" becomes "-12.50" and gives the double -12.5, while "1.234,5" stops at the point and is
// refused.
std::optional<Number> parseNumber(QStringView text, const NlsSettings& nls)
{
    const QStringView t = text.trimmed();
    QString plain;  // C-locale form for the conversion
    plain.reserve(t.size());
    qsizetype pos = 0;
    if (pos < t.size() && (t[pos] == u'+' || t[pos] == u'-'))
        plain += t[pos++];
    qsizetype mantissaDigits = 0;
    bool fraction = false;
    for (; pos < t.size(); ++pos) {
        const QChar c = t[pos];
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            plain += c;
            ++mantissaDigits;
        } else if (c == nls.decimalSeparator && !fraction) {
            plain += u'.';
            fraction = true;
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    bool exponent = false;
    if (pos < t.size() && (t[pos] == u'e' || t[pos] == u'E')) {
        exponent = true;
        plain += u'e';
        ++pos;
        if (pos < t.size() && (t[pos] == u'+' || t[pos] == u'-'))
            plain += t[pos++];
        const qsizetype start = pos;
        while (pos < t.size() && t[pos].unicode() >= '0' && t[pos].unicode() <= '9')
            plain += t[pos++];
        if (pos == start)
            return std::nullopt;
    }
    if (pos != t.size())
        return std::nullopt;
    bool ok = false;
    // Plain digits stay an exact integer. Beyond the range of qint64 the conversion fails and the
    // value falls through to a double, with its loss of precision.
    if (!fraction && !exponent) {
        const qint64 whole = plain.toLongLong(&ok);
        if (ok)
            return Number(whole);
    }
    const double value = plain.toDouble(&ok);
    return ok ? std::optional(Number(value)) : std::nullopt;
}

bool isStoredDate(const char* text, int length)
{
    if (length != 10 && length != 19)
        return false;
    // The first 10 characters of the layout also serve the form without a time.
    const char* layout = "dddd-dd-dd dd:dd:dd";
    for (int i = 0; i < length; ++i)
        if (layout[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != layout[i])
            return false;
    const auto number = [text](int at, int width) {
        int value = 0;
        for (int i = at; i < at + width; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    // The layout only proves that these are digits, which number relies on; the ranges of month,
    // day and time still need checking.
    if (!QDate::isValid(number(0, 4), number(5, 2), number(8, 2)))
        return false;
    if (length == 10)
        return true;
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    return time.isValid() && time != QTime(0, 0);  // midnight is stored without the time
}

std::optional<QString> parseDate(QStringView text, const NlsSettings& nls)
{
    const QStringView t = text.trimmed();
    // The two forms cannot be confused: ISO needs four digits and a dash where the other has at
    // most two digits and a slash.
    if (auto iso = isoDate(t))
        return iso;
    if (nls.dayMonthYearDates)
        return dayMonthYearDate(t);
    return std::nullopt;
}

}  // namespace orvek::server

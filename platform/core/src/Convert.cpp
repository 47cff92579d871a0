/*
 * Converts text typed by a user into integers, floating-point numbers, dates and date-times. The
 * public functions trim the text and hand it to helpers that check its whole shape before any
 * value is used. Most helpers report failure as an empty optional, which lets strToInt throw where
 * strToIntDef returns its fallback from the same parse. Separators and field order come from the
 * FormatSettings passed in, and error messages quote the text as typed, not the trimmed copy.
 */
#include "core/Errors.h"
#include "core/Format.h"

#include <charconv>
#include <climits>
#include <optional>
#include <string>

namespace core {

namespace {

// ASCII digits only: QChar::isDigit also accepts digits of other scripts, which from_chars would
// refuse.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Counts the digits in a row starting at i. An i at or past the end gives 0, so callers may look
// beyond a trailing separator without a check of their own.
qsizetype digitsFrom(const QString& text, qsizetype i)
{
    qsizetype n = 0;
    while (i + n < text.size() && isDigit(text[i + n]))
        ++n;
    return n;
}

std::optional<long long> parseInteger(const QString& text)
{
    const QString t = trimControl(text);
    const bool sign = t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'));
    const qsizetype start = sign ? 1 : 0;
    // The first test refuses empty text and a lone sign; the second refuses anything but digits
    // after the sign, such as "12a" or "1 2".
    if (t.size() == start || digitsFrom(t, start) != t.size() - start)
        return std::nullopt;
    // from_chars takes a minus sign but no plus
    const std::string ascii = t.mid(t.startsWith(QLatin1Char('+')) ? 1 : 0).toStdString();
    long long value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // The shape is already known to be good, so what fails here is a number beyond 64 bits.
    if (error != std::errc() || end != ascii.data() + ascii.size())
        return std::nullopt;
    return value;
}

[[noreturn]] void notInteger(const QString& text)
{
    throw ConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
}

[[noreturn]] void notNumber(const QString& text)
{
    throw ConvertError(QStringLiteral("'%1' não é um valor numérico válido").arg(text));
}

// [sign] digits [separator digits] [E [sign] digits], at least one mantissa digit.
bool isFloatText(const QString& t, QChar decimalSeparator)
{
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    // Digits on both sides of the separator are counted together, so "5," and ",5" pass while ","
    // alone does not.
    qsizetype mantissa = digitsFrom(t, i);
    i += mantissa;
    if (i < t.size() && t[i] == decimalSeparator) {
        const qsizetype fraction = digitsFrom(t, i + 1);
        mantissa += fraction;
        i += 1 + fraction;
    }
    if (mantissa == 0)
        return false;
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            ++i;
        const qsizetype exponent = digitsFrom(t, i);
        // An exponent mark needs at least one digit: "1e" and "1e+" are refused.
        if (exponent == 0)
            return false;
        i += exponent;
    }
    // Leftover characters make the text invalid. Thousands separators are not accepted: with ','
    // as the decimal, "1.234,5" stops at the '.' and fails.
    return i == t.size();
}

// A year of two digits falls within fifty years of the current one.
int fullYear(int year, qsizetype digits)
{
    if (digits != 2)
        return year;
    // The pivot is the earliest year allowed. In 2030 it is 1980: 80 becomes 1980, while 79 first
    // becomes 1979, falls below the pivot and moves to 2079.
    const int pivot = QDate::currentDate().year() - 50;
    year += pivot / 100 * 100;
    return year < pivot ? year + 100 : year;
}

// The d, m and y fields in the order the short date format writes them.
QString fieldOrder(const QString& shortDateFormat)
{
    // Keeps the first appearance of each letter, so "yyyy-mm-dd" gives "ymd". A format that lacks
    // one of the three falls back to day, month, year, so the result has three letters whatever
    // the format and parseDate can index it freely.
    QString order;
    for (const QChar c : shortDateFormat) {
        const QChar lower = c.toLower();
        if ((lower == QLatin1Char('d') || lower == QLatin1Char('m') || lower == QLatin1Char('y'))
            && !order.contains(lower))
            order += lower;
    }
    return order.size() == 3 ? order : QStringLiteral("dmy");
}

std::optional<QDate> parseDate(const QString& t, const FormatSettings& fs)
{
    const QStringList parts = t.split(fs.dateSeparator);
    const QString order = fieldOrder(fs.shortDateFormat);
    if (parts.size() != 3)
        return std::nullopt;
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        const QString& part = parts[i];
        const bool isYear = order[i] == QLatin1Char('y');
        // A year takes two or four digits, day and month one or two. With the digit check below,
        // toInt cannot fail or overflow.
        const bool sizeOk =
            isYear ? part.size() == 2 || part.size() == 4 : part.size() == 1 || part.size() == 2;
        if (!sizeOk || digitsFrom(part, 0) != part.size())
            return std::nullopt;
        const int value = part.toInt();
        if (isYear)
            year = fullYear(value, part.size());
        else if (order[i] == QLatin1Char('m'))
            month = value;
        else
            day = value;
    }
    // QDate judges the combination, so 31/02 is refused here although each field is well formed.
    const QDate date(year, month, day);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// h:n or h:n:s, each field of one or two digits.
std::optional<QTime> parseTime(const QString& t, const FormatSettings& fs)
{
    const QStringList parts = t.split(fs.timeSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    // Seconds stay 0 when the text has only hours and minutes.
    int fields[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part.isEmpty() || part.size() > 2 || digitsFrom(part, 0) != part.size())
            return std::nullopt;
        fields[i] = part.toInt();
    }
    // Out-of-range fields such as hour 24 or minute 60 are caught by QTime, not by the digit
    // checks.
    const QTime time(fields[0], fields[1], fields[2]);
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

}  // namespace

int strToInt(const QString& text)
{
    const auto value = parseInteger(text);
    // parseInteger works in 64 bits, so "2147483648" parses but must be refused before the cast to
    // int.
    if (!value || *value < INT_MIN || *value > INT_MAX)
        notInteger(text);
    return static_cast<int>(*value);
}

long long strToInt64(const QString& text)
{
    const auto value = parseInteger(text);
    if (!value)
        notInteger(text);
    return *value;
}

int strToIntDef(const QString& text, int fallback)
{
    const auto value = parseInteger(text);
    // The fallback also covers a valid integer that does not fit an int.
    return value && *value >= INT_MIN && *value <= INT_MAX ? static_cast<int>(*value) : fallback;
}

double strToFloat(const QString& text, const FormatSettings& fs)
{
    QString t = trimControl(text);
    if (!isFloatText(t, fs.decimalSeparator))
        notNumber(text);
    // from_chars knows only '.' and takes no leading plus, so "+1,5" becomes "1.5". This must
    // follow isFloatText, which checks against the user's separator and lets at most one through.
    t.replace(fs.decimalSeparator, QLatin1Char('.'));
    if (t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    const std::string ascii = t.toStdString();
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // Well-formed text can still fail here when its value is out of a double's range, as with
    // "1e999".
    if (error != std::errc() || end != ascii.data() + ascii.size())
        notNumber(text);
    return value;
}

DateTime strToDate(const QString& text, const FormatSettings& fs)
{
    const auto date = parseDate(trimControl(text), fs);
    if (!date)
        throw ConvertError(QStringLiteral("'%1' não é uma data válida").arg(text));
    return DateTime::fromDate(*date);
}

DateTime strToDateTime(const QString& text, const FormatSettings& fs)
{
    const QString t = trimControl(text);
    // The first blank ends the date. Without one the time is midnight; otherwise the rest is
    // trimmed again, so several blanks before the time are accepted.
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    const auto date = parseDate(blank < 0 ? t : t.left(blank), fs);
    const auto time =
        blank < 0 ? std::optional<QTime>(QTime(0, 0)) : parseTime(trimControl(t.mid(blank)), fs);
    if (!date || !time)
        throw ConvertError(QStringLiteral("'%1' não é uma data e hora válida").arg(text));
    return DateTime::fromDateTime(*date, *time);
}

}  // namespace core

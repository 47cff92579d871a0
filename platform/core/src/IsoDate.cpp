/*
 * Parses "yyyy-MM-dd", optionally followed by a space or 'T' and "HH:mm:ss" with one to nine
 * fraction digits, into a DateTime day count. A mismatch returns false and leaves the caller's
 * value untouched, since it is assigned only at the end.
 */
#include "core/IsoDate.h"

#include <QDate>

namespace core {

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Reads exactly `count` decimal digits at `pos`.
bool digits(const QString& s, int pos, int count, int& out)
{
    if (pos + count > s.size())
        return false;
    out = 0;
    for (int i = pos; i < pos + count; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        out = out * 10 + (s.at(i).unicode() - '0');
    }
    return true;
}

QChar charAt(const QString& s, int pos)
{
    // Past the end this gives a null character, which matches no separator, so short text fails
    // without an out-of-range read.
    return pos < s.size() ? s.at(pos) : QChar();
}

}  // namespace

bool parseIso(const QString& text, DateTime& out)
{
    int year = 0, month = 0, day = 0;
    if (!digits(text, 0, 4, year) || charAt(text, 4) != u'-' || !digits(text, 5, 2, month)
        || charAt(text, 7) != u'-' || !digits(text, 8, 2, day))
        return false;
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    double seconds = 0.0;
    // Exactly ten characters are a date alone, which means midnight.
    if (text.size() > 10) {
        int hour = 0, minute = 0, second = 0;
        if ((text.at(10) != u' ' && text.at(10) != u'T') || !digits(text, 11, 2, hour)
            || charAt(text, 13) != u':' || !digits(text, 14, 2, minute) || charAt(text, 16) != u':'
            || !digits(text, 17, 2, second) || hour > 23 || minute > 59 || second > 59)
            return false;
        seconds = hour * 3600.0 + minute * 60.0 + second;
        if (text.size() > 19) {
            int fractionDigits = text.size() - 20;
            int ignored = 0;
            if (text.at(19) != u'.' || fractionDigits < 1 || fractionDigits > 9
                || !digits(text, 20, fractionDigits, ignored))
                return false;
            seconds += text.mid(19).toDouble();
        }
    }
    // Before the epoch the time still counts forward from the day's start.
    const double whole = DateTime::fromDate(date).days();
    const double fraction = seconds / kSecondsPerDay;
    // 29/12/1899 06:00 has whole -1 and fraction 0.25 and is stored as -1.25, not -0.75.
    out = DateTime(whole < 0 ? whole - fraction : whole + fraction);
    return true;
}

}  // namespace core

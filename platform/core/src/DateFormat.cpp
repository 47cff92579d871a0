/*
 * Writes a DateTime as text by following a mask. formatDateTime builds a DateWriter, which splits
 * the value into date and time once, then scans the mask and appends each piece to a single output
 * string. dateToStr and dateTimeToStr only choose the mask. A value outside QDate's range gives
 * empty text instead of an error.
 */
#include "core/Format.h"

namespace core {

namespace {

// Appends value in decimal, zero-padded to width: a report formats a date on every row.
void appendPadded(QString& out, int value, int width)
{
    // Years before 1 are negative in QDate, and the digit loop below relies on non-negative
    // remainders.
    if (value < 0) {
        out += QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
        return;
    }
    // An int has at most ten digits. They are collected last digit first and written out
    // backwards: 7 at width 2 stores one digit, adds one '0' and gives "07".
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = count; i < width; ++i)
        out += QLatin1Char('0');
    while (count > 0)
        out += QLatin1Char(digits[--count]);
}

QString nameAt(const QStringList& names, int index)
{
    // A name list shorter than expected yields empty text, not an out-of-range access.
    return index >= 0 && index < names.size() ? names[index] : QString();
}

// Holds the settings by reference, so they must outlive the writer.
class DateWriter {
public:
    DateWriter(DateTime value, const FormatSettings& fs) : date_(value.date()), time_(value.time()), fs_(fs)
    {}

    bool valid() const { return date_.isValid(); }

    void write(const QString& mask)
    {
        QChar lastLetter;  // 'm' right after an hour token means minutes
        for (qsizetype i = 0; i < mask.size();) {
            const QChar c = mask[i];
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                const qsizetype end = mask.indexOf(c, i + 1);
                // An unclosed quote takes the rest of the mask as literal; stop + 1 then lies past
                // the end and finishes the loop.
                const qsizetype stop = end < 0 ? mask.size() : end;
                out_ += QStringView(mask).mid(i + 1, stop - i - 1);
                i = stop + 1;
                continue;
            }
            const QChar lower = c.toLower();
            // Letters are grouped into runs regardless of case, while any other character is a
            // token by itself.
            qsizetype run = 1;
            if (lower.isLetter())
                while (i + run < mask.size() && mask[i + run].toLower() == lower)
                    ++run;
            token(lower, QStringView(mask).mid(i, run), static_cast<int>(run),
                  lastLetter == QLatin1Char('h'));
            // Separators and quoted text leave lastLetter alone, so the "mm" in "hh:mm" still
            // follows the hour. In "hh:nn mm" the 'n' comes between, and "mm" is the month.
            if (lower.isLetter())
                lastLetter = lower;
            i += run;
        }
    }

    const QString& text() const { return out_; }

private:
    void token(QChar lower, QStringView original, int run, bool afterHour)
    {
        switch (lower.unicode()) {
        case 'd':
            if (run <= 2)
                appendPadded(out_, date_.day(), run);
            else
                out_ += nameAt(run == 3 ? fs_.shortDayNames : fs_.longDayNames, date_.dayOfWeek() % 7);
            return;
        case 'm':
            if (afterHour && run <= 2)
                appendPadded(out_, time_.minute(), run);
            else if (run <= 2)
                appendPadded(out_, date_.month(), run);
            else
                out_ += nameAt(run == 3 ? fs_.shortMonthNames : fs_.longMonthNames, date_.month() - 1);
            return;
        case 'y':
            // One or two letters give two digits (2005 as "05"), three or more give at least four.
            appendPadded(out_, run <= 2 ? date_.year() % 100 : date_.year(), run <= 2 ? 2 : 4);
            return;
        case 'h':
            appendPadded(out_, time_.hour(), run >= 2 ? 2 : 1);
            return;
        case 'n':
            appendPadded(out_, time_.minute(), run >= 2 ? 2 : 1);
            return;
        case 's':
            appendPadded(out_, time_.second(), run >= 2 ? 2 : 1);
            return;
        case 'z':
            appendPadded(out_, time_.msec(), run >= 3 ? 3 : 1);
            return;
        case 'c':
            write(fs_.shortDateFormat);
            // Milliseconds count too: half a second past midnight still writes the time, as
            // "00:00:00" with the default format.
            if (time_.msecsSinceStartOfDay() != 0) {
                out_ += QLatin1Char(' ');
                write(fs_.longTimeFormat);
            }
            return;
        case '/':
            out_ += fs_.dateSeparator;
            return;
        case ':':
            out_ += fs_.timeSeparator;
            return;
        default:
            // Unknown characters are copied from the mask itself, keeping the case that lower has
            // lost.
            out_ += original;
        }
    }

    QDate date_;
    QTime time_;
    const FormatSettings& fs_;
    QString out_;
};

}  // namespace

QString formatDateTime(const QString& mask, DateTime value, const FormatSettings& fs)
{
    DateWriter writer(value, fs);
    if (!writer.valid())
        return {};
    writer.write(mask);
    return writer.text();
}

QString dateToStr(DateTime value, const FormatSettings& fs)
{
    return formatDateTime(fs.shortDateFormat, value, fs);
}

// The time is left out at midnight, as the short form of a date-time reads.
QString dateTimeToStr(DateTime value, const FormatSettings& fs)
{
    return formatDateTime(QStringLiteral("c"), value, fs);
}

}  // namespace core

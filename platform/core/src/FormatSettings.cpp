/*
 * Supplies the separators, date mask and names that number and date formatting use. fromLocale
 * starts from the built-in defaults and replaces what the locale gives in usable form.
 * formatSettings holds the one shared instance, chosen from the system locale on first use.
 */
#include "core/Format.h"

namespace core {

namespace {

// Turns a Qt date pattern ("dd/MM/yyyy", "M/d/yy") into the d/m/y mask the
// conversions use, with '/' standing for the locale's separator.
QString shortDateMask(const QString& qtPattern, QChar* separator)
{
    QString mask;
    for (const QChar c : qtPattern) {
        if (c == QLatin1Char('d') || c == QLatin1Char('y'))
            mask += c;
        else if (c == QLatin1Char('M'))
            mask += QLatin1Char('m');
        else if (!c.isLetter() && !c.isSpace()) {
            // Adjacent separators become one and spaces are dropped: "d. M. yyyy" gives "d/m/yyyy"
            // with '.' as the separator.
            if (!mask.endsWith(QLatin1Char('/')))
                mask += QLatin1Char('/');
            if (separator->isNull())
                *separator = c;
        }
    }
    return mask;
}

QChar firstSeparator(const QString& qtPattern)
{
    for (const QChar c : qtPattern)
        if (!c.isLetter() && !c.isSpace())
            return c;
    return {};
}

// The list counts from zero while Qt counts from one, so entry 0 is January or Sunday.
QStringList names(const QLocale& locale, int count, bool months, QLocale::FormatType format)
{
    QStringList list;
    for (int i = 1; i <= count; ++i) {
        if (months)
            list << locale.standaloneMonthName(i, format);
        else  // Qt numbers days from Monday (1) to Sunday (7); ours start on Sunday
            list << locale.standaloneDayName(i == 1 ? 7 : i - 1, format);
    }
    return list;
}

}  // namespace

FormatSettings FormatSettings::brazilian()
{
    return FormatSettings{};
}

FormatSettings FormatSettings::fromLocale(const QLocale& locale)
{
    FormatSettings fs;
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    if (!decimal.isEmpty())
        fs.decimalSeparator = decimal.front();
    // An empty group separator is stored as a null character, not replaced by the default; number
    // formatting then writes no grouping.
    fs.thousandSeparator = group.isEmpty() ? QChar() : group.front();

    QChar dateSeparator;
    const QString mask = shortDateMask(locale.dateFormat(QLocale::ShortFormat), &dateSeparator);
    // A mask lacking day, month or year is dropped and the default one stays.
    if (mask.contains(QLatin1Char('d')) && mask.contains(QLatin1Char('m')) && mask.contains(QLatin1Char('y')))
        fs.shortDateFormat = mask;
    if (!dateSeparator.isNull())
        fs.dateSeparator = dateSeparator;
    const QChar timeSeparator = firstSeparator(locale.timeFormat(QLocale::LongFormat));
    if (!timeSeparator.isNull())
        fs.timeSeparator = timeSeparator;

    fs.shortMonthNames = names(locale, 12, true, QLocale::ShortFormat);
    fs.longMonthNames = names(locale, 12, true, QLocale::LongFormat);
    fs.shortDayNames = names(locale, 7, false, QLocale::ShortFormat);
    fs.longDayNames = names(locale, 7, false, QLocale::LongFormat);
    return fs;
}

// Returns a reference to the shared object, so a change made through it affects later formatting
// everywhere. No lock guards such changes.
FormatSettings& formatSettings()
{
    static FormatSettings settings = [] {
        const QLocale system = QLocale::system();
        // The bare "C" locale carries no regional choice, so the Brazilian defaults are used.
        return system.language() == QLocale::C ? FormatSettings::brazilian()
                                               : FormatSettings::fromLocale(system);
    }();
    return settings;
}

}  // namespace core

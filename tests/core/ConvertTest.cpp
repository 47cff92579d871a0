/*
 * Checks how text becomes integers, doubles, dates and date-times, and how a refusal is worded.
 * Good text is compared with the parsed value. Bad text goes through convertError, which turns the
 * thrown ConvertError into its message, so the exact sentence with the untouched input inside it
 * can be compared. Parsers that depend on separators or field order take a FormatSettings, and
 * some tests copy the Brazilian one and change a single field to show that this field decides. The
 * last tests cover ASCII case mapping, trimming and settings built from a QLocale.
 */
#include "core/Errors.h"
#include "core/Format.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using core::DateTime;
using core::FormatSettings;

// Runs f and returns the message of the ConvertError it raised ("" when none).
QString convertError(const std::function<void()>& f)
{
    try {
        // Any exception other than ConvertError passes through and fails the running test.
        f();
    } catch (const core::ConvertError& e) {
        return e.message();
    }
    // Reached only when f did not throw. An empty message never equals an expected sentence, so
    // bad text that gets accepted fails the comparison.
    return {};
}

TEST(StrToInt, GoodText)
{
    EXPECT_EQ(core::strToInt(QStringLiteral("15")), 15);
    EXPECT_EQ(core::strToInt(QStringLiteral("  -42 ")), -42);
    EXPECT_EQ(core::strToInt(QStringLiteral("+7")), 7);
    EXPECT_EQ(core::strToInt(QStringLiteral("\t2147483647\n")), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the plain literal would
    // have a wider type than the result.
    EXPECT_EQ(core::strToInt(QStringLiteral("-2147483648")), -2147483647 - 1);
    EXPECT_EQ(core::strToInt64(QStringLiteral("9223372036854775807")), 9223372036854775807LL);
}

TEST(StrToInt, BadTextNamesTheText)
{
    // Blanks are skipped around a number but not inside it ("1 2"), and one sign is the limit.
    // 2147483648 is one above the int maximum and must be refused, not wrapped. The last entry
    // holds Arabic-Indic digits, which Unicode classes as digits but the parser must not accept.
    for (const char* text : {"abc", "", " ", "1.5", "1 2", "--1", "+-1", "-", "12a", "2147483648", "١٢"}) {
        const QString t = QString::fromUtf8(text);
        EXPECT_EQ(convertError([&] { core::strToInt(t); }),
                  QStringLiteral("'%1' não é um valor inteiro válido").arg(t))
            << text;
    }
    // One above the 64-bit maximum gives the same wording as the int version.
    EXPECT_EQ(convertError([] { core::strToInt64(QStringLiteral("9223372036854775808")); }),
              QStringLiteral("'9223372036854775808' não é um valor inteiro válido"));
}

TEST(StrToIntDef, FallbackOnlyWhenTextIsBad)
{
    EXPECT_EQ(core::strToIntDef(QStringLiteral("2"), 1), 2);
    EXPECT_EQ(core::strToIntDef(QStringLiteral(""), 1), 1);
    EXPECT_EQ(core::strToIntDef(QStringLiteral("x"), 1), 1);
    // Overflow counts as bad text, so the fallback comes back instead of a clipped number.
    EXPECT_EQ(core::strToIntDef(QStringLiteral("99999999999"), 1), 1);
}

TEST(StrToFloat, GoodAndBadText)
{
    const FormatSettings br = FormatSettings::brazilian();
    EXPECT_DOUBLE_EQ(core::strToFloat(QStringLiteral(" 1234,5 "), br), 1234.5);
    // Digits may be missing on one side of the separator, as here and in "3,", but not on both: a
    // lone "," is among the refused texts below.
    EXPECT_DOUBLE_EQ(core::strToFloat(QStringLiteral("-,5"), br), -0.5);
    EXPECT_DOUBLE_EQ(core::strToFloat(QStringLiteral("3,"), br), 3.0);
    EXPECT_DOUBLE_EQ(core::strToFloat(QStringLiteral("1,5E3"), br), 1500.0);
    EXPECT_DOUBLE_EQ(core::strToFloat(QStringLiteral("+2e-2"), br), 0.02);
    // Thousand separators are not skipped, so "1.234,5" is refused, and "1.5" fails because the
    // Brazilian decimal separator is a comma. "1e400" is beyond the range of a double and must
    // raise the error rather than give infinity.
    for (const char* text :
         {"x", "", "1.234,5", "1.5", ",", "1,5E", "1e400", "inf", "nan", "0x10", "1 000"}) {
        const QString t = QString::fromUtf8(text);
        EXPECT_EQ(convertError([&] { core::strToFloat(t, br); }),
                  QStringLiteral("'%1' não é um valor numérico válido").arg(t))
            << text;
    }
    // With only the decimal separator changed, the "1.5" refused above now reads as a number.
    FormatSettings us = br;
    us.decimalSeparator = QLatin1Char('.');
    EXPECT_DOUBLE_EQ(core::strToFloat(QStringLiteral("1.5"), us), 1.5);
}

// The text is in day, month, year order but the expected numbers run year, month, day, as
// DateTime::fromDate takes them: "05/03/2005" pairs with 2005, 3, 5.
struct DateTextCase {
    const char* text;
    int year, month, day;
};

// Test names show the case, not its bytes.
void PrintTo(const DateTextCase& c, std::ostream* out)
{
    *out << '"' << c.text << '"';
}

class StrToDateTable : public testing::TestWithParam<DateTextCase> {};

TEST_P(StrToDateTable, DayMonthYear)
{
    const DateTextCase& c = GetParam();
    EXPECT_EQ(core::strToDate(QString::fromUtf8(c.text), FormatSettings::brazilian()),
              DateTime::fromDate(c.year, c.month, c.day))
        << c.text;
}

// Two-digit years land in different centuries: 99 reads as 1999 and 05 as 2005. 30/12/1899 is day
// number 0 and still has to count as a real date.
INSTANTIATE_TEST_SUITE_P(
    Good, StrToDateTable,
    testing::Values(DateTextCase{"05/03/2005", 2005, 3, 5}, DateTextCase{"5/3/2005", 2005, 3, 5},
                    DateTextCase{" 29/02/2024 ", 2024, 2, 29}, DateTextCase{"01/01/99", 1999, 1, 1},
                    DateTextCase{"01/01/05", 2005, 1, 1}, DateTextCase{"30/12/1899", 1899, 12, 30}));

TEST(StrToDate, BadText)
{
    const FormatSettings br = FormatSettings::brazilian();
    // Besides impossible days such as 29/02 in a common year, the shape is strict: at most two
    // digits for the day, no three-digit year, the separator of the settings, and no time after
    // the date.
    for (const char* text : {"", "31/02/2023", "29/02/2023", "1/1", "01/13/2020", "001/01/2020", "01/01/205",
                             "01-01-2020", "01/01/2020 10:00", "aa/bb/cccc", "00/01/2020"}) {
        const QString t = QString::fromUtf8(text);
        EXPECT_EQ(convertError([&] { core::strToDate(t, br); }),
                  QStringLiteral("'%1' não é uma data válida").arg(t))
            << text;
    }
}

TEST(StrToDate, FollowsTheShortDateOrder)
{
    // Only the order in the mask changes here; the separator stays "/". "3/5/2005" is therefore 5
    // March, where the Brazilian order would give 3 May.
    FormatSettings us = FormatSettings::brazilian();
    us.shortDateFormat = QStringLiteral("m/d/yyyy");
    EXPECT_EQ(core::strToDate(QStringLiteral("3/5/2005"), us), DateTime::fromDate(2005, 3, 5));
    us.shortDateFormat = QStringLiteral("yyyy/mm/dd");
    EXPECT_EQ(core::strToDate(QStringLiteral("2005/03/05"), us), DateTime::fromDate(2005, 3, 5));
}

TEST(StrToDateTime, DateWithOptionalTime)
{
    const FormatSettings br = FormatSettings::brazilian();
    EXPECT_EQ(core::strToDateTime(QStringLiteral("05/03/2005 14:07:09"), br),
              DateTime::fromDateTime(QDate(2005, 3, 5), QTime(14, 7, 9)));
    // Seconds may be left out, the hour may have one digit, and more than one space may stand
    // between date and time.
    EXPECT_EQ(core::strToDateTime(QStringLiteral("05/03/2005  8:30"), br),
              DateTime::fromDateTime(QDate(2005, 3, 5), QTime(8, 30)));
    EXPECT_EQ(core::strToDateTime(QStringLiteral("05/03/2005"), br), DateTime::fromDate(2005, 3, 5));
    // A time needs at least hour and minute, stays below 24:00, and cannot stand without a date.
    // The message differs from the one strToDate raises.
    for (const char* text :
         {"05/03/2005 24:00", "05/03/2005 10", "05/03/2005 10:60", "05/03/2005 x", "10:00"}) {
        const QString t = QString::fromUtf8(text);
        EXPECT_EQ(convertError([&] { core::strToDateTime(t, br); }),
                  QStringLiteral("'%1' não é uma data e hora válida").arg(t))
            << text;
    }
}

TEST(FormatRoundTrip, DateTextReadsBackAsTheSameDay)
{
    // The Brazilian short date writes four-digit years, so 1900 does not pass through the
    // two-digit year rule on the way back. Day -700 is 29/01/1898, which covers dates before day
    // 0. The values are whole days because the date text carries no time.
    const FormatSettings br = FormatSettings::brazilian();
    for (const DateTime d :
         {DateTime::fromDate(1900, 1, 1), DateTime::fromDate(2024, 12, 31), DateTime(-700.0)})
        EXPECT_EQ(core::strToDate(core::dateToStr(d, br), br), d);
}

TEST(CaseRules, OnlyAsciiLettersChange)
{
    // Accented letters keep their case in both directions, so "ação" becomes "AçãO".
    EXPECT_EQ(core::upperAscii(QStringLiteral("ação é Ótima 1z")), QStringLiteral("AçãO é ÓTIMA 1Z"));
    EXPECT_EQ(core::lowerAscii(QStringLiteral("AÇÃO É Ótima")), QStringLiteral("aÇÃo É Ótima"));
}

TEST(CaseRules, TrimControlRemovesCodesUpTo32)
{
    // The space inside "ab c" stays, since only the ends are trimmed. The no-break space has code
    // 160, above the limit of 32, so it survives here although QString::trimmed would remove it.
    EXPECT_EQ(core::trimControl(QStringLiteral("\x01\t ab c\r\n ")), QStringLiteral("ab c"));
    EXPECT_EQ(core::trimControl(QStringLiteral("\u00a0x\u00a0")), QStringLiteral("\u00a0x\u00a0"));
    EXPECT_EQ(core::trimControl(QStringLiteral(" \t ")), QString());
}

struct LocaleCase {
    QLocale::Language language;
    QLocale::Territory territory;
    const char* shortDate;
    char decimal, date;
};

TEST(FormatSettings, FromLocale)
{
    // Qt writes the month as a capital M in its patterns, while the masks expected here are in
    // lower case, so fromLocale has to translate the pattern and not just copy it.
    const LocaleCase cases[] = {
        {QLocale::Portuguese, QLocale::Brazil, "dd/mm/yyyy", ',', '/'},
        {QLocale::English, QLocale::UnitedStates, "m/d/yy", '.', '/'},
        {QLocale::German, QLocale::Germany, "dd/mm/yy", ',', '.'},
    };
    for (const LocaleCase& c : cases) {
        const FormatSettings fs = FormatSettings::fromLocale(QLocale(c.language, c.territory));
        EXPECT_EQ(fs.shortDateFormat, QString::fromUtf8(c.shortDate)) << c.shortDate;
        EXPECT_EQ(fs.decimalSeparator, QLatin1Char(c.decimal));
        EXPECT_EQ(fs.dateSeparator, QLatin1Char(c.date));
        EXPECT_EQ(fs.longMonthNames.size(), 12);
        EXPECT_EQ(fs.shortDayNames.size(), 7);
    }
}

TEST(FormatSettings, BrazilianLocaleMatchesTheBuiltInSettings)
{
    const FormatSettings fs = FormatSettings::fromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const FormatSettings br = FormatSettings::brazilian();
    // The date pattern and the decimal and date separators for Brazil are already checked against
    // fixed values in the test above.
    EXPECT_EQ(fs.thousandSeparator, br.thousandSeparator);
    EXPECT_EQ(fs.longMonthNames, br.longMonthNames);
    EXPECT_EQ(fs.longDayNames, br.longDayNames);
}

}  // namespace

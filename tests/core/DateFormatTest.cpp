/*
 * Checks how masks turn a DateTime into text. A table runs many masks against one fixed moment, so
 * the expected strings differ only through the mask. Separate tests then cover changed separators,
 * the short forms, a moment before 30/12/1899 and a value too large to be a date.
 */
#include "core/Format.h"

#include <gtest/gtest.h>

namespace {

using core::DateTime;
using core::FormatSettings;

struct DateCase {
    const char* mask;
    const char* expected;
};

// Saturday 05/03/2005 14:07:09.045
DateTime sample()
{
    // Day, month, minute and second have one digit and the milliseconds two, so padded and plain
    // codes give different text: "d" gives 5 and "dd" gives 05, "z" gives 45 and "zzz" 045.
    return DateTime::fromDateTime(QDate(2005, 3, 5), QTime(14, 7, 9, 45));
}

// Test names show the mask, not the case's bytes.
void PrintTo(const DateCase& c, std::ostream* out)
{
    *out << '"' << c.mask << '"';
}

class FormatDateTimeTable : public testing::TestWithParam<DateCase> {};

TEST_P(FormatDateTimeTable, BrazilianSettings)
{
    EXPECT_EQ(core::formatDateTime(QString::fromUtf8(GetParam().mask), sample(), FormatSettings::brazilian()),
              QString::fromUtf8(GetParam().expected))
        << GetParam().mask;
}

// "mm" means the month in "dd/mm/yyyy" but the minute straight after an hour, so "hh:mm" gives
// 14:07 and not 14:03. Mask letters work in either case, and text in single or double quotes is
// copied as it stands.
INSTANTIATE_TEST_SUITE_P(Masks, FormatDateTimeTable,
                         testing::Values(DateCase{"dd/mm/yyyy", "05/03/2005"},
                                         DateCase{"dd/mm/yyyy hh:nn:ss", "05/03/2005 14:07:09"},
                                         DateCase{"d/m/yy", "5/3/05"}, DateCase{"DD/MM/YYYY", "05/03/2005"},
                                         DateCase{"ddd dddd", "sáb sábado"},
                                         DateCase{"mmm mmmm", "mar março"}, DateCase{"h:n:s", "14:7:9"},
                                         DateCase{"hh:mm", "14:07"}, DateCase{"z zzz", "45 045"},
                                         DateCase{"'dia' dd \"de\" mmmm", "dia 05 de março"},
                                         DateCase{"c", "05/03/2005 14:07:09"},
                                         DateCase{"yyyy-mm-dd", "2005-03-05"}));

TEST(FormatDateTime, SeparatorsComeFromTheSettings)
{
    // "/" and ":" in a mask stand for the separators of the settings, so changing these changes
    // the output under the same mask.
    FormatSettings fs = FormatSettings::brazilian();
    fs.dateSeparator = QLatin1Char('.');
    fs.timeSeparator = QLatin1Char('h');
    EXPECT_EQ(core::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), sample(), fs),
              QStringLiteral("05.03.2005 14h07"));
}

TEST(FormatDateTime, ShortForms)
{
    const FormatSettings br = FormatSettings::brazilian();
    const DateTime midnight = DateTime::fromDate(2024, 2, 29);
    EXPECT_EQ(core::dateToStr(sample(), br), QStringLiteral("05/03/2005"));
    EXPECT_EQ(core::dateTimeToStr(sample(), br), QStringLiteral("05/03/2005 14:07:09"));
    // At midnight the time is left out altogether, not written as 00:00:00.
    EXPECT_EQ(core::dateTimeToStr(midnight, br), QStringLiteral("29/02/2024"));
}

TEST(FormatDateTime, BeforeTheEpochTheFractionIsStillTheTime)
{
    // -1.25: the day before 30/12/1899, at 06:00
    EXPECT_EQ(core::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), DateTime(-1.25),
                                   FormatSettings::brazilian()),
              QStringLiteral("29/12/1899 06:00"));
}

TEST(FormatDateTime, UnrepresentableValueGivesEmptyText)
{
    // The failure shows as empty text, not as an exception.
    EXPECT_EQ(
        core::formatDateTime(QStringLiteral("dd/mm/yyyy"), DateTime(1e300), FormatSettings::brazilian()),
        QString());
}

}  // namespace

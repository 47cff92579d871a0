/*
 * Checks how numbers become text, with a mask through formatFloat and without one through
 * floatToStr and intToStr. Two tables run under the Brazilian settings: one pairs masks with
 * values, the other lists values in the general form with 15 significant digits. Single tests
 * cover other separators, NaN and infinity, and the largest magnitudes.
 */
#include "core/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>

namespace {

using core::formatFloat;
using core::FormatSettings;

struct FloatCase {
    // Up to three sections split by ";" serve positive, negative and zero values. With no negative
    // section, or an empty one, the first is used with a minus in front: "0.00;;'zero'" turns -2
    // into "-2,00". A filled negative section brings its own sign or brackets.
    const char* mask;
    // The section is chosen after rounding: -0.004 under two decimals becomes "0,00" without a
    // minus, and 0.001 takes the 'zero' section. Rounding works on the shortest decimal text of
    // the value, since the double nearest 2.675 lies slightly below it and would otherwise give
    // 2,67 instead of 2,68.
    double value;
    const char* expected;
};

// Test names show the case, not its bytes.
void PrintTo(const FloatCase& c, std::ostream* out)
{
    *out << '"' << c.mask << "\" " << std::setprecision(15) << c.value;
}

class FormatFloatTable : public testing::TestWithParam<FloatCase> {};

TEST_P(FormatFloatTable, BrazilianSettings)
{
    const FloatCase& c = GetParam();
    EXPECT_EQ(formatFloat(QString::fromUtf8(c.mask), c.value, FormatSettings::brazilian()),
              QString::fromUtf8(c.expected))
        << c.mask << " " << c.value;
}

// A comma turns on grouping wherever it stands among the digits, as in "Total:,0". Digits fill the
// mask from the right and step over literals, so "00-00" splits 1234 into "12-34". Integer digits
// beyond the mask are kept: "0000" prints 123456 whole. "#" drops a digit that is not needed, so 0
// gives empty text and 0.5 under "#.##" has nothing before the comma.
INSTANTIATE_TEST_SUITE_P(
    Masks, FormatFloatTable,
    testing::Values(
        // report columns
        FloatCase{"#,0.00;-#,0.00", 1234567.891, "1.234.567,89"}, FloatCase{"#,0.00;-#,0.00", -0.5, "-0,50"},
        FloatCase{"#,0.00;-#,0.00", 0, "0,00"}, FloatCase{"#,0.00;-#,0.00", 999.995, "1.000,00"},
        FloatCase{"#,0.00;-#,0.00", -0.004, "0,00"}, FloatCase{"#,0.000;(#,0.000)", -1234.5, "(1.234,500)"},
        FloatCase{"#,0.000;(#,0.000)", 1234.5, "1.234,500"}, FloatCase{"#,0.00;(#,0.00)", -0.001, "0,00"},
        FloatCase{"#,0.00;(#,0.00)", -1000000, "(1.000.000,00)"},
        // summary band
        FloatCase{"##,###,###,##0.00", 0, "0,00"},
        FloatCase{"##,###,###,##0.00", 12345678.9, "12.345.678,90"},
        FloatCase{"##,###,###,##0.00", -3, "-3,00"},
        FloatCase{"##,###,###,##0.00", 123456789012.345, "123.456.789.012,35"},
        FloatCase{"##,###,###,##0.00", 0.07, "0,07"},
        // rounding half away from zero on the decimal the user sees
        FloatCase{"0", 2.5, "3"}, FloatCase{"0", -2.5, "-3"}, FloatCase{"0", 0.4, "0"},
        FloatCase{"0.00", 2.675, "2,68"}, FloatCase{"0.00", 1.005, "1,01"}, FloatCase{"0.00", 0.125, "0,13"},
        FloatCase{"0.0", 9.96, "10,0"},
        // optional digits
        FloatCase{"0.##", 3.0, "3"}, FloatCase{"0.##", 3.1, "3,1"}, FloatCase{"#.##", 0.5, ",5"},
        FloatCase{"#", 0, ""}, FloatCase{"000", 7, "007"}, FloatCase{"0000", 123456, "123456"},
        // literals, quoted and plain, and grid footer masks
        FloatCase{"Total:,0", 1234, "Total:1.234"}, FloatCase{"Total:,0", 0, "Total:0"},
        FloatCase{"'R$ '#,0.00", 1500.5, "R$ 1.500,50"}, FloatCase{"\"a;b\"0", 5, "a;b5"},
        FloatCase{"0' un'", 12, "12 un"}, FloatCase{"00-00", 1234, "12-34"},
        // zero section and empty sections
        FloatCase{"0.00;(0.00);'zero'", 0, "zero"}, FloatCase{"0.00;(0.00);'zero'", 0.001, "zero"},
        FloatCase{"0.00;;'zero'", -2, "-2,00"}, FloatCase{"0.00;", -2, "-2,00"},
        // no mask: the general form
        FloatCase{"", 1.5, "1,5"}));

TEST(FormatFloat, UsesTheSettingsSeparators)
{
    // In the mask "," and "." keep their fixed meaning of grouping and decimal point. Only the
    // characters written out come from the settings.
    FormatSettings us = FormatSettings::brazilian();
    us.decimalSeparator = QLatin1Char('.');
    us.thousandSeparator = QLatin1Char(',');
    EXPECT_EQ(formatFloat(QStringLiteral("#,0.00;-#,0.00"), -1234567.891, us),
              QStringLiteral("-1,234,567.89"));
}

TEST(FormatFloat, NonFiniteValues)
{
    const FormatSettings br = FormatSettings::brazilian();
    // Values that are not finite ignore the mask and come out as fixed words.
    EXPECT_EQ(formatFloat(QStringLiteral("0.00"), std::numeric_limits<double>::quiet_NaN(), br),
              QStringLiteral("NAN"));
    EXPECT_EQ(formatFloat(QStringLiteral("0.00"), -INFINITY, br), QStringLiteral("-INF"));
}

TEST(FormatFloat, LargestValuesKeepEveryDigit)
{
    // 1e300 is a 1 followed by 300 further digits, so the length of 301 shows that a mask never
    // switches to an exponent.
    const QString text = formatFloat(QStringLiteral("0"), 1e300, FormatSettings::brazilian());
    EXPECT_EQ(text.size(), 301);
    EXPECT_TRUE(text.startsWith(QLatin1String("1000")));
}

struct GeneralCase {
    double value;
    const char* expected;
};

void PrintTo(const GeneralCase& c, std::ostream* out)
{
    *out << std::setprecision(15) << c.value;
}

class FloatToStrTable : public testing::TestWithParam<GeneralCase> {};

TEST_P(FloatToStrTable, FifteenSignificantDigits)
{
    EXPECT_EQ(core::floatToStr(GetParam().value, FormatSettings::brazilian()),
              QString::fromUtf8(GetParam().expected));
}

// Fifteen integer digits still print in full, while 1e15 needs sixteen and switches to an
// exponent. On the small side 0.0001 stays plain and 0.00001 becomes "1E-5". The exponent has no
// plus sign or padding, and trailing zeros are dropped.
INSTANTIATE_TEST_SUITE_P(General, FloatToStrTable,
                         testing::Values(GeneralCase{0, "0"}, GeneralCase{15, "15"},
                                         GeneralCase{-1.5, "-1,5"}, GeneralCase{0.1, "0,1"},
                                         GeneralCase{1.0 / 3.0, "0,333333333333333"},
                                         GeneralCase{123456789012345, "123456789012345"},
                                         GeneralCase{1e15, "1E15"}, GeneralCase{1.5e20, "1,5E20"},
                                         GeneralCase{0.0001, "0,0001"}, GeneralCase{0.00001, "1E-5"},
                                         GeneralCase{2.675, "2,675"}));

TEST(IntToStr, Extremes)
{
    // The size of this minimum does not fit a long long, so a conversion that negates first would
    // overflow.
    EXPECT_EQ(core::intToStr(std::numeric_limits<long long>::min()), QStringLiteral("-9223372036854775808"));
    EXPECT_EQ(core::intToStr(0), QStringLiteral("0"));
}

}  // namespace

/*
 * Checks how database values are written as text, read back and converted between kinds. Dates are
 * day counts from 1899-12-30 with the time as a fraction of a day, and the first tests send them
 * through ISO text and back. The later ones cover conversions that round, refuse or yield zero for
 * null, text under regional settings, and the passage to and from variants.
 */
#include "dbe/Value.h"

#include "core/Errors.h"
#include "core/Format.h"
#include "core/IsoDate.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

using dbe::Value;
using dbe::ValueType;

namespace {

// 10:30:15 is 37815 seconds, so 37815 / 86400 is added to the day number. Pass a time only for
// dates from 1899-12-30 on: with a negative day number the added fraction would count the wrong
// way.
core::DateTime moment(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return core::DateTime(core::DateTime::fromDate(y, mo, d).days() + (h * 3600 + mi * 60 + s) / 86400.0);
}

TEST(IsoText, WritesDateAloneAtMidnightAndSecondsOtherwise)
{
    struct Case {
        core::DateTime value;
        const char* text;
    };
    // The last input, -1.25, is day -1 plus a quarter of a day, hence 06:00 on the 29th and not
    // 18:00 on the 28th.
    const Case cases[] = {
        {moment(2024, 3, 5), "2024-03-05"},
        {moment(2024, 3, 5, 10, 30, 15), "2024-03-05 10:30:15"},
        {moment(1899, 12, 30), "1899-12-30"},
        {moment(999, 1, 2), "0999-01-02"},
        {moment(2024, 12, 31, 23, 59, 59), "2024-12-31 23:59:59"},
        // Half a second before midnight rounds to the next day.
        {core::DateTime(moment(2024, 12, 31).days() + 86399.6 / 86400.0), "2025-01-01"},
        // Before the epoch the fraction still counts forward within the day.
        {core::DateTime(-1.25), "1899-12-29 06:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dbe::isoText(c.value), QString::fromLatin1(c.text)) << c.text;
        core::DateTime back;
        ASSERT_TRUE(core::parseIso(QString::fromLatin1(c.text), back)) << c.text;
        // Texts are compared, not values, because the rounded case cannot return its original
        // fraction.
        EXPECT_EQ(dbe::isoText(back), QString::fromLatin1(c.text));
    }
}

TEST(ParseIso, AcceptsTheIsoFormsOnly)
{
    core::DateTime out;
    ASSERT_TRUE(core::parseIso(QStringLiteral("2024-02-29T08:00:00"), out));
    EXPECT_EQ(out, moment(2024, 2, 29, 8));
    ASSERT_TRUE(core::parseIso(QStringLiteral("2024-02-29 08:00:00.5"), out));
    EXPECT_DOUBLE_EQ(out.days(), moment(2024, 2, 29, 8).days() + 0.5 / 86400.0);
    ASSERT_TRUE(core::parseIso(QStringLiteral("2024-02-29 08:00:00.123456"), out));

    // The entries break rules such as two-digit months, real calendar days, hours below 24,
    // required seconds, digits after the point and no trailing space.
    for (const char* bad :
         {"", "abc", "2024-1-05", "2024-02-30", "2023-13-01", "2024-01-01 24:00:00", "2024-01-01 10:00",
          "2024-01-01 10:00:00.", "2024-01-01x10:00:00", "05/01/2024", "2024-01-01 10:00:00 "}) {
        EXPECT_FALSE(core::parseIso(QString::fromLatin1(bad), out)) << bad;
    }
}

TEST(Value, ConvertsBetweenKinds)
{
    EXPECT_EQ(Value::floating(2.6).toInt64(), 3);
    EXPECT_EQ(Value::text(QStringLiteral(" 42 ")).toInt64(), 42);
    EXPECT_EQ(Value().toInt64(), 0);
    EXPECT_DOUBLE_EQ(Value::text(QStringLiteral("1.5")).toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(Value::integer(7).toDouble(), 7.0);
    EXPECT_EQ(Value::text(QStringLiteral("2024-03-05 10:30:15")).toDateTime(),
              moment(2024, 3, 5, 10, 30, 15));
    EXPECT_EQ(Value::text(QStringLiteral("ação")).toBlob(), QByteArray("a\xc3\xa7\xc3\xa3o"));

    // A fraction in a number is rounded, as 2.6 to 3 above, but a fraction in text is an error.
    EXPECT_THROW(Value::text(QStringLiteral("4.2")).toInt64(), core::ConvertError);
    EXPECT_THROW(Value::text(QStringLiteral("1,5")).toDouble(), core::ConvertError);
    EXPECT_THROW(Value::text(QStringLiteral("05/03/2024")).toDateTime(), core::ConvertError);
    EXPECT_THROW(Value::blob("x").toInt64(), core::ConvertError);
    // 1e300 lies far beyond the 64-bit limit of about 9.2e18.
    EXPECT_THROW(Value::floating(1e300).toInt64(), core::ConvertError);
    EXPECT_THROW(Value::integer(1).toBlob(), core::ConvertError);
}

TEST(Value, TextFollowsTheSystemConversion)
{
    // The settings are shared beyond this test, so they are put back at the end. An ASSERT here
    // would return early on failure and leave the Brazilian format to later tests.
    const core::FormatSettings saved = core::formatSettings();
    core::formatSettings() = core::FormatSettings::brazilian();
    EXPECT_EQ(Value::integer(-42).toString(), QStringLiteral("-42"));
    EXPECT_EQ(Value::floating(1.5).toString(), QStringLiteral("1,5"));
    EXPECT_EQ(Value::dateTime(moment(2024, 3, 5)).toString(), QStringLiteral("05/03/2024"));
    EXPECT_EQ(Value::dateTime(moment(2024, 3, 5, 10, 30, 15)).toString(),
              QStringLiteral("05/03/2024 10:30:15"));
    EXPECT_EQ(Value::text(QStringLiteral(" a b ")).toString(), QStringLiteral(" a b "));
    EXPECT_EQ(Value().toString(), QString());
    core::formatSettings() = saved;
}

TEST(Value, TravelsAsVariant)
{
    EXPECT_EQ(Value::integer(5).toVariant().type(), core::varInteger);
    // Five billion exceeds the 32-bit maximum of 2147483647, so the wider variant type is needed.
    EXPECT_EQ(Value::integer(5'000'000'000).toVariant().type(), core::varInt64);
    EXPECT_EQ(Value::floating(0.5).toVariant().type(), core::varDouble);
    EXPECT_EQ(Value::currency(2.5).toVariant().type(), core::varCurrency);
    EXPECT_EQ(Value::dateTime(moment(2024, 1, 1)).toVariant().type(), core::varDate);
    EXPECT_EQ(Value::text(QStringLiteral("x")).toVariant().type(), core::varUString);
    EXPECT_TRUE(Value().toVariant().isNull());

    EXPECT_EQ(Value::fromVariant(core::Variant::fromSmallint(-3)), Value::integer(-3));
    EXPECT_EQ(Value::fromVariant(core::Variant::fromBoolean(true)), Value::integer(1));
    EXPECT_EQ(Value::fromVariant(core::Variant::fromDouble(0.25)), Value::floating(0.25));
    EXPECT_EQ(Value::fromVariant(core::Variant::fromCurrency(core::Currency::fromDouble(1.5))),
              Value::currency(1.5));
    EXPECT_EQ(Value::fromVariant(core::Variant::fromDate(moment(2024, 1, 1))),
              Value::dateTime(moment(2024, 1, 1)));
    EXPECT_EQ(Value::fromVariant(core::Variant::fromString(QStringLiteral("é"))),
              Value::text(QStringLiteral("é")));
    EXPECT_EQ(Value::fromVariant(core::Variant::null()), Value());
    // An empty variant becomes a null value just as an explicit null does.
    EXPECT_EQ(Value::fromVariant(core::Variant()), Value());
    EXPECT_THROW(Value::fromVariant(core::Variant::fromInteger(1).withFlags(core::varByRef)),
                 core::ConvertError);
}

}  // namespace

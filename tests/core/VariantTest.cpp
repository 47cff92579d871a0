/*
 * Checks how a variant reports its type, turns into text, numbers, dates and booleans, and refuses
 * what it can't convert. The tests build a value with a factory, read it back through a conversion
 * and compare the result or the error text, often from a table of cases. Text and number parsing
 * depend on format settings shared by the whole process, so the fixture installs the Brazilian
 * ones before a test and puts the earlier ones back after it. The last test covers the fixed-point
 * currency type that variants carry.
 */
#include "core/Variant.h"
#include "core/Errors.h"
#include "core/Format.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using core::Currency;
using core::DateTime;
using core::Variant;

// The module formats with the Brazilian settings; tests start from them.
class VariantTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The copy must come before the assignment: formatSettings() hands out the shared object
        // itself, so a copy taken afterwards would hold the Brazilian settings and TearDown would
        // restore nothing.
        saved_ = core::formatSettings();
        core::formatSettings() = core::FormatSettings::brazilian();
    }
    // GoogleTest calls this after a failed assertion too, so a separator changed inside a test
    // does not leak into the next one.
    void TearDown() override { core::formatSettings() = saved_; }

private:
    core::FormatSettings saved_;
};

// text and numeric are not opposites: a row may have both false, as empty, null, date and boolean
// do.
struct TypeCase {
    Variant value;
    std::uint16_t type;
    bool text;
    bool numeric;
};

TEST_F(VariantTest, TypeNumbersAndKinds)
{
    const TypeCase cases[] = {
        {Variant(), 0, false, false},
        {Variant::null(), 1, false, false},
        {Variant::fromSmallint(1), 2, false, true},
        {Variant::fromInteger(1), 3, false, true},
        {Variant::fromSingle(1), 4, false, true},
        {Variant::fromDouble(1), 5, false, true},
        {Variant::fromCurrency(Currency{1}), 6, false, true},
        {Variant::fromDate(DateTime(1)), 7, false, false},
        {Variant::fromOleStr(QStringLiteral("a")), 8, true, false},
        {Variant::fromBoolean(true), 11, false, false},
        {Variant::fromShortInt(1), 16, false, true},
        {Variant::fromByte(1), 17, false, true},
        {Variant::fromWord(1), 18, false, true},
        {Variant::fromLongWord(1), 19, false, true},
        {Variant::fromInt64(1), 20, false, true},
        {Variant::fromUInt64(1), 21, false, true},
        {Variant::fromString(QStringLiteral("a")), 256, true, false},
        {Variant::fromUString(QStringLiteral("a")), 258, true, false},
    };
    for (const TypeCase& c : cases) {
        EXPECT_EQ(c.value.type(), c.type);
        // The type number is streamed so that a failure names the row of the table it came from.
        EXPECT_EQ(c.value.isText(), c.text) << c.type;
        EXPECT_EQ(c.value.isNumeric(), c.numeric) << c.type;
    }
}

TEST_F(VariantTest, FlagsMakeANumberOfTheirOwn)
{
    // A flag is added to the base number: an integer is 3, so by-reference gives 0x4000 + 3 =
    // 0x4003 and array gives 0x2000 + 3 = 0x2003. Code that compares type() with 3 therefore
    // matches neither.
    const Variant byRef = Variant::fromInteger(15).withFlags(core::varByRef);
    EXPECT_EQ(byRef.type(), 0x4003);
    EXPECT_EQ(Variant::fromInteger(15).withFlags(core::varArray).type(), 0x2003);
    // Equality takes the flag into account, even though both sides hold 15.
    EXPECT_NE(byRef, Variant::fromInteger(15));
    // a by-reference value still converts as the value it refers to
    EXPECT_EQ(byRef.toString(), QStringLiteral("15"));
    // isText() looks past the by-reference flag, while type() keeps it.
    EXPECT_TRUE(Variant::fromUString(QStringLiteral("x")).withFlags(core::varByRef).isText());
    // An array flag has no such reading: the conversion throws instead of giving "15".
    EXPECT_THROW(Variant::fromInteger(15).withFlags(core::varArray).toString(), core::ConvertError);
}

struct TextCase {
    Variant value;
    const char* expected;
};

TEST_F(VariantTest, ToStringWithBrazilianSettings)
{
    // Currency holds ten-thousandths in an integer, so 12345000 is 1234.5 and -1 is -0.0001;
    // trailing zeros are dropped, as 20000 gives "2". The smallest 64-bit value is there because
    // it has no positive counterpart, so formatting by negating first would overflow. The sum 0.1
    // + 0.2 is slightly above 0.3 in binary and must still print "0,3". A date at midnight prints
    // without its time.
    const TextCase cases[] = {
        {Variant(), ""},
        {Variant::null(), ""},
        {Variant::fromSmallint(-32768), "-32768"},
        {Variant::fromInteger(15), "15"},
        {Variant::fromByte(255), "255"},
        {Variant::fromInt64(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {Variant::fromUInt64(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {Variant::fromDouble(1234.5), "1234,5"},
        {Variant::fromDouble(0.1 + 0.2), "0,3"},
        {Variant::fromSingle(0.1f), "0,1"},
        {Variant::fromCurrency(Currency{12345000}), "1234,5"},
        {Variant::fromCurrency(Currency{-1}), "-0,0001"},
        {Variant::fromCurrency(Currency{20000}), "2"},
        {Variant::fromCurrency(Currency{std::numeric_limits<std::int64_t>::min()}), "-922337203685477,5808"},
        {Variant::fromDate(DateTime::fromDate(2005, 3, 5)), "05/03/2005"},
        {Variant::fromDate(DateTime::fromDateTime(QDate(2005, 3, 5), QTime(8, 5))), "05/03/2005 08:05:00"},
        {Variant::fromBoolean(true), "True"},
        {Variant::fromBoolean(false), "False"},
        {Variant::fromString(QStringLiteral("Açúcar")), "Açúcar"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.value.toString(), QString::fromUtf8(c.expected)) << c.value.type();
}

TEST_F(VariantTest, ToStringFollowsTheCurrentDecimalSeparator)
{
    // Changes the shared settings in place; the conversions must read them at the time of the
    // call. TearDown undoes it.
    core::formatSettings().decimalSeparator = QLatin1Char('.');
    EXPECT_EQ(Variant::fromDouble(2.5).toString(), QStringLiteral("2.5"));
    EXPECT_EQ(Variant::fromCurrency(Currency::fromDouble(2.5)).toString(), QStringLiteral("2.5"));
}

TEST_F(VariantTest, NumericConversions)
{
    // Blanks around the digits are ignored.
    EXPECT_EQ(Variant::fromString(QStringLiteral(" 42 ")).toInt(), 42);
    EXPECT_EQ(Variant::fromDouble(2.5).toInt(), 2);  // half to even, as variants round
    EXPECT_EQ(Variant::fromDouble(3.5).toInt(), 4);
    // -1.5 lies halfway between -2 and -1, and the even neighbour is -2.
    EXPECT_EQ(Variant::fromCurrency(Currency::fromDouble(-1.5)).toInt64(), -2);
    EXPECT_EQ(Variant::fromBoolean(true).toInt(), 1);
    EXPECT_EQ(Variant::null().toInt(), 0);
    // The comma is the decimal separator of the settings that SetUp installed.
    EXPECT_DOUBLE_EQ(Variant::fromString(QStringLiteral("1,25")).toDouble(), 1.25);
    EXPECT_DOUBLE_EQ(Variant::fromDate(DateTime(2.5)).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(Variant().toDouble(), 0.0);
}

TEST_F(VariantTest, ConversionFailures)
{
    // Runs a conversion and returns the text of its error. When nothing is thrown the result is
    // "(no error)", so a missing failure shows up as an ordinary text mismatch. Another kind of
    // exception is not caught here and fails the test by itself.
    auto message = [](auto f) -> QString {
        try {
            f();
        } catch (const core::ConvertError& e) {
            return e.message();
        }
        return QStringLiteral("(no error)");
    };
    EXPECT_EQ(message([] { Variant::fromString(QStringLiteral("abc")).toInt(); }),
              QStringLiteral("'abc' não é um valor inteiro válido"));
    EXPECT_EQ(message([] { Variant::fromString(QStringLiteral("x")).toDouble(); }),
              QStringLiteral("'x' não é um valor numérico válido"));
    EXPECT_EQ(message([] { Variant::fromString(QStringLiteral("x")).toDateTime(); }),
              QStringLiteral("'x' não é uma data e hora válida"));
    // 1 << 40 is 1099511627776, beyond the 32-bit limit of 2147483647.
    EXPECT_EQ(message([] { Variant::fromInt64(1LL << 40).toInt(); }),
              QStringLiteral("Estouro ao converter variante do tipo (Int64) para o tipo (Integer)"));
    EXPECT_EQ(message([] { Variant::fromUInt64(std::numeric_limits<std::uint64_t>::max()).toInt64(); }),
              QStringLiteral("Estouro ao converter variante do tipo (UInt64) para o tipo (Int64)"));
    EXPECT_EQ(message([] { Variant::fromDouble(1e300).toInt64(); }),
              QStringLiteral("Estouro ao converter variante do tipo (Double) para o tipo (Int64)"));
    // A boolean converts to a number but not to a date, and the message speaks of an impossible
    // conversion, not of an overflow.
    EXPECT_EQ(message([] { Variant::fromBoolean(true).toDateTime(); }),
              QStringLiteral("Não foi possível converter variante do tipo (Boolean) para o tipo (Date)"));
    EXPECT_EQ(message([] { Variant::fromString(QStringLiteral("talvez")).toBool(); }),
              QStringLiteral("'talvez' não é um valor booleano válido"));
    // Scaling is what overflows: 1e16 times 10000 is 1e20, above the 64-bit limit of about 9.2e18.
    EXPECT_EQ(message([] { Currency::fromDouble(1e16); }),
              QStringLiteral("Estouro ao converter variante do tipo (Double) para o tipo (Currency)"));
}

TEST_F(VariantTest, DateAndBooleanConversions)
{
    const DateTime day = DateTime::fromDate(2005, 3, 5);
    // The day comes first in this format: 05/03 is 5 March, not 3 May.
    EXPECT_EQ(Variant::fromString(QStringLiteral("05/03/2005")).toDateTime(), day);
    EXPECT_EQ(Variant::fromDouble(day.days()).toDateTime(), day);
    EXPECT_TRUE(Variant::fromString(QStringLiteral("true")).toBool());
    EXPECT_FALSE(Variant::fromString(QStringLiteral("0")).toBool());
    // -1 counts as true, so the test for true is not a comparison with 1.
    EXPECT_TRUE(Variant::fromInteger(-1).toBool());
    EXPECT_FALSE(Variant::null().toBool());
}

TEST_F(VariantTest, CurrencyRoundsToFourDecimals)
{
    // 1.23456 times 10000 is 12345.6, which rounds to 12346.
    EXPECT_EQ(Currency::fromDouble(1.23456).scaled, 12346);
    // -0.00005 scales to -0.5 and gives -1. Half to even would give 0, so this rounding differs
    // from that of toInt(), where 2.5 becomes 2.
    EXPECT_EQ(Currency::fromDouble(-0.00005).scaled, -1);
    EXPECT_DOUBLE_EQ(Currency{12345}.toDouble(), 1.2345);
}

}  // namespace

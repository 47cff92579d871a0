/*
 * Implements a value that carries a type code beside its payload, and its conversions to text,
 * numbers, dates and booleans. The factory methods pair each code with one payload type: the
 * signed integers and the unsigned ones up to 32 bits share int64, and Single is held as a double.
 * The conversions strip the by-reference flag, refuse arrays, and switch on the code to read that
 * payload. Code and payload must therefore agree, or std::get throws. Text is converted by the
 * parsing functions, and failed conversions end in a ConvertError.
 */
#include "core/Variant.h"

#include "GeneralFloat.h"
#include "core/Errors.h"
#include "core/Format.h"

#include <cmath>
#include <limits>

namespace core {

namespace {

// A by-reference value converts as the value it refers to.
std::uint16_t kindOf(std::uint16_t type)
{
    // The array flag stays in the result, so callers can still test for it.
    return type & ~varByRef;
}

QString typeName(std::uint16_t type)
{
    // Tested first because the flag is combined with an element type. A by-reference code without
    // it matches no case below and shows as its number.
    if (type & varArray)
        return QStringLiteral("Array");
    switch (type) {
    case varEmpty:
        return QStringLiteral("Empty");
    case varNull:
        return QStringLiteral("Null");
    case varSmallint:
        return QStringLiteral("Smallint");
    case varInteger:
        return QStringLiteral("Integer");
    case varSingle:
        return QStringLiteral("Single");
    case varDouble:
        return QStringLiteral("Double");
    case varCurrency:
        return QStringLiteral("Currency");
    case varDate:
        return QStringLiteral("Date");
    case varOleStr:
        return QStringLiteral("OleStr");
    case varBoolean:
        return QStringLiteral("Boolean");
    case varShortInt:
        return QStringLiteral("ShortInt");
    case varByte:
        return QStringLiteral("Byte");
    case varWord:
        return QStringLiteral("Word");
    case varLongWord:
        return QStringLiteral("LongWord");
    case varInt64:
        return QStringLiteral("Int64");
    case varUInt64:
        return QStringLiteral("UInt64");
    case varString:
        return QStringLiteral("String");
    case varUString:
        return QStringLiteral("UnicodeString");
    default:
        return QString::number(type);
    }
}

[[noreturn]] void cannotConvert(std::uint16_t from, std::uint16_t to)
{
    throw ConvertError(QStringLiteral("Não foi possível converter variante do tipo (%1) para o tipo (%2)")
                           .arg(typeName(from), typeName(to)));
}

[[noreturn]] void overflow(std::uint16_t from, std::uint16_t to)
{
    throw ConvertError(QStringLiteral("Estouro ao converter variante do tipo (%1) para o tipo (%2)")
                           .arg(typeName(from), typeName(to)));
}

// The amount is scaled by 10000: -125000 splits into 12 and 5000, the zeros are trimmed, and the
// text is "-12" and "5" around the decimal separator.
QString currencyText(Currency value)
{
    const bool negative = value.scaled < 0;
    // Magnitude as unsigned: the most negative value has no positive counterpart.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value.scaled) : static_cast<std::uint64_t>(value.scaled);
    QString text = QString::number(magnitude / 10000);
    // Padded to four digits so that leading zeros survive: a rest of 500 is "0500", trimmed to
    // "05".
    QString fraction = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += formatSettings().decimalSeparator + fraction;
    return negative ? QLatin1Char('-') + text : text;
}

// Rounds half to even, as the variant conversions of floating point to integer do.
std::int64_t roundToInt64(double value, std::uint16_t from)
{
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value);
    // Written as a negated range so that NaN, which fails both comparisons, also counts as
    // overflow. The upper bound is 2^63, one past the largest int64, hence the strict comparison.
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
        overflow(from, varInt64);
    return static_cast<std::int64_t>(rounded);
}

}  // namespace

// Keeps four decimals, with halves rounded away from zero: 1.23456 scales to about 12345.6 and is
// stored as 12346. NaN fails the range test and is reported as overflow.
Currency Currency::fromDouble(double value)
{
    const double scaled = value * 10000.0;
    if (!(scaled > -9223372036854775808.0 && scaled < 9223372036854775808.0))
        overflow(varDouble, varCurrency);
    return Currency{std::llround(scaled)};
}

Variant Variant::null()
{
    return Variant(varNull, std::monostate{});
}
Variant Variant::fromSmallint(std::int16_t v)
{
    return Variant(varSmallint, std::int64_t{v});
}
Variant Variant::fromInteger(std::int32_t v)
{
    return Variant(varInteger, std::int64_t{v});
}
// Widening to double is exact, but the code still says Single, which makes toString print 7 digits
// instead of 15.
Variant Variant::fromSingle(float v)
{
    return Variant(varSingle, double{v});
}
Variant Variant::fromDouble(double v)
{
    return Variant(varDouble, v);
}
Variant Variant::fromCurrency(Currency v)
{
    return Variant(varCurrency, v);
}
Variant Variant::fromDate(DateTime v)
{
    return Variant(varDate, v);
}
Variant Variant::fromOleStr(const QString& v)
{
    return Variant(varOleStr, v);
}
Variant Variant::fromBoolean(bool v)
{
    return Variant(varBoolean, v);
}
Variant Variant::fromShortInt(std::int8_t v)
{
    return Variant(varShortInt, std::int64_t{v});
}
Variant Variant::fromByte(std::uint8_t v)
{
    return Variant(varByte, std::int64_t{v});
}
Variant Variant::fromWord(std::uint16_t v)
{
    return Variant(varWord, std::int64_t{v});
}
Variant Variant::fromLongWord(std::uint32_t v)
{
    return Variant(varLongWord, std::int64_t{v});
}
Variant Variant::fromInt64(std::int64_t v)
{
    return Variant(varInt64, v);
}
// Has a payload type of its own, as its upper half does not fit the int64 the other integers
// share.
Variant Variant::fromUInt64(std::uint64_t v)
{
    return Variant(varUInt64, v);
}
Variant Variant::fromString(const QString& v)
{
    return Variant(varString, v);
}
Variant Variant::fromUString(const QString& v)
{
    return Variant(varUString, v);
}

// Adds flags to a copy and keeps the payload. With the by-reference flag the copy converts as
// before; with the array flag the conversions throw.
Variant Variant::withFlags(std::uint16_t flags) const
{
    return Variant(static_cast<std::uint16_t>(type_ | flags), value_);
}

bool Variant::isText() const
{
    const std::uint16_t kind = kindOf(type_);
    return kind == varOleStr || kind == varString || kind == varUString;
}

// Relies on the numeric order of the type codes: a code placed inside either range counts as
// numeric. An array of numbers does not, since its flag is still in the kind.
bool Variant::isNumeric() const
{
    const std::uint16_t kind = kindOf(type_);
    return (kind >= varSmallint && kind <= varCurrency) || (kind >= varShortInt && kind <= varUInt64);
}

QString Variant::toString() const
{
    const std::uint16_t kind = kindOf(type_);
    if (kind & varArray)
        cannotConvert(type_, varUString);
    switch (kind) {
    case varEmpty:
    case varNull:
        return {};
    case varSingle:
        // Seven digits are about what a float holds, so 0.1 stored as Single prints as 0.1 without
        // the digits the widening brought in.
        return generalFloat(std::get<double>(value_), 7, formatSettings());
    case varDouble:
        return floatToStr(std::get<double>(value_));
    case varCurrency:
        return currencyText(std::get<Currency>(value_));
    case varDate:
        return dateTimeToStr(std::get<DateTime>(value_));
    case varBoolean:
        return std::get<bool>(value_) ? QStringLiteral("True") : QStringLiteral("False");
    case varUInt64:
        return QString::number(std::get<std::uint64_t>(value_));
    default:
        if (isText())
            return std::get<QString>(value_);
        return QString::number(std::get<std::int64_t>(value_));
    }
}

// Converts through toInt64, so rounding and text parsing are the same, and then checks the
// narrower range.
std::int32_t Variant::toInt() const
{
    const std::int64_t value = toInt64();
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        overflow(type_, varInteger);
    return static_cast<std::int32_t>(value);
}

// Fractions round half to even, so 2.5 gives 2. Empty and Null count as 0, and text must parse as
// an integer.
std::int64_t Variant::toInt64() const
{
    const std::uint16_t kind = kindOf(type_);
    if (kind & varArray)
        cannotConvert(type_, varInt64);
    switch (kind) {
    case varEmpty:
    case varNull:
        return 0;
    case varSingle:
    case varDouble:
        return roundToInt64(std::get<double>(value_), type_);
    case varCurrency:
        return roundToInt64(std::get<Currency>(value_).toDouble(), type_);
    case varDate:
        // The time of day takes part in the rounding: day 2.75 becomes 3.
        return roundToInt64(std::get<DateTime>(value_).days(), type_);
    case varBoolean:
        return std::get<bool>(value_) ? 1 : 0;
    case varUInt64: {
        const std::uint64_t value = std::get<std::uint64_t>(value_);
        // Checked before the cast, which would turn larger values negative.
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            overflow(type_, varInt64);
        return static_cast<std::int64_t>(value);
    }
    default:
        if (isText())
            return strToInt64(std::get<QString>(value_));
        return std::get<std::int64_t>(value_);
    }
}

// Empty and Null give 0, and a date gives its day count. Integers beyond 2^53 may lose their
// lowest digits.
double Variant::toDouble() const
{
    const std::uint16_t kind = kindOf(type_);
    if (kind & varArray)
        cannotConvert(type_, varDouble);
    switch (kind) {
    case varEmpty:
    case varNull:
        return 0.0;
    case varSingle:
    case varDouble:
        return std::get<double>(value_);
    case varCurrency:
        return std::get<Currency>(value_).toDouble();
    case varDate:
        return std::get<DateTime>(value_).days();
    case varBoolean:
        return std::get<bool>(value_) ? 1.0 : 0.0;
    case varUInt64:
        return static_cast<double>(std::get<std::uint64_t>(value_));
    default:
        if (isText())
            return strToFloat(std::get<QString>(value_));
        return static_cast<double>(std::get<std::int64_t>(value_));
    }
}

DateTime Variant::toDateTime() const
{
    const std::uint16_t kind = kindOf(type_);
    if (kind == varDate)
        return std::get<DateTime>(value_);
    if (isText())
        return strToDateTime(std::get<QString>(value_));
    if (kind == varBoolean || (kind & varArray))
        cannotConvert(type_, varDate);
    // A number is taken as a day count, so Empty and Null become day 0, 30/12/1899.
    return DateTime(toDouble());
}

// Numbers and dates are true when not zero, and Empty and Null are false. Text may be "True" or
// "False" in either case, or a number, so "2" is true and "0" is false.
bool Variant::toBool() const
{
    const std::uint16_t kind = kindOf(type_);
    if (kind == varBoolean)
        return std::get<bool>(value_);
    if (!isText())
        return toDouble() != 0.0;
    const QString text = trimControl(std::get<QString>(value_));
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    try {
        return strToFloat(text) != 0.0;
    } catch (const ConvertError&) {
        // Replaces the number parser's error with one about booleans, quoting the text as it was
        // before trimming.
        throw ConvertError(
            QStringLiteral("'%1' não é um valor booleano válido").arg(std::get<QString>(value_)));
    }
}

}  // namespace core

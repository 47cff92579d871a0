/*
 * Holds one database value as a type tag and its payload, built by the named factories and read
 * back through conversions. A conversion that cannot be made raises core::ConvertError, while null
 * reads as zero, an empty blob or a default date. Dates are day numbers counted from 1899-12-30,
 * and isoText writes them as ISO text.
 */
#include "dbe/Value.h"

#include "core/Errors.h"
#include "core/IsoDate.h"

#include <QDate>
#include <cmath>
#include <cstdio>
#include <limits>

namespace dbe {

namespace {

constexpr double kSecondsPerDay = 86400.0;

const QDate& epoch()
{
    static const QDate e(1899, 12, 30);
    return e;
}

[[noreturn]] void cannotConvert(const char* to)
{
    throw core::ConvertError(QStringLiteral("Valor não pode ser convertido para %1").arg(QLatin1String(to)));
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The limit of 9.2e18 lies just inside
// the 64-bit range, which ends near 9.223e18; NaN and infinities raise.
std::int64_t roundToInt64(double d)
{
    // The range check keeps llround away from values it cannot represent.
    if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18)
        cannotConvert("inteiro");
    return std::llround(d);
}

}  // namespace

Value Value::integer(std::int64_t v)
{
    Value r;
    r.type_ = ValueType::Integer;
    r.v_ = v;
    return r;
}

Value Value::floating(double v)
{
    Value r;
    r.type_ = ValueType::Float;
    r.v_ = v;
    return r;
}

// The type stays Float and the conversions below use the nearest double; the text only travels
// along in decimal_.
Value Value::decimal(double nearest, const QByteArray& text)
{
    Value r = floating(nearest);
    r.decimal_ = text;
    return r;
}

Value Value::currency(double v)
{
    Value r;
    r.type_ = ValueType::Currency;
    r.v_ = v;
    return r;
}

Value Value::dateTime(core::DateTime v)
{
    Value r;
    r.type_ = ValueType::DateTime;
    r.v_ = v;
    return r;
}

Value Value::text(const QString& v)
{
    Value r;
    r.type_ = ValueType::Text;
    r.v_ = v;
    return r;
}

Value Value::blob(const QByteArray& v)
{
    Value r;
    r.type_ = ValueType::Blob;
    r.v_ = v;
    return r;
}

Value Value::fromVariant(const core::Variant& v)
{
    switch (v.type()) {
    case core::varEmpty:
    case core::varNull:
        return Value();
    case core::varSmallint:
    case core::varInteger:
    case core::varShortInt:
    case core::varByte:
    case core::varWord:
    case core::varLongWord:
    case core::varInt64:
    case core::varBoolean:
        return integer(v.toInt64());
    case core::varUInt64:
        // Beyond the signed range the value can only travel as a float.
        return v.toDouble() > 9.2e18 ? floating(v.toDouble()) : integer(v.toInt64());
    case core::varSingle:
    case core::varDouble:
        return floating(v.toDouble());
    case core::varCurrency:
        return currency(v.toDouble());
    case core::varDate:
        return dateTime(v.toDateTime());
    case core::varOleStr:
    case core::varString:
    case core::varUString:
        return text(v.toString());
    default:
        throw core::ConvertError(
            QStringLiteral("Tipo de variante %1 não suportado pelo banco de dados").arg(v.type()));
    }
}

// Fractions round to the nearest whole number: Float 2.5 gives 3, and a date of 45000.75 days
// gives 45001. Text must already be a whole number, so "2.5" raises.
std::int64_t Value::toInt64() const
{
    switch (type_) {
    case ValueType::Null:
        return 0;
    case ValueType::Integer:
        return std::get<std::int64_t>(v_);
    case ValueType::Float:
    case ValueType::Currency:
        return roundToInt64(std::get<double>(v_));
    case ValueType::DateTime:
        return roundToInt64(std::get<core::DateTime>(v_).days());
    case ValueType::Text: {
        bool ok = false;
        const qlonglong n = std::get<QString>(v_).trimmed().toLongLong(&ok);
        if (!ok)
            cannotConvert("inteiro");
        return n;
    }
    case ValueType::Blob:
        break;
    }
    cannotConvert("inteiro");
}

double Value::toDouble() const
{
    switch (type_) {
    case ValueType::Null:
        return 0.0;
    case ValueType::Integer:
        return static_cast<double>(std::get<std::int64_t>(v_));
    case ValueType::Float:
    case ValueType::Currency:
        return std::get<double>(v_);
    case ValueType::DateTime:
        return std::get<core::DateTime>(v_).days();
    case ValueType::Text: {
        bool ok = false;
        // The decimal sign is a point whatever the user's language, so "1.5" passes and "1,5"
        // raises.
        const double d = std::get<QString>(v_).trimmed().toDouble(&ok);  // C locale
        if (!ok)
            cannotConvert("número");
        return d;
    }
    case ValueType::Blob:
        break;
    }
    cannotConvert("número");
}

core::DateTime Value::toDateTime() const
{
    switch (type_) {
    case ValueType::Null:
        return core::DateTime();
    case ValueType::Integer:
    case ValueType::Float:
    case ValueType::Currency:
        // Numbers count as days with the time as fraction: 1.5 is noon on 1899-12-31.
        return core::DateTime(toDouble());
    case ValueType::DateTime:
        return std::get<core::DateTime>(v_);
    case ValueType::Text: {
        core::DateTime d;
        if (!core::parseIso(std::get<QString>(v_).trimmed(), d))
            cannotConvert("data");
        return d;
    }
    case ValueType::Blob:
        break;
    }
    cannotConvert("data");
}

QString Value::toString() const
{
    // Text is handed back directly; the other types take the format core::Variant gives them.
    if (type_ == ValueType::Text)
        return std::get<QString>(v_);
    return toVariant().toString();
}

QByteArray Value::toBlob() const
{
    switch (type_) {
    case ValueType::Null:
        return {};
    case ValueType::Blob:
        return std::get<QByteArray>(v_);
    case ValueType::Text:
        // Text gives its UTF-8 bytes; numbers and dates have no binary form here and raise.
        return std::get<QString>(v_).toUtf8();
    default:
        cannotConvert("binário");
    }
}

core::Variant Value::toVariant() const
{
    switch (type_) {
    case ValueType::Null:
        return core::Variant::null();
    case ValueType::Integer: {
        const std::int64_t n = std::get<std::int64_t>(v_);
        // Values that fit go out as 32-bit integers: 2147483647 does, 2147483648 becomes an Int64
        // variant.
        if (n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max())
            return core::Variant::fromInteger(static_cast<std::int32_t>(n));
        return core::Variant::fromInt64(n);
    }
    case ValueType::Float:
        return core::Variant::fromDouble(std::get<double>(v_));
    case ValueType::Currency:
        return core::Variant::fromCurrency(core::Currency::fromDouble(std::get<double>(v_)));
    case ValueType::DateTime:
        return core::Variant::fromDate(std::get<core::DateTime>(v_));
    case ValueType::Text:
        return core::Variant::fromUString(std::get<QString>(v_));
    case ValueType::Blob:
        // Latin-1 maps each byte to the character of the same code, so no byte is lost or
        // replaced, as could happen when decoding as UTF-8.
        return core::Variant::fromUString(QString::fromLatin1(std::get<QByteArray>(v_)));
    }
    return core::Variant::null();
}

// Splits the day number into whole days and a fraction, whose size is the time of day even before
// the epoch. So 1.5 becomes 1899-12-31 12:00:00 and -1.25 becomes 1899-12-29 06:00:00. A value at
// midnight is written as the date alone.
QString isoText(core::DateTime v)
{
    double whole = 0.0;
    const double fraction = std::fabs(std::modf(v.days(), &whole));
    // Rounded, not cut, because a binary fraction may fall just short of a whole second, such as
    // 35999.9999 for 10:00.
    long long seconds = std::llround(fraction * kSecondsPerDay);
    // A fraction a hair below one day rounds to the next midnight.
    if (seconds >= static_cast<long long>(kSecondsPerDay)) {
        seconds = 0;
        // Before the epoch the carry goes away from zero: -1.9999999 has whole -1 and 86400
        // rounded seconds, and becomes day -2 at midnight.
        whole += v.days() < 0 ? -1.0 : 1.0;
    }
    const QDate date = epoch().addDays(static_cast<qint64>(whole));
    // A day outside what QDate can hold gives an empty string.
    if (!date.isValid())
        return {};
    const int hour = static_cast<int>(seconds / 3600);
    const int minute = static_cast<int>(seconds / 60 % 60);
    const int second = static_cast<int>(seconds % 60);
    // Written by hand: every date parameter of every execution comes through here, and the
    // locale-aware QDate::toString cost more than some statements it bound for.
    char text[40];
    const int length =
        seconds == 0
            ? std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year(), date.month(), date.day())
            : std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(),
                            date.day(), hour, minute, second);
    return QString::fromLatin1(text, length);
}

}  // namespace dbe

/*
 * Translates between the engine's typed values and the forms PostgreSQL exchanges. Going out,
 * toWire() chooses a type number and renders the value as text, except blobs, which travel as raw
 * bytes. Coming back, fromWire() parses a text field by its column type and treats an unlisted
 * type as plain text. A number or date that does not parse ends in badField(), which raises a
 * DatabaseError instead of yielding a default. Nothing is kept between calls.
 */
#include "PgValues.h"

#include "core/Errors.h"
#include "core/IsoDate.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>

namespace dbe::postgres {

namespace {

// Type OIDs of the built-in types (pg_type.dat).
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kFloat4 = 700,
    kFloat8 = 701,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
};

WireParam textParam(Oid type, const QByteArray& bytes)
{
    return WireParam{type, bytes, false, false};
}

QByteArray floatText(double v)
{
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0 ? "Infinity" : "-Infinity";
    // Seventeen significant digits let any double be read back unchanged: 0.1 goes out as
    // 0.10000000000000001.
    return QByteArray::number(v, 'g', 17);
}

[[noreturn]] void badField(const char* kind, const QByteArray& text)
{
    throw core::DatabaseError(QStringLiteral("Valor de %1 inesperado do servidor: %2")
                                  .arg(QLatin1String(kind), QString::fromUtf8(text)));
}

// ISO output of timestamptz: the moment with its offset ("+00", "-03:30"), shown in local time.
core::DateTime momentWithZone(const QByteArray& text)
{
    // The last sign starts the offset. In "2024-03-05 10:20:30-03" it is at 19, while a text
    // without an offset finds a date hyphen at 7 and is refused.
    const qsizetype sign = std::max(text.lastIndexOf('+'), text.lastIndexOf('-'));
    if (sign < 19)
        badField("data", text);
    const QByteArray zone = text.mid(sign + 1);
    const int hours = zone.left(2).toInt();
    const int minutes = zone.size() >= 5 ? zone.mid(3, 2).toInt() : 0;
    // For "-03:30" this is -(3 * 3600 + 30 * 60) = -12600.
    const int seconds = (hours * 3600 + minutes * 60) * (text.at(sign) == '-' ? -1 : 1);
    core::DateTime wall;
    if (!core::parseIso(QString::fromLatin1(text.left(sign)), wall))
        badField("data", text);
    QDateTime moment = wall.toQDateTime();
    // Setting the zone keeps the clock reading and fixes which moment it means; only toLocalTime()
    // shifts the hours.
    moment.setTimeZone(QTimeZone(seconds));
    return core::DateTime::fromQDateTime(moment.toLocalTime());
}

}  // namespace

WireParam toWire(const Value& value)
{
    switch (value.type()) {
    case ValueType::Null:
        // A default WireParam already has null set.
        return {};
    case ValueType::Integer:
        return textParam(kInt8, QByteArray::number(static_cast<qlonglong>(value.toInt64())));
    case ValueType::Float:
        return textParam(kFloat8, floatText(value.toDouble()));
    case ValueType::Currency:
        // Four fixed decimals, never an exponent: 12.5 becomes "12.5000".
        return textParam(kNumeric, QByteArray::number(value.toDouble(), 'f', 4));
    case ValueType::DateTime:
        return textParam(kTimestamp, isoText(value.toDateTime()).toLatin1());
    case ValueType::Text:
        return textParam(0, value.toString().toUtf8());
    case ValueType::Blob:
        return WireParam{kBytea, value.toBlob(), false, true};
    }
    return {};
}

Value fromWire(Oid type, const char* text, int length)
{
    // Borrows the caller's bytes without copying, so nothing returned may keep hold of raw.
    const QByteArray raw = QByteArray::fromRawData(text, length);
    bool ok = true;
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8: {
        const qlonglong n = raw.toLongLong(&ok);
        if (!ok)
            badField("inteiro", raw);
        return Value::integer(n);
    }
    case kBool:
        return Value::integer(raw == "t" ? 1 : 0);
    case kFloat4:
    case kFloat8: {
        const double d = raw.toDouble(&ok);
        if (!ok)
            badField("número", raw);
        return Value::floating(d);
    }
    case kNumeric: {
        // The text is the exact value, which a double is only to about 15 digits.
        const double d = raw.toDouble(&ok);
        if (!ok)
            badField("número", raw);
        // The text is copied here because raw only borrows it; a value that is not finite carries
        // no decimal text.
        return std::isfinite(d) ? Value::decimal(d, QByteArray(text, length)) : Value::floating(d);
    }
    case kDate:
    case kTimestamp: {
        core::DateTime d;
        if (!core::parseIso(QString::fromLatin1(raw), d))
            badField("data", raw);
        return Value::dateTime(d);
    }
    case kTimestampTz:
        return Value::dateTime(momentWithZone(raw));
    case kBytea: {
        size_t size = 0;
        // libpq allocates the decoded bytes, so they are copied into the blob and then released
        // with PQfreemem().
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        if (!bytes)
            throw std::bad_alloc();
        const QByteArray blob(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
        PQfreemem(bytes);
        return Value::blob(blob);
    }
    default:
        return Value::text(QString::fromUtf8(text, length));
    }
}

}  // namespace dbe::postgres

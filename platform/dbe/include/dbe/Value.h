#pragma once

#include "core/DateTime.h"
#include "core/Variant.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <variant>

namespace dbe {

enum class ValueType { Null, Integer, Float, Currency, DateTime, Text, Blob };

// A typed value crossing the driver boundary: a bound parameter or a field of a row.
class Value {
public:
    Value() = default;  // null
    static Value integer(std::int64_t v);
    static Value floating(double v);
    // A number the server sent as decimal text: the nearest double, with the text kept for
    // whoever must compute exactly.
    static Value decimal(double nearest, const QByteArray& text);
    static Value currency(double v);
    static Value dateTime(core::DateTime v);
    static Value text(const QString& v);
    static Value blob(const QByteArray& v);
    static Value fromVariant(const core::Variant& v);

    ValueType type() const { return type_; }
    bool isNull() const { return type_ == ValueType::Null; }

    // Conversions raise core::ConvertError when the value does not convert.
    // Null gives 0, the empty text, day 0 or an empty blob.
    std::int64_t toInt64() const;       // floats are rounded; texts must be integer text
    double toDouble() const;            // texts in the C locale ("1.5") or integer text
    core::DateTime toDateTime() const;  // texts in ISO form: YYYY-MM-DD[ HH:MM:SS[.fff]]
    QString toString() const;           // the system's standard conversion (core::Variant)
    QByteArray toBlob() const;
    const QByteArray& decimalText() const { return decimal_; }  // empty unless from decimal()
    core::Variant toVariant() const;  // Integer->varInteger or varInt64, Float->varDouble,
                                      // Currency->varCurrency, DateTime->varDate,
                                      // Text->varUString, Blob->varUString of Latin-1, Null->varNull

    // The same value whether or not its decimal text came with it.
    friend bool operator==(const Value& a, const Value& b) { return a.type_ == b.type_ && a.v_ == b.v_; }

private:
    ValueType type_ = ValueType::Null;
    std::variant<std::monostate, std::int64_t, double, core::DateTime, QString, QByteArray> v_;
    QByteArray decimal_;
};

// ISO text of a moment as the SQLite server contract stores it: "YYYY-MM-DD" when the
// time is midnight, "YYYY-MM-DD HH:MM:SS" otherwise, so text comparison orders moments.
QString isoText(core::DateTime v);

}  // namespace dbe

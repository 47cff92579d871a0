#pragma once

#include "core/DateTime.h"

#include <QString>
#include <cstdint>
#include <variant>

namespace core {

// Type numbers of a variant value. 2..21 are the OLE Automation numbers; 256 and 258
// number the two native text kinds. The by-reference and array flags are added to
// the number, so a flagged value has a number of its own.
enum VarType : std::uint16_t {
    varEmpty = 0,
    varNull = 1,
    varSmallint = 2,  // 16-bit signed
    varInteger = 3,   // 32-bit signed
    varSingle = 4,
    varDouble = 5,
    varCurrency = 6,
    varDate = 7,
    varOleStr = 8,  // wide automation text
    varBoolean = 11,
    varShortInt = 16,  // 8-bit signed
    varByte = 17,      // 8-bit unsigned
    varWord = 18,      // 16-bit unsigned
    varLongWord = 19,  // 32-bit unsigned
    varInt64 = 20,
    varUInt64 = 21,
    varString = 256,   // text of 8-bit characters
    varUString = 258,  // text of 16-bit characters
};
constexpr std::uint16_t varArray = 0x2000;
constexpr std::uint16_t varByRef = 0x4000;

// Fixed-point money value with four decimals, stored scaled by 10 000.
struct Currency {
    std::int64_t scaled = 0;
    static Currency fromDouble(double value);
    double toDouble() const { return static_cast<double>(scaled) / 10000.0; }
    friend bool operator==(Currency, Currency) = default;
};

// The tagged value that query results, lookup results and value-list entries travel as.
class Variant {
public:
    Variant() = default;  // empty

    static Variant null();
    static Variant fromSmallint(std::int16_t v);
    static Variant fromInteger(std::int32_t v);
    static Variant fromSingle(float v);
    static Variant fromDouble(double v);
    static Variant fromCurrency(Currency v);
    static Variant fromDate(DateTime v);
    static Variant fromOleStr(const QString& v);
    static Variant fromBoolean(bool v);
    static Variant fromShortInt(std::int8_t v);
    static Variant fromByte(std::uint8_t v);
    static Variant fromWord(std::uint16_t v);
    static Variant fromLongWord(std::uint32_t v);
    static Variant fromInt64(std::int64_t v);
    static Variant fromUInt64(std::uint64_t v);
    static Variant fromString(const QString& v);   // 8-bit text kind
    static Variant fromUString(const QString& v);  // 16-bit text kind

    // The same value with by-reference and/or array flags added to its type number.
    Variant withFlags(std::uint16_t flags) const;

    std::uint16_t type() const { return type_; }
    bool isEmpty() const { return type_ == varEmpty; }
    bool isNull() const { return type_ == varNull; }
    bool isText() const;
    bool isNumeric() const;  // integer, floating point or currency kinds

    // Conversions; a value that does not convert raises ConvertError.
    // Null and empty convert to 0 / empty text.
    QString toString() const;  // integers as digits, floats with the user's decimal
                               // separator, currency and dates in the locale's form
    std::int32_t toInt() const;
    std::int64_t toInt64() const;
    double toDouble() const;
    DateTime toDateTime() const;
    bool toBool() const;

    friend bool operator==(const Variant&, const Variant&) = default;

private:
    using Storage =
        std::variant<std::monostate, std::int64_t, std::uint64_t, double, Currency, DateTime, bool, QString>;
    Variant(std::uint16_t type, Storage value) : type_(type), value_(std::move(value)) {}

    std::uint16_t type_ = varEmpty;
    Storage value_;
};

}  // namespace core

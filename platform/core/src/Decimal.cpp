/*
 * Holds exact decimals as a GMP integer plus a count of decimal places, so 1.25 is 125 with 2
 * places. Text enters through fromText, and fromDouble goes the same way after printing the
 * double. Addition first brings both operands to the larger count, multiplication adds the counts,
 * and rounded lowers the count. The constructor asserts that the count is not negative, so
 * fromText folds a surplus exponent into the digits before building the result. Input that is not
 * a number ends in a ConvertError.
 */
#include "core/Decimal.h"

#include "core/Errors.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <charconv>
#include <cmath>

namespace core {
namespace {

// A report adds and rounds decimals on every row: the usual powers are made once.
constexpr int kCachedPowers = 64;

mpz_class powerOfTen(int places)
{
    Q_ASSERT(places >= 0);
    // Built by the first call; C++ makes concurrent first callers wait until the table is
    // complete.
    static const std::array<mpz_class, kCachedPowers> cached = [] {
        std::array<mpz_class, kCachedPowers> p;
        p[0] = 1;
        for (size_t i = 1; i < p.size(); ++i)
            p[i] = p[i - 1] * 10;
        return p;
    }();
    if (places < kCachedPowers)
        return cached[static_cast<size_t>(places)];
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(places));
    return p;
}

// The powers of ten a double holds exactly.
constexpr std::array<double, 23> kExactPowers = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

[[noreturn]] void notANumber(const QString& value)
{
    throw ConvertError(
        QStringLiteral("O valor %1 não é um número que o relatório possa somar ou multiplicar").arg(value));
}

// The view may lack a terminating zero, so its length is passed along.
[[noreturn]] void notANumber(std::string_view text)
{
    notANumber(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace

Decimal::Decimal(mpz_class digits, int places) : digits_(std::move(digits)), places_(places)
{
    Q_ASSERT(places_ >= 0);
}

// Accepts an optional sign, digits with at most one point, and an optional exponent. "-12.50e1"
// collects 1250 with 2 places; the exponent takes one away, giving -1250 with 1 place, that is
// -125.0.
Decimal Decimal::fromText(std::string_view text)
{
    std::string numbers;
    int places = 0;
    bool negative = false, afterPoint = false;
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        // A second point fails this test and the digit test below, so it is rejected.
        if (text[i] == '.' && !afterPoint) {
            afterPoint = true;
        } else if (text[i] >= '0' && text[i] <= '9') {
            numbers += text[i];
            // Trailing zeros count too: "1.50" keeps 2 places.
            places += afterPoint ? 1 : 0;
        } else {
            notANumber(text);
        }
    }
    int exponent = 0;
    if (i < text.size()) {
        const char* end = text.data() + text.size();
        // from_chars reads a leading minus but not a plus, so a plus is stepped over here.
        const char* begin = text.data() + i + 1 + (i + 1 < text.size() && text[i + 1] == '+' ? 1 : 0);
        const auto [read, error] = std::from_chars(begin, end, exponent);
        if (error != std::errc() || read != end)
            notANumber(text);
    }
    // Catches "-", "." and "e5", which pass the loop without giving a digit.
    if (numbers.empty())
        notANumber(text);
    // Up to 18 digits fit a long: no text conversion.
    long small = 0;
    mpz_class digits = numbers.size() <= 18
                           ? (std::from_chars(numbers.data(), numbers.data() + numbers.size(), small),
                              mpz_class(small))
                           : mpz_class(numbers, 10);
    // For "2.5e3" the digits are 25 and places becomes 1 - 3 = -2, so the digits grow to 2500 with
    // 0 places.
    places -= exponent;
    if (places < 0) {
        digits *= powerOfTen(-places);
        places = 0;
    }
    return {negative ? mpz_class(-digits) : digits, places};
}

// to_chars gives the shortest text that reads back as the same double, so 0.1 becomes 1 with 1
// place and not its long binary expansion.
Decimal Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        notANumber(QString::number(value));
    char text[40];
    return fromText({text, static_cast<size_t>(std::to_chars(text, text + sizeof text, value).ptr - text)});
}

// Can only raise the count, which leaves the value unchanged: 1.5 at 3 places is 15 * 100 = 1500.
// Lowering it is the work of rounded.
Decimal Decimal::withPlaces(int places) const
{
    Q_ASSERT(places >= places_);
    if (places == places_)
        return *this;
    return {digits_ * powerOfTen(places - places_), places};
}

// The operand with fewer places is scaled up first: 1.5 + 0.25 adds 150 and 25, giving 175 with 2
// places.
Decimal Decimal::operator+(const Decimal& other) const
{
    if (places_ == other.places_)
        return {digits_ + other.digits_, places_};
    if (places_ < other.places_)
        return {withPlaces(other.places_).digits_ + other.digits_, other.places_};
    return {digits_ + other.withPlaces(places_).digits_, places_};
}

Decimal Decimal::operator*(const Decimal& other) const
{
    return {digits_ * other.digits_, places_ + other.places_};
}

// Compares values, not representations: 1.5 and 1.50 are equal although their digits and places
// differ.
bool Decimal::operator==(const Decimal& other) const
{
    return (*this - other).isZero();
}

// Rounds half away from zero: 2.675 to 2 places divides 2675 by 10, and the remainder 5 lifts 267
// to 268; -2.675 gives -268. A value with fewer places than asked comes back as it is, without
// added zeros.
Decimal Decimal::rounded(int places) const
{
    Q_ASSERT(places >= 0);
    if (places_ <= places)
        return *this;
    // Digits and divisor within a long: machine division, the same halves.
    constexpr long kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000,
                                10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000,
                                1000000000000000, 10000000000000000, 100000000000000000,
                                1000000000000000000};
    if (places_ - places < static_cast<int>(std::size(kPowers)) && mpz_fits_slong_p(digits_.get_mpz_t())) {
        const long digits = mpz_get_si(digits_.get_mpz_t());
        const long divisor = kPowers[places_ - places];
        long quotient = digits / divisor;
        const long remainder = digits % divisor;
        // |remainder| < divisor <= 10^18, so twice it still fits.
        if (2 * static_cast<unsigned long>(remainder < 0 ? -remainder : remainder)
            >= static_cast<unsigned long>(divisor))
            quotient += digits < 0 ? -1 : 1;
        return {mpz_class(quotient), places};
    }
    const mpz_class p = powerOfTen(places_ - places);
    mpz_class quotient, remainder;
    mpz_tdiv_qr(quotient.get_mpz_t(), remainder.get_mpz_t(), digits_.get_mpz_t(), p.get_mpz_t());
    // The division truncates toward zero and the remainder takes the sign of the digits, hence abs
    // here and a step in the direction of the sign.
    if (2 * abs(remainder) >= p)
        quotient += sign();
    return {quotient, places};
}

double Decimal::toDouble() const
{
    // Digits and power both exact as doubles: their quotient is rounded once, as reading the
    // text would round it.
    if (places_ < static_cast<int>(kExactPowers.size()) && mpz_sizeinbase(digits_.get_mpz_t(), 2) <= 53)
        return mpz_get_d(digits_.get_mpz_t()) / kExactPowers[static_cast<size_t>(places_)];
    // Too many digits or places for the exact division: the number is read from text such as
    // "12345e-3", independent of the locale, and the sign is put back afterwards.
    const std::string text = mpz_class(abs(digits_)).get_str() + "e-" + std::to_string(places_);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return sign() < 0 ? -value : value;
}

std::string Decimal::toString() const
{
    std::string text = mpz_class(abs(digits_)).get_str();
    if (places_ > 0) {
        // Leaves at least one digit before the point: 5 with 3 places becomes "0005", then
        // "0.005".
        if (static_cast<int>(text.size()) <= places_)
            text.insert(0, static_cast<size_t>(places_ + 1) - text.size(), '0');
        text.insert(text.size() - static_cast<size_t>(places_), 1, '.');
    }
    return sign() < 0 ? '-' + text : text;
}

}  // namespace core

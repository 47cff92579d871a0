#include "core/Decimal.h"

#include "core/Errors.h"

#include <QString>
#include <QtGlobal>

#include <charconv>
#include <cmath>

namespace core {
namespace {

mpz_class powerOfTen(int places)
{
    Q_ASSERT(places >= 0);
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(places));
    return p;
}

[[noreturn]] void notANumber(const QString& value)
{
    throw ConvertError(
        QStringLiteral("O valor %1 não é um número que o relatório possa somar ou multiplicar").arg(value));
}

[[noreturn]] void notANumber(std::string_view text)
{
    notANumber(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace

Decimal::Decimal(mpz_class digits, int places) : digits_(std::move(digits)), places_(places)
{
    Q_ASSERT(places_ >= 0);
}

Decimal Decimal::fromText(std::string_view text)
{
    std::string numbers;
    int places = 0;
    bool negative = false, afterPoint = false;
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.' && !afterPoint) {
            afterPoint = true;
        } else if (text[i] >= '0' && text[i] <= '9') {
            numbers += text[i];
            places += afterPoint ? 1 : 0;
        } else {
            notANumber(text);
        }
    }
    int exponent = 0;
    if (i < text.size()) {
        const char* end = text.data() + text.size();
        const char* begin = text.data() + i + 1 + (i + 1 < text.size() && text[i + 1] == '+' ? 1 : 0);
        const auto [read, error] = std::from_chars(begin, end, exponent);
        if (error != std::errc() || read != end)
            notANumber(text);
    }
    if (numbers.empty())
        notANumber(text);
    mpz_class digits(numbers, 10);
    places -= exponent;
    if (places < 0) {
        digits *= powerOfTen(-places);
        places = 0;
    }
    return {negative ? mpz_class(-digits) : digits, places};
}

Decimal Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        notANumber(QString::number(value));
    char text[40];
    return fromText({text, static_cast<size_t>(std::to_chars(text, text + sizeof text, value).ptr - text)});
}

Decimal Decimal::withPlaces(int places) const
{
    Q_ASSERT(places >= places_);
    return {digits_ * powerOfTen(places - places_), places};
}

Decimal Decimal::operator+(const Decimal& other) const
{
    const int places = std::max(places_, other.places_);
    return {withPlaces(places).digits_ + other.withPlaces(places).digits_, places};
}

Decimal Decimal::operator*(const Decimal& other) const
{
    return {digits_ * other.digits_, places_ + other.places_};
}

bool Decimal::operator==(const Decimal& other) const
{
    return (*this - other).isZero();
}

Decimal Decimal::rounded(int places) const
{
    Q_ASSERT(places >= 0);
    if (places_ <= places)
        return *this;
    const mpz_class p = powerOfTen(places_ - places);
    mpz_class quotient, remainder;
    mpz_tdiv_qr(quotient.get_mpz_t(), remainder.get_mpz_t(), digits_.get_mpz_t(), p.get_mpz_t());
    if (2 * abs(remainder) >= p)
        quotient += sign();
    return {quotient, places};
}

double Decimal::toDouble() const
{
    const std::string text = mpz_class(abs(digits_)).get_str() + "e-" + std::to_string(places_);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return sign() < 0 ? -value : value;
}

std::string Decimal::toString() const
{
    std::string text = mpz_class(abs(digits_)).get_str();
    if (places_ > 0) {
        if (static_cast<int>(text.size()) <= places_)
            text.insert(0, static_cast<size_t>(places_ + 1) - text.size(), '0');
        text.insert(text.size() - static_cast<size_t>(places_), 1, '.');
    }
    return sign() < 0 ? '-' + text : text;
}

}  // namespace core

#pragma once

#include <gmpxx.h>

#include <string>
#include <string_view>

namespace core {

// A decimal as database servers hold it: digits and places. The digits have no bound, so
// sums and products of any scale stay exact (18 places times 18 places is 36), and read back
// as the nearest double, as the servers' own would be.
class Decimal {
public:
    Decimal() = default;
    Decimal(mpz_class digits, int places);

    // The text a server gives for a number: "-1541.000000", "1.5e-07". NaN, infinities and
    // anything else that is not a number raise ConvertError: no sum can carry them.
    static Decimal fromText(std::string_view text);
    // The decimal a double was read from: its shortest text.
    static Decimal fromDouble(double value);

    Decimal operator+(const Decimal& other) const;
    Decimal operator-(const Decimal& other) const { return *this + -other; }
    Decimal operator-() const { return {-digits_, places_}; }
    Decimal operator*(const Decimal& other) const;
    // By value: 1.50 equals 1.5.
    bool operator==(const Decimal& other) const;

    int sign() const { return sgn(digits_); }
    bool isZero() const { return sign() == 0; }
    int places() const { return places_; }

    // Half away from zero, as the servers' ROUND; no change with places to spare.
    Decimal rounded(int places) const;
    // The nearest double, rounded once.
    double toDouble() const;
    // Every digit and place: "-0.0050", "12".
    std::string toString() const;

private:
    Decimal withPlaces(int places) const;

    mpz_class digits_;
    int places_ = 0;
};

}  // namespace core

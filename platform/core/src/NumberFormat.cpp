/*
 * Turns doubles into text, either by a mask such as "#,##0.00" or in a general form with a set
 * number of significant digits. formatFloat takes the parsed mask from a cache, picks the section
 * for the value's sign, rounds to that section's decimals and lets render lay the digits out. An
 * empty mask, NaN or infinity goes to floatToStr and so to generalFloat. Rounding works on decimal
 * text, so the digits laid out are those of the shortest text for the double.
 */
#include "GeneralFloat.h"
#include "core/Format.h"

#include <QHash>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace core {

namespace {

// |value| as decimal digits rounded half away from zero to `decimals` places, taken
// from the shortest text that reads back as the same double, so 2.675 rounds like
// the "2.675" a user typed and not like its binary neighbour 2.67499999...
struct Decimal {
    std::string integer;   // no leading zeros; empty for zero
    std::string fraction;  // exactly `decimals` digits
    bool isZero() const { return integer.empty() && fraction.find_first_not_of('0') == std::string::npos; }
};

Decimal roundedDecimal(double value, int decimals)
{
    // The largest double has 309 integer digits and the tiniest ones need a few hundred after the
    // point, so both fit.
    char buffer[512];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    const std::string text(buffer, result.ptr);
    const auto point = text.find('.');
    std::string integer = text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);

    // Decided before the resize below, which cuts off the digit looked at here.
    const bool roundUp = static_cast<int>(fraction.size()) > decimals && fraction[decimals] >= '5';
    fraction.resize(decimals, '0');
    if (roundUp) {
        // The carry runs over integer and fraction as one string: 9.995 to 2 decimals has "999",
        // turns to "000", gains a leading 1 and splits into "10" and "00".
        std::string digits = integer + fraction;
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0 && digits[i] == '9'; --i)
            digits[i] = '0';
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i];
        integer = digits.substr(0, digits.size() - decimals);
        fraction = digits.substr(digits.size() - decimals);
    }
    // When only zeros are left the search finds nothing and the whole string is erased, giving the
    // empty integer that isZero expects.
    integer.erase(0, integer.find_first_not_of('0'));
    return {integer, fraction};
}

enum class ItemKind { Literal, Digit, Point };

struct Item {
    ItemKind kind;
    QString text;  // literal text
};

// One section of a mask, read once: placeholders and literals in order.
struct Section {
    std::vector<Item> items;
    int integerPlaces = 0;  // placeholders before the point
    int minIntegerDigits = 0;
    int decimals = 0;  // placeholders after the point
    int minDecimals = 0;
    bool grouping = false;

    // Collects the layout in one pass. "#,##0.00" gives 4 integer places, at least 1 integer
    // digit, 2 decimals that are both required, and grouping.
    explicit Section(const QString& mask)
    {
        bool afterPoint = false;
        int firstRequired = -1;
        for (qsizetype i = 0; i < mask.size(); ++i) {
            const QChar c = mask[i];
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                const qsizetype end = mask.indexOf(c, i + 1);
                // A quote that is never closed runs to the end of the mask.
                const qsizetype stop = end < 0 ? mask.size() : end;
                items.push_back({ItemKind::Literal, mask.mid(i + 1, stop - i - 1)});
                // The loop's own increment then steps over the closing quote.
                i = stop;
            } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
                const bool required = c == QLatin1Char('0');
                items.push_back({ItemKind::Digit, {}});
                if (afterPoint) {
                    ++decimals;
                    // The last '0' after the point sets the minimum, so "0.0#0#" needs 3 of its 4
                    // decimals.
                    if (required)
                        minDecimals = decimals;
                } else {
                    if (required && firstRequired < 0)
                        firstRequired = integerPlaces;
                    ++integerPlaces;
                }
            } else if (c == QLatin1Char('.') && !afterPoint) {
                afterPoint = true;
                items.push_back({ItemKind::Point, {}});
            } else if (c == QLatin1Char(',')) {
                // A comma is not printed where it stands; before the point it turns grouping on
                // for the whole integer part.
                if (!afterPoint)
                    grouping = true;
            } else if (c != QLatin1Char('.')) {
                items.push_back({ItemKind::Literal, QString(c)});
            }
        }
        // Each placeholder from the first '0' onward is required, even a '#': "0##" asks for 3
        // digits.
        minIntegerDigits = firstRequired < 0 ? 0 : integerPlaces - firstRequired;
    }
};

// Splits at semicolons outside quotes. The quotes stay in the text because Section reads them
// again, so "0;'a;b'" gives two sections. The result has at least one entry, even for an empty
// mask.
QStringList splitSections(const QString& mask)
{
    QStringList sections{QString()};
    QChar quote;
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << QString();
            continue;
        }
        sections.last() += c;
    }
    return sections;
}

// Writes the number into the section's layout: the first integer placeholder takes
// every digit beyond the placeholders, literals stay where the mask puts them.
QString render(const Section& section, const Decimal& number, bool minus, const FormatSettings& fs)
{
    std::string integer = number.integer;
    if (static_cast<int>(integer.size()) < section.minIntegerDigits)
        integer.insert(0, section.minIntegerDigits - integer.size(), '0');
    std::string fraction = number.fraction;
    // Zeros beyond the required decimals go: 1.50 with "0.0#" keeps only "5".
    while (static_cast<int>(fraction.size()) > section.minDecimals && fraction.back() == '0')
        fraction.pop_back();

    const int length = static_cast<int>(integer.size());
    int next = 0;  // next integer digit to write
    int placesLeft = section.integerPlaces;
    int fractionDigit = 0;
    bool signWritten = !minus;
    QString out;

    // The sign waits for the first integer placeholder or the point, so it follows leading
    // literals: -5 with "R$ 0.00" starts with "R$ -5".
    auto writeSign = [&] {
        if (!signWritten) {
            out += QLatin1Char('-');
            signWritten = true;
        }
    };
    auto writeIntegerDigits = [&](int upTo) {
        for (; next < upTo; ++next) {
            out += QLatin1Char(integer[next]);
            // Counts the digits still to come: in 1234567 a separator follows the 1 (6 left) and
            // the 4 (3 left).
            const int remaining = length - next - 1;
            if (section.grouping && remaining > 0 && remaining % 3 == 0 && !fs.thousandSeparator.isNull())
                out += fs.thousandSeparator;
        }
    };

    for (const Item& item : section.items) {
        switch (item.kind) {
        case ItemKind::Literal:
            out += item.text;
            break;
        case ItemKind::Digit:
            if (placesLeft > 0) {
                --placesLeft;
                writeSign();
                // Writes up to the digit that belongs to this placeholder. For 12345 in "00-00"
                // the first one writes "12", the next "3", and after the literal come "4" and "5":
                // "123-45". With fewer digits than placeholders, the leading ones write nothing.
                writeIntegerDigits(length - placesLeft);
            } else if (fractionDigit < static_cast<int>(fraction.size())) {
                out += QLatin1Char(fraction[fractionDigit++]);
            }
            break;
        case ItemKind::Point:
            writeSign();
            // A mask without integer placeholders, such as ".00", still shows the integer digits
            // here.
            writeIntegerDigits(length);
            // With no decimals left the separator goes too: 3 with "0.##" is "3".
            if (!fraction.empty())
                out += fs.decimalSeparator;
            break;
        }
    }
    return out;
}

}  // namespace

QString generalFloat(double value, int precision, const FormatSettings& fs)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0.0)
        return QStringLiteral("0");

    char buffer[64];
    // The exponent is read after rounding, so a carry is already in it: 9.9996 with 4 digits
    // prints as 1.000e+01 and counts as exponent 1, not 0.
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, value);
    const std::string text(buffer);
    const auto e = text.find('e');
    const int exponent = std::stoi(text.substr(e + 1));
    std::string mantissa = text.substr(0, e);
    const bool negative = mantissa.front() == '-';
    if (negative)
        mantissa.erase(0, 1);
    // Skips the point at index 1, which is there from a precision of 2 upward; the callers here
    // pass 7 and 15.
    std::string digits = mantissa.substr(0, 1) + mantissa.substr(2);
    digits.erase(digits.find_last_not_of('0') + 1);

    QString out = negative ? QStringLiteral("-") : QString();
    if (exponent < -4 || exponent >= precision) {  // scientific: "1,5E20", "1E-5"
        out += QLatin1Char(digits[0]);
        if (digits.size() > 1)
            out += fs.decimalSeparator + QString::fromLatin1(digits.substr(1));
        return out + QLatin1Char('E') + QString::number(exponent);
    }
    if (exponent < 0) {
        out += QLatin1Char('0') + fs.decimalSeparator;
        // 0.00123 has digits 123 and exponent -3, so two zeros go between the separator and the
        // digits.
        out += QString(-exponent - 1, QLatin1Char('0')) + QString::fromLatin1(digits);
        return out;
    }
    // Restores the zeros trimmed from a whole number: 1500 has digits 15 and exponent 3, so two
    // zeros are added.
    if (static_cast<int>(digits.size()) <= exponent + 1)
        return out + QString::fromLatin1(digits) + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
    out += QString::fromLatin1(digits.substr(0, exponent + 1)) + fs.decimalSeparator;
    return out + QString::fromLatin1(digits.substr(exponent + 1));
}

namespace {

// A mask read once: its positive, negative and zero sections (an empty one falls back to
// the first).
struct ParsedMask {
    explicit ParsedMask(const QString& mask)
    {
        const QStringList texts = splitSections(mask);
        auto sectionAt = [&](int index) {
            return index < texts.size() && !texts[index].isEmpty() ? texts[index] : texts[0];
        };
        // Three sections are built even for a mask with one, so formatFloat can index them without
        // checking.
        for (int i = 0; i < 3; ++i)
            sections.emplace_back(sectionAt(i));
        // Remembered apart because a fallback section looks the same as an own one, yet only the
        // fallback needs a minus sign added.
        ownNegativeSection = texts.size() > 1 && !texts[1].isEmpty();
    }
    std::vector<Section> sections;
    bool ownNegativeSection = false;
};

// Reports format the same few masks row after row.
const ParsedMask& parsedMask(const QString& mask)
{
    // One cache per thread, so no lock is needed. The returned reference lasts until a later call
    // on the same thread clears the cache.
    thread_local QHash<QString, std::shared_ptr<const ParsedMask>> cache;
    if (const auto found = cache.constFind(mask); found != cache.cend())
        return **found;
    if (cache.size() >= 256)
        cache.clear();
    return **cache.insert(mask, std::make_shared<const ParsedMask>(mask));
}

}  // namespace

QString formatFloat(const QString& mask, double value, const FormatSettings& fs)
{
    if (mask.isEmpty() || !std::isfinite(value))
        return floatToStr(value, fs);

    const ParsedMask& parsed = parsedMask(mask);
    const bool negative = value < 0;
    const Section* chosen = &parsed.sections[value > 0 ? 0 : negative ? 1 : 2];
    Decimal number = roundedDecimal(value, chosen->decimals);
    // A value that rounds to zero is shown as zero: -0.001 with "0.00;(0.00);-" gives "-", and
    // with plain "0.00" it gets no minus. The zero section may have other decimals, so the number
    // is made again.
    if (number.isZero() && value != 0) {
        chosen = &parsed.sections[2];
        number = roundedDecimal(0.0, chosen->decimals);
    }
    // The sign is written only when the negative value has no section of its own.
    const bool minus = negative && !number.isZero() && !parsed.ownNegativeSection;
    return render(*chosen, number, minus, fs);
}

QString intToStr(long long value)
{
    return QString::number(value);
}

// Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0.3, with the separator from
// the settings.
QString floatToStr(double value, const FormatSettings& fs)
{
    return generalFloat(value, 15, fs);
}

}  // namespace core

#include "core/Decimal.h"
#include "core/Errors.h"

#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <random>
#include <sstream>

namespace {

using core::Decimal;

// What servers send, in every form they use, read to every digit and place.
TEST(Decimal, ReadsServersText)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"0", "0"},
        {"-1541.000000", "-1541.000000"},
        {"+7.5", "7.5"},
        {".25", "0.25"},
        {"1.5e-07", "0.00000015"},
        {"1.5E+3", "1500"},
        {"-0.000000000000000001", "-0.000000000000000001"},
        {"999999999999.994999999999999999", "999999999999.994999999999999999"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decimal::fromText(c.text).toString(), c.expected) << c.text;
    // The double's shortest text, not its binary expansion.
    EXPECT_EQ(Decimal::fromDouble(0.1).toString(), "0.1");
    EXPECT_EQ(Decimal::fromDouble(-1e-7).toString(), "-0.0000001");
}

TEST(Decimal, RefusesWhatNoSumCarries)
{
    for (const char* text : {"NaN", "Infinity", "-inf", "", "-", "1.2.3", "1e", "1e5x", "12a"}) {
        try {
            Decimal::fromText(text);
            ADD_FAILURE() << "read " << text;
        } catch (const core::ConvertError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("O valor %1 não é um número que o relatório possa somar ou "
                                                  "multiplicar")
                                       .arg(QString::fromLatin1(text)));
        }
    }
    EXPECT_THROW(Decimal::fromDouble(std::numeric_limits<double>::infinity()), core::ConvertError);
    EXPECT_THROW(Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()), core::ConvertError);
}

// Sums and products keep every place; rounding is half away from zero, as the servers'
// ROUND, decided on the exact digits: ...994999... stays below the tie a double reads as 995.
TEST(Decimal, ExactArithmeticAndRounding)
{
    const Decimal big = Decimal::fromText("999999999999.994999999999999999");
    const Decimal tiny = Decimal::fromText("0.000000000000000001");
    EXPECT_EQ((big + tiny).toString(), "999999999999.995000000000000000");
    EXPECT_EQ((big - big).toString(), "0.000000000000000000");
    EXPECT_TRUE((big - big).isZero());
    EXPECT_EQ((Decimal::fromText("1.000001") * Decimal::fromText("-2.5")).toString(), "-2.5000025");
    EXPECT_EQ(Decimal::fromText("1.50"), Decimal::fromText("1.5"));
    EXPECT_FALSE(Decimal::fromText("1.5") == Decimal::fromText("-1.5"));

    const struct {
        const char* value;
        int places;
        const char* expected;
    } cases[] = {
        {"999999999999.994999999999999999", 2, "999999999999.99"},
        {"999999999999.995", 2, "1000000000000.00"},
        {"-2.675", 2, "-2.68"},
        {"-2.674999", 2, "-2.67"},
        {"0.004999999999999999", 2, "0.00"},
        {"1.5", 0, "2"},
        {"7.1", 3, "7.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decimal::fromText(c.value).rounded(c.places).toString(), c.expected) << c.value;

    // Read back once, as the nearest double.
    EXPECT_EQ(big.toDouble(), 999999999999.994999999999999999);
    EXPECT_EQ((-tiny).toDouble(), -1e-18);
    EXPECT_EQ(Decimal::fromText("0.1").toDouble(), 0.1);
}

// Random decimals on both sides of every shortcut (18 digits read without text, 53 bits and
// 22 places read back with one division, rounding within a long): each reads back as its own
// text does, sums undo and commute exactly, and rounding goes by the first digit dropped.
TEST(Decimal, ShortcutsAgreeWithTheText)
{
    std::mt19937_64 random(20261217);
    const auto qualquer = [&random] {
        std::ostringstream texto;
        if (random() % 2)
            texto << '-';
        const int digitos = 1 + static_cast<int>(random() % 30);
        const int casas = static_cast<int>(random() % 32);
        for (int i = 0; i < digitos; ++i) {
            if (i == digitos - casas && i > 0)
                texto << '.';
            texto << static_cast<char>('0' + random() % 10);
        }
        return texto.str();
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string texto = qualquer();
        const Decimal a = Decimal::fromText(texto);
        double esperado = 0;
        std::from_chars(texto.data(), texto.data() + texto.size(), esperado);
        ASSERT_EQ(a.toDouble(), esperado) << texto;
        ASSERT_EQ(Decimal::fromText(a.toString()).toString(), a.toString()) << texto;

        const Decimal b = Decimal::fromText(qualquer());
        ASSERT_EQ((a + b) - b, a) << texto << " " << b.toString();
        ASSERT_EQ((a + b).toString(), (b + a).toString()) << texto << " " << b.toString();
        // Rounding agrees with the digits of the text: the first dropped digit decides.
        const int para = static_cast<int>(random() % 20);
        if (a.places() > para) {
            const std::string s = a.toString();
            const size_t ponto = s.find('.');
            const bool sobe = s[ponto + 1 + static_cast<size_t>(para)] >= '5';
            const Decimal truncado = Decimal::fromText(s.substr(0, ponto + 1 + static_cast<size_t>(para)));
            const Decimal passo =
                Decimal::fromText(para == 0 ? "1" : "0." + std::string(static_cast<size_t>(para - 1), '0') + "1");
            const Decimal esperado = sobe ? (a.sign() < 0 ? truncado - passo : truncado + passo) : truncado;
            ASSERT_EQ(a.rounded(para), esperado) << texto << " para " << para;
            ASSERT_EQ(a.rounded(para).places(), para) << texto;
        }
    }
}

}  // namespace

#include "Decimal.h"

#include "Connection.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace orvek::server {
namespace {

constexpr int kMostPlaces = 15;
constexpr int kSignificantDigits = 15;

// Places after the point of the shortest text that reads back as value, at most 15.
int decimalPlaces(double value)
{
    std::array<char, 32> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc())
        return kMostPlaces;
    const char* const begin = text.data();
    const char* const e = std::find(begin, static_cast<const char*>(end), 'e');
    const char* const point = std::find(begin, e, '.');
    int places = point == e ? 0 : static_cast<int>(e - point - 1);
    if (e != end)
        places -= std::atoi(e + 1);
    return std::clamp(places, 0, kMostPlaces);
}

double powerOfTen(int places)
{
    static const auto powers = [] {
        std::array<double, kMostPlaces + 1> p{};
        p[0] = 1;
        for (int i = 1; i <= kMostPlaces; ++i)
            p[i] = p[i - 1] * 10;
        return p;
    }();
    return powers[static_cast<size_t>(places)];
}

// value to 15 significant digits, as its decimal text of that many digits reads back.
double significant(double value)
{
    char text[64];
    const char* const end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, kSignificantDigits - 1).ptr;
    double read = 0;
    std::from_chars(text, end, read);
    return read;
}

// value rounded half away from zero to places, from its decimal text of 15 significant
// digits: the decimal the arithmetic on short decimals stands for.
double decimalRound(double value, int places)
{
    if (!std::isfinite(value))
        return value;
    const double exact = significant(value);
    const double scaled = exact * powerOfTen(places);
    if (std::fabs(scaled) >= 0x1p52)
        return exact;  // no places left to round away
    // The scaled text's own rounding decides, not the double product of the scaling.
    return std::round(significant(scaled)) / powerOfTen(places);
}

void roundFunction(sqlite3_context* context, int argc, sqlite3_value** args)
{
    if (sqlite3_value_type(args[0]) == SQLITE_NULL
        || (argc == 2 && sqlite3_value_type(args[1]) == SQLITE_NULL))
        return sqlite3_result_null(context);
    // As SQLite's own: places between 0 and 30, the result a floating-point number.
    const int places = argc == 2 ? std::clamp(sqlite3_value_int(args[1]), 0, 30) : 0;
    const double value = sqlite3_value_double(args[0]);
    sqlite3_result_double(context, places > kMostPlaces ? value : decimalRound(value, places));
}

// The state of sum: integers stay integers, as in SQLite's own sum, until a non-integer
// or an overflow comes.
struct Sum {
    sqlite3_int64 integer = 0;
    double real = 0;
    sqlite3_int64 count = 0;
    bool isReal = false;

    void add(sqlite3_value* value, int sign)
    {
        const int type = sqlite3_value_numeric_type(value);
        if (type == SQLITE_NULL)
            return;
        count += sign;
        if (!isReal && type == SQLITE_INTEGER) {
            sqlite3_int64 next = 0;
            if (!__builtin_add_overflow(integer, sign * sqlite3_value_int64(value), &next)) {
                integer = next;
                return;
            }
        }
        if (!isReal) {
            isReal = true;
            real = static_cast<double>(integer);
        }
        real = decimalSum(real, sign * sqlite3_value_double(value));
    }
};

Sum* sumState(sqlite3_context* context)
{
    return static_cast<Sum*>(sqlite3_aggregate_context(context, sizeof(Sum)));
}

void decimalSumFunction(sqlite3_context* context, int, sqlite3_value** args)
{
    if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    sqlite3_result_double(context, decimalSum(sqlite3_value_double(args[0]), sqlite3_value_double(args[1])));
}

void sumStep(sqlite3_context* context, int, sqlite3_value** args)
{
    // SQLite hands the state zeroed, which is a fresh Sum.
    if (Sum* s = sumState(context))
        s->add(args[0], 1);
    else
        sqlite3_result_error_nomem(context);
}

void sumInverse(sqlite3_context* context, int, sqlite3_value** args)
{
    if (Sum* s = sumState(context))
        s->add(args[0], -1);
}

void sumValue(sqlite3_context* context)
{
    const auto* s = static_cast<Sum*>(sqlite3_aggregate_context(context, 0));
    if (!s || s->count == 0)
        sqlite3_result_null(context);
    else if (s->isReal)
        sqlite3_result_double(context, s->real);
    else
        sqlite3_result_int64(context, s->integer);
}

}  // namespace

double decimalSum(double a, double b)
{
    const double sum = a + b;
    const double scale = powerOfTen(std::max(decimalPlaces(a), decimalPlaces(b)));
    const double scaled = sum * scale;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 0x1p52)
        return sum;
    return std::round(scaled) / scale;
}

void registerDecimalFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    const bool ok =
        sqlite3_create_function_v2(db, "round", 1, flags, nullptr, roundFunction, nullptr, nullptr, nullptr)
            == SQLITE_OK
        && sqlite3_create_function_v2(db, "round", 2, flags, nullptr, roundFunction, nullptr, nullptr,
                                      nullptr)
               == SQLITE_OK
        && sqlite3_create_function_v2(db, "orvek__soma_decimal", 2, flags, nullptr, decimalSumFunction,
                                      nullptr, nullptr, nullptr)
               == SQLITE_OK
        && sqlite3_create_window_function(db, "sum", 1, flags, nullptr, sumStep, sumValue, sumValue,
                                          sumInverse, nullptr)
               == SQLITE_OK;
    if (!ok)
        throw FunctionError(sqlite3_errmsg(db));
}

}  // namespace orvek::server

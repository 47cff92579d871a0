#pragma once

#include <QList>

#include <cstdint>
#include <random>

namespace orvek::demo {

// Seeded numbers that are the same on every platform: mt19937_64's output is fixed by the
// standard, the distributions of <random> are not, so the ranges are derived here.
class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}

    std::uint64_t next() { return engine_(); }
    // Uniform in [low, high].
    qint64 between(qint64 low, qint64 high)
    {
        return low + static_cast<qint64>(next() % static_cast<std::uint64_t>(high - low + 1));
    }
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }  // [0, 1)
    double between(double low, double high) { return low + (high - low) * unit(); }
    bool chance(double probability) { return unit() < probability; }
    template <typename T>
    const T& pick(const QList<T>& items)
    {
        return items[between(qint64(0), items.size() - 1)];
    }

private:
    std::mt19937_64 engine_;
};

}  // namespace orvek::demo

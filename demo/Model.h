#pragma once

#include "Writer.h"

#include <cstdint>
#include <functional>

namespace orvek::demo {

// The demo data set of one seed: two companies with logos, warehouses (active and
// inactive, two sharing a description), families, groups, units, materials (some of direct
// application, two sharing a name), suppliers, customers, cost objects, movement types,
// entry invoices with items, and a stock ledger of the given size from 01/01/2024 to
// 31/12/2025 with every kind of movement the report tells apart. The same seed and size
// always give the same rows.
class Model {
public:
    struct Options {
        std::uint64_t seed = 1;
        qint64 movements = 20000;
    };
    // Called now and then with the number of movements written so far.
    using Progress = std::function<void(qint64 movements)>;

    explicit Model(Options options) : options_(options) {}

    // Writes every table, then commits. Returns the number of rows written.
    qint64 write(Writer& writer, const Progress& progress = {}) const;

private:
    Options options_;
};

}  // namespace orvek::demo

#pragma once

#include "ScratchDatabase.h"

#include <QString>
#include <gtest/gtest.h>

namespace orvek::pgtest {

// The superuser conninfo of the throwaway test cluster (ORVEK_TEST_PG), empty when the
// tests run without one.
QString adminConninfo();

// A new database on the test cluster with the server schema, dropped again on destruction.
// Each test that needs PostgreSQL makes its own, so tests stay independent.
class PgTestDatabase : public ScratchDatabase {
public:
    // The role password the database gets unless the test gives its own.
    static constexpr const char* kRolePassword = "TESTROLEPASSWORD0123456789ABC";

    // Raises core::DatabaseError when the cluster refuses.
    explicit PgTestDatabase(const QString& rolePassword = QString::fromLatin1(kRolePassword))
        : ScratchDatabase(adminConninfo(), rolePassword)
    {}
};

}  // namespace orvek::pgtest

// First statement of a test that needs PostgreSQL: skips it when no cluster is running.
#define ORVEK_REQUIRE_PG()                                                                                   \
    do {                                                                                                     \
        if (::orvek::pgtest::adminConninfo().isEmpty())                                                      \
            GTEST_SKIP() << "ORVEK_TEST_PG not set: no PostgreSQL test cluster";                             \
    } while (0)

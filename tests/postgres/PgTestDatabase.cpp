/*
 * Reads the test cluster's address from the environment afresh on each call.
 */
#include "PgTestDatabase.h"

namespace orvek::pgtest {

QString adminConninfo()
{
    return qEnvironmentVariable("ORVEK_TEST_PG");
}

}  // namespace orvek::pgtest

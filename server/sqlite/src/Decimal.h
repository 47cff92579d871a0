#pragma once

#include <sqlite3.h>

namespace orvek::server {

// Quantities and money are decimals; SQLite keeps them as doubles. A sum of decimals has no
// more places than its terms, so a sum rounded to those places is the decimal the server
// would hold, read back as the nearest double (0.1 + 0.2 gives 0.3, not 0.30000000000000004).
double decimalSum(double a, double b);

// sum (aggregate and window) and round in place of SQLite's, working on those decimals:
// round rounds half away from zero the value's decimal text of 15 significant digits, so
// 2.9 * 25.25 (73.22499999999999 as a double) rounds to 73.23; orvek__soma_decimal(a, b)
// for the server's own running figures. Raises FunctionError when SQLite refuses them.
void registerDecimalFunctions(sqlite3* db);

}  // namespace orvek::server

#pragma once

#include "Connection.h"

namespace orvek::server {

// Session state: company, national-language settings and conversions, role, upper/lower.
void registerSessionFunctions(sqlite3* db, const std::shared_ptr<Connection>& connection);
// Balances and average costs of the stock ledger.
void registerStockFunctions(sqlite3* db, const std::shared_ptr<Connection>& connection);
// Error messages and the accounting inconsistency package.
void registerPackageFunctions(sqlite3* db, const std::shared_ptr<Connection>& connection);

}  // namespace orvek::server

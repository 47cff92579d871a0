#pragma once

#include <QString>

namespace orvek::server {

// Makes every SQLite connection opened afterwards in this process a stock server: each new
// connection gets the server's functions and its private objects (orvek.clausula_in,
// orvek.orvek_session, current company, national-language settings, enabled role), which
// live until it closes. Safe to call more than once.
void registerSqliteServer();

// Creates a new database file at path holding the whole stock schema and the role
// ORVEK_USER, whose password is stored only as a salted hash. Raises core::Error when the
// file already exists, when the password is empty, or when the schema cannot be created
// (no file is left behind then).
void createSqliteDatabase(const QString& path, const QString& rolePassword);

}  // namespace orvek::server

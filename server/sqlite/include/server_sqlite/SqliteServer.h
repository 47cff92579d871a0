#pragma once

#include <QString>
#include <QStringList>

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

// The server side in a database file, as its administrator handles it. Errors raise
// core::DatabaseError with SQLite's message, or core::Error with what to do.

// Puts the server side into a new or empty file, without the role password (papel sets
// it); on a file that holds the current version it does nothing and returns false.
bool installSqlite(const QString& path);
// Brings an earlier server side up to the current version in one transaction, keeping
// every row; returns the version it found.
int upgradeSqlite(const QString& path);
// Sets or changes the role password, stored as a salted hash.
void setSqliteRolePassword(const QString& path, const QString& password);
// What is wrong with the server side in the file, one sentence each; empty when nothing is.
QStringList checkSqlite(const QString& path);

}  // namespace orvek::server

#pragma once

#include <QString>

namespace orvek::server {

// Creates the whole stock schema (schema.sql) on the empty PostgreSQL database that the
// conninfo names, and gives the role ORVEK_USER the password, which the server keeps only
// as a salted hash. The login must own the database. Raises core::DatabaseError with the
// server's message, or core::Error when the password is empty; the password is never part
// of a message.
void createPostgresSchema(const QString& conninfo, const QString& rolePassword);

}  // namespace orvek::server

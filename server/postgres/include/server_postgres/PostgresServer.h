#pragma once

#include <QString>
#include <QStringList>

namespace orvek::server {

// The server side on a PostgreSQL database, as its administrator handles it. conninfo
// names the database and a login that owns it and may create roles. Errors raise
// core::DatabaseError with the server's message, or core::Error with what to do; no
// message holds a password.

// The login that holds the role's rights unless another is named.
inline const QString kLoginPapelPadrao = QStringLiteral("orvek_user");

// Puts the server side into an empty database: schemas, tables, functions, the role's
// login (created without a password when missing) and its rights. On a database that
// holds the current version it only gives the rights again; an older one is left to
// upgradePostgres. Both add the index of the material names' trigrams where the server
// has the extension pg_trgm and it is missing. One transaction. True when it installed,
// false when it found the server side there.
bool installPostgres(const QString& conninfo, const QString& roleLogin = kLoginPapelPadrao);

// Brings an earlier server side up to the current version in one transaction, keeping
// every row; on the current version it only adds what installPostgres adds where missing.
// Returns the version it found. Logins that were members of the role before
// become the system's users and lose the membership.
int upgradePostgres(const QString& conninfo);

// Sets the role's password: the login's SCRAM verifier, made here, so the password never
// reaches the server.
void setPostgresRolePassword(const QString& conninfo, const QString& password);

// The people's own logins: they can log in and hold no right on the data. Adding an
// existing user changes its password; a login that is not one of the system's users is
// neither changed nor removed.
void addPostgresUser(const QString& conninfo, const QString& user, const QString& password);
void removePostgresUser(const QString& conninfo, const QString& user);
QStringList postgresUsers(const QString& conninfo);

// What is wrong with the server side, one sentence each; empty when nothing is.
QStringList checkPostgres(const QString& conninfo);

// installPostgres, then the role password: a new database ready for the programs.
void createPostgresSchema(const QString& conninfo, const QString& rolePassword,
                          const QString& roleLogin = kLoginPapelPadrao);

}  // namespace orvek::server

#pragma once

#include "dbe/Driver.h"

#include <functional>
#include <libpq-fe.h>
#include <memory>

namespace dbe::postgres {

// Replaces the connection's server connection with another one.
using Reconnect = std::function<void(std::shared_ptr<PGconn>)>;

// SELECT set_role('r', p), the enabling of a password-protected role, as the dialect
// writes SET ROLE r IDENTIFIED BY p; p is $1 or a quoted literal. The role's rights belong
// to a login of its own (orvek.papel maps the role to it) whose password is the role
// password, so enabling the role opens the connection again as that login: PostgreSQL's
// own authentication checks the password, which never travels as statement text. The new
// connection keeps the server and database of the old one and carries the user's name as
// its application name; on failure the old one stays. Any text naming set_role is taken
// here and never sent: one that is not of that form is refused without being quoted.
// Returns nothing for any other text.
std::unique_ptr<Statement> roleStatement(const std::shared_ptr<PGconn>& conn, const QString& backendSql,
                                         Reconnect reconnect);

}  // namespace dbe::postgres

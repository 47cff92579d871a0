#pragma once

#include "dbe/Driver.h"

#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <optional>

namespace dbe::postgres {

// SELECT set_role('r', p), the enabling of a password-protected role, as the dialect
// writes SET ROLE r IDENTIFIED BY p; p is $1 or a quoted literal. The password never
// travels: the statement asks the server for the role's salt and a challenge used once
// (public.desafio_papel) and answers with sha256(sha256(salt || password) || challenge)
// (public.set_role), so no statement, parameter or plan that the server may log holds it.
// The statement's own text is not sent either, since a literal password sits in it.
// Returns nothing for any other text.
std::unique_ptr<Statement>
roleStatement(const std::shared_ptr<PGconn>& conn, const QString& backendSql,
              const std::function<std::unique_ptr<Statement>(const QString&)>& prepare);

}  // namespace dbe::postgres

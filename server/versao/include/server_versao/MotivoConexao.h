#pragma once

#include <QString>

namespace orvek::server {

// What a user reads when a database cannot be opened or the role not enabled: one
// sentence that says what to do, from the raw text of the failure (the server's, libpq's,
// SQLite's, or the engine's); a text not known here follows a general sentence.
QString motivoDaConexao(const QString& bruto);

}  // namespace orvek::server

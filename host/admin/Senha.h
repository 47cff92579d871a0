#pragma once

#include <QString>

namespace admin {

// A password typed at the terminal without echo, twice to be sure of it, or, when the
// standard input is no terminal, its first line. Never from the command line, where
// every user of the machine could read it. Raises core::Error when none was given or
// the two do not match.
QString leSenha(const QString& pergunta);

}  // namespace admin

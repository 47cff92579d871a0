#pragma once

// The ':name' parameters of a statement text: found by name, or made positional for the
// backend that runs the statement.

#include "dbe/Dialect.h"

#include <QString>
#include <QStringList>

namespace dbe::dialect {

// A backend statement with its parameters made positional.
struct Positional {
    QString sql;             // ':name' -> ?N (SQLite) or $N (PostgreSQL); '::' -> ':'
    QStringList parameters;  // name of placeholder N at index N-1 (upper-cased)
};
// Comments and quoted text are left alone here: a ':name' inside them is not sent.
Positional toPositional(const QString& backendSql, Dialect target);

// The names of the parameters in a statement text, in order of first appearance,
// by the statement layer's rules (comments not recognised, quotes skipped).
QStringList scanParameters(const QString& text);

}  // namespace dbe::dialect

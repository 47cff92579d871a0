#pragma once

#include "dbe/Driver.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace dbe::dialect {

struct Options {
    Dialect target = Dialect::SQLite;
    // SQLite: schema names written "s__x" in place of "s.x" (and "s.p.f" as "s__p__f").
    QStringList emulatedSchemas;
};

// Turns one Oracle statement, or an anonymous BEGIN ... END; block, into the statements
// the target runs, in order. ':name' parameters and '::' are kept as they are.
// Unsupported shapes raise core::DatabaseError with a clear message.
QStringList translate(const QString& oracleSql, const Options& options);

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

#pragma once

#include "dbe/Dialect.h"

#include <QString>
#include <QStringList>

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

}  // namespace dbe::dialect

#pragma once

// How each backend writes what Oracle SQL spells its own way. The rewrites take their
// backend's table, so every difference between the backends is stated here once.

#include "dbe/Dialect.h"

#include <QChar>
#include <QString>

namespace dbe::dialect::detail {

struct Spellings {
    QChar parameterMarker;          // ':name' becomes the marker and the parameter's number
    QString now;                    // SYSDATE: the local date and time, to the second
    QString rowid;                  // ROWID: the row's address, where the backend names it otherwise
    QString nullSafeEquals;         // DECODE's match, where NULL matches NULL
    QString unmarkedJoin;           // between the FROM tables left ahead of the LEFT JOINs
    QString likeWithoutEscape;      // after a LIKE's pattern, so it has no escape character
    bool emulatesSchemas;           // "s.x" is "s__x" in the schemas the connection emulates
    bool packageFunctionsInSchema;  // "s.p.f" is the function "p__f" of schema "s"
    bool aliasesDerivedTables;      // a sub-select in FROM must carry an alias
};

const Spellings& spellingsFor(Dialect target);

}  // namespace dbe::dialect::detail

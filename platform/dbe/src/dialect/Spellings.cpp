#include "Spellings.h"

namespace dbe::dialect::detail {

const Spellings& spellingsFor(Dialect target)
{
    // SQLite keeps the comma list ahead of a LEFT JOIN for its planner. PostgreSQL's ON
    // sees only the tables before it in the join chain, so no comma may stand there.
    static const Spellings sqlite{
        .parameterMarker = u'?',
        .now = QStringLiteral("datetime('now','localtime')"),
        .rowid = QString(),
        .nullSafeEquals = QStringLiteral(" IS "),
        .unmarkedJoin = QStringLiteral(", "),
        .likeWithoutEscape = QString(),
        .emulatesSchemas = true,
        .packageFunctionsInSchema = false,
        .aliasesDerivedTables = false,
    };
    static const Spellings postgres{
        .parameterMarker = u'$',
        .now = QStringLiteral("LOCALTIMESTAMP(0)"),
        .rowid = QStringLiteral("ctid"),
        .nullSafeEquals = QStringLiteral(" IS NOT DISTINCT FROM "),
        .unmarkedJoin = QStringLiteral(" CROSS JOIN "),
        .likeWithoutEscape = QStringLiteral(" ESCAPE ''"),
        .emulatesSchemas = false,
        .packageFunctionsInSchema = true,
        .aliasesDerivedTables = true,
    };
    return target == Dialect::SQLite ? sqlite : postgres;
}

}  // namespace dbe::dialect::detail

#pragma once

#include "dbe/dialect/Oracle.h"

#include <string>

namespace dialect_test {

// The schemas the SQLite server emulates.
inline dbe::dialect::Options options(dbe::Dialect target)
{
    dbe::dialect::Options o;
    o.target = target;
    if (target == dbe::Dialect::SQLite)
        o.emulatedSchemas = {"orvek", "orvek_mat", "orvek_fis", "orvek_ger", "orvek_fin"};
    return o;
}

inline QStringList translated(const QString& oracle, dbe::Dialect target)
{
    return dbe::dialect::translate(oracle, options(target));
}

// Statements in one readable text, for comparisons that print well when they fail.
inline std::string shown(const QStringList& statements)
{
    return statements.join(QStringLiteral("\n-- next statement --\n")).toStdString();
}

}  // namespace dialect_test

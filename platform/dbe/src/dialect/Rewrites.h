#pragma once

// The named rewrites of the Oracle dialect adapter, each over one statement's tokens.
// Their before/after examples and preconditions are at their definitions.

#include "TokenList.h"
#include "dbe/dialect/Oracle.h"

#include <QStringList>

namespace dbe::dialect::detail {

// Expressions (Expressions.cpp)
Toks renameNvl(const Toks& toks);
Toks replaceSysdate(const Toks& toks, Dialect target);
Toks replaceRowid(const Toks& toks, Dialect target);
Toks mapQualifiedNames(const Toks& toks, const Options& options);
Toks rewriteDecode(const Toks& toks, Dialect target);

// Joins (OuterJoin.cpp)
Toks ansiOuterJoins(const Toks& toks, Dialect target);

// Statements (Statements.cpp)
Toks removeFromDual(const Toks& toks);
Toks addDeleteFrom(const Toks& toks);
Toks aliasDerivedTables(const Toks& toks, Dialect target);
Toks dropTrailingSemicolon(const Toks& toks);
bool isSetRoleWithPassword(const Toks& toks);
QStringList translateSetRole(const Toks& toks, Dialect target);
bool isBlock(const Toks& toks);
std::vector<Toks> blockStatements(const Toks& toks);
bool isProcedureCall(const Toks& toks);
Toks procedureCallAsSelect(const Toks& toks);

}  // namespace dbe::dialect::detail

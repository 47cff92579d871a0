#pragma once

// The named rewrites of the Oracle dialect adapter, each over one statement's tokens.
// Their before/after examples and preconditions are at their definitions.

#include "Spellings.h"
#include "TokenList.h"

#include <QStringList>

namespace dbe::dialect::detail {

// Expressions (Expressions.cpp)
Toks renameNvl(const Toks& toks);
Toks replaceSysdate(const Toks& toks, const Spellings& spellings);
Toks mapQualifiedNames(const Toks& toks, const QStringList& emulatedSchemas,
                            const Spellings& spellings);
Toks rewriteDecode(const Toks& toks, const Spellings& spellings);

// Joins (OuterJoin.cpp)
Toks ansiOuterJoins(const Toks& toks, const Spellings& spellings);

// Statements (Statements.cpp)
Toks removeFromDual(const Toks& toks);
Toks addDeleteFrom(const Toks& toks);
Toks aliasDerivedTables(const Toks& toks, const Spellings& spellings);
Toks dropTrailingSemicolon(const Toks& toks);
bool isSetRoleWithPassword(const Toks& toks);
QStringList translateSetRole(const Toks& toks, const Spellings& spellings);
bool isBlock(const Toks& toks);
std::vector<Toks> blockStatements(const Toks& toks);
bool isProcedureCall(const Toks& toks);
Toks procedureCallAsSelect(const Toks& toks);

}  // namespace dbe::dialect::detail

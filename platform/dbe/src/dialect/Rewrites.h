#pragma once

// The named rewrites of the Oracle dialect adapter, each over one statement's tokens.
// Their before/after examples and preconditions are at their definitions.

#include "Spellings.h"
#include "TokenList.h"

#include <QStringList>

namespace dbe::dialect::detail {

// Expressions (Expressions.cpp)
TokenList renameNvl(const TokenList& toks);
TokenList replaceSysdate(const TokenList& toks, const Spellings& spellings);
TokenList replaceRowid(const TokenList& toks, const Spellings& spellings);
TokenList mapQualifiedNames(const TokenList& toks, const QStringList& emulatedSchemas,
                            const Spellings& spellings);
TokenList rewriteDecode(const TokenList& toks, const Spellings& spellings);
TokenList likeWithoutEscape(const TokenList& toks, const Spellings& spellings);

// Joins (OuterJoin.cpp)
TokenList ansiOuterJoins(const TokenList& toks, const Spellings& spellings);

// Statements (Statements.cpp)
TokenList removeFromDual(const TokenList& toks);
TokenList addDeleteFrom(const TokenList& toks);
TokenList aliasDerivedTables(const TokenList& toks, const Spellings& spellings);
TokenList dropTrailingSemicolon(const TokenList& toks);
bool isSetRoleWithPassword(const TokenList& toks);
QStringList translateSetRole(const TokenList& toks);
bool isBlock(const TokenList& toks);
std::vector<TokenList> blockStatements(const TokenList& toks);
bool isProcedureCall(const TokenList& toks);
TokenList procedureCallAsSelect(const TokenList& toks);

}  // namespace dbe::dialect::detail

#include "Rewrites.h"

#include <algorithm>
#include <utility>

namespace dbe::dialect::detail {

namespace {

bool isAnyKeyword(const TextToken& tok, std::initializer_list<const char16_t*> words)
{
    for (const char16_t* word : words)
        if (isKeyword(tok, word))
            return true;
    return false;
}

// Index of the first token at depth 0 of the span that `accept` takes, or span.end.
template <typename Accept>
std::size_t findTopLevel(const TokenList& toks, Span span, Accept accept)
{
    for (std::size_t i = span.begin; i < span.end; ++i) {
        if (isPunct(toks[i], u"("))
            i = closingParen(toks, i);
        else if (accept(toks[i]))
            return i;
    }
    return span.end;
}

bool hasMarker(const TokenList& toks, Span span)
{
    for (std::size_t i = span.begin; i < span.end; ++i)
        if (isJoinMarker(toks, i))
            return true;
    return false;
}

// The table a marked column belongs to: "O" in "O.CODIGO(+)".
QString markedTable(const TokenList& toks, std::size_t marker)
{
    const std::size_t column = previousSignificant(toks, marker);
    if (column == npos || column < 2 || toks[column].kind != TokenKind::Word
        || !isPunct(toks[column - 1], u".") || toks[column - 2].kind != TokenKind::Word)
        fail(QStringLiteral(
            "A junção externa (+) precisa de uma coluna qualificada pela tabela (t.coluna(+))."));
    return toks[column - 2].text;
}

TokenList withoutMarkers(const TokenList& toks)
{
    TokenList out;
    for (std::size_t i = 0; i < toks.size(); ++i) {
        if (isJoinMarker(toks, i))
            i = closingParen(toks, i);
        else
            out.push_back(toks[i]);
    }
    return out;
}

// The name the rest of the query uses for a FROM item: its alias, else its table name.
QString itemName(const TokenList& item)
{
    const std::size_t last = previousSignificant(item, item.size());
    return last != npos && item[last].kind == TokenKind::Word ? item[last].text : QString();
}

struct FromItem {
    TokenList text;
    QString name;
    std::vector<TokenList> joinTerms;  // its (+) conditions, markers removed
};

FromItem* findItem(std::vector<FromItem>& items, const QString& name)
{
    for (FromItem& item : items)
        if (item.name.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

std::vector<FromItem> fromItems(const TokenList& toks, Span body)
{
    std::vector<FromItem> items;
    for (Span piece : splitTopLevel(toks, body, [&](std::size_t k) { return isPunct(toks[k], u","); })) {
        if (findTopLevel(toks, piece, [](const TextToken& t) { return isKeyword(t, u"JOIN"); }) < piece.end)
            fail(QStringLiteral(
                "A junção externa (+) não pode ser combinada com JOIN na mesma cláusula FROM."));
        const TokenList text = trimmed(toks, piece);
        items.push_back({text, itemName(text), {}});
    }
    return items;
}

// The AND-terms of a WHERE body; the AND of a BETWEEN does not split.
std::vector<Span> whereTerms(const TokenList& toks, Span body)
{
    bool between = false;
    return splitTopLevel(toks, body, [&](std::size_t k) {
        if (isKeyword(toks[k], u"OR"))
            fail(QStringLiteral(
                "A junção externa (+) não é aceita numa cláusula WHERE com OR fora de parênteses."));
        if (isKeyword(toks[k], u"BETWEEN"))
            between = true;
        else if (isKeyword(toks[k], u"AND") && std::exchange(between, false) == false)
            return true;
        return false;
    });
}

// True when the join terms of `item` name a table in `pending` other than itself.
bool dependsOnPending(const FromItem& item, const std::vector<const FromItem*>& pending)
{
    for (const TokenList& term : item.joinTerms)
        for (std::size_t i = 0; i + 1 < term.size(); ++i)
            if (term[i].kind == TokenKind::Word && isPunct(term[i + 1], u"."))
                for (const FromItem* other : pending)
                    if (other != &item && other->name.compare(term[i].text, Qt::CaseInsensitive) == 0)
                        return true;
    return false;
}

// Marked tables in FROM order, each after the marked tables its ON terms name.
std::vector<const FromItem*> joinOrder(const std::vector<FromItem>& items)
{
    std::vector<const FromItem*> pending;
    for (const FromItem& item : items)
        if (!item.joinTerms.empty())
            pending.push_back(&item);
    std::vector<const FromItem*> order;
    while (!pending.empty()) {
        auto ready = std::find_if(pending.begin(), pending.end(),
                                  [&](const FromItem* item) { return !dependsOnPending(*item, pending); });
        if (ready == pending.end())
            fail(QStringLiteral("As junções externas (+) formam um ciclo entre as tabelas."));
        order.push_back(*ready);
        pending.erase(ready);
    }
    return order;
}

TokenList joinedFromList(const std::vector<FromItem>& items, const Spellings& spellings)
{
    const TokenList separator = lex(spellings.unmarkedJoin);
    TokenList out;
    int unmarked = 0;
    for (const FromItem& item : items) {
        if (!item.joinTerms.empty())
            continue;
        if (unmarked++ > 0)
            append(out, separator);
        append(out, item.text);
    }
    if (unmarked == 0)
        fail(QStringLiteral("A junção externa (+) marca todas as tabelas da cláusula FROM."));
    for (const FromItem* item : joinOrder(items)) {
        append(out, lex(QStringLiteral(" LEFT JOIN ")));
        append(out, item->text);
        append(out, lex(QStringLiteral(" ON ")));
        for (std::size_t t = 0; t < item->joinTerms.size(); ++t) {
            if (t > 0)
                append(out, lex(QStringLiteral(" AND ")));
            append(out, item->joinTerms[t]);
        }
    }
    return out;
}

// Marks the blanks of [from, to) for removal; comments there stay.
void dropSpacesFrom(const TokenList& toks, std::vector<bool>& drop, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i)
        if (toks[i].kind == TokenKind::Space)
            drop[i] = true;
}

// Where the clauses of one SELECT start: its FROM, its WHERE, and what follows the
// WHERE's conditions (branch.end when nothing does).
struct Clauses {
    std::size_t from;
    std::size_t where;
    std::size_t whereEnd;
};

Clauses clausesOf(const TokenList& toks, Span branch)
{
    const auto keywordIs = [](std::initializer_list<const char16_t*> words) {
        return [words](const TextToken& t) { return isAnyKeyword(t, words); };
    };
    const std::size_t from = findTopLevel(toks, branch, keywordIs({u"FROM"}));
    const std::size_t where = findTopLevel(toks, {from, branch.end}, keywordIs({u"WHERE"}));
    const std::size_t whereEnd = findTopLevel(
        toks, {where, branch.end}, keywordIs({u"GROUP", u"ORDER", u"HAVING", u"CONNECT", u"START"}));
    if (where == branch.end || hasMarker(toks, {branch.begin, where})
        || hasMarker(toks, {whereEnd, branch.end}))
        fail(QStringLiteral("A junção externa (+) só é aceita em condições da cláusula WHERE de um SELECT."));
    return {from, where, whereEnd};
}

// The one table whose columns a WHERE term marks with (+).
QString markedTableOf(const TokenList& toks, Span term)
{
    QString table;
    for (std::size_t i = term.begin; i < term.end; ++i) {
        if (!isJoinMarker(toks, i))
            continue;
        const QString marked = markedTable(toks, i);
        if (!table.isEmpty() && table.compare(marked, Qt::CaseInsensitive) != 0)
            fail(QStringLiteral("Uma condição com (+) marca mais de uma tabela."));
        table = marked;
    }
    return table;
}

// The FROM items of one SELECT, each holding the (+) terms of the WHERE that mark it,
// and the WHERE tokens those terms take with them.
struct JoinTerms {
    std::vector<FromItem> items;
    std::vector<bool> drop;  // by token index
};

JoinTerms collectJoinTerms(const TokenList& toks, const Clauses& clauses)
{
    JoinTerms collected{fromItems(toks, {clauses.from + 1, clauses.where}),
                        std::vector<bool>(toks.size(), false)};
    std::vector<bool>& drop = collected.drop;
    const std::vector<Span> terms = whereTerms(toks, {clauses.where + 1, clauses.whereEnd});
    bool keptAny = false;
    for (std::size_t k = 0; k < terms.size(); ++k) {
        const std::size_t first = nextSignificant(toks, terms[k].begin);
        const std::size_t last = previousSignificant(toks, terms[k].end);
        if (first >= terms[k].end)
            continue;
        const Span term{first, last + 1};
        const bool joinTerm = hasMarker(toks, term);
        if (joinTerm) {
            const QString table = markedTableOf(toks, term);
            FromItem* item = findItem(collected.items, table);
            if (!item)
                fail(QStringLiteral("A junção externa (+) marca a tabela %1, que não está na cláusula FROM.")
                         .arg(table));
            item->joinTerms.push_back(trimmed(withoutMarkers(slice(toks, term))));
            std::fill(drop.begin() + term.begin, drop.begin() + term.end, true);
        }
        // The AND before a term goes with it, and also before the first term kept.
        if (k > 0 && (joinTerm || !keptAny)) {
            drop[terms[k].begin - 1] = true;
            dropSpacesFrom(toks, drop, terms[k].begin, first);
        }
        keptAny = keptAny || !joinTerm;
    }
    if (!keptAny) {
        drop[clauses.where] = true;
        dropSpacesFrom(toks, drop, clauses.where + 1, nextSignificant(toks, clauses.where + 1));
    }
    return collected;
}

// The SELECT again with its FROM list joined and the collected terms gone from its WHERE.
TokenList writeBranch(const TokenList& toks, Span branch, const Clauses& clauses, const JoinTerms& joins,
                      const Spellings& spellings)
{
    TokenList out = slice(toks, {branch.begin, clauses.from + 1});
    append(out, slice(toks, {clauses.from + 1, nextSignificant(toks, clauses.from + 1)}));
    append(out, joinedFromList(joins.items, spellings));
    append(out, slice(toks, {previousSignificant(toks, clauses.where) + 1, clauses.where}));
    // Blanks on both sides of a removed stretch collapse into one, a line break preferred.
    bool dropped = false;
    for (std::size_t i = clauses.where; i < branch.end; ++i) {
        if (joins.drop[i]) {
            dropped = true;
        } else if (dropped && toks[i].kind == TokenKind::Space && out.back().kind == TokenKind::Space) {
            if (toks[i].text.contains(u'\n'))
                out.back() = toks[i];
        } else {
            out.push_back(toks[i]);
            dropped = false;
        }
    }
    return out;
}

// One SELECT of a query whose WHERE holds (+) terms:
//   SELECT .. FROM a, b, c WHERE a.x = b.x AND c.y(+) = a.y AND k = 1
//   -> SELECT .. FROM a CROSS JOIN b LEFT JOIN c ON c.y = a.y WHERE a.x = b.x AND k = 1
// (SQLite: "FROM a, b LEFT JOIN c ..."). Preconditions: the markers stand only in AND-terms
// of the WHERE, each term marks columns of one table, the FROM list is a plain comma list
// and at least one of its tables is unmarked.
TokenList rewriteBranch(const TokenList& toks, Span branch, const Spellings& spellings)
{
    const Clauses clauses = clausesOf(toks, branch);
    return writeBranch(toks, branch, clauses, collectJoinTerms(toks, clauses), spellings);
}

// Rewrites the queries inside every parenthesised group first, then each SELECT of this
// level's UNION/INTERSECT/MINUS chain that carries markers.
TokenList rewriteQuery(const TokenList& toks, const Spellings& spellings)
{
    TokenList work;
    for (std::size_t i = 0; i < toks.size(); ++i) {
        if (!isPunct(toks[i], u"(")) {
            work.push_back(toks[i]);
            continue;
        }
        const std::size_t close = closingParen(toks, i);
        if (isJoinMarker(toks, i)) {
            append(work, slice(toks, {i, close + 1}));
        } else {
            work.push_back(toks[i]);
            append(work, rewriteQuery(slice(toks, {i + 1, close}), spellings));
            work.push_back(toks[close]);
        }
        i = close;
    }
    if (!hasMarker(work, {0, work.size()}))
        return work;

    const std::vector<Span> branches = splitTopLevel(work, {0, work.size()}, [&](std::size_t k) {
        return isAnyKeyword(work[k], {u"UNION", u"INTERSECT", u"MINUS", u"EXCEPT"});
    });
    TokenList out;
    for (std::size_t b = 0; b < branches.size(); ++b) {
        if (b > 0)
            out.push_back(work[branches[b].begin - 1]);
        append(out, hasMarker(work, branches[b]) ? rewriteBranch(work, branches[b], spellings)
                                                 : slice(work, branches[b]));
    }
    return out;
}

}  // namespace

// The Oracle outer join "(+)" -> ANSI LEFT JOIN, in every SELECT of the statement.
TokenList ansiOuterJoins(const TokenList& toks, const Spellings& spellings)
{
    return rewriteQuery(toks, spellings);
}

}  // namespace dbe::dialect::detail

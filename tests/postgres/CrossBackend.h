#pragma once

#include "dbe/Database.h"
#include "dbe/Query.h"
#include "dbe/Session.h"

#include <QStringList>
#include <utility>
#include <vector>

// Runs the same module statements on PostgreSQL and on SQLite through the engine and
// compares what the two servers return.
namespace pgtest {

using Row = std::vector<dbe::Value>;
using Binds = std::vector<std::pair<QString, dbe::Value>>;

struct Result {
    QStringList columns;  // upper-cased: PostgreSQL folds unquoted aliases to lower case
    std::vector<Row> rows;
};

// One server: its own engine session with a "Data_Base" component on the target.
class Backend {
public:
    Backend(const QString& name, const QString& target);
    dbe::Session& session() { return session_; }

    void exec(const QString& sql, const Binds& binds = {});
    Result open(const QString& sql, const Binds& binds = {});
    static Result read(dbe::Query& q);  // opens q and reads every row

private:
    dbe::Session session_;
    dbe::Database database_;
};

// Values of the two servers agree: numbers by value whatever their kind, dates with texts
// in ISO form (SQLite keeps computed dates as text), others by text.
bool same(const dbe::Value& a, const dbe::Value& b);

// Same columns and rows; unordered results are compared as sets of rows. Columns named in
// ignored are not compared.
void expectSameRows(Result pg, Result lite, bool ordered, const QStringList& ignored, const QString& what);

}  // namespace pgtest

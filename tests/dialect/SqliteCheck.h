#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <sqlite3.h>
#include <string>

namespace dialect_test {

// An in-memory SQLite database with the stand-in server objects, to prepare and run
// translated statements.
class StubDatabase {
public:
    StubDatabase();
    ~StubDatabase();
    StubDatabase(const StubDatabase&) = delete;
    StubDatabase& operator=(const StubDatabase&) = delete;

    void exec(const char* sql);
    // The SQLite error of preparing the statement (after toPositional); empty when accepted.
    std::string prepareError(const QString& backendSql);
    // Runs a statement, binding its parameters by name (upper-cased; integers as integers,
    // the rest as text, absent ones NULL), and returns the rows as texts, columns separated
    // by '|', NULL as "NULL".
    QStringList rows(const QString& backendSql, const QVariantMap& values = {});

private:
    sqlite3* db_ = nullptr;
};

}  // namespace dialect_test

#pragma once

#include "Writer.h"

#include <sqlite3.h>

namespace orvek::demo {

// Loads into a server database made by createSqliteDatabase: one transaction, one
// prepared insert per table. The server must be registered (its triggers keep the
// ledger's running figures).
class SqliteWriter : public Writer {
public:
    explicit SqliteWriter(const QString& path);
    ~SqliteWriter() override;
    SqliteWriter(const SqliteWriter&) = delete;
    SqliteWriter& operator=(const SqliteWriter&) = delete;

    void beginTable(const QString& table, const QStringList& columns) override;
    void row(const std::vector<QVariant>& values) override;
    void endTable() override;
    void commit() override;

private:
    void exec(const char* sql);
    [[noreturn]] void fail() const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
};

}  // namespace orvek::demo

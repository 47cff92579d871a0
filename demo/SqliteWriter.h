#pragma once

#include "Writer.h"

#include <memory>
#include <sqlite3.h>

namespace orvek::demo {

// Loads into a server database made by createSqliteDatabase: one transaction, one
// prepared insert per table. The server must be registered (its triggers keep the
// ledger's running figures).
class SqliteWriter : public Writer {
public:
    explicit SqliteWriter(const QString& path);

    void beginTable(const QString& table, const QStringList& columns) override;
    void row(const std::vector<QVariant>& values) override;
    void endTable() override;
    void commit() override;

private:
    void exec(const char* sql);
    [[noreturn]] void fail() const;

    // Closing the database rolls an uncommitted load back.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db_{nullptr, &sqlite3_close};
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> insert_{nullptr, &sqlite3_finalize};
};

}  // namespace orvek::demo

#pragma once

#include "Writer.h"

#include <QByteArray>
#include <libpq-fe.h>
#include <memory>

namespace orvek::demo {

// Loads into a database made by createPostgresSchema: one transaction, each table sent
// with COPY in bulk. The ledger's running figures are computed once by the server's
// statement trigger when the table's COPY ends. The commit analyzes the tables.
class PostgresWriter : public Writer {
public:
    explicit PostgresWriter(const QString& conninfo);

    void beginTable(const QString& table, const QStringList& columns) override;
    void row(const std::vector<QVariant>& values) override;
    void endTable() override;
    void commit() override;

private:
    void exec(const char* sql);
    void flush();
    [[noreturn]] void fail() const;

    // Closing the connection rolls an uncommitted load back.
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn_;
    QByteArray buffer_;  // COPY text of rows not yet sent
};

}  // namespace orvek::demo

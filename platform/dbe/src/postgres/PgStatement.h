#pragma once

#include "dbe/Driver.h"
#include "PgValues.h"

#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace dbe::postgres {

// Frees a PGresult when it goes out of scope.
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Raises core::DatabaseError with the server's message unless the result is a success.
Result checked(PGconn* conn, PGresult* result);

// A server-side prepared statement. It is prepared on the first execution with the types
// of the values bound then, and prepared again when a later execution binds other types.
// The whole result is fetched at once: the module runs small statements on the same
// connection while it walks a report's rows, which a connection busy streaming a result
// would refuse.
class PgStatement final : public Statement {
public:
    PgStatement(std::weak_ptr<PGconn> conn, QByteArray name, QByteArray sql, int parameterCount);
    ~PgStatement() override;

    int parameterCount() const override { return static_cast<int>(params_.size()); }
    void bind(int index, const Value& value) override;
    void execute() override;
    bool next() override;
    int columnCount() const override;
    QString columnName(int column) const override;
    Value column(int column) const override;
    long long rowsAffected() const override { return rowsAffected_; }
    void reset() override;

private:
    PGconn* connection() const;
    bool typesChanged() const;
    void prepare(PGconn* conn);
    void deallocate(PGconn* conn);

    std::weak_ptr<PGconn> conn_;
    QByteArray name_;
    QByteArray sql_;
    std::vector<WireParam> params_;
    std::vector<Oid> preparedTypes_;
    bool prepared_ = false;
    Result result_;
    int row_ = -1;
    long long rowsAffected_ = 0;
};

}  // namespace dbe::postgres

#pragma once

#include "PgValues.h"
#include "Progress.h"
#include "core/Errors.h"
#include "dbe/Driver.h"

#include <exception>
#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <thread>
#include <vector>

namespace dbe::postgres {

// Frees a PGresult when it goes out of scope.
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The connection's last error.
core::DatabaseError lastError(PGconn* conn);

// Raises core::DatabaseError with the server's message unless the result is a success.
Result checked(PGconn* conn, PGresult* result);

// What the statements of one connection share: its progress watch, the transaction a
// cursor's read opened, if one is under way (its number; 0 when none), and the commit that
// writes a held cursor's rows out, sent and not yet answered.
struct Link {
    ProgressWatch watch;
    unsigned long long readingTransaction = 0;
    unsigned long long transactions = 0;  // opened so far, for fresh numbers
    unsigned long long committing = 0;    // the transaction whose commit is in flight
    unsigned long long failedCommit = 0;  // the transaction whose commit failed, unread
    std::exception_ptr commitFailure;     // that failure
    std::jthread cancelled;               // the request that stopped the last commit

    // After a failed command: a failure inside the transaction a cursor's read opened
    // ends it at once (and the read with it), since the server would refuse every later
    // command until then, as no command would outside it.
    void failed(PGconn* conn);
    // Waits for the commit in flight, if any, so the connection takes the next command; a
    // failure is kept for the statement whose cursor it was. cancel: its rows are no longer
    // wanted, so the server is asked to stop writing them out.
    void awaitCommit(PGconn* conn, bool cancel = false) noexcept;
    // The statements now run on a new server connection.
    void reconnected();
};

// As the blocking calls of libpq (PQexec, PQexecParams, ...): sends a command with a
// PQsend... call and returns its result, checked. While it runs the watch's handler is
// asked whether to go on; when it says stop, the server is asked to cancel the command,
// which then raises the stop once the server has answered.
Result run(PGconn* conn, Link& link, const std::function<int(PGconn*)>& send);

// A server-side prepared statement. It is prepared on the first execution with the types
// of the values bound then, and prepared again when a later execution binds other types.
// execute() fetches the whole result at once. executeForward() of a query (SELECT or WITH)
// declares a cursor instead and fetches its rows in batches; the cursor outlives the
// transaction and leaves the connection free between fetches, since the module runs small
// statements on the same connection while it walks a report's rows. Outside a transaction
// the server writes a held cursor's rows out when the transaction it was declared in ends:
// executeForward() declares it in one of its own, reads the first batch and then ends it
// without waiting, so the first rows do not wait for the last. executeStreaming() keeps
// its own transaction (read-only) until the read ends, so nothing is written out.
class PgStatement final : public Statement {
public:
    // query: the text is a SELECT or WITH, whose rows a cursor can deliver.
    PgStatement(std::weak_ptr<PGconn> conn, std::shared_ptr<Link> link, QByteArray name, QByteArray sql,
                int parameterCount, bool query);
    ~PgStatement() override;

    int parameterCount() const override { return static_cast<int>(params_.size()); }
    void bind(int index, const Value& value) override;
    void execute() override;
    void executeForward() override;
    void executeStreaming() override;
    bool next() override;
    int columnCount() const override;
    QString columnName(int column) const override;
    Value column(int column) const override;
    long long rowsAffected() const override { return rowsAffected_; }
    void reset() override;

    // As execute() on each, in order, in one round trip (pipeline mode); all on conn. The
    // server skips the rest after a failure; the first error is raised and none of them
    // keeps a result. Outside a transaction they share one, so a failure also undoes what
    // those before it changed.
    static void executeTogether(PGconn* conn, const std::vector<PgStatement*>& statements);
    bool belongsTo(const PGconn* conn) const { return conn_.lock().get() == conn; }

private:
    // The bound values as libpq takes them; they point into params_.
    struct Arguments {
        std::vector<Oid> types;
        std::vector<const char*> values;
        std::vector<int> lengths;
        std::vector<int> formats;
    };
    Arguments arguments() const;
    PGconn* connection() const;
    bool typesChanged() const;
    void prepare(PGconn* conn);
    void deallocate(PGconn* conn);
    void takeTypes();
    void store(Result result);
    // A run in a pipeline: settle() before it starts, send() within it, receive() its
    // results in order, keeping the first failure.
    void settle(PGconn* conn);
    bool send(PGconn* conn);
    void receive(PGconn* conn, std::exception_ptr& failure);
    void openCursor(bool streaming);
    void declareCursor(PGconn* conn);
    void holdCursor(PGconn* conn);
    void fetchBatch(PGconn* conn);
    void closeCursor();
    void endTransaction();

    std::weak_ptr<PGconn> conn_;
    std::shared_ptr<Link> link_;  // the connection's
    QByteArray name_;
    QByteArray sql_;
    bool query_;
    std::vector<WireParam> params_;
    std::vector<Oid> preparedTypes_;
    bool prepared_ = false;
    bool preparing_ = false;              // a preparation sent in a pipeline, result not yet read
    bool running_ = false;                // an execution sent in a pipeline, result not yet read
    QByteArray cursor_;                   // the open cursor's name; empty when none is open
    unsigned long long cursors_ = 0;      // cursors declared so far, for fresh names
    unsigned long long transaction_ = 0;  // the link's reading transaction this one opened
    Result result_;                       // the whole result, or the current batch of the cursor
    int row_ = -1;
    long long rowsAffected_ = 0;
};

}  // namespace dbe::postgres

#include "PgStatement.h"

#include <cerrno>
#include <poll.h>
#include <string_view>
#include <thread>
#include <utility>

namespace dbe::postgres {

namespace {

// Rows a cursor delivers per round trip: few enough to keep a report's memory small, many
// enough that the round trips cost little next to the rows.
constexpr int kBatchRows = 1000;
// The first batch is about a screenful (a grid shows its first 200 rows): a filter that
// matches few rows finds that many sooner, and the first screen waits for no more.
constexpr int kFirstBatchRows = 256;

}  // namespace

core::DatabaseError lastError(PGconn* conn)
{
    return core::DatabaseError(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
}

Result checked(PGconn* conn, PGresult* result)
{
    Result r(result);
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return r;
    if (!r)
        throw lastError(conn);
    throw core::DatabaseError(QString::fromUtf8(PQresultErrorMessage(r.get())).trimmed());
}

namespace {

// Asks the server to cancel what the connection runs; its answer comes as the command's
// error. The request opens a connection of its own and waits for the server to take it,
// which may be long: it goes from a thread, joined once the command has ended. A request
// that cannot be sent leaves the command to finish.
std::jthread requestCancel(PGconn* conn)
{
    PGcancel* cancel = PQgetCancel(conn);
    if (!cancel)
        return {};
    return std::jthread([cancel] {
        char error[256];
        PQcancel(cancel, error, sizeof error);
        PQfreeCancel(cancel);
    });
}

// Waits for the command's result, asking the watch between waits of at most its interval,
// and after a stop still letting it paint until the server gives up.
void waitAsking(PGconn* conn, ProgressWatch& watch)
{
    std::jthread cancelling;
    bool stopping = false;
    while (PQisBusy(conn)) {
        pollfd socket{PQsocket(conn), POLLIN, 0};
        const int waitMs = watch.active() ? static_cast<int>(ProgressWatch::kInterval.count()) : -1;
        if (poll(&socket, 1, waitMs) < 0 && errno != EINTR)
            throw lastError(conn);
        if (!PQconsumeInput(conn))
            throw lastError(conn);
        if (stopping) {
            watch.whileStopping();
        } else if (!watch.goOn()) {
            stopping = true;
            cancelling = requestCancel(conn);
        }
    }
}

// run() without the link: the command under the watch.
Result runWatched(PGconn* conn, ProgressWatch& watch, const std::function<int(PGconn*)>& send)
{
    watch.refuseWhileAsking();
    const ProgressWatch::Running running(watch);
    if (!send(conn))
        throw lastError(conn);
    std::exception_ptr failure;
    try {
        waitAsking(conn, watch);
    } catch (...) {
        failure = std::current_exception();
    }
    // The last result counts, as with PQexec (a failed command is the last one run); they
    // are read to the end in any case, so the connection is ready for the next command.
    Result last;
    while (PGresult* r = PQgetResult(conn))
        last.reset(r);
    if (failure)
        std::rethrow_exception(failure);
    if (watch.stopped())
        watch.raiseStop();
    return checked(conn, last.release());
}

}  // namespace

void Link::failed(PGconn* conn)
{
    if (readingTransaction == 0 || PQtransactionStatus(conn) != PQTRANS_INERROR)
        return;
    readingTransaction = 0;
    PQclear(PQexec(conn, "ROLLBACK"));
}

void Link::awaitCommit(PGconn* conn, bool cancel) noexcept
{
    if (committing == 0)
        return;
    const unsigned long long transaction = std::exchange(committing, 0);
    std::jthread cancelling;
    if (cancel && PQconsumeInput(conn) && PQisBusy(conn))
        cancelling = requestCancel(conn);
    Result last;
    while (PGresult* r = PQgetResult(conn))
        last.reset(r);
    // A request that stopped the commit has done all it can, and its thread may end later;
    // one that came too late must be answered (its thread joined) before the next command
    // goes, or it could stop that one.
    const char* state = last ? PQresultErrorField(last.get(), PG_DIAG_SQLSTATE) : nullptr;
    if (cancelling.joinable() && state && std::string_view(state) == "57014")
        cancelled = std::move(cancelling);
    if (last && PQresultStatus(last.get()) == PGRES_COMMAND_OK)
        return;
    failedCommit = transaction;
    try {
        checked(conn, last.release());
    } catch (...) {
        commitFailure = std::current_exception();
    }
}

void Link::reconnected()
{
    readingTransaction = committing = failedCommit = 0;
    commitFailure = nullptr;
}

Result run(PGconn* conn, Link& link, const std::function<int(PGconn*)>& send)
{
    link.awaitCommit(conn);
    try {
        return runWatched(conn, link.watch, send);
    } catch (...) {
        link.failed(conn);
        throw;
    }
}

PgStatement::PgStatement(std::weak_ptr<PGconn> conn, std::shared_ptr<Link> link, QByteArray name,
                         QByteArray sql, int parameterCount, bool query)
    : conn_(std::move(conn)), link_(std::move(link)), name_(std::move(name)), sql_(std::move(sql)),
      query_(query), params_(static_cast<size_t>(parameterCount))
{}

PgStatement::~PgStatement()
{
    closeCursor();
    // The connection may have closed first; then the server has forgotten the statement.
    if (const std::shared_ptr<PGconn> conn = conn_.lock(); conn && prepared_)
        PQclear(PQexec(conn.get(), ("DEALLOCATE " + name_).constData()));
}

PGconn* PgStatement::connection() const
{
    const std::shared_ptr<PGconn> conn = conn_.lock();
    if (!conn)
        throw core::DatabaseError(QStringLiteral("Conexão com o banco de dados fechada"));
    link_->awaitCommit(conn.get());
    return conn.get();
}

void PgStatement::bind(int index, const Value& value)
{
    if (index < 1 || index > parameterCount())
        throw core::DatabaseError(QStringLiteral("Parâmetro %1 fora do intervalo").arg(index));
    params_[static_cast<size_t>(index - 1)] = toWire(value);
}

bool PgStatement::typesChanged() const
{
    for (size_t i = 0; i < params_.size(); ++i)
        if (params_[i].type != preparedTypes_[i])
            return true;
    return false;
}

void PgStatement::deallocate(PGconn* conn)
{
    checked(conn, PQexec(conn, ("DEALLOCATE " + name_).constData()));
    prepared_ = false;
}

void PgStatement::prepare(PGconn* conn)
{
    if (prepared_ && !typesChanged())
        return;
    if (prepared_)
        deallocate(conn);
    takeTypes();
    try {
        checked(conn, PQprepare(conn, name_.constData(), sql_.constData(), parameterCount(),
                                preparedTypes_.data()));
    } catch (...) {
        link_->failed(conn);
        throw;
    }
    prepared_ = true;
}

void PgStatement::takeTypes()
{
    preparedTypes_.clear();
    for (const WireParam& p : params_)
        preparedTypes_.push_back(p.type);
}

PgStatement::Arguments PgStatement::arguments() const
{
    Arguments a;
    for (const WireParam& p : params_) {
        a.types.push_back(p.type);
        a.values.push_back(p.null ? nullptr : p.bytes.constData());
        a.lengths.push_back(static_cast<int>(p.bytes.size()));
        a.formats.push_back(p.binary ? 1 : 0);
    }
    return a;
}

void PgStatement::execute()
{
    link_->watch.refuseWhileAsking();
    reset();
    PGconn* conn = connection();
    prepare(conn);
    const Arguments a = arguments();
    store(run(conn, *link_, [&](PGconn* c) {
        return PQsendQueryPrepared(c, name_.constData(), parameterCount(), a.values.data(), a.lengths.data(),
                                   a.formats.data(), 0);
    }));
}

void PgStatement::store(Result result)
{
    result_ = std::move(result);
    rowsAffected_ = QByteArray(PQcmdTuples(result_.get())).toLongLong();
}

void PgStatement::executeTogether(PGconn* conn, const std::vector<PgStatement*>& statements)
{
    Q_ASSERT(!statements.empty());
    statements.front()->link_->awaitCommit(conn);
    for (PgStatement* s : statements)
        s->settle(conn);
    if (!PQenterPipelineMode(conn))
        throw lastError(conn);
    std::exception_ptr failure;
    const auto fail = [&] {
        if (!failure)
            failure = std::make_exception_ptr(lastError(conn));
    };
    for (PgStatement* s : statements)
        if (!s->send(conn)) {
            fail();
            break;
        }
    if (!PQpipelineSync(conn))
        fail();
    for (PgStatement* s : statements)
        s->receive(conn, failure);
    const Result sync(PQgetResult(conn));
    if (!PQexitPipelineMode(conn))
        fail();
    if (failure) {
        statements.front()->link_->failed(conn);
        for (PgStatement* s : statements)
            s->reset();
        std::rethrow_exception(failure);
    }
}

void PgStatement::settle(PGconn* conn)
{
    link_->watch.refuseWhileAsking();
    reset();
    if (prepared_ && typesChanged())
        deallocate(conn);
}

bool PgStatement::send(PGconn* conn)
{
    if (!prepared_) {
        takeTypes();
        if (!PQsendPrepare(conn, name_.constData(), sql_.constData(), parameterCount(),
                           preparedTypes_.data()))
            return false;
        preparing_ = true;
    }
    const Arguments a = arguments();
    running_ = PQsendQueryPrepared(conn, name_.constData(), parameterCount(), a.values.data(),
                                   a.lengths.data(), a.formats.data(), 0);
    return running_;
}

namespace {

// The result of one command sent in a pipeline; the null that ends its results is consumed.
Result pipelined(PGconn* conn)
{
    Result last;
    while (PGresult* r = PQgetResult(conn))
        last.reset(r);
    return last;
}

// Keeps the first failure: the commands after it come back aborted.
template <typename F>
void keepFirstFailure(std::exception_ptr& failure, F&& step)
{
    try {
        step();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
}

}  // namespace

void PgStatement::receive(PGconn* conn, std::exception_ptr& failure)
{
    if (preparing_) {
        preparing_ = false;
        keepFirstFailure(failure, [&] {
            checked(conn, pipelined(conn).release());
            prepared_ = true;
        });
    }
    if (running_) {
        running_ = false;
        keepFirstFailure(failure, [&] { store(checked(conn, pipelined(conn).release())); });
    }
}

void PgStatement::executeForward()
{
    openCursor(false);
}

void PgStatement::executeStreaming()
{
    openCursor(true);
}

void PgStatement::openCursor(bool streaming)
{
    if (!query_) {
        execute();
        return;
    }
    reset();
    PGconn* conn = connection();
    // A stream's own transaction is read-only: nothing the module runs while it reads may
    // change data that a failure would then take back. A forward read's only holds the
    // declaration and the first batch, as the declaration's implicit one would.
    const bool own = PQtransactionStatus(conn) == PQTRANS_IDLE;
    if (own) {
        run(conn, *link_,
            [streaming](PGconn* c) { return PQsendQuery(c, streaming ? "BEGIN READ ONLY" : "BEGIN"); });
        transaction_ = link_->readingTransaction = ++link_->transactions;
    }
    try {
        declareCursor(conn);
        if (own && !streaming && !cursor_.isEmpty())
            holdCursor(conn);
    } catch (...) {
        endTransaction();
        throw;
    }
}

void PgStatement::declareCursor(PGconn* conn)
{
    // A fresh name each time: a cursor that could not be closed (its transaction had
    // failed) must not stop the next run. Held, so that a transaction it was declared in
    // may end before the read does.
    const QByteArray cursor = name_ + "_c" + QByteArray::number(++cursors_);
    const QByteArray declare = "DECLARE " + cursor + " NO SCROLL CURSOR WITH HOLD FOR " + sql_;
    const Arguments a = arguments();
    run(conn, *link_, [&](PGconn* c) {
        return PQsendQueryParams(c, declare.constData(), parameterCount(), a.types.data(), a.values.data(),
                                 a.lengths.data(), a.formats.data(), 0);
    });
    cursor_ = cursor;
    fetchBatch(conn);
}

// Writing the rest of the rows out takes as long as reading them: the commit is not waited
// for, so the caller shows the first batch meanwhile; the next command on the connection
// waits for it.
void PgStatement::holdCursor(PGconn* conn)
{
    link_->readingTransaction = 0;
    if (!PQsendQuery(conn, "COMMIT"))
        throw lastError(conn);
    link_->committing = transaction_;
}

void PgStatement::fetchBatch(PGconn* conn)
{
    if (transaction_ != 0 && link_->failedCommit == transaction_) {
        // The rows were never written out: the cursor is gone, and the reason is the commit's.
        link_->failedCommit = transaction_ = 0;
        cursor_.clear();
        std::rethrow_exception(std::exchange(link_->commitFailure, nullptr));
    }
    const int rows = result_ ? kBatchRows : kFirstBatchRows;
    const QByteArray fetch = "FETCH " + QByteArray::number(rows) + " FROM " + cursor_;
    try {
        result_ = run(conn, *link_, [&](PGconn* c) { return PQsendQuery(c, fetch.constData()); });
    } catch (...) {
        closeCursor();
        throw;
    }
    row_ = -1;
    // A short batch is the last one: the cursor is done with.
    if (PQntuples(result_.get()) < rows)
        closeCursor();
}

void PgStatement::closeCursor()
{
    if (!cursor_.isEmpty()) {
        const QByteArray close = "CLOSE " + cursor_;
        cursor_.clear();
        const std::shared_ptr<PGconn> conn = conn_.lock();
        if (conn && transaction_ != 0)
            link_->awaitCommit(conn.get(), link_->committing == transaction_);
        const bool written = transaction_ == 0 || link_->failedCommit != transaction_;
        if (!written) {
            link_->failedCommit = 0;
            link_->commitFailure = nullptr;
        }
        // A failed transaction refuses every command until it ends; a cursor it declared ends
        // with it, and one declared before stays until the connection closes.
        if (conn && written && PQtransactionStatus(conn.get()) != PQTRANS_INERROR)
            PQclear(PQexec(conn.get(), close.constData()));
    }
    endTransaction();
}

// Ends the transaction openCursor() opened, unless it has ended already.
void PgStatement::endTransaction()
{
    if (transaction_ == 0)
        return;
    const bool own = link_->readingTransaction == transaction_;
    transaction_ = 0;
    if (!own)
        return;
    link_->readingTransaction = 0;
    if (const std::shared_ptr<PGconn> conn = conn_.lock())
        PQclear(
            PQexec(conn.get(), PQtransactionStatus(conn.get()) == PQTRANS_INERROR ? "ROLLBACK" : "COMMIT"));
}

bool PgStatement::next()
{
    if (!result_)
        return false;
    if (!cursor_.isEmpty() && row_ + 1 >= PQntuples(result_.get()))
        fetchBatch(connection());
    if (row_ >= PQntuples(result_.get()))
        return false;
    ++row_;
    return row_ < PQntuples(result_.get());
}

int PgStatement::columnCount() const
{
    return result_ ? PQnfields(result_.get()) : 0;
}

QString PgStatement::columnName(int column) const
{
    if (column < 0 || column >= columnCount())
        throw core::DatabaseError(QStringLiteral("Coluna %1 fora do intervalo").arg(column));
    return QString::fromUtf8(PQfname(result_.get(), column));
}

Value PgStatement::column(int column) const
{
    if (column < 0 || column >= columnCount() || row_ < 0 || row_ >= PQntuples(result_.get()))
        throw core::DatabaseError(QStringLiteral("Coluna %1 fora do intervalo").arg(column));
    if (PQgetisnull(result_.get(), row_, column))
        return Value();
    return fromWire(PQftype(result_.get(), column), PQgetvalue(result_.get(), row_, column),
                    PQgetlength(result_.get(), row_, column));
}

void PgStatement::reset()
{
    closeCursor();
    result_.reset();
    row_ = -1;
    rowsAffected_ = 0;
}

}  // namespace dbe::postgres

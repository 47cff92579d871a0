#include "PgStatement.h"

#include "core/Errors.h"

namespace dbe::postgres {

Result checked(PGconn* conn, PGresult* result) {
    Result r(result);
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return r;
    const char* message = r ? PQresultErrorMessage(r.get()) : PQerrorMessage(conn);
    throw core::DatabaseError(QString::fromUtf8(message).trimmed());
}

PgStatement::PgStatement(std::weak_ptr<PGconn> conn, QByteArray name, QByteArray sql,
                         int parameterCount)
    : conn_(std::move(conn)), name_(std::move(name)), sql_(std::move(sql)),
      params_(static_cast<size_t>(parameterCount)) {}

PgStatement::~PgStatement() {
    // The connection may have closed first; then the server has forgotten the statement.
    if (const std::shared_ptr<PGconn> conn = conn_.lock(); conn && prepared_)
        PQclear(PQexec(conn.get(), ("DEALLOCATE " + name_).constData()));
}

PGconn* PgStatement::connection() const {
    const std::shared_ptr<PGconn> conn = conn_.lock();
    if (!conn)
        throw core::DatabaseError(QStringLiteral("Conexão com o banco de dados fechada"));
    return conn.get();
}

void PgStatement::bind(int index, const Value& value) {
    if (index < 1 || index > parameterCount())
        throw core::DatabaseError(QStringLiteral("Parâmetro %1 fora do intervalo").arg(index));
    params_[static_cast<size_t>(index - 1)] = toWire(value);
}

bool PgStatement::typesChanged() const {
    for (size_t i = 0; i < params_.size(); ++i)
        if (params_[i].type != preparedTypes_[i])
            return true;
    return false;
}

void PgStatement::deallocate(PGconn* conn) {
    checked(conn, PQexec(conn, ("DEALLOCATE " + name_).constData()));
    prepared_ = false;
}

void PgStatement::prepare(PGconn* conn) {
    if (prepared_ && !typesChanged())
        return;
    if (prepared_)
        deallocate(conn);
    preparedTypes_.clear();
    for (const WireParam& p : params_)
        preparedTypes_.push_back(p.type);
    checked(conn, PQprepare(conn, name_.constData(), sql_.constData(), parameterCount(),
                            preparedTypes_.data()));
    prepared_ = true;
}

void PgStatement::execute() {
    reset();
    PGconn* conn = connection();
    prepare(conn);
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const WireParam& p : params_) {
        values.push_back(p.null ? nullptr : p.bytes.constData());
        lengths.push_back(static_cast<int>(p.bytes.size()));
        formats.push_back(p.binary ? 1 : 0);
    }
    result_ = checked(conn, PQexecPrepared(conn, name_.constData(), parameterCount(), values.data(),
                                           lengths.data(), formats.data(), 0));
    rowsAffected_ = QByteArray(PQcmdTuples(result_.get())).toLongLong();
}

bool PgStatement::next() {
    if (!result_ || row_ >= PQntuples(result_.get()))
        return false;
    ++row_;
    return row_ < PQntuples(result_.get());
}

int PgStatement::columnCount() const {
    return result_ ? PQnfields(result_.get()) : 0;
}

QString PgStatement::columnName(int column) const {
    if (column < 0 || column >= columnCount())
        throw core::DatabaseError(QStringLiteral("Coluna %1 fora do intervalo").arg(column));
    return QString::fromUtf8(PQfname(result_.get(), column));
}

Value PgStatement::column(int column) const {
    if (column < 0 || column >= columnCount() || row_ < 0 || row_ >= PQntuples(result_.get()))
        throw core::DatabaseError(QStringLiteral("Coluna %1 fora do intervalo").arg(column));
    if (PQgetisnull(result_.get(), row_, column))
        return Value();
    return fromWire(PQftype(result_.get(), column), PQgetvalue(result_.get(), row_, column),
                    PQgetlength(result_.get(), row_, column));
}

void PgStatement::reset() {
    result_.reset();
    row_ = -1;
    rowsAffected_ = 0;
}

}  // namespace dbe::postgres

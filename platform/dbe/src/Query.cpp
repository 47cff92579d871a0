/*
 * Runs SQL text with named parameters on a session's database and walks the result. The text
 * becomes one or more backend statements, kept while text and connection stay the same; on
 * opening, the last one gives the rows. Rows are buffered in full, read in batches on demand or
 * streamed one at a time, with row_, bof_ and eof_ as the cursor. Opening goes through startOpen,
 * then the statements, then readResult, and a failure on the way leaves the query closed.
 */
#include "dbe/Query.h"

#include "Lines.h"
#include "core/Errors.h"
#include "dbe/Database.h"
#include "dbe/Session.h"
#include "dbe/dialect/Oracle.h"
#include "dbe/dialect/Parameters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dbe {

// One backend statement of the translated text, with the parameter name of each placeholder.
struct Query::Prepared {
    std::unique_ptr<Statement> statement;
    QStringList parameters;
};

namespace {

// Rows an on-demand query reads on open and when moved past its last one: a grid's
// screens, and enough to tell a result of one row from a longer one.
constexpr int kOnDemandRows = 200;

// Ends a statement's run however the scope is left; the preparation stays.
class ResetOnExit {
public:
    explicit ResetOnExit(Statement& s) : s_(s) {}
    ~ResetOnExit() { s_.reset(); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    Statement& s_;
};

[[noreturn]] void unsupportedWhenUniDirectional()
{
    throw core::DatabaseError(QStringLiteral("Operação não permitida em consulta unidirecional"));
}

}  // namespace

// ---- Field ----

const Value& Field::value() const
{
    // Looked up on each call, so a Field kept by a caller follows the cursor instead of holding
    // one row's value.
    return query_->current(index_);
}

int Field::asInteger() const
{
    const Value& v = value();
    if (v.type() == ValueType::Float || v.type() == ValueType::Currency) {
        const double d = v.toDouble();
        if (d != std::trunc(d))
            throw core::ConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(v.toString()));
    }
    const long long n = v.toInt64();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw core::ConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(v.toString()));
    return static_cast<int>(n);
}

long long Field::asLargeInt() const
{
    return value().toInt64();
}

double Field::asFloat() const
{
    return value().toDouble();
}

core::DateTime Field::asDateTime() const
{
    return value().toDateTime();
}

QString Field::asString() const
{
    return value().toString();
}

core::Variant Field::asVariant() const
{
    return value().toVariant();
}

QByteArray Field::asBlob() const
{
    return value().toBlob();
}

void Field::setValue(const Value& v)
{
    query_->setValueAt(query_->row_, index_, v);
}

// ---- Query: text and parameters ----

Query::Query(QString databaseName) : Query(Session::defaultSession(), std::move(databaseName)) {}

Query::Query(Session& session, QString databaseName)
    : session_(&session), databaseName_(std::move(databaseName))
{}

// The statements go before the detach, while the query is still attached to the database whose
// connection made them.
Query::~Query()
{
    close();
    unprepare();
    if (database_)
        database_->detach(this);
}

void Query::setDatabaseName(const QString& name)
{
    close();
    databaseName_ = name;
}

void Query::setLines(const QStringList& lines)
{
    if (lines == lines_)
        return;
    close();
    lines_ = lines;
    rebuildParams();
}

void Query::addLine(const QString& line)
{
    QStringList lines = lines_;
    lines.append(line);
    setLines(lines);
}

void Query::clear()
{
    setLines({});
}

QString Query::text() const
{
    return joinLines(lines_);
}

void Query::setText(const QString& text)
{
    setLines(splitLines(text));
}

// Rebuilds the list from the names now in the text, carrying over bound values whose name matches
// without regard to case: a value set for ID survives an edit that spells it id. The vector is
// replaced, so references from paramByName do not outlive a text change.
void Query::rebuildParams()
{
    std::vector<Param> fresh;
    for (const QString& name : dialect::scanParameters(text())) {
        Param p(name);
        if (const Param* old = findParam(name); old && old->bound())
            p.set(old->value());
        fresh.push_back(std::move(p));
    }
    params_ = std::move(fresh);
}

Param* Query::findParam(const QString& name)
{
    for (Param& p : params_)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

Param& Query::paramByName(const QString& name)
{
    if (Param* p = findParam(name))
        return *p;
    throw core::DatabaseError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

QStringList Query::paramNames() const
{
    QStringList names;
    for (const Param& p : params_)
        names.append(p.name());
    return names;
}

// ---- Query: preparation and execution ----

bool Query::serverInProcess()
{
    return attachDatabase().connection().inProcess();
}

// Looks the name up again on every use. When it leads to another Database, statements prepared on
// the old one are dropped before the query moves its registration over.
Database& Query::attachDatabase()
{
    Database& db = session_->database(databaseName_);
    if (&db != database_) {
        unprepare();
        if (database_)
            database_->detach(this);
        database_ = &db;
        db.attach(this);
    }
    return db;
}

// Makes prepared_ fit the current text and connection, or leaves it empty and raises. One text may
// yield several statements, each stored with its placeholder names in order for bindAll.
void Query::prepareIfNeeded(Connection& connection)
{
    // Lines share their data until changed, so an unchanged text compares in constant time.
    if (!prepared_.empty() && preparedOn_ == &connection && preparedLines_ == lines_)
        return;
    unprepare();
    try {
        const dialect::Options options{connection.dialect(), connection.emulatedSchemas()};
        for (const QString& statement : dialect::translate(text(), options)) {
            dialect::Positional positional = dialect::toPositional(statement, connection.dialect());
            auto p = std::make_unique<Prepared>();
            p->statement = connection.prepare(positional.sql);
            p->parameters = std::move(positional.parameters);
            prepared_.push_back(std::move(p));
        }
    } catch (...) {
        unprepare();
        throw;
    }
    if (prepared_.empty())
        throw core::DatabaseError(QStringLiteral("Nenhuma instrução SQL a executar"));
    preparedOn_ = &connection;
    preparedLines_ = lines_;
}

void Query::unprepare()
{
    prepared_.clear();
    preparedOn_ = nullptr;
    preparedLines_.clear();
}

void Query::bindAll(Prepared& p)
{
    for (int i = 0; i < p.parameters.size(); ++i) {
        const Param* param = findParam(p.parameters.at(i));
        if (!param || !param->bound())
            throw core::DatabaseError(
                QStringLiteral("Parâmetro '%1' sem valor").arg(param ? param->name() : p.parameters.at(i)));
        // Placeholders count from 1, the name list from 0.
        p.statement->bind(i + 1, param->value());
    }
}

void Query::bindEvery()
{
    // All values go in before anything runs, so a missing one stops the whole text.
    for (auto& p : prepared_)
        bindAll(*p);
}

void Query::run(Prepared& p)
{
    ResetOnExit reset(*p.statement);
    p.statement->execute();
    // Read before the reset that ends this scope, and added up over the whole text: statements
    // touching 3 and 2 rows leave 5.
    rowsAffected_ += p.statement->rowsAffected();
}

void Query::execSql()
{
    close();
    Connection& connection = attachDatabase().connection();
    prepareIfNeeded(connection);
    bindEvery();
    rowsAffected_ = 0;
    for (auto& p : prepared_)
        run(*p);
}

void Query::open()
{
    if (active_)
        return;
    try {
        startOpen();
        runStatements();
        readResult();
    } catch (...) {
        abandonOpen();
        throw;
    }
}

// Opens the queries that are closed, each once even if listed twice. Every one is prepared and
// bound before the first runs, so a bad text or a missing value stops them all. A failure resets
// every listed query, leaving none open.
void openTogether(std::initializer_list<Query*> queries)
{
    std::vector<Query*> pending;
    for (Query* q : queries)
        if (!q->active() && std::find(pending.begin(), pending.end(), q) == pending.end())
            pending.push_back(q);
    try {
        for (Query* q : pending)
            q->startOpen();
        if (Connection* connection = Query::sharedConnection(pending)) {
            std::vector<Statement*> statements;
            for (Query* q : pending)
                statements.push_back(q->prepared_.back()->statement.get());
            connection->executeTogether(statements);
            for (Query* q : pending)
                q->readResult();
        } else {
            for (Query* q : pending) {
                q->runStatements();
                q->readResult();
            }
        }
    } catch (...) {
        for (Query* q : queries)
            q->abandonOpen();
        throw;
    }
}

// The connection of queries that can go to the server together; null when one of them
// streams, holds a block or uses another connection.
Connection* Query::sharedConnection(const std::vector<Query*>& queries)
{
    // Also keeps front() away from an empty list, as when every query was open already.
    if (queries.size() < 2)
        return nullptr;
    Connection* connection = queries.front()->preparedOn_;
    for (const Query* q : queries)
        if (q->uniDirectional_ || q->onDemand_ || q->prepared_.size() != 1 || q->preparedOn_ != connection)
            return nullptr;
    return connection;
}

void Query::startOpen()
{
    // Called first, so that what the handler sets, such as parameters or text, is in place before
    // the statements are prepared and bound.
    if (beforeOpen)
        beforeOpen(*this);
    Connection& connection = attachDatabase().connection();
    prepareIfNeeded(connection);
    bindEvery();
    rowsAffected_ = 0;
}

// Runs all but the last statement to their end; with three, the first two are executed and reset
// here and the third is left running for readResult.
void Query::runStatements()
{
    for (size_t i = 0; i + 1 < prepared_.size(); ++i)
        run(*prepared_[i]);
    Statement& s = *prepared_.back()->statement;
    if (uniDirectional_)
        s.executeStreaming();
    else if (onDemand_)
        s.executeForward();
    else
        s.execute();
}

// Takes the rows in the way the query's mode asks and puts the cursor on the first. active_ is set
// last, so a query whose read fails is not yet marked open.
void Query::readResult()
{
    Prepared& last = *prepared_.back();
    Statement& s = *last.statement;
    // A backend may only know the result's shape once the statement ran.
    if (s.columnCount() == 0)
        throw core::DatabaseError(QStringLiteral("A instrução não retorna registros"));
    readFields(last);
    streaming_ = uniDirectional_;
    if (streaming_) {
        eof_ = !s.next();
        streamRow_ = eof_ ? std::vector<Value>() : readRow(s);
        if (eof_)
            s.reset();
    } else if (onDemand_) {
        rows_.clear();
        pending_ = true;
        // With 250 rows this reads 200 and leaves pending_ set; next() reads the other 50 when it
        // steps past row 199.
        readMore(kOnDemandRows);
        eof_ = rows_.empty();
    } else {
        fetchAll(s);
        s.reset();
        eof_ = rows_.empty();
    }
    active_ = true;
    bof_ = true;
    row_ = 0;
}

int Query::fetchMore(int count)
{
    requireBuffered();
    return readMore(count);
}

// Appends up to count rows, or all that remain if count is negative, and returns how many came.
// The statement is reset once it runs out, so a result of exactly 200 rows is found complete only
// by the following call, which returns 0.
int Query::readMore(int count)
{
    if (!pending_)
        return 0;
    Statement& s = *prepared_.back()->statement;
    const size_t before = rows_.size();
    try {
        while (count < 0 || rows_.size() - before < static_cast<size_t>(count)) {
            if (!s.next()) {
                pending_ = false;
                s.reset();
                break;
            }
            rows_.push_back(readRow(s));
        }
    } catch (...) {
        pending_ = false;
        s.reset();
        throw;
    }
    return static_cast<int>(rows_.size() - before);
}

// Unlike close, this works before active_ is set, when a statement may already be running.
// prepared_ is empty if preparing itself failed.
void Query::abandonOpen()
{
    if (!prepared_.empty())
        prepared_.back()->statement->reset();
    discardResult();
}

void Query::readFields(Prepared& p)
{
    const int count = p.statement->columnCount();
    // Names are compared with their case and in order: ID turning into id, or two columns swapped,
    // builds new fields and ends references to the old ones.
    bool same = count == fieldCount();
    for (int i = 0; same && i < count; ++i)
        same = fields_[static_cast<size_t>(i)].name() == p.statement->columnName(i);
    // Fields of an unchanged result stay the same objects, so references held across
    // re-opens remain valid.
    if (same)
        return;
    fields_.clear();
    fields_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        fields_.emplace_back(p.statement->columnName(i), i);
        fields_.back().query_ = this;
    }
}

// Takes the width from fields_, so readFields must have run for this statement first.
std::vector<Value> Query::readRow(Statement& s) const
{
    std::vector<Value> row;
    row.reserve(fields_.size());
    for (int i = 0; i < fieldCount(); ++i)
        row.push_back(s.column(i));
    return row;
}

void Query::fetchAll(Statement& s)
{
    rows_.clear();
    while (s.next())
        rows_.push_back(readRow(s));
}

void Query::close()
{
    if (!active_)
        return;
    // A statement read to its end was reset then; only an unfinished one is still running.
    if ((streaming_ && !eof_) || pending_)
        prepared_.back()->statement->reset();
    discardResult();
}

// Keeps fields_ and the prepared statements, so opening the same text again skips preparing and
// can reuse the Field objects.
void Query::discardResult()
{
    active_ = false;
    streaming_ = false;
    pending_ = false;
    rows_.clear();
    rows_.shrink_to_fit();
    streamRow_.clear();
    eof_ = true;
    bof_ = true;
    row_ = 0;
}

// ---- Query: navigation and values ----

void Query::requireActive() const
{
    if (!active_)
        throw core::DatabaseError(QStringLiteral("Operação não permitida em consulta fechada"));
}

void Query::requireBuffered() const
{
    requireActive();
    if (streaming_)
        unsupportedWhenUniDirectional();
}

bool Query::isEmpty() const
{
    // An opened result with rows starts with bof_ alone set, an empty one with both flags; a
    // closed query counts as empty.
    return !active_ || (bof_ && eof_);
}

void Query::first()
{
    requireActive();
    if (streaming_) {
        // A stream can only stay where it starts.
        if (!bof_)
            unsupportedWhenUniDirectional();
    } else {
        row_ = 0;
        eof_ = rows_.empty();
    }
    bof_ = true;
}

// Steps to the next row, fetching it when streaming or when the buffered batch is used up. At the
// end row_ stays on the last row, whose values remain readable, and eof_ is set by the step that
// finds nothing more: with two rows, the second call.
void Query::next()
{
    requireActive();
    if (eof_)
        return;
    if (streaming_) {
        Statement& s = *prepared_.back()->statement;
        bool more = false;
        try {
            more = s.next();
        } catch (...) {
            // A stream that failed cannot go on: the query closes, as when its open fails.
            abandonOpen();
            throw;
        }
        if (more) {
            streamRow_ = readRow(s);
            ++row_;
        } else {
            eof_ = true;
            s.reset();
        }
    } else if (row_ + 1 < recordCount() || readMore(kOnDemandRows) > 0) {
        ++row_;
    } else {
        eof_ = true;
    }
    bof_ = false;
}

void Query::prior()
{
    requireBuffered();
    if (row_ > 0)
        --row_;
    else
        bof_ = true;
    eof_ = false;
}

void Query::last()
{
    requireBuffered();
    readMore(-1);
    row_ = rows_.empty() ? 0 : recordCount() - 1;
    bof_ = rows_.empty();
    eof_ = true;
}

int Query::recordCount() const
{
    requireBuffered();
    return static_cast<int>(rows_.size());
}

// Rows count from 0. On demand, asking for row 250 with 200 read fetches 51 more. A row outside
// the result raises and leaves the cursor where it was.
void Query::setRecNo(int row)
{
    requireBuffered();
    if (row >= recordCount())
        readMore(row + 1 - recordCount());
    if (row < 0 || row >= recordCount())
        throw core::DatabaseError(QStringLiteral("Registro %1 fora do resultado").arg(row));
    row_ = row;
    bof_ = false;
    eof_ = false;
}

Field* Query::findField(const QString& name)
{
    for (Field& f : fields_)
        if (f.name().compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

Field& Query::fieldByName(const QString& name)
{
    if (Field* f = findField(name))
        return *f;
    throw core::DatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(name));
}

QStringList Query::fieldNames() const
{
    QStringList names;
    for (const Field& f : fields_)
        names.append(f.name());
    return names;
}

const Value& Query::valueAt(int row, int column) const
{
    requireBuffered();
    if (row < 0 || row >= recordCount() || column < 0 || column >= fieldCount())
        throw core::DatabaseError(
            QStringLiteral("Posição fora do resultado: registro %1, campo %2").arg(row).arg(column));
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

const Value& Query::current(int column) const
{
    requireActive();
    static const Value none;
    if (streaming_)
        return streamRow_.empty() ? none : streamRow_.at(static_cast<size_t>(column));
    return rows_.empty() ? none : rows_[static_cast<size_t>(row_)].at(static_cast<size_t>(column));
}

// Changes the copy in memory and sends nothing to the server. A stream holds one row, so only the
// current one can be changed there.
void Query::setValueAt(int row, int column, const Value& v)
{
    if (!cachedUpdates_)
        throw core::DatabaseError(QStringLiteral("Alteração de valores requer atualizações em cache"));
    requireActive();
    if (column < 0 || column >= fieldCount())
        throw core::DatabaseError(QStringLiteral("Campo %1 fora do resultado").arg(column));
    if (streaming_) {
        if (row != row_ || streamRow_.empty())
            unsupportedWhenUniDirectional();
        streamRow_[static_cast<size_t>(column)] = v;
        return;
    }
    if (row < 0 || row >= recordCount())
        throw core::DatabaseError(QStringLiteral("Registro %1 fora do resultado").arg(row));
    rows_[static_cast<size_t>(row)][static_cast<size_t>(column)] = v;
}

}  // namespace dbe

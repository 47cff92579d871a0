#pragma once

#include "dbe/Value.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace dbe {

class Connection;
class Database;
class Session;
class Statement;

// A named statement parameter.
class Param {
public:
    explicit Param(QString name) : name_(std::move(name)) {}
    const QString& name() const { return name_; }
    bool bound() const { return bound_; }
    const Value& value() const { return value_; }

    void setInteger(long long v) { set(Value::integer(v)); }
    void setFloat(double v) { set(Value::floating(v)); }
    void setCurrency(double v) { set(Value::currency(v)); }
    void setDate(core::DateTime v) { set(Value::dateTime(v.dateOnly())); }
    void setDateTime(core::DateTime v) { set(Value::dateTime(v)); }
    void setString(const QString& v) { set(Value::text(v)); }
    void setBlob(const QByteArray& v) { set(Value::blob(v)); }
    void setNull() { set(Value()); }
    void set(const Value& v)
    {
        value_ = v;
        bound_ = true;
    }
    void clear()
    {
        value_ = Value();
        bound_ = false;
    }

private:
    QString name_;
    Value value_;
    bool bound_ = false;
};

// A field of the current row of an open query.
class Field {
public:
    Field(QString name, int index) : name_(std::move(name)), index_(index) {}
    const QString& name() const { return name_; }
    int index() const { return index_; }

    bool isNull() const { return value().isNull(); }
    const Value& value() const;
    int asInteger() const;  // 32-bit; ConvertError when out of range or not integer
    long long asLargeInt() const;
    double asFloat() const;
    core::DateTime asDateTime() const;
    QString asString() const;  // null gives the empty text
    core::Variant asVariant() const;
    QByteArray asBlob() const;
    // With cached updates on: changes the value of the current row on the client only.
    void setValue(const Value& v);

private:
    friend class Query;
    QString name_;
    int index_;
    class Query* query_ = nullptr;
};

// A statement on a database component found by name ("Data_Base"). The text is a list
// of lines. Parameters: ':name' (names match without regard to case; a repeated name is
// one parameter); '::' is a literal colon sent to the server as ':'; text in single,
// double or back quotes is not scanned; comments are NOT recognised, so a parameter
// inside a comment is still a parameter. Every text change rebuilds the parameter list,
// keeping the values of the parameters still present.
class Query {
public:
    explicit Query(QString databaseName = QStringLiteral("Data_Base"));
    Query(Session& session, QString databaseName);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    const QString& databaseName() const { return databaseName_; }
    void setDatabaseName(const QString& name);

    // Statement text.
    const QStringList& lines() const { return lines_; }
    void setLines(const QStringList& lines);
    void addLine(const QString& line);
    void clear();                       // no lines
    QString text() const;               // each line followed by CR LF
    void setText(const QString& text);  // split at CR LF / LF / CR

    // Parameters.
    int paramCount() const { return static_cast<int>(params_.size()); }
    Param& param(int i) { return params_.at(static_cast<size_t>(i)); }
    Param* findParam(const QString& name);    // null when missing
    Param& paramByName(const QString& name);  // raises core::DatabaseError when missing
    QStringList paramNames() const;

    // Runs before the statement goes to the server on every open.
    std::function<void(Query&)> beforeOpen;

    // Execution. open() needs a statement that returns rows; execSql() runs one that
    // does not (a block may hold several). Both raise core::DatabaseError.
    void open();
    // Opens the queries as open() on each in order would, except that every beforeOpen
    // runs before the first statement goes to the server: one-statement, buffered queries
    // of one connection go to it together, in one round trip where the backend can. On an
    // error all of them are left closed.
    friend void openTogether(std::initializer_list<Query*> queries);
    void execSql();
    void close();
    bool active() const { return active_; }
    long long rowsAffected() const { return rowsAffected_; }
    // Whether the query's server runs inside this process (connecting if need be): there
    // many small statements cost less than one that reads everything up front.
    bool serverInProcess();

    // Rows are buffered on open unless uni-directional, which streams them and allows
    // next() only. A stream is meant to be read through without pause: a server may keep
    // a transaction open until it ends or closes. A stream that fails closes.
    void setUniDirectional(bool on) { uniDirectional_ = on; }
    bool uniDirectional() const { return uniDirectional_; }

    // For grids: rows come from the server as they are asked for, not all on open. The
    // query is buffered over the rows read so far: recordCount() and valueAt() cover them,
    // and moving past them, last() and setRecNo() read on. Off, every row is read on open.
    void setOnDemand(bool on) { onDemand_ = on; }
    bool onDemand() const { return onDemand_; }
    // Whether rows are left on the server; then fetchMore() reads up to count more (all
    // of them with a negative count) and says how many came.
    bool canFetchMore() const { return pending_; }
    int fetchMore(int count);

    // Navigation over the result.
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const;
    void first();
    void next();
    void prior();
    void last();
    int recordCount() const;            // buffered mode
    int recNo() const { return row_; }  // 0-based
    void setRecNo(int row);

    // Fields of the open result.
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    Field& field(int i) { return fields_.at(static_cast<size_t>(i)); }
    Field* findField(const QString& name);    // null when missing
    Field& fieldByName(const QString& name);  // raises core::DatabaseError when missing
    QStringList fieldNames() const;
    // Buffered mode: the value of any row, for grids.
    const Value& valueAt(int row, int column) const;

    // Cached updates keep edits of field values on the client (a selection column).
    void setCachedUpdates(bool on) { cachedUpdates_ = on; }
    bool cachedUpdates() const { return cachedUpdates_; }
    void setValueAt(int row, int column, const Value& v);

private:
    friend class Field;
    friend class Database;
    struct Prepared;
    void rebuildParams();
    Database& attachDatabase();
    void prepareIfNeeded(Connection& connection);
    void unprepare();
    void bindAll(Prepared& p);
    void bindEvery();
    void run(Prepared& p);
    // The phases of open().
    void startOpen();      // beforeOpen, preparation, values bound
    void runStatements();  // a block's leading statements run, the last one executed
    void readResult();     // fields and rows of the last statement's run
    void abandonOpen();    // after a failure: closed, no run left on the server
    void discardResult();
    static Connection* sharedConnection(const std::vector<Query*>& queries);
    void readFields(Prepared& p);
    void fetchAll(Statement& s);
    int readMore(int count);
    std::vector<Value> readRow(Statement& s) const;
    void requireActive() const;
    void requireBuffered() const;
    const Value& current(int column) const;

    Session* session_;
    QString databaseName_;
    QStringList lines_;
    std::vector<Param> params_;
    std::vector<Field> fields_;
    std::vector<std::vector<Value>> rows_;
    std::vector<Value> streamRow_;
    std::vector<std::unique_ptr<Prepared>> prepared_;
    QStringList preparedLines_;         // the text the preparations were made from
    Connection* preparedOn_ = nullptr;  // and the connection they belong to
    Database* database_ = nullptr;
    bool active_ = false;
    bool streaming_ = false;  // opened uni-directional: rows come from the statement
    bool eof_ = true;
    bool bof_ = true;
    bool uniDirectional_ = false;
    bool onDemand_ = false;
    bool pending_ = false;  // opened on demand with rows left on the server
    bool cachedUpdates_ = false;
    int row_ = 0;
    long long rowsAffected_ = 0;
};

void openTogether(std::initializer_list<Query*> queries);

}  // namespace dbe

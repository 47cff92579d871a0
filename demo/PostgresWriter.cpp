#include "PostgresWriter.h"

#include <core/Errors.h>

#include <QDate>
#include <QLocale>

namespace orvek::demo {

namespace {

constexpr qsizetype kChunk = 1 << 20;

// A value in COPY's text format: \N for null, backslash escapes for the separators.
void appendField(QByteArray& out, const QVariant& v)
{
    if (v.isNull()) {
        out += "\\N";
        return;
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        out += QByteArray::number(v.toLongLong());
        return;
    case QMetaType::Double:
        // The shortest text that reads back as the same double is the decimal the model
        // meant (2.9, not 2.8999999999999999), which numeric then keeps exactly.
        out += QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        return;
    case QMetaType::QDate:
        out += v.toDate().toString(Qt::ISODate).toLatin1();
        return;
    case QMetaType::QByteArray:
        out += "\\\\x" + v.toByteArray().toHex();  // bytea's hex form, its backslash escaped
        return;
    default:
        break;
    }
    for (const char c : v.toString().toUtf8()) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

}  // namespace

PostgresWriter::PostgresWriter(const QString& conninfo)
    : conn_(PQconnectdb(conninfo.toUtf8().constData()), &PQfinish)
{
    if (PQstatus(conn_.get()) != CONNECTION_OK)
        fail();
    exec("BEGIN");
}

void PostgresWriter::fail() const
{
    throw core::DatabaseError(QString::fromUtf8(PQerrorMessage(conn_.get())).trimmed());
}

void PostgresWriter::exec(const char* sql)
{
    PGresult* r = PQexec(conn_.get(), sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok)
        fail();
}

void PostgresWriter::beginTable(const QString& table, const QStringList& columns)
{
    const QByteArray sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(u", ")).toUtf8();
    PGresult* r = PQexec(conn_.get(), sql.constData());
    const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
    PQclear(r);
    if (!ok)
        fail();
}

void PostgresWriter::row(const std::vector<QVariant>& values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            buffer_ += '\t';
        appendField(buffer_, values[i]);
    }
    buffer_ += '\n';
    if (buffer_.size() >= kChunk)
        flush();
}

void PostgresWriter::flush()
{
    if (!buffer_.isEmpty()
        && PQputCopyData(conn_.get(), buffer_.constData(), static_cast<int>(buffer_.size())) != 1)
        fail();
    buffer_.clear();
}

void PostgresWriter::endTable()
{
    flush();
    if (PQputCopyEnd(conn_.get(), nullptr) != 1)
        fail();
    // The COPY's own result, then the end of the command.
    bool ok = true;
    while (PGresult* r = PQgetResult(conn_.get())) {
        ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    if (!ok)
        fail();
}

void PostgresWriter::commit()
{
    exec("COMMIT");
    // Planner statistics of the new rows, so the first statements after the load get good
    // plans without waiting for the server's background analysis.
    exec("ANALYZE");
}

}  // namespace orvek::demo

/*
 * Runs statements on one server through that server's own session and copies what comes back into
 * plain rows, then checks two such results against each other. Each exec or open builds a fresh
 * query and binds its values by name, so no query state passes between calls. expectSameRows takes
 * both results by value and can sort them freely; the cells then go in pairs to same, while shown
 * gives both the sort key and the failure text.
 */
#include "CrossBackend.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace pgtest {

using dbe::Value;
using dbe::ValueType;

// session_ has to exist first because database_ is built on it; the order of the members in the
// class decides this, not the order written here.
Backend::Backend(const QString& name, const QString& target) : session_(name), database_(session_)
{
    database_.setDatabaseName(QStringLiteral("Data_Base"));
    database_.setParams(dbe::ParamList({QStringLiteral("SERVER NAME=") + target}));
}

void Backend::exec(const QString& sql, const Binds& binds)
{
    dbe::Query q(session_, QStringLiteral("Data_Base"));
    q.setText(sql);
    for (const auto& [name, value] : binds)
        q.paramByName(name).set(value);
    q.execSql();
}

Result Backend::open(const QString& sql, const Binds& binds)
{
    dbe::Query q(session_, QStringLiteral("Data_Base"));
    q.setText(sql);
    for (const auto& [name, value] : binds)
        q.paramByName(name).set(value);
    return read(q);
}

Result Backend::read(dbe::Query& q)
{
    Result r;
    q.open();
    for (int i = 0; i < q.fieldCount(); ++i)
        r.columns << q.field(i).name().toUpper();
    for (; !q.eof(); q.next()) {
        Row row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row.push_back(q.field(i).value());
        r.rows.push_back(row);
    }
    q.close();
    return r;
}

bool same(const Value& a, const Value& b)
{
    // Null matches only null, so a null on one server against 0 or an empty text on the other
    // counts as a difference.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    auto numeric = [](const Value& v) {
        return v.type() == ValueType::Integer || v.type() == ValueType::Float
               || v.type() == ValueType::Currency;
    };
    // The tolerance grows with a but never drops below 1e-9: around 2,000,000 a gap of 0.002
    // passes, around 0.5 only 1e-9.
    if (numeric(a) && numeric(b))
        return std::fabs(a.toDouble() - b.toDouble()) <= 1e-9 * std::max(1.0, std::fabs(a.toDouble()));
    if (a.type() == ValueType::DateTime || b.type() == ValueType::DateTime)
        return dbe::isoText(a.toDateTime()) == dbe::isoText(b.toDateTime());
    return a.toString() == b.toString();
}

namespace {

// A row as text in a form both servers share, for sorting and for messages.
QString shown(const Row& row)
{
    QStringList parts;
    for (const Value& v : row) {
        switch (v.type()) {
        case ValueType::Null:
            parts << QStringLiteral("null");
            break;
        case ValueType::Integer:
        case ValueType::Float:
        case ValueType::Currency:
            parts << QString::number(v.toDouble(), 'g', 15);
            break;
        case ValueType::DateTime:
            parts << dbe::isoText(v.toDateTime());
            break;
        default:
            parts << v.toString();
        }
    }
    return parts.join(QStringLiteral(" | "));
}

}  // namespace

void expectSameRows(Result pg, Result lite, bool ordered, const QStringList& ignored, const QString& what)
{
    // Has to hold before any cell is compared, since PostgreSQL's column positions index the rows
    // of both servers below.
    ASSERT_EQ(pg.columns, lite.columns) << what.toStdString();
    std::vector<int> compared;
    for (int i = 0; i < pg.columns.size(); ++i)
        if (!ignored.contains(pg.columns[i]))
            compared.push_back(i);
    // Text order puts 10 before 9, but both sides share it. Duplicate rows are kept, so they must
    // occur equally often on both.
    if (!ordered) {
        auto byText = [](const Row& x, const Row& y) { return shown(x) < shown(y); };
        std::sort(pg.rows.begin(), pg.rows.end(), byText);
        std::sort(lite.rows.begin(), lite.rows.end(), byText);
    }
    ASSERT_EQ(pg.rows.size(), lite.rows.size()) << what.toStdString();
    for (size_t r = 0; r < pg.rows.size(); ++r)
        for (int c : compared)
            EXPECT_TRUE(same(pg.rows[r][c], lite.rows[r][c]))
                << what.toStdString() << "\n row " << r << " column " << pg.columns[c].toStdString()
                << "\n postgres: " << shown(pg.rows[r]).toStdString()
                << "\n sqlite:   " << shown(lite.rows[r]).toStdString();
}

}  // namespace pgtest

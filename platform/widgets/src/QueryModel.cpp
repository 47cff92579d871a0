/*
 * Offers a query's records to a view in batches, sorted through a list of record numbers while the
 * records stay in place. A view row becomes a record through order_, and a column becomes a field
 * through columns_; either one empty means the numbers are the same. fetched_ is how many rows the
 * view has been told of, which may be fewer than the query holds. refresh() must follow a change
 * in the query's rows, as it rebuilds the order and starts again from the first batch.
 */
#include "widgets/QueryModel.h"

#include "dbe/Query.h"

#include <algorithm>
#include <numeric>

namespace widgets {

namespace {

bool isNumber(const dbe::Value& v)
{
    return v.type() == dbe::ValueType::Integer || v.type() == dbe::ValueType::Float
           || v.type() == dbe::ValueType::Currency;
}

// Nulls first, numbers by value, dates by moment, anything else by its text as the
// user's locale orders it.
bool precedes(const dbe::Value& a, const dbe::Value& b)
{
    // Two nulls are equal, so neither precedes the other; the sort needs a strict order.
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    if (isNumber(a) && isNumber(b))
        return a.toDouble() < b.toDouble();
    if (a.type() == dbe::ValueType::DateTime && b.type() == dbe::ValueType::DateTime)
        return a.toDateTime() < b.toDateTime();
    return QString::localeAwareCompare(a.toString(), b.toString()) < 0;
}

}  // namespace

QueryModel::QueryModel(dbe::Query& query, QObject* parent)
    : QAbstractTableModel(parent), query_(query), fetched_(std::min(totalRows(), kBatch))
{}

void QueryModel::refresh()
{
    // Sorting may read more records and renumber rows, so it has to happen inside the reset.
    beginResetModel();
    applySort();
    fetched_ = std::min(totalRows(), kBatch);
    endResetModel();
}

// For changed values only: the number of rows and their order stay, even if a sorted column
// changed.
void QueryModel::valuesChanged()
{
    if (fetched_ > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(fetched_ - 1, columnCount() - 1));
}

void QueryModel::setColumns(std::vector<GridColumn> columns)
{
    beginResetModel();
    columns_ = std::move(columns);
    endResetModel();
}

// For a query read on demand this counts the records read so far, and it grows with fetchMore.
int QueryModel::totalRows() const
{
    return query_.active() ? query_.recordCount() : 0;
}

int QueryModel::record(int row) const
{
    return order_.empty() ? row : order_.at(static_cast<size_t>(row));
}

// With order_ {2, 0, 1}, record 0 is at row 1. A record missing from order_ gets the row past the
// end, so the loop loads what is left and the result is -1.
int QueryModel::rowOfRecord(int record)
{
    int row = record;
    if (!order_.empty())
        row = static_cast<int>(std::find(order_.begin(), order_.end(), record) - order_.begin());
    while (row >= fetched_ && canFetchMore({}))
        fetchMore({});
    return row < fetched_ ? row : -1;
}

int QueryModel::fieldOf(int column) const
{
    if (columns_.empty())
        return column;
    const int field = columns_.at(static_cast<size_t>(column)).field;
    // A configured field the query lacks, such as field 5 of a query with 4, gives -1, and the
    // column stays blank.
    return field < query_.fieldCount() ? field : -1;
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !query_.active() ? 0 : fetched_;
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !query_.active())
        return 0;
    return columns_.empty() ? query_.fieldCount() : static_cast<int>(columns_.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= fetched_)
        return {};
    const int rec = record(index.row());
    // Settled before the field is looked up, since the colour belongs to the whole record.
    if (role == Qt::ForegroundRole && rowColour) {
        const QColor colour = rowColour(rec);
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    const int field = fieldOf(index.column());
    if (field < 0)
        return {};
    const bool checkBox = !columns_.empty() && columns_.at(static_cast<size_t>(index.column())).checkBox;
    const dbe::Value& value = query_.valueAt(rec, field);
    if (checkBox && role == Qt::CheckStateRole)
        return value.toString() == u"1" ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::DisplayRole)
        return value.toString();
    return {};
}

bool QueryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only check boxes can be changed. flags() also rejects invalid indexes and columns without a
    // field, so the calls below get usable numbers.
    if (role != Qt::CheckStateRole || !(flags(index) & Qt::ItemIsUserCheckable))
        return false;
    const bool checked = value.value<Qt::CheckState>() == Qt::Checked;
    query_.setValueAt(record(index.row()), fieldOf(index.column()), dbe::Value::integer(checked ? 1 : 0));
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && !columns_.empty() && columns_.at(static_cast<size_t>(index.column())).checkBox
        && fieldOf(index.column()) >= 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !query_.active())
        return QAbstractTableModel::headerData(section, orientation, role);
    // A configured title wins even when empty; without one the field's name is used.
    if (!columns_.empty() && columns_.at(static_cast<size_t>(section)).title)
        return *columns_.at(static_cast<size_t>(section)).title;
    const int field = fieldOf(section);
    return field < 0 ? QString() : query_.fieldNames().value(field);
}

bool QueryModel::canFetchMore(const QModelIndex& parent) const
{
    // There is more either when records already read are not yet shown or when the query can still
    // read some.
    return !parent.isValid() && query_.active() && (fetched_ < totalRows() || query_.canFetchMore());
}

void QueryModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // A query read on demand brings the batch from the server now.
    if (totalRows() - fetched_ < kBatch)
        query_.fetchMore(kBatch - (totalRows() - fetched_));
    const int more = std::min(totalRows() - fetched_, kBatch);
    // The query may have had nothing left, and beginInsertRows must not be given an empty range.
    if (more == 0)
        return;
    beginInsertRows({}, fetched_, fetched_ + more - 1);
    fetched_ += more;
    endInsertRows();
}

void QueryModel::sort(int column, Qt::SortOrder order)
{
    sortColumn_ = column;
    sortOrder_ = order;
    refresh();
}

void QueryModel::applySort()
{
    order_.clear();
    // Column -1, one out of range or one without a field leaves order_ empty, which is the query's
    // own order.
    const int field = sortColumn_ >= 0 && sortColumn_ < columnCount() ? fieldOf(sortColumn_) : -1;
    if (field < 0)
        return;
    if (query_.active())
        query_.fetchMore(-1);  // an order of the rows needs every row
    order_.resize(static_cast<size_t>(totalRows()));
    std::iota(order_.begin(), order_.end(), 0);
    // Equal rows keep the query's order in both directions. Descending swaps the arguments;
    // negating the result would make equal rows precede each other.
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        const dbe::Value& va = query_.valueAt(a, field);
        const dbe::Value& vb = query_.valueAt(b, field);
        return sortOrder_ == Qt::AscendingOrder ? precedes(va, vb) : precedes(vb, va);
    });
}

}  // namespace widgets

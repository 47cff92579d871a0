#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace dbe {
class Query;
}

namespace widgets {

// A grid column: the field it shows (an index into the query's fields; none leaves it
// empty) and whether it is a check box. A check box shows a field holding 1 (checked) or
// anything else (unchecked) and writes 1 or 0 into the query's client-side row: the query
// must have cached updates on, so marks never reach the server.
struct GridColumn {
    int field = -1;
    bool checkBox = false;
    std::optional<QString> title;  // the field's name when not set
};

// Table over the buffered rows of a query, for data grids, with the field's name as
// title and values in the system's standard text form (null gives the empty text). Rows
// reach the view a batch at a time as it scrolls (canFetchMore/fetchMore), so a long
// result costs only the rows seen; a query read on demand reads each batch from the
// server then, and a sort here reads all its rows. The query is not owned and must outlive the model; a
// closed query shows no rows and no columns. Call refresh() after the query opens or
// closes.
class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kBatch = 200;

    explicit QueryModel(dbe::Query& query, QObject* parent = nullptr);

    dbe::Query& query() const { return query_; }
    void refresh();
    // After values of the query's rows changed on the client: the view shows them again.
    void valuesChanged();

    // The grid's own columns; with none set, one plain column per field, in order.
    void setColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn>& columns() const { return columns_; }
    // The text colour of a row, given its record (0-based row of the query); unset or an
    // invalid colour leaves the view's colour.
    std::function<QColor(int record)> rowColour;

    // The query row a model row shows: the same unless the rows were sorted here.
    int record(int row) const;
    // The model row of a query row, fetching rows up to it.
    int rowOfRecord(int record);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Client-side order of the rows, the query untouched; column -1 is the query's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    int totalRows() const;
    int fieldOf(int column) const;
    void applySort();

    dbe::Query& query_;
    std::vector<GridColumn> columns_;
    std::vector<int> order_;  // model row -> record, empty for the query's order
    int fetched_ = 0;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace widgets

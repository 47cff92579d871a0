#pragma once

#include <QAbstractTableModel>

namespace dbe {
class Query;
}

namespace widgets {

// Read-only table over the buffered rows of a query, for data grids: one column per
// field, headed by the field's name, values in the system's standard text form (null
// gives the empty text). The query is not owned and must outlive the model; a closed
// query shows no rows and no columns. Call refresh() after the query opens or closes.
class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryModel(dbe::Query& query, QObject* parent = nullptr);

    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    dbe::Query& query_;
};

}  // namespace widgets

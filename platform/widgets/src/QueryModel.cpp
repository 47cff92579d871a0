#include "widgets/QueryModel.h"

#include "dbe/Query.h"

namespace widgets {

QueryModel::QueryModel(dbe::Query& query, QObject* parent)
    : QAbstractTableModel(parent)
    , query_(query)
{
}

void QueryModel::refresh()
{
    beginResetModel();
    endResetModel();
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !query_.active() ? 0 : query_.recordCount();
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !query_.active() ? 0 : query_.fieldCount();
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return query_.valueAt(index.row(), index.column()).toString();
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !query_.active())
        return QAbstractTableModel::headerData(section, orientation, role);
    return query_.fieldNames().value(section);
}

}  // namespace widgets

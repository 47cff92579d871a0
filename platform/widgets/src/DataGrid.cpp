#include "widgets/DataGrid.h"

namespace widgets {

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

int DataGrid::fieldCount() const
{
    return model() ? model()->columnCount() : 0;
}

int DataGrid::selectedIndex() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : 0;
}

void DataGrid::setSelectedIndex(int column)
{
    if (!model())
        return;
    const QModelIndex current = currentIndex();
    setCurrentIndex(model()->index(current.isValid() ? current.row() : 0, column));
}

}  // namespace widgets

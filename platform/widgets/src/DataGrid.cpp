#include "widgets/DataGrid.h"

#include "widgets/QueryModel.h"

#include <QHeaderView>

namespace widgets {

DataGrid::DataGrid(QWidget* parent) : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!isSortingEnabled())
            emit titleClicked(column);
    });
    setAutoFit(true);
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

QueryModel* DataGrid::queryModel() const
{
    return qobject_cast<QueryModel*>(model());
}

int DataGrid::currentRecord() const
{
    const QModelIndex current = currentIndex();
    const QueryModel* m = queryModel();
    return current.isValid() && m ? m->record(current.row()) : -1;
}

void DataGrid::setCurrentRecord(int record)
{
    QueryModel* m = queryModel();
    const int row = m ? m->rowOfRecord(record) : -1;
    if (row >= 0)
        setCurrentIndex(m->index(row, std::max(selectedIndex(), 0)));
}

void DataGrid::setAutoFit(bool on)
{
    autoFit_ = on;
    horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Stretch : QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    if (!on)
        resizeColumnsToContents();
}

void DataGrid::setClientSort(bool on)
{
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(on);
    horizontalHeader()->setSortIndicatorShown(on);
}

void DataGrid::setSelectionColours(const QColor& text, const QColor& background)
{
    QPalette cores = palette();
    for (QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive}) {
        cores.setColor(grupo, QPalette::Highlight, background);
        cores.setColor(grupo, QPalette::HighlightedText, text);
    }
    setPalette(cores);
}

void DataGrid::rowsReloaded()
{
    if (!autoFit_)
        resizeColumnsToContents();
    if (model() && model()->rowCount() > 0) {
        int first = 0;
        while (first < model()->columnCount() && isColumnHidden(first))
            ++first;
        setCurrentIndex(model()->index(0, first < model()->columnCount() ? first : 0));
    }
}

}  // namespace widgets

/*
 * Shows a table model as a read-only grid with one selected row, its columns sized to their
 * contents and, with auto-fit, stretched to fill the viewport. Sizing has two stages: contents are
 * measured into measured_, then widths are applied from it, so a window resize repeats only the
 * second. fitting_ tells the grid's own width changes from the user's, which userResized_
 * remembers until the next fit. rowsReloaded() has to be called once the model holds new rows, to
 * measure them and place the current cell.
 */
#include "widgets/DataGrid.h"

#include "widgets/QueryModel.h"

#include <QHeaderView>
#include <QStyle>

#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>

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
    // With sorting enabled the header uses the click to sort, so titleClicked is kept for grids
    // that don't sort.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!isSortingEnabled())
            emit titleClicked(column);
    });
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    // setColumnWidth raises sectionResized too; without the fitting_ test each fit would pass for
    // a user's resize and end auto-fit on window resizes.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!fitting_)
            userResized_ = true;
    });
}

int DataGrid::fieldCount() const
{
    return model() ? model()->columnCount() : 0;
}

int DataGrid::selectedIndex() const
{
    const QModelIndex current = currentIndex();
    // No current cell also gives 0, so callers can't tell it from the first column.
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

// Goes through the model because a sorted row isn't its record number. Gives -1 with no current
// cell or when the model is not a QueryModel.
int DataGrid::currentRecord() const
{
    const QModelIndex current = currentIndex();
    const QueryModel* m = queryModel();
    return current.isValid() && m ? m->record(current.row()) : -1;
}

void DataGrid::setCurrentRecord(int record)
{
    QueryModel* m = queryModel();
    // rowOfRecord may load further batches to reach the record; if it isn't found the selection
    // stays where it was.
    const int row = m ? m->rowOfRecord(record) : -1;
    if (row >= 0)
        setCurrentIndex(m->index(row, std::max(selectedIndex(), 0)));
}

void DataGrid::setAutoFit(bool on)
{
    autoFit_ = on;
    fitColumns();
}

void DataGrid::setFixedColumnWidth(int column, int width)
{
    fixedWidths_.insert(column, width);
    fitColumns();
}

void DataGrid::setMinimumColumnWidth(int column, int width)
{
    minimumWidths_.insert(column, width);
    fitColumns();
}

int DataGrid::contentsWidth(int column) const
{
    // A fixed width beats everything, even a larger minimum. Otherwise the largest wins: contents
    // 80, title 95 and minimum 90 give 95.
    if (const int fixed = fixedWidths_.value(column); fixed > 0)
        return fixed;
    return std::max({sizeHintForColumn(column), horizontalHeader()->sectionSizeHint(column),
                     minimumWidths_.value(column)});
}

void DataGrid::fitColumns(bool measure)
{
    if (!model())
        return;
    // Measuring reads up to a thousand rows a column: done when the rows change, not at
    // every step of a window being resized.
    if (measure || measured_.size() != model()->columnCount()) {
        measured_.resize(model()->columnCount());
        for (int column = 0; column < model()->columnCount(); ++column)
            measured_[column] = isColumnHidden(column) ? 0 : contentsWidth(column);
    }
    fitting_ = true;
    int total = 0;
    int widest = -1;
    for (int column = 0; column < model()->columnCount(); ++column) {
        if (isColumnHidden(column))
            continue;
        // A column hidden when measured holds 0; if shown since, it is measured here.
        const int width = measured_[column] > 0 ? measured_[column] : contentsWidth(column);
        setColumnWidth(column, width);
        total += width;
        // The widest column without a fixed width takes up the slack; on a tie the leftmost stays
        // chosen.
        if (fixedWidths_.value(column) <= 0 && (widest < 0 || width > columnWidth(widest)))
            widest = column;
    }
    // Widths 100, 200 and 50 in a viewport of 500 turn the 200 into 200 + 500 - 350 = 350. In a
    // viewport of 200 the sum gives 50, and the floor keeps the title readable.
    if (autoFit_ && widest >= 0) {
        const int floor = std::max(horizontalHeader()->sectionSizeHint(widest), minimumWidths_.value(widest));
        setColumnWidth(widest, std::max(floor, columnWidth(widest) + viewport()->width() - total));
    }
    fitting_ = false;
    userResized_ = false;
}

void DataGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // The user's own widths stay until the rows change.
    if (autoFit_ && !userResized_)
        fitColumns(false);
}

bool DataGrid::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect cell = visualRect(index);
    // The delegate leaves a margin on each side of the text.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // The tooltip appears only for text that is cut off: a cell of 60 with a margin of 3 has room
    // for 54.
    if (index.isValid() && fontMetrics().horizontalAdvance(text) > cell.width() - 2 * margin) {
        QToolTip::showText(help->globalPos(), text, viewport(), cell);
    } else {
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

void DataGrid::setClientSort(bool on)
{
    // Enabling sorting sorts at once by the indicated column; -1 makes a QueryModel keep the
    // query's own order until a title is clicked.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(on);
    horizontalHeader()->setSortIndicatorShown(on);
}

void DataGrid::setSelectionColours(const QColor& text, const QColor& background)
{
    QPalette cores = palette();
    // Both groups are set so that the selected row keeps its colours when the window loses
    // activation.
    for (QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive}) {
        cores.setColor(grupo, QPalette::Highlight, background);
        cores.setColor(grupo, QPalette::HighlightedText, text);
    }
    setPalette(cores);
}

void DataGrid::rowsReloaded()
{
    fitColumns();
    if (model() && model()->rowCount() > 0) {
        // A hidden current cell would not be seen, so the first visible column is taken, or 0 if
        // all are hidden.
        int first = 0;
        while (first < model()->columnCount() && isColumnHidden(first))
            ++first;
        setCurrentIndex(model()->index(0, first < model()->columnCount() ? first : 0));
    }
}

}  // namespace widgets

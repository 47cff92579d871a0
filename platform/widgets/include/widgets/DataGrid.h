#pragma once

#include <QHash>
#include <QTableView>

class QColor;

namespace widgets {

class QueryModel;

// Read-only grid of a table model (a QueryModel for query rows) that selects whole rows,
// with the column cursor of a data-aware grid: the selected column index and the number
// of fields (columns). A click on a column title is reported by titleClicked; with the
// grid's own sorting on, it sorts the rows instead (ascending, then descending).
// Columns take the width of their contents and the user may drag their dividers; a cell
// too narrow for its text shows the whole text as its tooltip.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    int fieldCount() const;
    // The column of the current cell; 0 when there is none.
    int selectedIndex() const;
    // Moves the current cell to that column of the current row (the first row when none).
    void setSelectedIndex(int column);

    // The query row of the current row of a QueryModel; -1 when there is none.
    int currentRecord() const;
    // Makes that query row current (fetching rows up to it).
    void setCurrentRecord(int record);
    QueryModel* queryModel() const;

    // On: the columns fit within the grid's width, the widest taking what is left over
    // (or giving up what is missing). Off: each keeps the width of its contents.
    void setAutoFit(bool on);
    // A column the fitting keeps at this width (0: none).
    void setFixedColumnWidth(int column, int width);
    // A column the fitting never makes narrower than this.
    void setMinimumColumnWidth(int column, int width);
    // Sorting by title clicks on the client, the query untouched.
    void setClientSort(bool on);
    // Text and background of the selected row, whether or not the grid has the focus.
    void setSelectionColours(const QColor& text, const QColor& background);
    // After the model's rows change: fits the columns and makes the first row current.
    void rowsReloaded();

signals:
    void titleClicked(int column);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // measure: take the columns' contents again; else their last measures.
    void fitColumns(bool measure = true);
    int contentsWidth(int column) const;

    bool autoFit_ = true;
    bool fitting_ = false;
    bool userResized_ = false;  // a divider dragged since the last fitting
    QHash<int, int> fixedWidths_;
    QHash<int, int> minimumWidths_;
    QList<int> measured_;  // the contents' widths at the last measuring
};

}  // namespace widgets

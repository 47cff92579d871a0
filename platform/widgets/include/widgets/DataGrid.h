#pragma once

#include <QTableView>

class QColor;

namespace widgets {

class QueryModel;

// Read-only grid of a table model (a QueryModel for query rows) that selects whole rows,
// with the column cursor of a data-aware grid: the selected column index and the number
// of fields (columns). A click on a column title is reported by titleClicked; with the
// grid's own sorting on, it sorts the rows instead (ascending, then descending).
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

    // Columns share the grid's width (on) or take the width of their contents (off).
    void setAutoFit(bool on);
    // Sorting by title clicks on the client, the query untouched.
    void setClientSort(bool on);
    // Text and background of the selected row, whether or not the grid has the focus.
    void setSelectionColours(const QColor& text, const QColor& background);
    // After the model's rows change: fits the columns and makes the first row current.
    void rowsReloaded();

signals:
    void titleClicked(int column);

private:
    bool autoFit_ = true;
};

}  // namespace widgets

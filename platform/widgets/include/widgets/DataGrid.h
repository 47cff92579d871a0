#pragma once

#include <QTableView>

namespace widgets {

// Grid of a table model (a QueryModel for query rows), with the column cursor of a
// data-aware grid: the selected column index and the number of fields (columns).
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    int fieldCount() const;
    // The column of the current cell; 0 when there is none.
    int selectedIndex() const;
    // Moves the current cell to that column of the current row (the first row when none).
    void setSelectedIndex(int column);
};

}  // namespace widgets

#pragma once

#include <QString>
#include <QStringView>

#include <memory>

namespace reporting {

// An XLSX workbook of one sheet, written as its rows come: the sheet is compressed on a
// thread of its own, into a file beside the target, while the caller makes the next rows.
// Only the texts (each kept once, as the format shares them) and the styles stay in memory.
// Nothing reaches fileName unless finish() succeeds; a spreadsheet dropped before leaves no
// file. Errors raise core::Error: "Não foi possível gravar a planilha FILE: reason".
class Spreadsheet {
public:
    static constexpr int kMaxRows = 1048576;

    // Raises at once when the file cannot be created.
    Spreadsheet(const QString& fileName, const QString& sheetName);
    ~Spreadsheet();
    Spreadsheet(const Spreadsheet&) = delete;
    Spreadsheet& operator=(const Spreadsheet&) = delete;

    // A cell style: a number format in the spreadsheet's codes ("#,##0.00", "dd/mm/yyyy";
    // empty for the general one) and the weight. Style 0 is the plain one.
    int addStyle(const QString& numberFormat, bool bold = false);

    // Any time before finish(): the sheet's start is written last.
    void freezeRows(int rows);
    void setOutlineSummaryAbove();                       // a group's summary row sits above its rows
    void setColumnWidth(int column, double characters);  // in digits of the sheet's font

    // Rows follow one another from the first, at most kMaxRows; a row's cells go from left
    // to right. Columns count from 0; an outline level goes from 0 to 7.
    void newRow(int outlineLevel = 0);
    int rowCount() const;
    void text(int column, QStringView text, int style = 0);  // cut at 32,767 characters, a cell's most
    void number(int column, double value, int style = 0);    // a value that is not finite is left out

    void finish();

private:
    class Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace reporting

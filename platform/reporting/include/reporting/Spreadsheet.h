#pragma once

#include <QString>
#include <QStringView>

#include <memory>

namespace reporting {

// An XLSX workbook of one sheet, written as its rows come: the sheet is compressed on a
// thread of its own, into a file beside the target, while the caller makes the next rows.
// Only the texts (each kept once, as the format shares them) and the styles stay in memory.
// Nothing reaches fileName unless finish() succeeds; a spreadsheet dropped before leaves no
// file. Errors raise core::Error: "Não foi possível gravar a planilha FILE: reason". A call
// against the rules below (or any call after finish()) raises core::Error "Uso inválido da
// planilha: ..." and writes nothing.
class Spreadsheet {
public:
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;  // A to XFD

    // Raises at once when the file cannot be created or the name is not one a sheet may
    // have (1 to 31 characters, none of : \ / ? * [ ], no apostrophe at either end, not
    // "History").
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
    void setColumnWidth(int column, double characters);  // in digits of the sheet's font, 0 to 255

    // Rows follow one another from the first, at most kMaxRows; a row's cells go from left
    // to right, each column once. Columns count from 0 to kMaxColumns - 1; an outline level
    // goes from 0 to 7; a style is one addStyle() gave, or 0.
    void newRow(int outlineLevel = 0);
    int rowCount() const;
    void text(int column, QStringView text, int style = 0);  // cut at 32,767 characters, a cell's most
    void number(int column, double value, int style = 0);    // a value that is not finite is left out

    void finish();

private:
    class Impl;
    Impl& open() const;  // raises after finish()
    std::unique_ptr<Impl> d_;
};

}  // namespace reporting

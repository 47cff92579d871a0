#pragma once

#include "reporting/DataCursor.h"
#include "reporting/Page.h"
#include "reporting/Report.h"

#include <QStringList>
#include <vector>

#include <ostream>

#include "QtPrinting.h"

namespace reporting::test {

// Rows held in memory, walked forward.
class MemoryCursor : public DataCursor {
public:
    MemoryCursor(QStringList fields, std::vector<std::vector<core::Variant>> rows)
        : fields_(std::move(fields)), rows_(std::move(rows))
    {}

    void first() override { row_ = 0; }
    bool eof() const override { return row_ >= rows_.size(); }
    void next() override { ++row_; }
    QStringList fieldNames() const override { return fields_; }
    core::Variant value(int column) const override { return rows_.at(row_).at(static_cast<size_t>(column)); }

private:
    QStringList fields_;
    std::vector<std::vector<core::Variant>> rows_;
    size_t row_ = 0;
};

// The texts of a page, in display-list order.
std::vector<const TextItem*> texts(const Page& page);
QStringList textStrings(const Page& page);
// Every page of the document, read back.
std::vector<Page> pagesOf(const Document& document);
// Every text of the document, page after page.
QStringList allTexts(const Document& document);
// The first text item on the page that reads exactly text, or null.
const TextItem* findText(const Page& page, const QString& text);

template <class T>
int countOf(const Page& page)
{
    int n = 0;
    for (const Primitive& p : page.items)
        n += std::holds_alternative<T>(p) ? 1 : 0;
    return n;
}

// The text run of pdftotext (layout kept) or pdffonts on a file.
QString runTool(const QString& program, const QStringList& arguments);

}  // namespace reporting::test

#pragma once

#include "reporting/Page.h"

#include <QString>

#include <memory>
#include <vector>

namespace reporting::detail {

// Writes the page model straight to a PDF file, each page as it comes: text as text in
// embedded font subsets, lines, filled rectangles and images. Nothing reaches fileName
// unless finish() succeeds; every write failure raises core::Error. Texts that wait for the
// page count ("page N of M") go into a second, small content stream of their page, written
// by finish(), so pages can be written while later ones are still being laid out.
class PdfWriter {
public:
    PdfWriter(const QString& fileName, const QString& title);
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    void addPage(const Page& page, std::vector<PendingPageText> pageTexts = {});
    // Writes the fonts, the page tree and the cross-reference table, then commits the file.
    void finish();

private:
    class Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace reporting::detail

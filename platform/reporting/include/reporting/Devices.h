#pragma once

#include "reporting/Page.h"
#include "reporting/Report.h"

#include <QString>

class QPainter;
class QPrinter;
class QWidget;

namespace reporting {

// Paints one page. The painter's transform must map millimetres to the device; this is
// the only drawing routine: screen, printer and PDF differ only in that transform.
void paintPage(const Page& page, QPainter& painter);

// Writes every page to a PDF file (text as text, fonts embedded). Raises core::Error when
// the file cannot be written.
void writePdf(const Document& document, const QString& fileName);

// Runs the report straight into a PDF file: pages are written on a second thread while the
// next ones are laid out, and none is kept. Errors of the run or of the file pass through;
// nothing reaches fileName unless the whole run succeeds.
void generatePdf(Report& report, const QString& fileName, const GenerateOptions& options = {});

// Prints the pages the printer's range selects (all when it selects none). Raises
// core::Error when the printer cannot be started.
void printDocument(const Document& document, QPrinter& printer);

// Offers the print dialog (printer choice, page range) and prints on acceptance.
// Returns false when the user cancels.
bool printWithDialog(const Document& document, QWidget* parent = nullptr);

}  // namespace reporting

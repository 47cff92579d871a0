#pragma once

#include "reporting/Page.h"
#include "reporting/Report.h"

#include <QStringList>

namespace reporting {

// What a careful look at the printed pages would find wrong: a text whose glyphs run past
// its box, past the margins, or over another text, or one shrunk too small to read. One line per fault,
// naming the page and the text; empty when the pages are clean.
QStringList layoutFaults(const Page& page, int pageNumber, const Margins& margins);
QStringList layoutFaults(const Document& document, const Margins& margins);

}  // namespace reporting

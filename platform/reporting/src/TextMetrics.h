#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace reporting::detail {

// Text measured in millimetres on a high-resolution reference, the same whatever
// screen or printer the pages go to later.
double lineHeight(const QFont& font);

// Breaks text into lines no wider than width: at line breaks (empty lines kept), then
// between words, and inside a word only when the word alone is too wide.
QStringList wrapText(const QString& text, const QFont& font, double width);

}  // namespace reporting::detail

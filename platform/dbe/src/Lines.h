#pragma once

#include <QString>
#include <QStringList>

// Text made of lines, as statement texts and parameter lists store it.
namespace dbe {

// Splits at CR LF, LF or CR; the break after the last line ends it and starts no empty line.
QStringList splitLines(const QString& text);
// Every line followed by CR LF, the last one included.
QString joinLines(const QStringList& lines);

}  // namespace dbe

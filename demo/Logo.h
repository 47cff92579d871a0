#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

namespace orvek::demo {

// A company logo as BMP bytes: the initials in white on a coloured band. Needs a
// QGuiApplication (fonts).
QByteArray logoBitmap(const QString& initials, const QColor& background);

}  // namespace orvek::demo

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

namespace reporting::detail {

class FaceMetrics;

// Big-endian numbers of TrueType tables; reading past the end gives 0.
quint16 get16(QByteArrayView d, qsizetype at);
quint32 get32(QByteArrayView d, qsizetype at);

// The font with its glyph ids unchanged but every glyph emptied that keep does not name,
// nor glyph 0, nor a part of a kept composite glyph. Empty when the font has no glyph table.
QByteArray subsetFont(const FaceMetrics& font, std::vector<bool> keep);

}  // namespace reporting::detail

#pragma once

#include "reporting/Page.h"

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <map>
#include <mutex>

namespace reporting::detail {

// The design metrics of one face, as the PDF embeds it: the layout measures with them and
// every device draws the same glyphs with the same advances, so screen, printer and PDF
// agree to the glyph. The face is the one the painter would pick for a QFont
// (fontconfig substitution included). Safe to share between threads: a PDF is written on
// a thread of its own while the layout measures the next pages. Latin-1 is looked up when
// the face is loaded, so those lookups only read; the rest wait for one another.
class FaceMetrics {
public:
    struct Glyph {
        quint16 index = 0;
        double advance = -1;  // thousandths of the font size, as written in the PDF; negative: not looked up
    };

    // The shared metrics of font's face (its size aside).
    static FaceMetrics& of(const QFont& font);

    Glyph glyph(char32_t c)
    {
        if (c < latin_.size())
            return latin_[c];
        return other(c);
    }

    // Thousandths of the font size that text advances.
    double advance(QStringView text);

    // As fractions of the font size.
    double ascent() const { return ascent_; }
    double descent() const { return descent_; }
    double lineSpacing() const { return ascent_ + descent_ + leading_; }

    // The face at its design size (one pixel per font unit).
    const QRawFont& raw() const { return raw_; }

    // What a PDF embeds of the face, read when it is made: the face's FreeType handle is not
    // to be used by a writer thread while the layout looks glyphs up in it. A table the face
    // lacks is empty.
    const QByteArray& table(const QByteArray& tag) const;
    const QString& familyName() const { return familyName_; }
    const QString& styleName() const { return styleName_; }
    double unitsPerEm() const { return unitsPerEm_; }

    explicit FaceMetrics(const QFont& font);

private:
    Glyph lookUp(char32_t c);
    Glyph other(char32_t c);

    QRawFont raw_;
    double ascent_ = 0;
    double descent_ = 0;
    double leading_ = 0;
    std::array<Glyph, 256> latin_;
    std::mutex othersMutex_;
    QHash<char32_t, Glyph> others_;
    std::map<QByteArray, QByteArray> tables_;
    QString familyName_, styleName_;
    double unitsPerEm_ = 0;
};

// Calls f(c) for each code point of text, surrogate pairs joined.
template <class F>
void forEachCodePoint(QStringView text, F&& f)
{
    const QChar* data = text.data();
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        char32_t c = data[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < length && data[i + 1].isLowSurrogate()) {
            ++i;
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c), data[i].unicode());
        }
        f(c);
    }
}

// Millimetres text takes at font's size.
double textWidth(const SharedFont& font, QStringView text);

// Height of one line of font, in millimetres.
double lineHeight(const SharedFont& font);

// Breaks text into lines no wider than width: at line breaks (empty lines kept), then
// between words, and inside a word only when the word alone is too wide.
QStringList wrapText(const QString& text, const SharedFont& font, double width);

// The wording set into item, placed in its box (item.box) by alignment: a text wider than
// its box is shrunk or cut at the edge as fit says, and keeps the baseline of the box's font.
void placeText(TextItem& item, QString text, Alignment alignment, TextFit fit);

}  // namespace reporting::detail

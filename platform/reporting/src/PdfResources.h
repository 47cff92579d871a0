#pragma once

#include "PdfFile.h"
#include "TextMeasure.h"

#include <QHash>
#include <QImage>

#include <array>
#include <memory>
#include <vector>

namespace reporting::detail {

// One face embedded in a PDF file: collects the glyphs drawn with it, so that write()
// embeds only those, with the widths the layout measured with.
class FontFace {
public:
    FontFace(FaceMetrics& metrics, int object);

    // The glyph id of c, noted as used.
    quint16 glyph(char32_t c)
    {
        if (c < latin_.size()) {
            int& cached = latin_[c];
            if (cached < 0)
                cached = note(c);
            return static_cast<quint16>(cached);
        }
        auto it = others_.constFind(c);
        if (it == others_.constEnd())
            it = others_.insert(c, note(c));
        return *it;
    }

    int object() const { return object_; }

    // The Type0 font, its CID font, descriptor, subset program and ToUnicode map.
    void write(PdfFile& file) const;

private:
    struct Use {
        char32_t character = 0;  // the first character drawn with the glyph
        double advance = -1;     // negative: unused
    };

    quint16 note(char32_t c);
    QByteArray widths() const;
    QByteArray descriptorDictionary(const QByteArray& name, int program) const;
    QByteArray subsetTag() const;
    QByteArray postScriptName() const;

    FaceMetrics& metrics_;
    int object_;
    std::array<int, 256> latin_;  // glyph ids of the characters seen; -1: not yet
    QHash<char32_t, quint16> others_;
    std::vector<Use> uses_;  // by glyph id
};

// The fonts and images pages refer to, each written once for the whole file.
class Resources {
public:
    explicit Resources(PdfFile& file) : file_(file) {}

    // The index of the face for font, created on first use.
    int face(const SharedFont& font);
    FontFace& faceAt(int index) { return *faces_[static_cast<size_t>(index)]; }

    // The index of the image, written on first use.
    int image(const QImage& image);

    // The resource dictionary of a page that uses these faces and images.
    QByteArray dictionary(const std::vector<int>& faces, const std::vector<int>& images) const;

    void writeFonts();

private:
    PdfFile& file_;
    std::vector<const FaceMetrics*> metrics_;  // by face index
    std::vector<std::unique_ptr<FontFace>> faces_;
    QHash<qint64, int> images_;  // QImage::cacheKey() to index
    std::vector<int> imageObjects_;
};

}  // namespace reporting::detail

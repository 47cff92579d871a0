/*
 * Turns page items into PDF operators collected in one string between begin() and end(). The
 * overloads open or close the text object as their operators require and change the graphics state
 * through setters that compare with the last value written. Fonts and images go through
 * resources_, whose indices form the /F and /Im names, and faces_ and images_ gather the indices
 * this page uses.
 */
#include "PdfPageContent.h"

namespace reporting::detail {

void PageContent::begin(double heightPt, bool isolated)
{
    height_ = heightPt;
    data_.clear();
    isolated_ = isolated;
    if (isolated)
        data_ += "q\n";
    faces_.clear();
    images_.clear();
    inText_ = false;
    fill_ = stroke_ = 0;  // black, as every page starts
    lineWidth_ = 1;
    // No face has index -1, so the first text of a page sets its font again even when lastFont_
    // still matches.
    face_ = -1;
    fontSize_ = 0;
}

void PageContent::operator()(const TextItem& item)
{
    if (qAlpha(item.color) == 0 || item.text.isEmpty())
        return;
    if (!lastFont_ || !(item.font == *lastFont_)) {
        lastFont_ = item.font;
        lastFace_ = resources_.face(item.font);
    }
    FontFace& face = resources_.faceAt(lastFace_);
    glyphs_.clear();
    // Each glyph id takes four hex digits, the two-byte codes that the Identity-H encoding of the
    // fonts expects.
    forEachCodePoint(item.text, [&](char32_t c) { appendHex4(glyphs_, face.glyph(c)); });

    beginText();
    setFont(lastFace_, item.font->pointSizeF());
    setFill(item.color);
    // Tm sets an absolute position, so items sharing one text object don't depend on where the
    // previous one ended.
    data_ += "1 0 0 1 ";
    put(item.origin.x() * kPointsPerMm);
    put(y(item.origin.y()));
    data_ += "Tm <";
    data_ += glyphs_;
    data_ += "> Tj\n";
}

void PageContent::operator()(const LineItem& item)
{
    if (qAlpha(item.color) == 0)
        return;
    // Path operators are not allowed between BT and ET.
    endText();
    setStroke(item.color);
    setLineWidth(item.weight * kPointsPerMm);
    put(item.line.x1() * kPointsPerMm);
    put(y(item.line.y1()));
    data_ += "m ";
    put(item.line.x2() * kPointsPerMm);
    put(y(item.line.y2()));
    data_ += "l S\n";
}

void PageContent::operator()(const RectItem& item)
{
    if (qAlpha(item.fill) == 0)
        return;
    endText();
    setFill(item.fill);
    rectangle(item.box);
    data_ += "f\n";
}

void PageContent::operator()(const ImageItem& item)
{
    if (item.image.isNull())
        return;
    const int image = resources_.image(item.image);
    use(images_, image);
    endText();
    // q and Q confine the clip and the matrix to this image; no colour, width or font changes in
    // between, so the remembered state still holds.
    data_ += "q ";
    rectangle(item.clip);
    data_ += "W n ";
    // An image fills the unit square, so the matrix scales it to the target size and moves its
    // origin to the target's bottom left corner.
    put(item.target.width() * kPointsPerMm);
    data_ += "0 0 ";
    put(item.target.height() * kPointsPerMm);
    put(item.target.left() * kPointsPerMm);
    put(y(item.target.bottom()));
    data_ += "cm /Im" + std::to_string(image) + " Do Q\n";
}

QByteArrayView PageContent::end()
{
    endText();
    if (isolated_)
        data_ += "Q\n";
    // The view points into data_ and holds only until the next begin() or item.
    return QByteArrayView(data_.data(), static_cast<qsizetype>(data_.size()));
}

void PageContent::rectangle(const QRectF& mm)
{
    put(mm.left() * kPointsPerMm);
    // The vertical axis is flipped, so the lower edge gives the origin: on a page 842 points high,
    // a bottom at 30 mm lands at 756.961.
    put(y(mm.bottom()));
    put(mm.width() * kPointsPerMm);
    put(mm.height() * kPointsPerMm);
    data_ += "re ";
}

void PageContent::setFont(int face, double size)
{
    if (face == face_ && size == fontSize_)
        return;
    use(faces_, face);
    data_ += "/F" + std::to_string(face) + ' ';
    put(size);
    data_ += "Tf\n";
    face_ = face;
    fontSize_ = size;
}

void PageContent::color(QRgb rgb)
{
    put(qRed(rgb) / 255.0);
    put(qGreen(rgb) / 255.0);
    put(qBlue(rgb) / 255.0);
}

void PageContent::setFill(QRgb rgb)
{
    // Without the alpha byte, opaque black 0xFF000000 equals the initial 0 and writes no operator.
    rgb &= RGB_MASK;
    if (rgb == fill_)
        return;
    color(rgb);
    data_ += "rg\n";
    fill_ = rgb;
}

void PageContent::setStroke(QRgb rgb)
{
    rgb &= RGB_MASK;
    if (rgb == stroke_)
        return;
    color(rgb);
    data_ += "RG\n";
    stroke_ = rgb;
}

void PageContent::setLineWidth(double width)
{
    if (width == lineWidth_)
        return;
    put(width);
    data_ += "w\n";
    lineWidth_ = width;
}

}  // namespace reporting::detail

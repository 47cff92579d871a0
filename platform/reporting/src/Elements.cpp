/*
 * Turns the elements of a band into drawing primitives. Each render() takes its values from the
 * RenderContext and adds items to the BandOutput in millimetres, in the coordinates of the
 * element's geometry; the layout moves them onto the page later. Texts are placed by placeText()
 * with the element's font, colour, alignment and fit. Page numbers are not known here, so they go
 * out as empty texts with a function that words them later.
 */
#include "reporting/Elements.h"

#include "DisplayFormat.h"
#include "TextMeasure.h"

#include "core/Format.h"

namespace reporting {

namespace {

constexpr double kMmPerPoint = 25.4 / 72.0;

// The size an image has at its own resolution (96 dpi when it records none).
QSizeF naturalSizeMm(const QImage& image)
{
    // Each axis uses its own resolution: 300 dots at 11811 dots per metre make about 25.4 mm, as
    // do 96 dots when none is recorded.
    const auto mmPerDot = [](int dotsPerMeter) {
        return dotsPerMeter > 0 ? 1000.0 / dotsPerMeter : 25.4 / 96.0;
    };
    return {image.width() * mmPerDot(image.dotsPerMeterX()),
            image.height() * mmPerDot(image.dotsPerMeterY())};
}

// A field of the row; nothing when the report has no row at all (a run without data).
core::Variant fieldValue(const RenderContext& context, const QString& field)
{
    return context.row.isEmpty() ? core::Variant() : context.row.value(field);
}

}  // namespace

QFont makeFont(double pointSize, bool bold, bool italic, const QString& family)
{
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

TextItem TextElement::textItem(QString text) const
{
    return placeText(geometry, std::move(text), font, color.rgba(), alignment, fit);
}

void Label::render(const RenderContext&, BandOutput& out) const
{
    // Items are painted in the order they are added, so the background must come before the
    // caption.
    if (!transparent)
        out.add(RectItem{geometry, background.rgba()});
    out.add(textItem(caption));
}

void DataText::render(const RenderContext& context, BandOutput& out) const
{
    out.add(textItem(detail::displayText(fieldValue(context, field), displayFormat)));
}

// Adds one text item per wrapped line, which lets a page break fall between lines. The lines may
// run below the geometry: three lines of 4 mm from a top of 2 mm end at 14 mm, whatever the
// element's height. A band with stretch grows to hold them.
void Memo::render(const RenderContext& context, BandOutput& out) const
{
    const double step = detail::lineHeight(font);
    double top = geometry.top();
    for (QString& line : detail::wrapText(fieldValue(context, field).toString(), font, geometry.width())) {
        const QRectF box(geometry.left(), top, geometry.width(), step);
        out.add(placeText(box, std::move(line), font, color.rgba(), alignment, fit));
        top += step;
    }
}

void Line::render(const RenderContext&, BandOutput& out) const
{
    // The pen lies inside the box, along the chosen edge.
    const double w = weight * kMmPerPoint;
    // A pen is centred on its line, so the line moves inwards by half the weight: 1 pt is about
    // 0.353 mm, and at the top edge its centre lies 0.176 mm down.
    const QRectF& g = geometry;
    QLineF line;
    switch (position) {
    case Position::Top:
        line = QLineF(g.left(), g.top() + w / 2, g.right(), g.top() + w / 2);
        break;
    case Position::Bottom:
        line = QLineF(g.left(), g.bottom() - w / 2, g.right(), g.bottom() - w / 2);
        break;
    case Position::Left:
        line = QLineF(g.left() + w / 2, g.top(), g.left() + w / 2, g.bottom());
        break;
    case Position::Right:
        line = QLineF(g.right() - w / 2, g.top(), g.right() - w / 2, g.bottom());
        break;
    }
    out.add(LineItem{line, w, color.rgba()});
}

void Shape::render(const RenderContext&, BandOutput& out) const
{
    out.add(RectItem{geometry, fill.rgba()});
}

void Image::render(const RenderContext&, BandOutput& out) const
{
    if (picture.isNull())
        return;
    QSizeF size = naturalSizeMm(picture);
    // With keepAspect, a 40 x 20 mm picture in a 30 x 30 mm box becomes 30 x 15 mm; without it,
    // the picture fills the box.
    if (stretch)
        size = keepAspect ? size.scaled(geometry.size(), Qt::KeepAspectRatio) : geometry.size();
    QRectF target(geometry.topLeft(), size);
    if (center)
        target.moveCenter(geometry.center());
    // The geometry is the clip, so a picture larger than its box is cut at the edges.
    out.add(ImageItem{target, geometry, picture});
}

void SystemVariable::render(const RenderContext& context, BandOutput& out) const
{
    // The time comes from the context, not the clock, so it is the same throughout a run. A
    // displayFormat replaces both default forms.
    const auto dateText = [&](bool withTime) {
        if (!displayFormat.isEmpty())
            return core::formatDateTime(displayFormat, context.printTime);
        return withTime ? core::dateTimeToStr(context.printTime) : core::dateToStr(context.printTime);
    };
    switch (kind) {
    case Kind::PrintDate:
        out.add(textItem(dateText(false)));
        break;
    case Kind::PrintDateTime:
        out.add(textItem(dateText(true)));
        break;
    case Kind::PageNumber:
        // The empty item reserves box, font and colour. The function captures nothing, so it can
        // be called long after this element has rendered.
        out.addPageText(textItem({}),
                        PageText{[](int page, int) { return QString::number(page); }, alignment, fit});
        break;
    case Kind::PageNofM:
        out.addPageText(textItem({}), PageText{[](int page, int pageCount) {
                                                   // Gives "Página 3 de 12", or "Página 3 de …" while
                                                   // the count is 0, meaning unknown.
                                                   return QStringLiteral("Página %1 de %2")
                                                       .arg(page)
                                                       .arg(pageCount > 0 ? QString::number(pageCount)
                                                                          : QStringLiteral("…"));
                                               },
                                               alignment, fit});
        break;
    }
}

}  // namespace reporting

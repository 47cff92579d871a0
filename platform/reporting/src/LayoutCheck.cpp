#include "reporting/LayoutCheck.h"

#include <QRectF>

#include <vector>

namespace reporting {

namespace {

// Glyph extents are measured in thousandths of a point; a hundredth of a millimetre is
// far below what the eye sees and far above rounding.
constexpr double kTolerance = 0.01;
// Below this a shrunk text is no longer read on paper: its box is too small for it.
constexpr double kSmallestLegiblePoints = 5.0;

bool within(double from, double to, double lower, double upper)
{
    return from >= lower - kTolerance && to <= upper + kTolerance;
}

}  // namespace

QStringList layoutFaults(const Page& page, int pageNumber, const Margins& margins)
{
    QStringList faults;
    const auto fault = [&](const QString& text, const QString& what) {
        faults << QStringLiteral("Página %1: \"%2\" %3").arg(pageNumber).arg(text, what);
    };
    const QRectF paper(margins.left, margins.top, page.size.width() - margins.left - margins.right,
                       page.size.height() - margins.top - margins.bottom);
    std::vector<std::pair<const TextItem*, QRectF>> inks;
    for (const Primitive& p : page.items) {
        const auto* text = std::get_if<TextItem>(&p);
        if (!text || text->text.isEmpty())
            continue;
        const QRectF ink = inkBox(*text);
        if (!within(ink.left(), ink.right(), text->box.left(), text->box.right()))
            fault(text->text, QStringLiteral("passa da sua caixa"));
        if (!within(ink.left(), ink.right(), paper.left(), paper.right())
            || !within(ink.top(), ink.bottom(), paper.top(), paper.bottom()))
            fault(text->text, QStringLiteral("passa da margem"));
        if (text->font->pointSizeF() < kSmallestLegiblePoints)
            fault(text->text, QStringLiteral("fica pequeno demais para ler"));
        for (const auto& [other, otherInk] : inks) {
            const QRectF common = ink.intersected(otherInk);
            if (common.width() > kTolerance && common.height() > kTolerance)
                fault(text->text, QStringLiteral("cobre \"%1\"").arg(other->text));
        }
        inks.emplace_back(text, ink);
    }
    return faults;
}

QStringList layoutFaults(const Document& document, const Margins& margins)
{
    QStringList faults;
    for (int i = 0; i < document.pageCount(); ++i)
        faults << layoutFaults(document.page(i), i + 1, margins);
    return faults;
}

}  // namespace reporting

/*
 * Builds the text elements of report bands: each helper has the band create the element under a
 * name and box, then sets its content, font and alignment and returns a reference for further
 * changes by the caller.
 */
#include "ReportDesign.h"

namespace forms {

reporting::Label& addLabel(reporting::Band& band, const QString& name, const QString& caption,
                           const QRectF& box, double points, bool bold, bool italic,
                           reporting::Alignment alignment)
{
    auto& label = band.add<reporting::Label>(name, box);
    label.caption = caption;
    label.font = reporting::makeFont(points, bold, italic);
    label.alignment = alignment;
    return label;
}

reporting::DataText& addField(reporting::Band& band, const QString& name, const QString& field,
                              const QRectF& box, double points, reporting::Alignment alignment,
                              const QString& format, bool bold)
{
    auto& text = band.add<reporting::DataText>(name, box);
    text.field = field;
    // No italic argument is passed here, so a field, unlike a label, offers no italic choice.
    text.font = reporting::makeFont(points, bold);
    text.alignment = alignment;
    text.displayFormat = format;
    return text;
}

}  // namespace forms

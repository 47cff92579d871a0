#pragma once

#include "reporting/Elements.h"
#include "reporting/Report.h"

#include <QRectF>
#include <QString>

namespace forms {

// The texts that the module's printed reports place on their bands, boxes in millimetres.

// A fixed text.
reporting::Label& addLabel(reporting::Band& band, const QString& name, const QString& caption,
                           const QRectF& box, double points, bool bold = false, bool italic = false,
                           reporting::Alignment alignment = reporting::Alignment::Left);

// The value of a field of the report's data, shown in the given display format.
reporting::DataText& addField(reporting::Band& band, const QString& name, const QString& field,
                              const QRectF& box, double points, reporting::Alignment alignment,
                              const QString& format = {}, bool bold = false);

}  // namespace forms

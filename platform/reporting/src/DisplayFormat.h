#pragma once

#include "core/Variant.h"

#include <QString>

namespace reporting::detail {

// The text a data field prints: a number or date mask of the module's format settings
// (a date mask also applies to text holding an ISO date); without a mask, dates in the
// short date form (with the time when they have one) and anything else as its text.
// Null prints nothing.
QString displayText(const core::Variant& value, const QString& mask);

}  // namespace reporting::detail

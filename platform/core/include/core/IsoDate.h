#pragma once

#include "core/DateTime.h"

#include <QString>

namespace core {

// Parses "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS[.fff]" or with 'T'; false when not ISO.
bool parseIso(const QString& text, DateTime& out);

}  // namespace core

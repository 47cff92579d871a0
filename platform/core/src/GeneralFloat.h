#pragma once

#include "core/Format.h"

namespace core {

// The general number form with `precision` significant digits: fixed notation unless
// the exponent is below -4 or reaches the precision, trailing zeros dropped.
QString generalFloat(double value, int precision, const FormatSettings& fs);

}  // namespace core

#pragma once

#include <QString>

namespace reporting::detail {

// Raises core::Error with the failure's text and, when known, the reason of the failed
// call (an errno) in the user's words after it.
[[noreturn]] void raiseWriteError(const QString& failure, int reason);

}  // namespace reporting::detail

/*
 * Joins the failure text and the system's reason into one message and throws it as core::Error.
 */
#include "WriteError.h"

#include "core/Errors.h"

namespace reporting::detail {

void raiseWriteError(const QString& failure, int reason)
{
    // A reason of 0 leaves the text as given.
    QString message = failure;
    if (reason != 0)
        message += QStringLiteral(": ") + core::systemReason(reason);
    throw core::Error(message);
}

}  // namespace reporting::detail

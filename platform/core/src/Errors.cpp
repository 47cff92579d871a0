#include "core/Errors.h"

namespace core {

Error::Error(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

Abort::Abort() : Error(QString()) {}

void quietAbort()
{
    throw Abort();
}

}  // namespace core

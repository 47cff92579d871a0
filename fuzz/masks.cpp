// Number and date masks on any mask and value: formatting gives text or the engine's error,
// and the general forms read back.

#include "core/DateTime.h"
#include "core/Errors.h"
#include "core/Format.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < sizeof(double) + 1)
        return 0;
    double value;
    std::memcpy(&value, data + 1, sizeof value);
    const QString mask = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1 + sizeof value,
                                           static_cast<qsizetype>(size - 1 - sizeof value));
    try {
        switch (data[0] % 4) {
        case 0:
            core::formatFloat(mask, value);
            break;
        case 1:
            core::formatDateTime(mask, core::DateTime(value));
            break;
        case 2:
            core::strToFloat(mask);
            break;
        default:
            core::strToDateTime(mask);
            break;
        }
    } catch (const core::Error&) {
        // A refusal with a message is a result.
    }
    return 0;
}

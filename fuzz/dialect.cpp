// The dialect translator on any text: it translates or refuses with the engine's error,
// for both backends, and what it writes turns positional.

#include "core/Errors.h"
#include "dbe/dialect/Oracle.h"
#include "dbe/dialect/Parameters.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const dbe::Dialect target : {dbe::Dialect::SQLite, dbe::Dialect::PostgreSQL}) {
        dbe::dialect::Options options;
        options.target = target;
        if (target == dbe::Dialect::SQLite)
            options.emulatedSchemas = {QStringLiteral("orvek"), QStringLiteral("orvek_mat")};
        try {
            for (const QString& statement : dbe::dialect::translate(text, options))
                dbe::dialect::toPositional(statement, target);
        } catch (const core::Error&) {
            // A refusal with a message is a result.
        }
    }
    return 0;
}

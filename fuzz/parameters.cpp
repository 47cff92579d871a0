// The tokenizer and parameter scanners on any text: every character belongs to exactly one
// token, in order, and each positional placeholder names a parameter.

#include "dbe/dialect/Parameters.h"
#include "dbe/dialect/Tokenizer.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    int next = 0;
    for (const dbe::dialect::Token& token : dbe::dialect::tokenize(text)) {
        if (token.start != next || token.length <= 0)
            std::abort();
        next = token.start + token.length;
    }
    if (next != text.size())
        std::abort();
    dbe::dialect::scanParameters(text);
    for (const dbe::Dialect target : {dbe::Dialect::SQLite, dbe::Dialect::PostgreSQL}) {
        const dbe::dialect::Positional p = dbe::dialect::toPositional(text, target);
        for (const QString& name : p.parameters)
            if (name.isEmpty())
                std::abort();
    }
    return 0;
}

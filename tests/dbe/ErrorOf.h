#pragma once

#include "core/Errors.h"

#include <QString>

// The message of the core::Error that f raises; "(sem erro)" when it raises none.
template <class F>
QString errorOf(F&& f)
{
    try {
        f();
    } catch (const core::Error& e) {
        return e.message();
    }
    return QStringLiteral("(sem erro)");
}

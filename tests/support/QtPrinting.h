#pragma once

#include <QString>
#include <ostream>

// Readable QString values in failure messages. In the global namespace, where argument
// lookup for QString finds it.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

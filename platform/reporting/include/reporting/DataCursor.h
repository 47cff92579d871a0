#pragma once

#include "core/Variant.h"

#include <QStringList>

namespace reporting {

// The rows a report walks, read forward once: the engine's only view of data, which any
// source can offer. The report does not own its cursor.
class DataCursor {
public:
    virtual ~DataCursor() = default;

    // Moves to the first row; the data must already be open.
    virtual void first() = 0;
    // True when there is no current row (past the last one, or no rows at all).
    virtual bool eof() const = 0;
    // Moves to the following row.
    virtual void next() = 0;
    // The column names, in order; fixed while the data is open.
    virtual QStringList fieldNames() const = 0;
    // The value of a column of the current row.
    virtual core::Variant value(int column) const = 0;
};

}  // namespace reporting

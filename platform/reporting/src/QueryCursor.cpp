#include "reporting/DataCursor.h"

#include "dbe/Query.h"

namespace reporting {

void QueryCursor::first() {
    // A uni-directional query cannot go back; a freshly opened one already is on row 1.
    if (!query_->uniDirectional())
        query_->first();
}

bool QueryCursor::eof() const {
    return query_->eof();
}

void QueryCursor::next() {
    query_->next();
}

QStringList QueryCursor::fieldNames() const {
    return query_->fieldNames();
}

core::Variant QueryCursor::value(int column) const {
    return query_->field(column).asVariant();
}

}  // namespace reporting

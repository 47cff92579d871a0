#include "reporting/QueryCursor.h"

#include "dbe/Query.h"

namespace reporting {

void QueryCursor::first()
{
    if (!query_->uniDirectional()) {
        query_->first();
        return;
    }
    // A stream cannot go back: one that has moved is run again to start over.
    if (query_->active() && !query_->bof()) {
        query_->close();
        query_->open();
    }
}

bool QueryCursor::eof() const
{
    return query_->eof();
}

void QueryCursor::next()
{
    query_->next();
}

QStringList QueryCursor::fieldNames() const
{
    return query_->fieldNames();
}

core::Variant QueryCursor::value(int column) const
{
    return query_->field(column).asVariant();
}

}  // namespace reporting

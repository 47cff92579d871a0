#pragma once

#include "reporting/DataCursor.h"

namespace dbe {
class Query;
}

namespace reporting {

// A cursor over an open query the caller keeps (and closes). A uni-directional query
// must still be on its first row when the report starts, as it cannot go back.
class QueryCursor : public DataCursor {
public:
    explicit QueryCursor(dbe::Query& query) : query_(&query) {}

    void first() override;
    bool eof() const override;
    void next() override;
    QStringList fieldNames() const override;
    core::Variant value(int column) const override;

private:
    dbe::Query* query_;
};

}  // namespace reporting

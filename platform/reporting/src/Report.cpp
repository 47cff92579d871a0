/*
 * Keeps groups behind pointers, so references from addGroup() survive later additions, and swaps
 * the paper's sides for landscape.
 */
#include "reporting/Report.h"

namespace reporting {

Group& Report::addGroup(QString groupName, QString breakField)
{
    groups_.push_back(std::make_unique<Group>(std::move(groupName), std::move(breakField)));
    return *groups_.back();
}

QSizeF Report::pageSize() const
{
    return orientation == Orientation::Portrait ? paperSize : paperSize.transposed();
}

}  // namespace reporting

#include "reporting/Report.h"

#include <algorithm>

namespace reporting {

Element* Band::find(const QString& elementName) const {
    const auto it = std::find_if(elements_.begin(), elements_.end(),
                                 [&](const auto& e) { return e->name == elementName; });
    return it == elements_.end() ? nullptr : it->get();
}

Group& Report::addGroup(QString groupName, QString breakField) {
    groups_.push_back(std::make_unique<Group>(std::move(groupName), std::move(breakField)));
    return *groups_.back();
}

QSizeF Report::pageSize() const {
    return orientation == Orientation::Portrait ? paperSize : paperSize.transposed();
}

}  // namespace reporting

#pragma once

#include "core/Variant.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace reporting {

// The column names of a data source with a lookup that ignores case; shared by every
// row read from that source.
class FieldNames {
public:
    explicit FieldNames(QStringList names);
    const QStringList& names() const { return names_; }
    int indexOf(const QString& name) const;  // -1 when missing

private:
    QStringList names_;
    QHash<QString, int> index_;  // upper-cased name -> column
};

// A copy of one row of a data source: what a band is printed for. Copying is cheap
// (the names are shared, texts are implicitly shared).
class Row {
public:
    Row() = default;  // no row: every lookup fails
    Row(std::shared_ptr<const FieldNames> names, std::vector<core::Variant> values);

    bool isEmpty() const { return values_.empty(); }
    // Raises core::Error naming the field when the row has no such column.
    const core::Variant& value(const QString& field) const;

private:
    std::shared_ptr<const FieldNames> names_;
    std::vector<core::Variant> values_;
};

}  // namespace reporting

/*
 * Finds a row's values by field name, ignoring case, through a name index that rows can share.
 */
#include "reporting/Row.h"

#include "core/Errors.h"

namespace reporting {

FieldNames::FieldNames(QStringList names) : names_(std::move(names))
{
    // Of names equal but for case, the last column wins, as insert() replaces the earlier one.
    for (int i = 0; i < names_.size(); ++i)
        index_.insert(names_.at(i).toUpper(), i);
}

int FieldNames::indexOf(const QString& name) const
{
    // Layouts mostly name fields as the statement spells them: no upper-casing then.
    if (const auto exact = index_.constFind(name); exact != index_.cend())
        return *exact;
    return index_.value(name.toUpper(), -1);
}

Row::Row(std::shared_ptr<const FieldNames> names, std::vector<core::Variant> values)
    : names_(std::move(names)), values_(std::move(values))
{}

const core::Variant& Row::value(const QString& field) const
{
    // A row without names, or with fewer values than names, raises the same error as an unknown
    // field.
    const int column = names_ ? names_->indexOf(field) : -1;
    if (column < 0 || static_cast<size_t>(column) >= values_.size())
        throw core::Error(QStringLiteral("Campo '%1' não encontrado nos dados do relatório").arg(field));
    return values_[static_cast<size_t>(column)];
}

}  // namespace reporting

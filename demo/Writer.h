#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace orvek::demo {

// Where the generated rows go. Tables come one at a time, parents before children; a
// table is named as on the server ("orvek_mat.material"), each backend maps the name.
// Values are null QVariants, qint64, double, QString, QDate (a day) or QByteArray (binary).
class Writer {
public:
    virtual ~Writer() = default;
    virtual void beginTable(const QString& table, const QStringList& columns) = 0;
    virtual void row(const std::vector<QVariant>& values) = 0;  // in the order of columns
    virtual void endTable() = 0;
    virtual void commit() = 0;  // everything written becomes visible at once
};

}  // namespace orvek::demo

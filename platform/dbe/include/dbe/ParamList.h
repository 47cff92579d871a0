#pragma once

#include <QString>
#include <QStringList>
#include <utility>

namespace dbe {

// Connection parameters: NAME=VALUE lines, names matched without regard to case.
class ParamList {
public:
    ParamList() = default;
    explicit ParamList(QStringList lines) : lines_(std::move(lines)) {}
    static ParamList fromText(const QString& text);  // CRLF, LF or CR separated

    const QStringList& lines() const { return lines_; }
    QString text() const;  // each line followed by CR LF
    // Value after the first '=' of the first line whose name matches; empty if none.
    QString value(const QString& name) const;
    bool contains(const QString& name) const;
    void setValue(const QString& name, const QString& value);  // replaces or appends

private:
    QStringList lines_;
};

}  // namespace dbe

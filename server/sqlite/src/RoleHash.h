#pragma once

#include <QByteArray>
#include <QString>

namespace orvek::server {

// A role password as stored: SHA-256 over the salt followed by the password's UTF-8 bytes.
struct RoleSecret {
    QByteArray salt;  // hex
    QByteArray hash;  // hex

    static RoleSecret create(const QString& password);  // with a new random salt
    bool matches(const QString& password) const;        // compares in constant time
};

}  // namespace orvek::server

/*
 * Makes and checks salted password digests. create and matches both go through digest, so the
 * stored and the candidate hash cover the same bytes in the same order.
 */
#include "RoleHash.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace orvek::server {
namespace {

constexpr int kSaltBytes = 16;

QByteArray digest(const QByteArray& saltHex, const QString& password)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(QByteArray::fromHex(saltHex));
    h.addData(password.toUtf8());
    return h.result().toHex();
}

}  // namespace

RoleSecret RoleSecret::create(const QString& password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    for (char& b : salt)
        b = static_cast<char>(QRandomGenerator::system()->bounded(256));
    RoleSecret secret;
    secret.salt = salt.toHex();
    secret.hash = digest(secret.salt, password);
    return secret;
}

bool RoleSecret::matches(const QString& password) const
{
    const QByteArray candidate = digest(salt, password);
    // The loop below indexes both arrays by the length of hash, so the lengths must agree first.
    if (candidate.size() != hash.size())
        return false;
    // Gathers the differences of all positions instead of stopping at the first.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < hash.size(); ++i)
        diff |= static_cast<unsigned char>(candidate[i] ^ hash[i]);
    return diff == 0;
}

}  // namespace orvek::server

/*
 * Builds the exceptions the core throws and turns errno values into Portuguese reasons for
 * messages to the user.
 */
#include "core/Errors.h"

#include <cerrno>
#include <cstring>

namespace core {

// The parameter is already moved from when utf8_ is made, so it reads message_, which must be
// declared before utf8_.
Error::Error(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

Abort::Abort() : Error(QString()) {}

void quietAbort()
{
    throw Abort();
}

// Codes without a text of their own get the system's description, decoded from the local 8-bit
// encoding.
QString systemReason(int errnum)
{
    switch (errnum) {
    case EACCES:
    case EPERM:
        return QStringLiteral("permissão negada");
    case ENOENT:
        return QStringLiteral("a pasta não existe");
    case ENOTDIR:
        return QStringLiteral("parte do caminho não é uma pasta");
    case EROFS:
        return QStringLiteral("o sistema de arquivos é somente leitura");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("não há espaço livre no disco");
    case EFBIG:
        return QStringLiteral("o arquivo ficaria grande demais");
    case ENAMETOOLONG:
        return QStringLiteral("o nome é longo demais");
    case EISDIR:
        return QStringLiteral("é uma pasta");
    default:
        return QString::fromLocal8Bit(std::strerror(errnum));
    }
}

}  // namespace core

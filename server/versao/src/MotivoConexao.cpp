/*
 * Turns the raw text of a failed connection into one Portuguese sentence for the user by trying a
 * table of regular expressions in order. The first pattern found anywhere in the text picks the
 * sentence. A text that no pattern matches is shown whole after a general sentence, so its details
 * still reach the user.
 */
#include "server_versao/MotivoConexao.h"

#include <QRegularExpression>

namespace orvek::server {

QString motivoDaConexao(const QString& bruto)
{
    struct Caso {
        const char* padrao;  // a regular expression over the raw text
        const char* frase;   // %1: the first group of the pattern
    };
    // The general network patterns stay last. libpq can put "connection to server at ... failed:"
    // before the server's own reason, so a wrong password would match them too and be reported as
    // a server that does not answer.
    static const Caso casos[] = {
        {"role not enabled: invalid password",
         "A senha da função de acesso está errada: confira database/role_password nas configurações."},
        {"role not enabled: role '[^']*' does not exist|role not enabled: no connection as the role's login",
         "O banco de dados não tem a função de acesso deste sistema: peça ao administrador que rode "
         "orvek-admin verifica."},
        {"password authentication failed for user \"([^\"]*)\"",
         "O servidor recusou o login %1: confira database/user e database/password nas configurações."},
        {"role \"([^\"]*)\" does not exist", "O servidor não conhece o login %1: peça ao administrador que o "
                                             "crie com orvek-admin usuario adiciona."},
        {"database \"([^\"]*)\" does not exist",
         "O banco de dados %1 não existe no servidor: confira database/server nas configurações."},
        {"no pg_hba.conf entry|permission denied for database",
         "O servidor não deixa este login entrar neste banco de dados: fale com o administrador."},
        {"could not connect to server|Connection refused|could not translate host name|"
         "connection to server .* failed|timeout expired",
         "O servidor PostgreSQL não respondeu: confira o endereço em database/server e se o servidor está no "
         "ar."},
    };
    for (const Caso& caso : casos) {
        const QRegularExpressionMatch m = QRegularExpression(QString::fromUtf8(caso.padrao)).match(bruto);
        // Patterns without a group capture an empty text, and their sentences hold no %1, so the
        // replacement leaves them as they are.
        if (m.hasMatch())
            return QString::fromUtf8(caso.frase).replace(QLatin1String("%1"), m.captured(1));
    }
    return QStringLiteral("Não foi possível conectar ao banco de dados: ") + bruto;
}

}  // namespace orvek::server

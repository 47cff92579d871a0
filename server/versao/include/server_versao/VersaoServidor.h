#pragma once

#include <QString>
#include <QVariant>
#include <functional>

namespace dbe {
class Connection;
}

namespace orvek::server {

// The server side these programs were built with. Each change to it comes with a step
// that brings the version before it up to this one.
constexpr int kVersaoServidor = 3;

// What a database holds, as read from it.
enum class Conteudo {
    Vazio,         // no table at all: instala may put the server side in it
    OutroSistema,  // tables, but not this system's
    Sistema,       // this system's server side, of the version read
};

struct EstadoBanco {
    Conteudo conteudo = Conteudo::Vazio;
    int versao = 0;
};

// Runs one statement in the backend's own SQL and returns the first value of its first
// row (null without one); raises on failure.
using Consulta = std::function<QVariant(const QString& sql)>;

// Reads what the database holds. The versions before the version table are told apart by
// their objects: 1 kept the role's hash in orvek.papel, 2 added orvek.desafio_papel; on
// SQLite the version is the file's user_version, 1 and 2 told apart by the ledger's check.
EstadoBanco estadoPostgres(const Consulta& consulta);
EstadoBanco estadoSqlite(const Consulta& consulta);

// Raise core::Error with what to do unless the file, or the PostgreSQL database named,
// holds the server side of kVersaoServidor: an older one names the upgrade command, a
// newer one is refused.
void exigeVersaoSqlite(const EstadoBanco& estado, const QString& arquivo);
void exigeVersaoPostgres(const EstadoBanco& estado, const QString& banco);

// The same for a connection of the engine, as a program opens it: raises core::Error with
// what to do unless the database holds the current version.
void exigeVersaoAtual(dbe::Connection& conexao);

}  // namespace orvek::server

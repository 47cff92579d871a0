/*
 * Works out which version of the server side a database holds and refuses one other than
 * kVersaoServidor with a sentence for the user. One reader per backend probes the catalogue
 * through a Consulta and fills an EstadoBanco; the check for that backend then words the
 * database's name and the upgrade command and hands both to one shared comparison.
 * exigeVersaoAtual joins the two halves for an open connection. The statements run here only read.
 */
#include "server_versao/VersaoServidor.h"

#include "core/Errors.h"
#include "dbe/Driver.h"

namespace orvek::server {

EstadoBanco estadoPostgres(const Consulta& consulta)
{
    // Integers, not booleans: each backend spells a boolean its own way.
    const auto existe = [&](const char* tabela) {
        // to_regclass gives NULL for a missing table where a plain query on it would fail, so an
        // absent object is an answer and not an error.
        return consulta(QStringLiteral("SELECT CASE WHEN to_regclass('%1') IS NULL THEN 0 ELSE 1 END")
                            .arg(QLatin1String(tabela)))
                   .toInt()
               == 1;
    };
    // The newest marker is asked for first: version 2 has orvek.papel as well, so testing that one
    // earlier would report 1. A version table without rows gives null, read as 0, which later
    // counts as an older version.
    if (existe("orvek.versao"))
        return {Conteudo::Sistema, consulta(QStringLiteral("SELECT max(versao) FROM orvek.versao")).toInt()};
    if (existe("orvek.desafio_papel"))
        return {Conteudo::Sistema, 2};
    if (existe("orvek.papel"))
        return {Conteudo::Sistema, 1};
    // pg_class lists indexes, views and sequences besides tables, so a single sequence outside the
    // system schemas already makes the database OutroSistema.
    const int tabelas =
        consulta(QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid ="
                                " c.relnamespace WHERE n.nspname <> 'information_schema'"
                                " AND left(n.nspname, 3) <> 'pg_'"))
            .toInt();
    return {tabelas == 0 ? Conteudo::Vazio : Conteudo::OutroSistema, 0};
}

EstadoBanco estadoSqlite(const Consulta& consulta)
{
    const auto existe = [&](const char* tabela) {
        return consulta(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = '%1'")
                            .arg(QLatin1String(tabela)))
                   .toInt()
               > 0;
    };
    // Both names are required. A file with just one of them is not empty, so it counts as another
    // system's.
    if (!existe("orvek__papel") || !existe("dbe_schemas"))
        return {consulta(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt() == 0
                    ? Conteudo::Vazio
                    : Conteudo::OutroSistema,
                0};
    const int versao = consulta(QStringLiteral("PRAGMA user_version")).toInt();
    // SQLite reports 0 until something sets user_version, so 0 stands for either of the two
    // earlier versions and the table definition has to decide.
    if (versao > 0)
        return {Conteudo::Sistema, versao};
    // sqlite_master keeps the text of each CREATE TABLE, so the name of a check can be searched
    // for in it.
    const bool verificaData = consulta(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name ="
                                                      " 'orvek_mat__conta_corrente_estoque' AND sql LIKE"
                                                      " '%cce_data_sem_hora%'"))
                                  .toInt()
                              > 0;
    return {Conteudo::Sistema, verificaData ? 2 : 1};
}

namespace {

// nome: how the sentence names the database ("O arquivo X"); comando: how orvek-admin reaches it.
void exigeVersao(const EstadoBanco& estado, const QString& nome, const QString& comando)
{
    // Tested before the version: the other two kinds carry versao 0 and would otherwise be told to
    // upgrade.
    if (estado.conteudo != Conteudo::Sistema)
        throw core::Error(QStringLiteral("%1 não é um banco de dados deste sistema.").arg(nome));
    // With kVersaoServidor at 3, versions 1 and 2 stop here, 4 stops at the next test and 3
    // returns silently.
    if (estado.versao < kVersaoServidor)
        throw core::Error(
            QStringLiteral("%1 está na versão %2 do servidor e este programa precisa "
                           "da versão %3. Peça ao administrador que o atualize com: orvek-admin "
                           "atualiza %4")
                .arg(nome)
                .arg(estado.versao)
                .arg(kVersaoServidor)
                .arg(comando));
    if (estado.versao > kVersaoServidor)
        throw core::Error(QStringLiteral("%1 está na versão %2 do servidor, mais nova que a deste "
                                         "programa (%3). Use a versão do programa que acompanha o banco.")
                              .arg(nome)
                              .arg(estado.versao)
                              .arg(kVersaoServidor));
}

}  // namespace

void exigeVersaoSqlite(const EstadoBanco& estado, const QString& arquivo)
{
    exigeVersao(estado, QStringLiteral("O arquivo ") + arquivo, QStringLiteral("sqlite:") + arquivo);
}

void exigeVersaoPostgres(const EstadoBanco& estado, const QString& banco)
{
    // The command shows the word CONEXAO where a conninfo goes, since only the database's name is
    // passed in.
    exigeVersao(estado, QStringLiteral("O banco de dados ") + banco, QStringLiteral("postgresql:CONEXAO"));
}

void exigeVersaoAtual(dbe::Connection& conexao)
{
    const Consulta consulta = [&conexao](const QString& sql) -> QVariant {
        auto comando = conexao.prepare(sql);
        comando->execute();
        if (!comando->next())
            return {};
        // Values pass on as text, and the readers' toInt turns "3" back into 3. A null stays a
        // null QVariant, which toInt reads as 0.
        const dbe::Value valor = comando->column(0);
        return valor.isNull() ? QVariant() : QVariant(valor.toString());
    };
    if (conexao.dialect() == dbe::Dialect::SQLite) {
        const QString arquivo =
            consulta(QStringLiteral("SELECT file FROM pragma_database_list WHERE name = 'main'")).toString();
        exigeVersaoSqlite(estadoSqlite(consulta), arquivo);
    } else {
        exigeVersaoPostgres(estadoPostgres(consulta),
                            consulta(QStringLiteral("SELECT current_database()")).toString());
    }
}

}  // namespace orvek::server

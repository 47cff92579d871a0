/*
 * Installs, upgrades, checks and gives logins to the server side of a PostgreSQL database through
 * libpq. An operation opens its own Conexao, reads what the database holds, refuses a state it
 * cannot work on and then runs its statements. Failures travel as exceptions and no ROLLBACK is
 * written: an exception between BEGIN and COMMIT destroys the Conexao, and the server rolls back
 * the transaction of a closed connection. Version, role login and users are rows in the schema
 * orvek, while the logins themselves are roles of the whole PostgreSQL server.
 */
#include "server_postgres/PostgresServer.h"

#include "core/Errors.h"
#include "server_versao/VersaoServidor.h"

#include <QFile>
#include <QVariant>
#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace orvek::server {

namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

const char* const kPapel = "orvek_user";  // the role the module enables

class Conexao {
public:
    explicit Conexao(const QString& conninfo) : conn_(PQconnectdb(conninfo.toUtf8().constData()), PQfinish)
    {
        // PQconnectdb hands back an object even when connecting failed, and the reason is read
        // from it. conn_ is already constructed here, so the throw still runs PQfinish.
        if (PQstatus(conn_.get()) != CONNECTION_OK)
            throw core::DatabaseError(QString::fromUtf8(PQerrorMessage(conn_.get())).trimmed());
        exec("SET client_min_messages = warning");
    }

    PGconn* get() const { return conn_.get(); }

    // Without params the text goes through PQexec, which accepts several statements separated by
    // semicolons, as a script needs. PQexecParams takes a single statement and sends the values
    // apart from it as text, so they need no quoting. A null QByteArray arrives as empty text, not
    // as SQL NULL.
    Result exec(const QByteArray& sql, const std::vector<QByteArray>& params = {}) const
    {
        std::vector<const char*> values;
        for (const QByteArray& p : params)
            values.push_back(p.constData());
        Result r(params.empty() ? PQexec(conn_.get(), sql.constData())
                                : PQexecParams(conn_.get(), sql.constData(), static_cast<int>(values.size()),
                                               nullptr, values.data(), nullptr, nullptr, 0),
                 PQclear);
        const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw core::DatabaseError(
                QString::fromUtf8(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(conn_.get())).trimmed());
        return r;
    }

    // First column of the first row as text, so a boolean arrives as "t" or "f". No row and SQL
    // NULL both give a null QVariant; callers cannot tell them apart.
    QVariant value(const QByteArray& sql, const std::vector<QByteArray>& params = {}) const
    {
        const Result r = exec(sql, params);
        if (PQntuples(r.get()) == 0 || PQgetisnull(r.get(), 0, 0))
            return {};
        return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
    }

    EstadoBanco estado() const
    {
        return estadoPostgres([this](const QString& sql) { return value(sql.toUtf8()); });
    }

    // Quotes a role name for CREATE, ALTER and DROP ROLE, which take no $1 parameters. Case is
    // kept and inner quotes are doubled: Ana"x becomes "Ana""x", still the name that the
    // comparisons with rolname look for.
    QByteArray identifier(const QString& name) const
    {
        const QByteArray utf8 = name.toUtf8();
        char* quoted = PQescapeIdentifier(conn_.get(), utf8.constData(), utf8.size());
        if (!quoted)
            throw core::DatabaseError(QString::fromUtf8(PQerrorMessage(conn_.get())).trimmed());
        const QByteArray result(quoted);
        PQfreemem(quoted);
        return result;
    }

    // ALTER ROLE ... PASSWORD with the SCRAM verifier made here: the clear password never
    // leaves this process.
    void setPassword(const QString& login, const QString& password) const
    {
        // addPostgresUser calls this with its transaction open, so the exception also undoes the
        // login just created.
        if (password.isEmpty())
            throw core::Error(QStringLiteral("A senha não pode ser vazia."));
        char* verifier = PQencryptPasswordConn(conn_.get(), password.toUtf8().constData(),
                                               login.toUtf8().constData(), "scram-sha-256");
        if (!verifier)
            throw core::DatabaseError(QString::fromUtf8(PQerrorMessage(conn_.get())).trimmed());
        char* literal = PQescapeLiteral(conn_.get(), verifier, qstrlen(verifier));
        PQfreemem(verifier);
        if (!literal)
            throw core::DatabaseError(QString::fromUtf8(PQerrorMessage(conn_.get())).trimmed());
        const QByteArray sql = "ALTER ROLE " + identifier(login) + " PASSWORD " + literal;
        PQfreemem(literal);
        exec(sql);
    }

    QString nome() const { return QString::fromUtf8(PQdb(conn_.get())); }

private:
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn_;
};

QByteArray script(const char* name)
{
    QFile file(QStringLiteral(":/server_postgres/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        throw core::Error(
            QStringLiteral("Script %1 ausente da biblioteca do servidor.").arg(QLatin1String(name)));
    return file.readAll();
}

// Deleting first leaves one row whatever was there. Both callers have a transaction open, so other
// sessions do not see the table empty in between.
void gravaVersao(const Conexao& c)
{
    c.exec("DELETE FROM orvek.versao");
    c.exec("INSERT INTO orvek.versao (versao) VALUES ($1)", {QByteArray::number(kVersaoServidor)});
}

void instalaPapel(const Conexao& c, const QString& login)
{
    c.exec("SELECT orvek.instala_papel($1, $2)", {kPapel, login.toUtf8()});
}

QString loginDoPapel(const Conexao& c)
{
    const QVariant login = c.value("SELECT login FROM orvek.papel WHERE nome = $1", {kPapel});
    if (login.isNull())
        throw core::Error(
            QStringLiteral("O banco %1 não tem a função de acesso: rode orvek-admin instala.").arg(c.nome()));
    return login.toString();
}

// Must match the index criaIndicePesquisa creates; PostgreSQL puts an index in its table's schema,
// here orvek_mat. If they differed, the next run would try to create the index again and fail.
const char* const kIndicePesquisa = "orvek_mat.material_nome_trigramas";

// to_regclass gives NULL for a name that does not exist, where a cast to regclass would raise an
// error and abort the caller's transaction.
bool temIndicePesquisa(const Conexao& c)
{
    return !c.value("SELECT to_regclass($1::text)", {kIndicePesquisa}).isNull();
}

bool extensaoTrigramasDisponivel(const Conexao& c)
{
    return c.value("SELECT count(*) FROM pg_available_extensions WHERE name = 'pg_trgm'").toInt() > 0;
}

// The lookups search a material by any part of its name (nome LIKE '%...%'): without an
// index of the name's trigrams the server reads every name of the catalogue for each
// search. That index takes the extension pg_trgm, which ships with PostgreSQL's contrib
// modules and which the database's owner may create; without it the search still works,
// reading the whole table, and verifica says so. The index changes no result, so it is no
// step of the version: instala and atualiza add it wherever it is missing.
void criaIndicePesquisa(const Conexao& c)
{
    if (temIndicePesquisa(c) || !extensaoTrigramasDisponivel(c))
        return;
    const bool instalada = c.value("SELECT count(*) FROM pg_extension WHERE extname = 'pg_trgm'").toInt() > 0;
    if (!instalada) {
        // Asked beforehand because a failing CREATE EXTENSION would abort the caller's
        // transaction, and the installation or upgrade with it. Without the privilege the index is
        // left out.
        if (c.value("SELECT has_database_privilege(current_database(), 'CREATE')").toString()
            != QLatin1String("t"))
            return;
        c.exec("CREATE EXTENSION pg_trgm SCHEMA orvek");
    }
    // An extension created earlier may sit in another schema: in public, the operator class is
    // public.gin_trgm_ops. The cast through regnamespace quotes the name where needed, so it can
    // be joined into the statement.
    const QByteArray esquema =
        c.value("SELECT extnamespace::regnamespace::text FROM pg_extension WHERE extname = 'pg_trgm'")
            .toString()
            .toUtf8();
    c.exec("CREATE INDEX material_nome_trigramas ON orvek_mat.material USING gin (nome " + esquema
           + ".gin_trgm_ops)");
}

void exigeAtual(const Conexao& c)
{
    exigeVersaoPostgres(c.estado(), c.nome());
}

bool ehUsuario(const Conexao& c, const QString& user)
{
    return c.value("SELECT count(*) FROM orvek.usuario WHERE nome = $1", {user.toUtf8()}).toInt() > 0;
}

}  // namespace

// The state read before BEGIN chooses the path: an empty database gets the scripts and the
// version, any other must pass exigeAtual. Both paths then share the role and index steps. The
// result comes from that first reading, so it tells what was found.
bool installPostgres(const QString& conninfo, const QString& roleLogin)
{
    const Conexao c(conninfo);
    const EstadoBanco estado = c.estado();
    if (estado.conteudo == Conteudo::OutroSistema)
        throw core::Error(
            QStringLiteral("O banco %1 não está vazio e não é deste sistema: instale num banco vazio.")
                .arg(c.nome()));
    c.exec("BEGIN");
    if (estado.conteudo == Conteudo::Vazio) {
        c.exec(script("schema.sql"));
        c.exec(script("papel.sql"));
        gravaVersao(c);
    } else {
        exigeAtual(c);
    }
    instalaPapel(c, roleLogin);
    criaIndicePesquisa(c);
    c.exec("COMMIT");
    return estado.conteudo == Conteudo::Vazio;
}

// The steps build on each other: version 1 runs atualiza_2 and then atualiza_3, version 2 only
// atualiza_3. The version is written once, after the last step and in the same transaction, so a
// failure leaves the old number with the old data.
int upgradePostgres(const QString& conninfo)
{
    const Conexao c(conninfo);
    const EstadoBanco estado = c.estado();
    if (estado.conteudo != Conteudo::Sistema || estado.versao > kVersaoServidor)
        exigeAtual(c);  // raises: not this system's, or newer than this program
    c.exec("BEGIN");
    if (estado.versao < kVersaoServidor) {
        // Programs that still hold the old server side open wait, rather than see half of it.
        c.exec("LOCK TABLE orvek_mat.conta_corrente_estoque IN ACCESS EXCLUSIVE MODE");
        if (estado.versao < 2)
            c.exec(script("atualiza_2.sql"));
        if (estado.versao < 3) {
            c.exec(script("atualiza_3.sql"));
            c.exec(script("papel.sql"));
            // pg_temp is private to this session, so the names come from the scripts just run on
            // this connection; the copy has to stay after them.
            c.exec("INSERT INTO orvek.usuario (nome) SELECT nome FROM pg_temp.orvek_membros");
            instalaPapel(c, kLoginPapelPadrao);
        }
        gravaVersao(c);
    }
    criaIndicePesquisa(c);
    c.exec("COMMIT");
    return estado.versao;
}

// The password goes to the login recorded in orvek.papel: if the role was installed with another
// login, that one changes, not orvek_user.
void setPostgresRolePassword(const QString& conninfo, const QString& password)
{
    const Conexao c(conninfo);
    exigeAtual(c);
    c.setPassword(loginDoPapel(c), password);
}

// The server's logins and this database's users combine in four cases. With neither, both are
// created. With both, only the password changes. A login without a row is refused. A row whose
// login was dropped by other means gets its login again, and the insert leaves the row as it is.
void addPostgresUser(const QString& conninfo, const QString& user, const QString& password)
{
    const Conexao c(conninfo);
    exigeAtual(c);
    if (user.isEmpty())
        throw core::Error(QStringLiteral("Dê o nome do usuário."));
    const bool existe =
        c.value("SELECT count(*) FROM pg_roles WHERE rolname = $1", {user.toUtf8()}).toInt() > 0;
    // pg_roles covers the whole server but orvek.usuario only this database, so a user added
    // through another database of the same server is refused too.
    if (existe && !ehUsuario(c, user))
        throw core::Error(
            QStringLiteral(
                "O login %1 já existe no servidor e não é usuário deste sistema: escolha outro nome.")
                .arg(user));
    c.exec("BEGIN");
    if (!existe)
        c.exec("CREATE ROLE " + c.identifier(user) + " LOGIN NOINHERIT");
    c.exec("INSERT INTO orvek.usuario (nome) VALUES ($1) ON CONFLICT DO NOTHING", {user.toUtf8()});
    c.setPassword(user, password);
    c.exec("COMMIT");
}

// The row is required first, so that a login foreign to the system is not dropped. DROP ROLE fails
// while the login owns objects or holds privileges; the rollback then restores the row. IF EXISTS
// clears a row whose login is already gone.
void removePostgresUser(const QString& conninfo, const QString& user)
{
    const Conexao c(conninfo);
    exigeAtual(c);
    if (!ehUsuario(c, user))
        throw core::Error(QStringLiteral("%1 não é usuário deste sistema.").arg(user));
    c.exec("BEGIN");
    c.exec("DELETE FROM orvek.usuario WHERE nome = $1", {user.toUtf8()});
    c.exec("DROP ROLE IF EXISTS " + c.identifier(user));
    c.exec("COMMIT");
}

QStringList postgresUsers(const QString& conninfo)
{
    const Conexao c(conninfo);
    exigeAtual(c);
    const Result r = c.exec("SELECT nome FROM orvek.usuario ORDER BY nome");
    QStringList users;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        users.append(QString::fromUtf8(PQgetvalue(r.get(), i, 0)));
    return users;
}

// Returns at once where later queries would have nothing to examine: wrong version, no recorded
// login, login missing. After that, problems accumulate so one run lists them together. A failed
// connection is thrown, not returned.
QStringList checkPostgres(const QString& conninfo)
{
    const Conexao c(conninfo);
    try {
        exigeAtual(c);
    } catch (const core::Error& e) {
        return {e.message()};
    }
    QStringList problems;
    const QVariant login = c.value("SELECT login FROM orvek.papel WHERE nome = $1", {kPapel});
    if (login.isNull())
        return {QStringLiteral("A função de acesso não tem login: rode orvek-admin instala.")};
    const QByteArray l = login.toString().toUtf8();
    const Result role = c.exec("SELECT rolcanlogin, rolsuper OR rolcreaterole OR rolcreatedb OR rolbypassrls"
                               " FROM pg_roles WHERE rolname = $1",
                               {l});
    if (PQntuples(role.get()) == 0)
        return {QStringLiteral("O login %1 da função de acesso não existe: rode orvek-admin instala.")
                    .arg(login.toString())};
    if (QByteArray(PQgetvalue(role.get(), 0, 0)) != "t")
        problems << QStringLiteral(
                        "O login %1 da função de acesso não pode entrar: rode orvek-admin instala.")
                        .arg(login.toString());
    if (QByteArray(PQgetvalue(role.get(), 0, 1)) == "t")
        problems << QStringLiteral("O login %1 da função de acesso tem poderes de administrador: retire-os.")
                        .arg(login.toString());
    // A member can take the role with SET ROLE, without its password. Direct members are enough
    // here: an indirect one hangs below a name in this list.
    const Result members =
        c.exec("SELECT r.rolname FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.member"
               " WHERE m.roleid = (SELECT oid FROM pg_roles WHERE rolname = $1)",
               {l});
    for (int i = 0; i < PQntuples(members.get()); ++i)
        problems << QStringLiteral(
                        "%1 é membro da função de acesso e tomaria seus direitos sem a senha: rode "
                        "orvek-admin instala.")
                        .arg(QString::fromUtf8(PQgetvalue(members.get(), i, 0)));
    // The role's rights, and none for anyone else.
    const char* const grants[][2] = {
        {"orvek_mat.conta_corrente_estoque", "SELECT"},
        {"orvek_mat.v_conta_corrente_estoque", "SELECT"},
        {"orvek_fis.empresa", "SELECT"},
        {"orvek.clausula_in", "INSERT"},
        {"orvek.orvek_session", "DELETE"},
        {"orvek_fis.inconsistencia_contabilizacao", "INSERT"},
    };
    // Existence comes first because has_table_privilege raises an error on a missing table, which
    // would end the check instead of adding a sentence.
    for (const auto& g : grants) {
        if (c.value("SELECT to_regclass($1::text)", {g[0]}).isNull()) {
            problems << QStringLiteral("Falta o objeto %1: o banco não é deste sistema ou foi alterado.")
                            .arg(QLatin1String(g[0]));
            continue;
        }
        if (c.value("SELECT has_table_privilege($1::name, $2::text, $3::text)", {l, g[0], g[1]}).toString()
            != QLatin1String("t"))
            problems << QStringLiteral("A função de acesso não tem %1 em %2: rode orvek-admin instala.")
                            .arg(QLatin1String(g[1]), QLatin1String(g[0]));
    }
    const Result users = c.exec("SELECT nome FROM orvek.usuario u WHERE EXISTS (SELECT 1 FROM pg_roles r"
                                " WHERE r.rolname = u.nome AND (has_table_privilege(r.oid,"
                                " 'orvek_mat.conta_corrente_estoque', 'SELECT') OR r.rolsuper))");
    for (int i = 0; i < PQntuples(users.get()); ++i)
        problems << QStringLiteral(
                        "O usuário %1 lê os dados sem a senha da função de acesso: retire seus direitos.")
                        .arg(QString::fromUtf8(PQgetvalue(users.get(), i, 0)));
    if (!temIndicePesquisa(c))
        problems << (extensaoTrigramasDisponivel(c)
                         ? QStringLiteral("Falta o índice da pesquisa por parte do nome do material: rode "
                                          "orvek-admin atualiza com o dono do banco.")
                         : QStringLiteral("O servidor não tem a extensão pg_trgm (módulos contrib do "
                                          "PostgreSQL): sem ela, cada pesquisa por parte do nome do material "
                                          "lê a tabela inteira."));
    return problems;
}

// The password is tested first because installPostgres commits on its own; refused later, it would
// leave an installed database without a password. If only the second call fails, running this
// again finds the current version and sets the password.
void createPostgresSchema(const QString& conninfo, const QString& rolePassword, const QString& roleLogin)
{
    if (rolePassword.isEmpty())
        throw core::Error(QStringLiteral("A senha da função de acesso não pode ser vazia"));
    installPostgres(conninfo, roleLogin);
    setPostgresRolePassword(conninfo, rolePassword);
}

}  // namespace orvek::server

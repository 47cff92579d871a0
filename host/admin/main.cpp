// orvek-admin: the administrator's program for the server side of a database.

#include "Senha.h"

#include "core/Errors.h"
#include "server_postgres/PostgresServer.h"
#include "server_sqlite/SqliteServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <optional>

namespace {

// Exit codes as orvek-report's.
constexpr int kFeito = 0;
// The command was understood but failed, or verifica found problems.
constexpr int kFalhou = 1;
// The command line was not understood, and nothing was done to a database.
constexpr int kUsoErrado = 2;

const char* const kUso =
    "Uso: orvek-admin COMANDO BANCO [argumentos]\n"
    "  BANCO: sqlite:ARQUIVO ou postgresql:CONEXAO (por exemplo postgresql:\"dbname=estoque\")\n"
    "Comandos:\n"
    "  instala BANCO [--login NOME]   põe o lado servidor num banco vazio (o login da função\n"
    "                                 de acesso é orvek_user, ou NOME)\n"
    "  atualiza BANCO                 atualiza um banco de uma versão anterior, numa transação\n"
    "  papel BANCO                    define ou troca a senha da função de acesso\n"
    "  usuario adiciona BANCO NOME    cria o login de um usuário (PostgreSQL) ou troca sua senha\n"
    "  usuario remove BANCO NOME      remove o login de um usuário\n"
    "  usuario lista BANCO            lista os usuários\n"
    "  verifica BANCO                 confere objetos, direitos e versão e diz o que está errado\n"
    "  --help | --version             este texto, ou a versão do programa\n"
    "As senhas são lidas do terminal, sem eco, ou da primeira linha da entrada padrão; nunca da\n"
    "linha de comando.\n";

// Results go to the standard output through this one stream, buffered until it is flushed or
// destroyed at exit. Messages go through diz() to the standard error, so a list of users can be
// piped without them.
QTextStream& saida()
{
    static QTextStream fluxo(stdout);
    return fluxo;
}

void diz(const QString& texto)
{
    // The temporary stream is destroyed at the end of the statement, which flushes the text at
    // once.
    QTextStream(stderr) << texto << "\n";
}

// The target split into its kind, which picks the SQLite or PostgreSQL function for each command,
// and the rest, which is handed to that function.
struct Banco {
    bool sqlite = false;
    QString local;  // the file, or the conninfo
};

// Cuts the prefix off by its length, 7 or 11 characters: "sqlite:/tmp/a.db" gives /tmp/a.db with
// sqlite true. Any other prefix gives no value, which main() answers with the usage.
std::optional<Banco> leBanco(const QString& alvo)
{
    if (alvo.startsWith(QLatin1String("sqlite:")))
        return Banco{true, alvo.mid(7)};
    if (alvo.startsWith(QLatin1String("postgresql:")))
        return Banco{false, alvo.mid(11)};
    return std::nullopt;
}

// Here args holds "usuario", the action, the database and, except for lista, the name. main()
// leaves the number of arguments to this function, because it depends on the action.
int usuario(const Banco& banco, const QStringList& args)
{
    if (banco.sqlite) {
        diz(QStringLiteral(
            "Um banco SQLite não tem usuários: quem pode ler o arquivo o abre. Proteja o arquivo "
            "com as permissões do sistema."));
        return kFalhou;
    }
    // value() gives an empty string when the argument is missing, so a short command line reaches
    // the usage text instead of reading past the list.
    const QString acao = args.value(1);
    if (acao == QLatin1String("lista") && args.size() == 3) {
        for (const QString& nome : orvek::server::postgresUsers(banco.local))
            saida() << nome << "\n";
        return kFeito;
    }
    if (args.size() != 4 || (acao != QLatin1String("adiciona") && acao != QLatin1String("remove"))) {
        diz(QString::fromUtf8(kUso));
        return kUsoErrado;
    }
    const QString nome = args.value(3);
    if (acao == QLatin1String("adiciona")) {
        // The password is an argument, so it is read before addPostgresUser starts; an empty or
        // mismatched one raises before the server is touched.
        orvek::server::addPostgresUser(banco.local, nome,
                                       admin::leSenha(QStringLiteral("Senha do usuário %1").arg(nome)));
        diz(QStringLiteral("Usuário %1 pronto.").arg(nome));
    } else {
        orvek::server::removePostgresUser(banco.local, nome);
        diz(QStringLiteral("Usuário %1 removido.").arg(nome));
    }
    return kFeito;
}

// Runs one command and gives its exit code. Errors from the server functions are not caught here;
// main() prints them. The login matters only to a PostgreSQL install.
int executa(const QString& comando, const Banco& banco, const QStringList& args, const QString& login)
{
    if (comando == QLatin1String("instala")) {
        // True means installed just now, false that it was there already; both count as success.
        const bool novo = banco.sqlite ? orvek::server::installSqlite(banco.local)
                                       : orvek::server::installPostgres(banco.local, login);
        diz(novo
                ? QStringLiteral(
                    "Lado servidor instalado. Defina a senha da função de acesso com: orvek-admin "
                    "papel BANCO")
                : QStringLiteral("O lado servidor já estava instalado; os direitos da função de acesso foram "
                                 "conferidos."));
        return kFeito;
    }
    if (comando == QLatin1String("atualiza")) {
        // The number is the version found before the upgrade, not the one reached.
        const int antes = banco.sqlite ? orvek::server::upgradeSqlite(banco.local)
                                       : orvek::server::upgradePostgres(banco.local);
        diz(QStringLiteral("Banco atualizado da versão %1.").arg(antes));
        // Coming from version 2 prints this advice, from version 3 it does not. SQLite databases
        // never get it.
        if (!banco.sqlite && antes < 3)
            diz(QStringLiteral(
                "A função de acesso passou a ser um login sem senha: defina-a com orvek-admin papel."));
        return kFeito;
    }
    if (comando == QLatin1String("papel")) {
        // Read before the kind of database is looked at, so both follow the same rules for the
        // password.
        const QString senha = admin::leSenha(QStringLiteral("Senha da função de acesso"));
        if (banco.sqlite)
            orvek::server::setSqliteRolePassword(banco.local, senha);
        else
            orvek::server::setPostgresRolePassword(banco.local, senha);
        diz(QStringLiteral("Senha da função de acesso definida."));
        return kFeito;
    }
    if (comando == QLatin1String("verifica")) {
        const QStringList problemas = banco.sqlite ? orvek::server::checkSqlite(banco.local)
                                                   : orvek::server::checkPostgres(banco.local);
        for (const QString& p : problemas)
            saida() << p << "\n";
        if (problemas.isEmpty())
            saida() << "Nada de errado.\n";
        // The exit code tells a script the result without reading the text: 0 for an empty list, 1
        // when there is any problem.
        return problemas.isEmpty() ? kFeito : kFalhou;
    }
    // Only usuario is left here, since main() lets through no command outside its list.
    return usuario(banco, args);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication aplicacao(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVEK_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Administra o lado servidor de um banco do estoque."));
    // Declared as an ordinary option instead of with addHelpOption(), so that the program's own
    // usage text is shown.
    const QCommandLineOption ajuda({QStringLiteral("h"), QStringLiteral("help")},
                                   QStringLiteral("Mostra o uso."));
    const QCommandLineOption login(QStringLiteral("login"),
                                   QStringLiteral("Login da função de acesso (instala)."),
                                   QStringLiteral("NOME"), orvek::server::kLoginPapelPadrao);
    const QCommandLineOption versao(QStringLiteral("version"), QStringLiteral("Mostra a versão."));
    parser.addOptions({ajuda, versao, login});
    // parse() reports an error and returns, where process() would end the program itself with its
    // own message and exit code.
    if (!parser.parse(aplicacao.arguments())) {
        diz(parser.errorText() + QLatin1Char('\n') + QString::fromUtf8(kUso));
        return kUsoErrado;
    }
    // Help and version are answered before the arguments are checked, so they work without a
    // command or a database.
    if (parser.isSet(ajuda)) {
        saida() << kUso;
        return kFeito;
    }
    if (parser.isSet(versao)) {
        saida() << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion() << "\n";
        return kFeito;
    }
    const QStringList args = parser.positionalArguments();
    const QString comando = args.value(0);
    static const QStringList comandos{QStringLiteral("instala"), QStringLiteral("atualiza"),
                                      QStringLiteral("papel"), QStringLiteral("verifica"),
                                      QStringLiteral("usuario")};
    const bool usuario = comando == QLatin1String("usuario");
    // The database comes second, as in "papel BANCO", but third after usuario, as in "usuario
    // lista BANCO", where the action stands between.
    const std::optional<Banco> banco = leBanco(args.value(usuario ? 2 : 1));
    // All of this is checked before anything is opened. Past this point banco has a value, which
    // the call below relies on.
    if (!comandos.contains(comando) || !banco || (!usuario && args.size() != 2)) {
        diz(QString::fromUtf8(kUso));
        return kUsoErrado;
    }
    try {
        // Without --login the parser gives the default set on the option, kLoginPapelPadrao.
        return executa(comando, *banco, args, parser.value(login));
    } catch (const core::Error& erro) {
        diz(erro.message());
        return kFalhou;
    }
}

// The host program: opens its own connection, leaves the connection parameters for the
// module on the server, loads the module, hands it the connection and offers the report.

#include "BibliotecaModulo.h"
#include "ConexaoHospedeira.h"
#include "ConfiguracaoDemo.h"
#include "JanelaPrincipal.h"

#include "core/Errors.h"
#include "core/Settings.h"
#include "server_sqlite/SqliteServer.h"
#include "server_versao/MotivoConexao.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <memory>

namespace {

// lib/ next to the program, lib/ beside its bin/ folder in a build tree, or the package's
// own library folder once installed.
QString moduloPadrao()
{
    const QString nome = QStringLiteral("libOrvekMovimentacao.so");
    const QDir pasta(QCoreApplication::applicationDirPath());
    const QString lugares[] = {QStringLiteral("lib/"), QStringLiteral("../lib/"),
                               QStringLiteral(ORVEK_LIBDIR_FROM_BINDIR "/")};
    for (const QString& lugar : lugares)
        if (QFileInfo::exists(pasta.filePath(lugar + nome)))
            return QDir::cleanPath(pasta.filePath(lugar + nome));
    return QDir::cleanPath(pasta.filePath(lugares[1] + nome));
}

// No settings yet: say how to start, and make the demo database when the user asks for it.
bool preparaPrimeiroUso()
{
    const QString dica = host::comoComecar();
    if (dica.isEmpty())
        return true;
    if (!widgets::confirm(nullptr, dica + QStringLiteral("\n\nCriar o banco de demonstração agora?")))
        return false;
    const QString gerador = QCoreApplication::applicationDirPath() + QStringLiteral("/orvek-demo");
    if (QProcess::execute(gerador, {QStringLiteral("--setup")}) == 0)
        return true;
    widgets::error(nullptr, QStringLiteral("Não foi possível criar o banco de demonstração."));
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    host::usaPastaDeExecucaoPrivada();
    QApplication aplicacao(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVEK_VERSION));
    host::usaConfiguracaoDaDemo();
    widgets::installQtTranslations();
    QCommandLineParser opcoes;
    opcoes.setApplicationDescription(QStringLiteral("Hospedeiro do Relatório de Movimentação"));
    opcoes.addHelpOption();
    opcoes.addVersionOption();
    const QCommandLineOption banco(QStringLiteral("database"),
                                   QStringLiteral("Banco: sqlite:ARQUIVO ou postgresql:CONNINFO."),
                                   QStringLiteral("alvo"), host::bancoPadrao());
    const QCommandLineOption modulo(QStringLiteral("module"),
                                    QStringLiteral("Caminho da biblioteca do módulo."),
                                    QStringLiteral("caminho"), moduloPadrao());
    const QCommandLineOption relatorio(QStringLiteral("report"),
                                       QStringLiteral("Abre a janela de critérios do relatório ao iniciar."));
    opcoes.addOptions({banco, modulo, relatorio});
    opcoes.process(aplicacao);
    if (!opcoes.isSet(banco) && !preparaPrimeiroUso())
        return 1;

    orvek::server::registerSqliteServer();
    const auto naoIniciou = [](const QString& motivo) {
        return QStringLiteral("O sistema não pôde ser iniciado.\n\n") + motivo;
    };
    try {
        const core::Settings config(QStringLiteral("orvek"));
        const QString alvo = opcoes.value(banco);
        // A missing SQLite file would be created empty: a report on no data.
        const QString arquivo = host::arquivoSqlite(alvo);
        if (!arquivo.isEmpty() && !QFileInfo::exists(arquivo))
            throw core::Error(QStringLiteral("O banco de dados %1 não existe.").arg(arquivo));
        std::unique_ptr<host::ConexaoHospedeira> conexaoAberta;
        try {
            conexaoAberta = std::make_unique<host::ConexaoHospedeira>(alvo, config);
            conexaoAberta->preparaSessao(config);
        } catch (const core::DatabaseError& erro) {
            // The user's sentence; the server's own words only behind the details button.
            widgets::error(nullptr, naoIniciou(orvek::server::motivoDaConexao(erro.message())),
                           erro.message());
            return 1;
        }
        host::ConexaoHospedeira& conexao = *conexaoAberta;
        conexao.deixaParametros(host::parametrosEntregues(alvo, config));
        host::BibliotecaModulo biblioteca(opcoes.value(modulo));
        host::JanelaPrincipal janela([&biblioteca](bool modal) { biblioteca.executaRelatorio(modal); });
        janela.show();
        try {
            biblioteca.dbSync(conexao.handle());
            if (opcoes.isSet(relatorio))
                QTimer::singleShot(0, &janela, [&biblioteca] { biblioteca.executaRelatorio(false); });
        } catch (const core::Error& erro) {
            janela.moduloIndisponivel(erro.message());
            widgets::error(&janela, QStringLiteral("O módulo de relatórios não pôde ser preparado.\n\n")
                                        + erro.message());
        }
        return aplicacao.exec();
    } catch (const core::Error& erro) {
        widgets::error(nullptr, naoIniciou(erro.message()));
        return 1;
    }
}

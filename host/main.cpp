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
#include <memory>

namespace {

// lib/ next to the program, or lib/ beside its bin/ folder in a build tree.
QString moduloPadrao()
{
    const QString nome = QStringLiteral("libOrvekMovimentacao.so");
    const QDir pasta(QCoreApplication::applicationDirPath());
    const QString aoLado = pasta.filePath(QStringLiteral("lib/") + nome);
    if (QFileInfo::exists(aoLado))
        return aoLado;
    return QDir::cleanPath(pasta.filePath(QStringLiteral("../lib/") + nome));
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication aplicacao(argc, argv);
    host::usaConfiguracaoDaDemo(QStringLiteral(ORVEK_DEMO_CONFIG_DEFAULT));
    widgets::installQtTranslations();
    QCommandLineParser opcoes;
    opcoes.setApplicationDescription(QStringLiteral("Hospedeiro do Relatório de Movimentação"));
    opcoes.addHelpOption();
    const QCommandLineOption banco(
        QStringLiteral("database"), QStringLiteral("Banco: sqlite:ARQUIVO ou postgresql:CONNINFO."),
        QStringLiteral("alvo"), host::bancoPadrao(QStringLiteral(ORVEK_DEMO_DB_DEFAULT)));
    const QCommandLineOption modulo(QStringLiteral("module"),
                                    QStringLiteral("Caminho da biblioteca do módulo."),
                                    QStringLiteral("caminho"), moduloPadrao());
    opcoes.addOption(banco);
    opcoes.addOption(modulo);
    opcoes.process(aplicacao);

    orvek::server::registerSqliteServer();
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
            throw core::Error(orvek::server::motivoDaConexao(erro.message()));
        }
        host::ConexaoHospedeira& conexao = *conexaoAberta;
        conexao.deixaParametros(host::parametrosEntregues(alvo, config));
        host::BibliotecaModulo biblioteca(opcoes.value(modulo));
        host::JanelaPrincipal janela([&biblioteca](bool modal) { biblioteca.executaRelatorio(modal); });
        janela.show();
        try {
            biblioteca.dbSync(conexao.handle());
        } catch (const core::Error& erro) {
            janela.moduloIndisponivel(erro.message());
            widgets::error(&janela, QStringLiteral("O módulo de relatórios não pôde ser preparado.\n\n")
                                        + erro.message());
        }
        return aplicacao.exec();
    } catch (const core::Error& erro) {
        // The server's raw text comes after the user's wording.
        widgets::error(nullptr, QStringLiteral("O sistema não pôde ser iniciado.\n\n") + erro.message());
        return 1;
    }
}

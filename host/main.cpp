// The host program: opens its own connection, leaves the connection parameters for the
// module on the server, loads the module, hands it the connection and offers the report.

#include "BibliotecaModulo.h"
#include "ConexaoHospedeira.h"
#include "JanelaPrincipal.h"

#include "core/Errors.h"
#include "core/Settings.h"
#include "server_sqlite/SqliteServer.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <memory>

namespace {

QString bancoPadrao()
{
    const QString demo = qEnvironmentVariable("ORVEK_DEMO_DB");
    return QStringLiteral("sqlite:") + (demo.isEmpty() ? QStringLiteral(ORVEK_DEMO_DB_DEFAULT) : demo);
}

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
    QCommandLineParser opcoes;
    opcoes.setApplicationDescription(QStringLiteral("Hospedeiro do Relatório de Movimentação"));
    opcoes.addHelpOption();
    const QCommandLineOption banco(QStringLiteral("database"),
                                   QStringLiteral("Banco: sqlite:ARQUIVO ou postgresql:CONNINFO."),
                                   QStringLiteral("alvo"), bancoPadrao());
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
        host::ConexaoHospedeira conexao(alvo, config);
        conexao.deixaParametros(host::parametrosEntregues(alvo, config));
        host::BibliotecaModulo biblioteca(opcoes.value(modulo));
        biblioteca.dbSync(conexao.handle());
        host::JanelaPrincipal janela([&biblioteca](bool modal) { biblioteca.executaRelatorio(modal); });
        janela.show();
        return aplicacao.exec();
    } catch (const core::Error& erro) {
        widgets::error(nullptr, erro.message());
        return 1;
    }
}

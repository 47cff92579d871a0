/*
 * Settles which database and settings the programs fall back on, and supplies a runtime folder
 * when the session has none. Running from the build tree or not picks between paths fixed at
 * compile time and the user's folders. The two functions that change the environment act only
 * through it, so they must run before the code that reads those variables.
 */
#include "ConfiguracaoDemo.h"

#include "core/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace host {

namespace {

bool noArvoreDeCompilacao()
{
    const QString pasta = QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath();
    // canonicalFilePath() resolves symbolic links, so the same folder reached by two paths
    // compares equal. It is empty for a folder that does not exist, and without the first test two
    // missing folders would match.
    return !pasta.isEmpty() && pasta == QFileInfo(QStringLiteral(ORVEK_BUILD_BIN_DIR)).canonicalFilePath();
}

}  // namespace

LugaresDaDemo lugaresDaDemo()
{
    if (noArvoreDeCompilacao())
        return {QStringLiteral(ORVEK_DEMO_DB_DEFAULT), QStringLiteral(ORVEK_DEMO_CONFIG_DEFAULT)};
    const QString dados = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return {dados + QStringLiteral("/orvek/demo.db"), core::Settings(QStringLiteral("orvek")).filePath()};
}

void usaConfiguracaoDaDemo()
{
    const QString arquivoDemo = lugaresDaDemo().configuracao;
    // A variable that is set but empty still counts as a choice and is kept.
    if (qEnvironmentVariableIsSet("ORVEK_CONFIG")
        || QFileInfo::exists(core::Settings(QStringLiteral("orvek")).filePath())
        || !QFileInfo::exists(arquivoDemo))
        return;
    qputenv("ORVEK_CONFIG", QFile::encodeName(arquivoDemo));
}

QString bancoPadrao()
{
    const QString configurado =
        core::Settings(QStringLiteral("orvek")).value(QStringLiteral("database/server"));
    if (!configurado.isEmpty())
        return configurado;
    const QString demo = qEnvironmentVariable("ORVEK_DEMO_DB");
    return QStringLiteral("sqlite:") + (demo.isEmpty() ? lugaresDaDemo().banco : demo);
}

QString arquivoSqlite(const QString& alvo)
{
    const QString prefixo = QStringLiteral("sqlite:");
    // "sqlite:/tmp/a.db" gives "/tmp/a.db"; the prefix must match in case.
    return alvo.startsWith(prefixo) ? alvo.mid(prefixo.size()) : QString();
}

QString comoComecar()
{
    const core::Settings configuracao(QStringLiteral("orvek"));
    if (noArvoreDeCompilacao() || QFileInfo::exists(configuracao.filePath())
        || !configuracao.value(QStringLiteral("database/server")).isEmpty())
        return {};
    return QStringLiteral("Não há configurações em %1.\n"
                          "Para experimentar com o banco de demonstração, rode: orvek-demo --setup\n"
                          "Para outro banco, grave database/server nesse arquivo (veja man orvek-report).")
        .arg(QDir::toNativeSeparators(configuracao.filePath()));
}

void usaPastaDeExecucaoPrivada()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    // Static, so that it goes also when Qt ends the program from --help or --version.
    static const QTemporaryDir pasta(QDir::tempPath() + QStringLiteral("/orvek-runtime-XXXXXX"));
    // If the folder could not be made, the environment stays as it was.
    if (pasta.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(pasta.path()));
}

}  // namespace host

#include "ConfiguracaoDemo.h"

#include "core/Settings.h"

#include <QFileInfo>

namespace host {

void usaConfiguracaoDaDemo(const QString& arquivoDemo)
{
    if (qEnvironmentVariableIsSet("ORVEK_CONFIG")
        || QFileInfo::exists(core::Settings(QStringLiteral("orvek")).filePath())
        || !QFileInfo::exists(arquivoDemo))
        return;
    qputenv("ORVEK_CONFIG", QFile::encodeName(arquivoDemo));
}

QString bancoPadrao(const QString& demoPadrao)
{
    const QString configurado =
        core::Settings(QStringLiteral("orvek")).value(QStringLiteral("database/server"));
    if (!configurado.isEmpty())
        return configurado;
    const QString demo = qEnvironmentVariable("ORVEK_DEMO_DB");
    return QStringLiteral("sqlite:") + (demo.isEmpty() ? demoPadrao : demo);
}

QString arquivoSqlite(const QString& alvo)
{
    const QString prefixo = QStringLiteral("sqlite:");
    return alvo.startsWith(prefixo) ? alvo.mid(prefixo.size()) : QString();
}

}  // namespace host

// orvek-report: the movement report as a PDF, without a display.

#include "RelatorioCli.h"

#include "U_Datamodule_Library.h"
#include "core/Format.h"
#include "server_sqlite/SqliteServer.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

namespace {

QTextStream& erro()
{
    static QTextStream fluxo(stderr);
    return fluxo;
}

// The demo database the main job uses, created by the demo generator when missing.
bool garanteDemo(const QString& database)
{
    const QString prefixo = QStringLiteral("sqlite:");
    if (!database.startsWith(prefixo) || QFileInfo::exists(database.mid(prefixo.size())))
        return true;
    erro() << "Criando o banco de demonstração " << database.mid(prefixo.size()) << " ...\n";
    erro().flush();
    const QString gerador = QCoreApplication::applicationDirPath() + QStringLiteral("/orvek-demo");
    return QProcess::execute(gerador, {QStringLiteral("--database"), database}) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacao(argc, argv);
    core::formatSettings().shortDateFormat = QStringLiteral("dd/mm/yyyy");

    const QStringList argumentos = aplicacao.arguments().mid(1);
    if (argumentos.contains(QStringLiteral("--help")) || argumentos.contains(QStringLiteral("-h"))) {
        QTextStream(stdout) << cli::textoDeAjuda();
        return 0;
    }
    const QString demo = qEnvironmentVariable("ORVEK_DEMO_DB", QStringLiteral(ORVEK_DEMO_DB_DEFAULT));
    QString motivo;
    const std::optional<cli::Criterios> criterios =
        cli::leArgumentos(argumentos, QStringLiteral("sqlite:") + demo, motivo);
    if (!criterios) {
        erro() << motivo << "\n" << cli::textoDeAjuda();
        return 2;
    }
    if (!garanteDemo(criterios->database)) {
        erro() << "Não foi possível criar o banco de demonstração.\n";
        return 1;
    }

    orvek::server::registerSqliteServer();
    TDataModule_Library dataModule;
    DataModule_Library = &dataModule;
    int paginas = 0;
    const int status = cli::executa(
        *criterios, [](const QString& texto) { erro() << texto << "\n"; erro().flush(); },
        [&paginas](int pagina) {
            paginas = pagina;
            if (pagina % 50 == 0) {
                erro() << "Gerando página " << pagina << "...\n";
                erro().flush();
            }
        });
    DataModule_Library = nullptr;
    if (status == 0)
        erro() << "Relatório gravado em " << criterios->saida << " (" << paginas << " páginas).\n";
    return status;
}

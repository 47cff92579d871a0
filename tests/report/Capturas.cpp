// The README's screenshots: the criteria window and the preview of December 2025 over the
// demo database, each written as a PNG into the folder given. Run by scripts/screenshots.sh
// under Xvfb, so the windows are drawn as on a desktop.

#include "U_Datamodule_Library.h"
#include "U_Preview.h"
#include "U_Relatorio_Movimentacao.h"

#include "core/Application.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "reporting/Viewer.h"
#include "server_sqlite/SqliteServer.h"
#include "widgets/CodeEdit.h"
#include "widgets/DateEdit.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication aplicacao(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: report_screenshots PASTA\n");
        return 2;
    }
    const QDir pasta(QString::fromLocal8Bit(argv[1]));
    core::formatSettings().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    orvek::server::registerSqliteServer();
    TDataModule_Library dataModule;
    DataModule_Library = &dataModule;
    core::Application::instance().setErrorHandler([](QObject*, const core::Error& erro) {
        std::fprintf(stderr, "%s\n", erro.message().toUtf8().constData());
        QCoreApplication::exit(1);
    });

    TF_Relatorio_Movimentacao janela;
    janela.show();
    janela.Edit_Data_Inicial->setDate(core::DateTime::fromDate(2025, 12, 1));
    janela.Edit_Data_Final->setDate(core::DateTime::fromDate(2025, 12, 31));
    core::Application::instance().guard(&janela, [&] {
        janela.Edit_Almoxarifado->setValue(1);
        janela.Edit_AlmoxarifadoExit();
        janela.Edit_Material->setValue(0);
        janela.Edit_MaterialExit();
    });
    janela.Edit_Data_Inicial->setFocus();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    bool ok = janela.grab().save(pasta.filePath(QStringLiteral("janela-criterios.png")));

    // The preview, once its pages are there; then it is closed.
    QTimer espera;
    QObject::connect(&espera, &QTimer::timeout, [&] {
        auto* previa = qobject_cast<TF_Preview*>(QApplication::activeModalWidget());
        if (!previa || previa->ppViewer1->pageCount() == 0)
            return;
        espera.stop();
        previa->resize(1100, 800);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        ok = previa->grab().save(pasta.filePath(QStringLiteral("visualizacao.png"))) && ok;
        previa->B_Sair->click();
    });
    espera.start(50);
    janela.B_Visualiza->click();
    DataModule_Library = nullptr;
    return ok ? 0 : 1;
}

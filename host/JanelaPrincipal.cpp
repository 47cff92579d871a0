#include "JanelaPrincipal.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace host {

JanelaPrincipal::JanelaPrincipal(AbreRelatorio abreRelatorio)
{
    setWindowTitle(QStringLiteral("Orvek"));
    resize(640, 400);
    QMenu* relatorios = menuBar()->addMenu(QStringLiteral("Relatórios"));
    connect(relatorios->addAction(QStringLiteral("Relatório de Movimentação")), &QAction::triggered,
            this, [abreRelatorio] { abreRelatorio(true); });
    connect(relatorios->addAction(QStringLiteral("Relatório de Movimentação (não modal)")),
            &QAction::triggered, this, [abreRelatorio] { abreRelatorio(false); });
}

}  // namespace host

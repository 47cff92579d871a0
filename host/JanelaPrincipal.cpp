/*
 * Builds the host's window and passes menu choices to a callback, so the window itself knows
 * nothing of the module. Both actions call the same function and differ only in the modal flag. If
 * the module fails, the window stays open with the actions off and the reason shown.
 */
#include "JanelaPrincipal.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace host {

JanelaPrincipal::JanelaPrincipal(AbreRelatorio abreRelatorio)
{
    setWindowTitle(QStringLiteral("Orvek"));
    resize(640, 400);
    QMenu* relatorios = menuBar()->addMenu(QStringLiteral("Relatórios"));
    relatorioModal = relatorios->addAction(QStringLiteral("Relatório de Movimentação"));
    relatorioNaoModal = relatorios->addAction(QStringLiteral("Relatório de Movimentação (não modal)"));
    // Each lambda keeps its own copy of the callback, since the parameter is gone once the
    // constructor returns.
    connect(relatorioModal, &QAction::triggered, this, [abreRelatorio] { abreRelatorio(true); });
    connect(relatorioNaoModal, &QAction::triggered, this, [abreRelatorio] { abreRelatorio(false); });
}

void JanelaPrincipal::moduloIndisponivel(const QString& motivo)
{
    relatorioModal->setEnabled(false);
    relatorioNaoModal->setEnabled(false);
    auto* aviso =
        new QLabel(QStringLiteral("O Relatório de Movimentação está indisponível: o módulo não pôde "
                                  "usar a conexão com o banco de dados.\n\n")
                       + motivo,
                   this);
    aviso->setWordWrap(true);
    aviso->setAlignment(Qt::AlignCenter);
    aviso->setMargin(24);
    setCentralWidget(aviso);
}

}  // namespace host

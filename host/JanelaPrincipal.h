#pragma once

#include <QMainWindow>
#include <functional>

class QAction;

namespace host {

// The host's main window: a "Relatórios" menu that opens the movement report, modal or not.
class JanelaPrincipal : public QMainWindow {
    Q_OBJECT

public:
    using AbreRelatorio = std::function<void(bool modal)>;
    explicit JanelaPrincipal(AbreRelatorio abreRelatorio);

    // The module could not be prepared: the report is not offered, and the window says why.
    void moduloIndisponivel(const QString& motivo);

    QAction* relatorioModal = nullptr;
    QAction* relatorioNaoModal = nullptr;
};

}  // namespace host

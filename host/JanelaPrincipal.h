#pragma once

#include <QMainWindow>
#include <functional>

namespace host {

// The host's main window: a "Relatórios" menu that opens the movement report, modal or not.
class JanelaPrincipal : public QMainWindow {
    Q_OBJECT

public:
    using AbreRelatorio = std::function<void(bool modal)>;
    explicit JanelaPrincipal(AbreRelatorio abreRelatorio);
};

}  // namespace host

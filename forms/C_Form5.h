#pragma once

#include "C_Global_Form5.h"

class QAction;
class QMenu;
class QToolButton;

// A working window: the Exit button "&Sair" in the toolbar band, Esc to close it, and
// Enter to move to the next field (a new line in a memo, the next column in a data grid).
// A derived window sets its caption and places its own buttons in ToolBar1 to the right
// of B_Sair.
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);

    QToolButton* B_Sair = nullptr;
    QMenu* PopupMenu3 = nullptr;  // the window's context menu
    QAction* Sair1 = nullptr;     // Esc

    // Closes the window; a derived window may put other work on the Exit button here.
    virtual void B_SairClick(QObject* sender);
    // Clicks B_Sair, so Esc does whatever the Exit button does.
    void Sair1Click(QObject* sender);
    void FormCreate(QObject* sender);
    // Enter moves to the next field; a memo keeps it for a new line.
    void FormKeyPress(QObject* sender, QChar& key);
};

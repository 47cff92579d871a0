/*
 * Gives a working window its exit paths and its Enter key handling. The button, Esc and the menu
 * entry all end in the virtual B_SairClick(), so a derived window that overrides it changes all
 * three at once.
 */
#include "C_Form5.h"

#include "EnterKey.h"
#include "core/Application.h"
#include "widgets/Guard.h"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QToolButton>

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    // Lifts the fixed size set by the base constructor; otherwise derived windows could not be
    // resized.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    forms::paintWindow(this, Qt::black);

    B_Sair =
        forms::createSpeedButton(ToolBar1, QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"), 1, 65);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    widgets::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });

    PopupMenu3 = new QMenu(this);
    Sair1 = PopupMenu3->addAction(QStringLiteral("&Sair"));
    Sair1->setShortcut(Qt::Key_Escape);
    addAction(Sair1);  // the shortcut works while the menu is closed
    widgets::connectGuarded(Sair1, &QAction::triggered, this, [this] { Sair1Click(Sair1); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, PopupMenu3,
            [this](const QPoint& at) { PopupMenu3->popup(mapToGlobal(at)); });

    forms::installKeyPreview(this, [this](QChar& key) { FormKeyPress(this, key); });
    // Not virtual, so this class's own version runs; a derived window calls its FormCreate()
    // itself.
    FormCreate(this);
}

void TF_Single_Form5::B_SairClick(QObject*)
{
    close();
}

void TF_Single_Form5::Sair1Click(QObject*)
{
    // Going through the button means that Esc does nothing while the button is disabled.
    B_Sair->click();
}

void TF_Single_Form5::FormCreate(QObject*)
{
    core::Application::processMessages();
}

void TF_Single_Form5::FormKeyPress(QObject*, QChar& key)
{
    // The key is passed by reference, so the handler can change it.
    forms::handleEnter(focusWidget(), key, true, [this] { focusNextChild(); });
}

/*
 * Builds a fixed-size dialog with a button band and passes preview and print clicks through one
 * gate to virtual handlers. The constructor makes the widgets first and calls FormCreate last,
 * which binds the handlers and connects the two buttons. A click then goes through chamaFilho,
 * which settles the focused field and holds BotaoClicado while the stored handler runs. Showing
 * the window centres it and decides whether the two buttons are enabled.
 */
#include "C_Print_Form.h"

#include "EnterKey.h"
#include "OnExit.h"
#include "U_ORVEK.h"
#include "core/Application.h"
#include "core/Errors.h"
#include "widgets/Guard.h"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QShowEvent>
#include <QToolButton>

namespace {

QAction* addMenuItem(QWidget* window, QMenu* menu, const QString& caption, const QKeySequence& key)
{
    QAction* item = menu->addAction(caption);
    item->setShortcut(key);
    window->addAction(item);  // the shortcut works while the menu is closed
    return item;
}

}  // namespace

TF_Print_Form::TF_Print_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Print_Form"));
    setWindowTitle(QStringLiteral("Relatorio"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(467, 199);
    forms::paintWindow(this, palette().color(QPalette::WindowText));

    // Their shortcuts are claimed by the window and do nothing: it acts only through its buttons.
    PopupMenu1 = new QMenu(this);
    Visualiza1 =
        addMenuItem(this, PopupMenu1, QStringLiteral("&Visualiza"), QKeySequence(Qt::CTRL | Qt::Key_L));
    Imprime1 = addMenuItem(this, PopupMenu1, QStringLiteral("&Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    N1 = PopupMenu1->addSeparator();
    Sair1 = addMenuItem(this, PopupMenu1, QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, PopupMenu1,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });

    buildToolBand(this);
    B_Visualiza = forms::createSpeedButton(ToolBar1, QStringLiteral("&Visualiza"),
                                           QStringLiteral("Exibe o relatório no vídeo"), 0, 80);
    B_Visualiza->setObjectName(QStringLiteral("B_Visualiza"));
    B_Imprime = forms::createSpeedButton(ToolBar1, QStringLiteral("&Imprime"),
                                         QStringLiteral("Imprime o relatório"), 80, 80);
    B_Imprime->setObjectName(QStringLiteral("B_Imprime"));
    // The strip is laid out by hand: buttons at 0 to 80 and 80 to 160, this divider in the next 8
    // pixels, the exit button from 168. Changing one width means moving everything to its right.
    ToolButton7 = new QFrame(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    ToolButton7->setGeometry(160, 0, 8, 26);
    B_Sair =
        forms::createSpeedButton(ToolBar1, QStringLiteral("&Sair"), QStringLiteral("Fecha a tela"), 168, 80);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    widgets::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });

    forms::installKeyPreview(this, [this](QChar& key) { FormKeyPress(this, key); });
    FormCreate(this);
}

// Defined here because the unique_ptr members need the complete QPrinter and QPrintDialog types,
// which the header only forward-declares.
TF_Print_Form::~TF_Print_Form() = default;

QPrintDialog& TF_Print_Form::PrintDialog1()
{
    if (!printDialog_) {
        // The printer comes first because the dialog keeps a pointer to it. The dialog also has
        // the window as parent, but the member deletes it before the QObject base deletes its
        // children, so it is freed once.
        printer_ = std::make_unique<QPrinter>();
        printDialog_ = std::make_unique<QPrintDialog>(printer_.get(), this);
        printDialog_->setOption(QAbstractPrintDialog::PrintPageRange);
    }
    return *printDialog_;
}

void TF_Print_Form::B_SairClick(QObject*)
{
    close();
}

void TF_Print_Form::B_VisualizaClick(QObject*) {}

void TF_Print_Form::B_ImprimeClick(QObject*) {}

void TF_Print_Form::B_ConfiguraClick(QObject*)
{
    PrintDialog1().exec();
}

void TF_Print_Form::ChamaVisualizaFilho(QObject* sender)
{
    chamaFilho(EventoVisualizaFilho, sender);
}

void TF_Print_Form::ChamaImprimeFilho(QObject* sender)
{
    chamaFilho(EventoImprimeFilho, sender);
}

void TF_Print_Form::chamaFilho(const NotifyEvent& evento, QObject* sender)
{
    // The exit handler of the focused field has told the user why it failed.
    if (!forms::leaveActiveControl(this))
        core::quietAbort();
    if (BotaoClicado)
        core::quietAbort();
    // Set only after both refusals, so a refused click leaves the flag of the running one alone.
    // If a handler opens a modal dialog or otherwise runs the event loop, a second click finds the
    // flag true and stops above.
    BotaoClicado = true;
    try {
        evento(sender);
    } catch (...) {
        // Without this reset, one failed report would leave both buttons refusing clicks for as
        // long as the window lives.
        BotaoClicado = false;
        throw;
    }
    BotaoClicado = false;
}

void TF_Print_Form::FormCreate(QObject*)
{
    core::Application::processMessages();
    // Virtual calls: the handlers are the derived window's once it is constructed.
    EventoVisualizaFilho = [this](QObject* sender) { B_VisualizaClick(sender); };
    EventoImprimeFilho = [this](QObject* sender) { B_ImprimeClick(sender); };
    widgets::connectGuarded(B_Visualiza, &QToolButton::clicked, this,
                            [this] { ChamaVisualizaFilho(B_Visualiza); });
    widgets::connectGuarded(B_Imprime, &QToolButton::clicked, this, [this] { ChamaImprimeFilho(B_Imprime); });
    BotaoClicado = false;
}

void TF_Print_Form::FormShow(QObject*)
{
    // The name is read at show time, so one set by a derived constructor is the one queried. Both
    // buttons depend on the same print right.
    B_Imprime->setEnabled(PermiteAcao(QStringLiteral("print"), objectName()));
    B_Visualiza->setEnabled(PermiteAcao(QStringLiteral("print"), objectName()));
}

void TF_Print_Form::FormKeyPress(QObject*, QChar& key)
{
    forms::handleEnter(focusWidget(), key, false, [this] { focusNextChild(); });
}

void TF_Print_Form::resizeEvent(QResizeEvent* event)
{
    fitToolBand(width());
    QDialog::resizeEvent(event);
}

void TF_Print_Form::showEvent(QShowEvent* event)
{
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored; it keeps the window's position and does not query the rights again.
    if (!event->spontaneous()) {
        forms::centreOnScreen(this);
        core::Application::instance().guard(this, [this] { FormShow(this); });
    }
    QDialog::showEvent(event);
}

/*
 * Shows a report in a modal window, lays its pages out on demand, and prints them or saves them to
 * a file. Execute hands the report to the viewer and runs the dialog; the page box gaining the
 * focus starts gera, which makes the pages while events still get through. Executed, Gerando and
 * AposGeracao hold the state between those events: a print or save asked for during generation is
 * queued and runs after the last page. Buttons, menu actions and keys lead to the same few
 * handlers, and the viewer's signals bring the page number and status text back.
 */
#include "U_Preview.h"

#include "Design.h"
#include "DialogoSalvar.h"
#include "NumEdit.h"
#include "core/Application.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "reporting/Devices.h"
#include "reporting/Viewer.h"
#include "widgets/Guard.h"
#include "widgets/Progress.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>

TF_Preview* F_Preview = nullptr;

namespace {

using reporting::ScrollAxis;
using ZoomSetting = reporting::Viewer::ZoomSetting;

const QColor kNavy(0, 0, 128);
constexpr int kPageScrollLines = 10;  // Page Up / Page Down scroll this many line steps

// The zoom list, in its order; a percentage applies only with ZoomSetting::Percentage.
struct ZoomChoice {
    // UTF-16 literals let the table be constexpr; a QString is made from them when the list is
    // filled and when a choice is looked up.
    const char16_t* text;
    ZoomSetting setting;
    int percentage;
};
// The text is also the key by which AdrockComboBox1Change finds an entry, so no two entries may
// share one. Page width has to stay first: the constructor sets that zoom and FormShow selects
// index 0.
constexpr ZoomChoice kZoomChoices[] = {
    {u"Largura da Página", ZoomSetting::PageWidth, 0},
    {u"Página Inteira", ZoomSetting::WholePage, 0},
    {u"Tamanho Normal", ZoomSetting::Percentage, 100},
    {u"10%", ZoomSetting::Percentage, 10},
    {u"25%", ZoomSetting::Percentage, 25},
    {u"50%", ZoomSetting::Percentage, 50},
    {u"75%", ZoomSetting::Percentage, 75},
    {u"100%", ZoomSetting::Percentage, 100},
    {u"150%", ZoomSetting::Percentage, 150},
};

// The callback paints in a square of 32 by 32 units, whatever size the button later shows the icon
// at.
QIcon drawnIcon(const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(32, 32);
    // A new QPixmap has undefined content, so it is filled before painting; transparency lets the
    // button's background show around the drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return QIcon(pixmap);
}

void drawExitDoor(QPainter& p)
{
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(160, 110, 60));
    p.drawRect(QRectF(6, 3, 16, 26));  // the frame
    p.setBrush(QColor(210, 160, 90));
    p.drawPolygon(
        QPolygonF({QPointF(6, 3), QPointF(14, 7), QPointF(14, 31), QPointF(6, 29)}));  // the open leaf
    p.setPen(QPen(Qt::darkGreen, 3));
    // The shaft of an arrow leading out of the door; the next two strokes meet it at its tip, (29,
    // 16).
    p.drawLine(QPointF(17, 16), QPointF(29, 16));
    p.drawLine(QPointF(24, 11), QPointF(29, 16));
    p.drawLine(QPointF(24, 21), QPointF(29, 16));
}

void drawPrinter(QPainter& p)
{
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 3, 14, 10));  // paper going in
    p.setBrush(QColor(150, 150, 150));
    p.drawRoundedRect(QRectF(3, 12, 26, 12), 2, 2);  // the body
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8, 20, 16, 9));  // paper coming out
    p.setBrush(Qt::green);
    p.drawEllipse(QPointF(25, 16), 1.5, 1.5);
}

void drawDisk(QPainter& p)
{
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(40, 70, 150));
    p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 5, 14, 9));  // the label
    p.setBrush(QColor(180, 180, 180));
    p.drawRect(QRectF(10, 19, 12, 8));  // the shutter
}

QToolButton* createArrowButton(QWidget* panel, int left, QStyle::StandardPixmap picture, const QString& hint)
{
    auto* button = new QToolButton(panel);
    button->setGeometry(left, 20, 25, 25);
    button->setAutoRaise(true);
    // A click leaves the keyboard focus where it was, so a user in the page box can go on
    // scrolling with its keys.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(panel->style()->standardIcon(picture));
    button->setToolTip(hint);
    return button;
}

// The width of a line edit that shows "999.999" whole in its font.
int pageBoxWidth(const QLineEdit& edit)
{
    // The style works out the full width from the text's size and the frame described in this
    // option, so the result follows the platform's look instead of a fixed margin.
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
    const QFontMetrics metrics(edit.font());
    const QSize text(metrics.horizontalAdvance(QStringLiteral("999.999")) + 8, metrics.height());
    return edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, &edit).width();
}

QFrame* createPanel(QWidget* parent, const QRect& geometry, QFrame::Shadow bevel)
{
    auto* panel = new QFrame(parent);
    panel->setGeometry(geometry);
    // Shape and shadow are combined into the one value setFrameStyle takes. Plain stands for no
    // frame at all, as for Panel4, which just holds the groups.
    panel->setFrameStyle(bevel == QFrame::Plain ? QFrame::NoFrame : QFrame::Panel | bevel);
    return panel;
}

QLabel* createCaption(QWidget* parent, const QString& text, QPoint at)
{
    auto* label = new QLabel(text, parent);
    label->move(at);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kNavy);
    label->setPalette(palette);
    return label;
}

int bottom(const ScrollAxis& axis)
{
    // The scroll position at which the end of the page is in view: a range of 1000 with 400
    // visible gives 600.
    return axis.range() - axis.visibleSize();
}

// The axis is a handle on the viewer's scrolling, so moving this copy moves the viewer. Negative
// steps go up or left: -10 steps with a line step of 20 lower the position by 200.
void scrollBy(ScrollAxis axis, int steps)
{
    axis.setPosition(axis.position() + steps * axis.lineStep());
}

}  // namespace

TF_Preview::TF_Preview(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    // The full set is given because setWindowFlags replaces the flags; among them are the minimise
    // and maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setFont(forms::designFont());
    resize(979, 692);

    // Creation order is the focus order: the page box comes first, the viewer last.
    createToolBar();
    ppViewer1 = new reporting::Viewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setDeadSpace(30);
    ppViewer1->setZoomSetting(ZoomSetting::PageWidth);
    createStatusLine();
    createPopupMenu();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(ppViewer1, 1);
    layout->addWidget(Panel1);

    // Comes last because the connections use the widgets and actions that the create methods store
    // in the members.
    connectHandlers();
}

TF_Preview::~TF_Preview()
{
    // Another preview may have taken the pointer over by now; only the window it names clears it.
    if (F_Preview == this)
        F_Preview = nullptr;
}

void TF_Preview::createToolBar()
{
    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    // The edge line spans the bottom; the controls above it sit at fixed places.
    auto* edge = new QFrame(ToolBar1);
    edge->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    auto* edgeLayout = new QVBoxLayout(ToolBar1);
    edgeLayout->setContentsMargins(0, 0, 0, 0);
    edgeLayout->addStretch();
    edgeLayout->addWidget(edge);

    B_Sair =
        forms::createSpeedButton(ToolBar1, QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"), 0, 65);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    B_Imprime = forms::createSpeedButton(ToolBar1, QStringLiteral("&Imprime"),
                                         QStringLiteral("Imprimir o relatório"), 65, 65);
    B_Imprime->setObjectName(QStringLiteral("B_Imprime"));
    for (QToolButton* button : {B_Sair, B_Imprime}) {
        button->setGeometry(button->x(), 2, 65, 50);
        button->setIconSize(QSize(24, 24));
    }
    B_Sair->setIcon(drawnIcon(drawExitDoor));
    B_Imprime->setIcon(drawnIcon(drawPrinter));

    ToolButton7 = new QFrame(ToolBar1);
    ToolButton7->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    ToolButton7->setGeometry(130, 2, 8, 50);

    // Leaves room for the page box to grow. Without extra width the save button covers pixels 302
    // to 401 of the 543, so up to 141 more fit before it would be cut off.
    Panel4 = createPanel(ToolBar1, QRect(138, 2, 543, 50), QFrame::Plain);
    // The order matters: the zoom group is placed from the right edge of Panel2, and the save
    // button below from that of Panel3.
    createPageGroup();
    createZoomGroup();

    // Beside the zoom group: the report as a file (PDF, spreadsheet, CSV).
    B_SalvaComo =
        forms::createSpeedButton(Panel4, QStringLiteral("Salvar &como..."),
                                 QStringLiteral("Salvar o relatório em PDF, planilha ou CSV"), 302, 100);
    B_SalvaComo->setObjectName(QStringLiteral("B_SalvaComo"));
    // QRect::right() is left + width - 1. Without extra width Panel2 ends at 154, Panel3 runs from
    // 158 to 295, and this button starts at 302; whatever the page box gains moves both along.
    B_SalvaComo->setGeometry(Panel3->geometry().right() + 7, 0, 100, 50);
    B_SalvaComo->setIconSize(QSize(24, 24));
    B_SalvaComo->setIcon(drawnIcon(drawDisk));
}

void TF_Preview::createPageGroup()
{
    Panel2 = createPanel(Panel4, QRect(0, 0, 155, 49), QFrame::Sunken);
    Label2 = createCaption(Panel2, QStringLiteral("Paginação"), QPoint(53, 2));
    SpeedButton3 =
        createArrowButton(Panel2, 7, QStyle::SP_MediaSkipBackward, QStringLiteral("Primeira página"));
    SpeedButton4 = createArrowButton(Panel2, 34, QStyle::SP_ArrowLeft, QStringLiteral("Página anterior"));

    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setGeometry(61, 19, 34, 24);
    NumEdit1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setValue(1);
    QFont font = forms::designFont();
    font.setPointSize(10);
    font.setBold(true);
    // Must be set before the width is measured below, since pageBoxWidth reads the box's own font.
    NumEdit1->setFont(font);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    // Room for six digits with their separator; the group grows by what the box needs.
    const int extra = std::max(0, pageBoxWidth(*NumEdit1) - NumEdit1->width());
    // If the style needs 50 pixels, extra is 16: the box grows from 34 to 50, Panel2 from 155 to
    // 171, and the next-page button moves from 98 to 114. A box already wide enough gives 0, never
    // a negative extra.
    NumEdit1->resize(NumEdit1->width() + extra, NumEdit1->height());
    Panel2->resize(Panel2->width() + extra, Panel2->height());

    SpeedButton5 =
        createArrowButton(Panel2, 98 + extra, QStyle::SP_ArrowRight, QStringLiteral("Próxima página"));
    SpeedButton6 =
        createArrowButton(Panel2, 125 + extra, QStyle::SP_MediaSkipForward, QStringLiteral("Última página"));
}

void TF_Preview::createZoomGroup()
{
    Panel3 = createPanel(Panel4, QRect(Panel2->geometry().right() + 4, 0, 138, 49), QFrame::Sunken);
    Label3 = createCaption(Panel3, QStringLiteral("Zoom"), QPoint(51, 3));
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setGeometry(7, 21, 124, AdrockComboBox1->sizeHint().height());
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    for (const ZoomChoice& choice : kZoomChoices)
        AdrockComboBox1->addItem(QString::fromUtf16(choice.text));
}

void TF_Preview::createStatusLine()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    auto* statusLayout = new QVBoxLayout(Panel1);
    statusLayout->setContentsMargins(11, 2, 0, 0);
    statusLayout->addWidget(L_Status);
    QFont font = forms::designFont();
    font.setBold(true);
    L_Status->setFont(font);
    QPalette palette = L_Status->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    L_Status->setPalette(palette);
}

void TF_Preview::createPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    Imprime1 = PopupMenu1->addAction(QStringLiteral("Imprime"));
    Imprime1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    SalvaComo1 = PopupMenu1->addAction(QStringLiteral("Salvar como..."));
    SalvaComo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    PopupMenu1->addSeparator();
    Irparapgina1 = PopupMenu1->addAction(QStringLiteral("Ir para página ..."));
    Irparapgina1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = PopupMenu1->addAction(QStringLiteral("Zoom"));
    Zoom1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    PopupMenu1->addSeparator();
    Sair1 = PopupMenu1->addAction(QStringLiteral("Sair"));
    // The shortcut takes Escape before QDialog's own key handling does, so leaving by key runs the
    // same handler as the button.
    Sair1->setShortcut(Qt::Key_Escape);
    addActions(PopupMenu1->actions());  // the shortcuts work while the menu is closed
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives a point in this window, while popup wants screen coordinates. popup returns
    // at once and the chosen action arrives later through its triggered signal.
    connect(this, &QWidget::customContextMenuRequested, PopupMenu1,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
}

void TF_Preview::connectHandlers()
{
    using widgets::connectGuarded;
    connectGuarded(NumEdit1, &TNumEdit::entered, this, [this] { NumEdit1Enter(NumEdit1); });
    connectGuarded(NumEdit1, &TNumEdit::exited, this, [this] { NumEdit1Exit(NumEdit1); });
    connect(NumEdit1, &TNumEdit::keyDown, this, [this](int key, Qt::KeyboardModifiers shift) {
        // Guarded by hand because the handler needs the signal's arguments. Capturing them by
        // reference relies on guard running the handler before it returns.
        core::Application::instance().guard(NumEdit1, [&] { NumEdit1KeyDown(NumEdit1, key, shift); });
    });
    connectGuarded(ppViewer1, &reporting::Viewer::pageChanged, this,
                   [this] { ppViewer1PageChange(ppViewer1); });
    connectGuarded(ppViewer1, &reporting::Viewer::statusChanged, this,
                   [this] { ppViewer1StatusChange(ppViewer1); });
    connectGuarded(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(SpeedButton3); });
    connectGuarded(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(SpeedButton4); });
    connectGuarded(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(SpeedButton5); });
    connectGuarded(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(SpeedButton6); });
    // activated reports the user's choice, also when the same entry is picked again; setting the
    // index in code does not emit it.
    connectGuarded(AdrockComboBox1, &QComboBox::activated, this,
                   [this] { AdrockComboBox1Change(AdrockComboBox1); });
    connectGuarded(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(B_Imprime); });
    connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });
    connectGuarded(B_SalvaComo, &QToolButton::clicked, this, [this] { B_SalvaComoClick(B_SalvaComo); });
    // click() does nothing on a disabled button, so the menu entry cannot start what the button
    // currently refuses.
    connectGuarded(SalvaComo1, &QAction::triggered, this, [this] { B_SalvaComo->click(); });
    connectGuarded(Imprime1, &QAction::triggered, this, [this] { Imprime1Click(Imprime1); });
    connectGuarded(Sair1, &QAction::triggered, this, [this] { Sair1Click(Sair1); });
    connectGuarded(Irparapgina1, &QAction::triggered, this, [this] { Irparapgina1Click(Irparapgina1); });
    connectGuarded(Zoom1, &QAction::triggered, this, [this] { Zoom1Click(Zoom1); });
}

void TF_Preview::Execute(reporting::Report& Report)
{
    // Must come before exec: showing the window can give the page box the focus, and generation
    // then works on the viewer's report.
    ppViewer1->setReport(&Report);
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

void TF_Preview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Still set at this point on a first showing; gera takes the box over and clears the pointer.
    if (Andamento)
        Andamento->keepOver(this);
    // Qt does not support exceptions passing through its event delivery, so errors are dealt with
    // here.
    core::Application::instance().guard(this, [this] { FormShow(this); });
}

void TF_Preview::FormShow(QObject*)
{
    // Lets the next gera make the pages again, for the report now in the viewer.
    Executed = false;
    const QSignalBlocker quiet(AdrockComboBox1);
    AdrockComboBox1->setCurrentIndex(0);
}

void TF_Preview::NumEdit1Enter(QObject*)
{
    // Runs each time the box gains the focus; once the pages exist, gera returns at once.
    gera();
}

// The pages, once per showing. The box stays up until page 1 shows, and while the user
// waits for a page or for what needs every page. A cancel closes the window: a report
// stopped halfway has no page count, can be neither printed nor saved, and the user wants
// the criteria back.
void TF_Preview::gera(bool esperaTodas)
{
    // Gerando turns away a call that arrives through an event while the first is still running.
    // Such a call returns without waiting for the pages, so an action that needs them all asks
    // adiado first.
    if (Executed || Gerando)
        return;
    // Filled only when the caller handed over no box; being declared here, it lives until gera
    // ends, as the reference to it requires.
    std::optional<widgets::Progress> proprio;
    widgets::Progress& andamento =
        Andamento ? *Andamento : proprio.emplace(this, QStringLiteral("Gerando as páginas..."));
    // The box belongs to the caller and may be gone by a later generation, so it is used once and
    // forgotten before any page is made.
    Andamento = nullptr;
    if (AcompanhaGeracao)
        AcompanhaGeracao(andamento);
    {
        Gerando = true;
        // Its destructor runs on success and on an exception alike. It must run before the queued
        // actions further down: with Gerando still true, adiado would queue them again instead of
        // letting them work.
        struct Fim {
            TF_Preview& janela;
            widgets::Progress& andamento;
            ~Fim()
            {
                janela.Gerando = false;
                andamento.finish();
            }
        } fim{*this, andamento};
        try {
            // The callback gets the number of the page being made, and leaving it by an exception
            // is how a cancel or a closed window stops the layout.
            ppViewer1->printToDevices([&](int pagina) {
                andamento.check();
                if (!isVisible())
                    core::quietAbort();  // closed meanwhile: the rest is not wanted
                andamento.setText(QStringLiteral("Gerando página %1...").arg(pagina));
                // Decided anew on each call. The user reads undisturbed while a page is up and
                // nothing waits; asking for Print during page 40 fills AposGeracao, and the box
                // returns at the next call.
                andamento.setShown(esperaTodas || ppViewer1->absolutePageNo() == 0
                                   || ppViewer1->waitingFor() != 0 || !AposGeracao.empty());
            });
        } catch (const core::Abort&) {
            // The queued actions need complete pages, which will not come from this run.
            AposGeracao.clear();
            // Only the user's cancel closes the window. An abort because it was closed already has
            // nothing left to close.
            if (andamento.cancelled())
                close();
            // Passed on so that the caller stops too, instead of printing or writing half a
            // report.
            throw;
        } catch (...) {
            // Any other error also drops the queue, but the window stays open and the guard around
            // the handler receives the error.
            AposGeracao.clear();
            throw;
        }
    }
    // Reached only after a full run. After a failure it stays false, so the next focus on the page
    // box starts over.
    Executed = true;
    // The member is emptied before the first action runs, so an action that queues something new
    // does not alter the list being walked.
    for (const std::function<void()>& acao : std::exchange(AposGeracao, {}))
        if (isVisible())  // not for a window closed on the last page
            acao();
}

bool TF_Preview::adiado(std::function<void()> acao)
{
    // A handler passes a call to itself and returns when this says true. On the repeated call
    // Gerando is false, so the handler goes on to its work.
    if (!Gerando)
        return false;
    AposGeracao.push_back(std::move(acao));
    return true;
}

void TF_Preview::NumEdit1Exit(QObject*)
{
    // Goes to the typed page both when the box is left and when Enter is pressed in it.
    ppViewer1->gotoPage(core::strToInt(core::floatToStr(NumEdit1->value())));
}

void TF_Preview::NumEdit1KeyDown(QObject*, int key, Qt::KeyboardModifiers shift)
{
    // Keys of the numeric pad carry KeypadModifier, which is masked out so that their Ctrl+Home
    // counts as well. Ctrl+Shift+Home does not count and just scrolls to the top of the page.
    const bool onlyCtrl = (shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit(NumEdit1);
        break;
    case Qt::Key_PageUp:
        scrollPage(false);
        break;
    case Qt::Key_PageDown:
        scrollPage(true);
        break;
    case Qt::Key_Home:
        if (onlyCtrl)
            ppViewer1->firstPage();
        else
            ppViewer1->verticalScroll().setPosition(0);
        break;
    case Qt::Key_End:
        if (onlyCtrl)
            ppViewer1->lastPage();
        else
            ppViewer1->verticalScroll().setPosition(bottom(ppViewer1->verticalScroll()));
        break;
    case Qt::Key_Left:
        scrollBy(ppViewer1->horizontalScroll(), -1);
        break;
    case Qt::Key_Right:
        scrollBy(ppViewer1->horizontalScroll(), 1);
        break;
    case Qt::Key_Up:
        scrollBy(ppViewer1->verticalScroll(), -1);
        break;
    case Qt::Key_Down:
        scrollBy(ppViewer1->verticalScroll(), 1);
        break;
    default:
        break;
    }
}

// Page Up / Page Down scroll the page and, at its top or bottom, go on to the
// neighbouring page: its bottom going up, its top going down.
void TF_Preview::scrollPage(bool down)
{
    ScrollAxis vertical = ppViewer1->verticalScroll();
    const int edge = down ? bottom(vertical) : 0;
    // The press that reaches the edge only scrolls; the next one changes the page. With the bottom
    // at 600, a line step of 20 and the position at 400, Page Down goes to 600, and a second one
    // to the top of the next page.
    if (vertical.position() != edge) {
        scrollBy(vertical, down ? kPageScrollLines : -kPageScrollLines);
        return;
    }
    if (down)
        ppViewer1->nextPage();
    else
        ppViewer1->priorPage();
    // bottom is worked out again because the page may have changed; edge was measured on the page
    // before.
    vertical.setPosition(down ? 0 : bottom(vertical));
}

void TF_Preview::ppViewer1PageChange(QObject*)
{
    // Keeps the box in step with the page shown, whether a button, a key or a typed number changed
    // it.
    NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::ppViewer1StatusChange(QObject*)
{
    // salva writes to the same label, so the text set last is the one that stays.
    L_Status->setText(ppViewer1->status());
}

void TF_Preview::SpeedButton3Click(QObject*)
{
    ppViewer1->firstPage();
}

void TF_Preview::SpeedButton4Click(QObject*)
{
    ppViewer1->priorPage();
}

void TF_Preview::SpeedButton5Click(QObject*)
{
    ppViewer1->nextPage();
}

void TF_Preview::SpeedButton6Click(QObject*)
{
    ppViewer1->lastPage();
}

void TF_Preview::AdrockComboBox1Change(QObject*)
{
    const QString chosen = AdrockComboBox1->currentText();
    const auto* choice =
        std::find_if(std::begin(kZoomChoices), std::end(kZoomChoices),
                     [&](const ZoomChoice& c) { return QString::fromUtf16(c.text) == chosen; });
    if (choice != std::end(kZoomChoices)) {
        if (choice->setting == ZoomSetting::Percentage)
            ppViewer1->setZoomPercentage(choice->percentage);
        else
            ppViewer1->setZoomSetting(choice->setting);
    }
    // The arrow and paging keys are handled by the page box, so the focus returns there and they
    // scroll at the new zoom right away.
    NumEdit1->setFocus();
}

void TF_Preview::B_ImprimeClick(QObject* sender)
{
    if (adiado([this, sender] { B_ImprimeClick(sender); }))
        return;
    // Returns at once if the pages exist. A cancel or error leaves by exception, so print is
    // reached only with every page made.
    gera(true);
    ppViewer1->print();
}

void TF_Preview::B_SalvaComoClick(QObject* sender)
{
    if (adiado([this, sender] { B_SalvaComoClick(sender); }))
        return;
    // The two lists run in step, with PDF at index 0, so the position of the chosen filter also
    // gives its extension.
    QStringList filtros{QStringLiteral("PDF (*.pdf)")};
    QStringList extensoes{QStringLiteral("pdf")};
    for (const Exportacao& e : Exportacoes) {
        filtros << QStringLiteral("%1 (*.%2)").arg(e.descricao, e.extensao);
        extensoes << e.extensao;
    }
    QFileDialog dialogo(this, QStringLiteral("Salvar como"));
    forms::preparaDialogoSalvar(dialogo, filtros, extensoes, NomeSugerido);
    const bool aceito = RespondeArquivo ? RespondeArquivo(dialogo) : dialogo.exec() == QDialog::Accepted;
    if (!aceito || dialogo.selectedFiles().isEmpty())
        return;
    QString arquivo = dialogo.selectedFiles().first();
    // A name's own extension decides; without one, the chosen type's is added.
    QString extensao = QFileInfo(arquivo).suffix().toLower();
    // An ending that is not on offer counts as part of the name: "dados.v2" with PDF chosen
    // becomes "dados.v2.pdf". The suffix was lower-cased for the comparison, so the extensions in
    // Exportacoes have to be lower case to match.
    if (!extensoes.contains(extensao)) {
        // An unknown filter gives index -1, for which value() falls back to the first extension,
        // pdf.
        extensao = extensoes.value(static_cast<int>(filtros.indexOf(dialogo.selectedNameFilter())),
                                   extensoes.first());
        arquivo += QLatin1Char('.') + extensao;
    }
    salva(arquivo, extensao);
    // Skipped when salva throws, so only the folder of a finished save is remembered.
    forms::lembraPastaSalva(arquivo);
}

void TF_Preview::salva(const QString& arquivo, const QString& extensao)
{
    // Asked before the cursor and buttons change, so a refusal leaves by exception with nothing to
    // undo.
    if (VerificaArquivo)
        VerificaArquivo(arquivo);
    // One file at a time: the layout lets events through while it runs.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    B_SalvaComo->setEnabled(false);
    SalvaComo1->setEnabled(false);
    // Undoes the three changes above on each way out, also when gera is cancelled or a writer
    // fails. Override cursors form a stack, so the one set here needs exactly one restore.
    struct Espera {
        TF_Preview& janela;
        ~Espera()
        {
            janela.B_SalvaComo->setEnabled(true);
            janela.SalvaComo1->setEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    } espera{*this};
    L_Status->setText(QStringLiteral("Salvando %1 ...").arg(arquivo));
    // The PDF is made from the viewer's pages and needs them all; the other formats are written by
    // the caller's function, which gets just the file name and does not wait for pages here.
    if (extensao == QLatin1String("pdf")) {
        gera(true);
        reporting::writePdf(ppViewer1->document(), arquivo);
    } else {
        for (const Exportacao& e : Exportacoes)
            if (e.extensao == extensao)
                e.grava(arquivo);
    }
    L_Status->setText(QStringLiteral("Salvo em %1").arg(arquivo));
}

void TF_Preview::B_SairClick(QObject*)
{
    // Ends the exec in Execute. If pages are being made, the next callback in gera finds the
    // window hidden and aborts the rest.
    close();
}

void TF_Preview::Imprime1Click(QObject*)
{
    B_Imprime->click();
}

void TF_Preview::Sair1Click(QObject*)
{
    B_Sair->click();
}

void TF_Preview::Irparapgina1Click(QObject*)
{
    // Only moves the focus; the viewer changes page when the number is confirmed with Enter or the
    // box is left.
    NumEdit1->setFocus();
}

void TF_Preview::Zoom1Click(QObject*)
{
    AdrockComboBox1->setFocus();
}

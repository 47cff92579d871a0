/*
 * Common body of the modal search dialogs: a toolbar, a search panel and a grid showing the rows
 * of Query. The grid's current row drives the record of Query, which valorAtual then reads. reabre
 * runs the statement again, and mostraLinhas brings model, grid and layout back in step with it.
 * Buttons and menu entries end in the same methods, while keys pass through tecla.
 */
#include "C_PesquisaBase.h"

#include "core/Application.h"
#include "core/Errors.h"
#include "widgets/DataGrid.h"
#include "widgets/Guard.h"
#include "widgets/KeyPreview.h"
#include "widgets/QueryModel.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

// Shows the wait cursor for the life of the object. Qt stacks override cursors, so nested objects
// are fine as long as each push has its pop.
CursorEspera::CursorEspera()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

// Being in the destructor, the pop also happens when an exception leaves the scope.
CursorEspera::~CursorEspera()
{
    QApplication::restoreOverrideCursor();
}

TF_PesquisaBase::TF_PesquisaBase(QWidget* parent) : TF_Global_Form5(parent)
{
    setWindowTitle(QStringLiteral("Pesquisa "));
    setModal(true);
    // A list wants room: the dialogs open at their design size and may grow.
    setMinimumSize(360, 240);
    // Lifts any upper size limit the base form may have set.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    forms::paintWindow(this, Qt::black);

    B_OK = forms::createSpeedButton(ToolBar1, QStringLiteral("&OK"), QString(), 1, 65);
    B_OK->setObjectName(QStringLiteral("B_OK"));
    B_Cancela = forms::createSpeedButton(ToolBar1, QStringLiteral("&Cancela"), QString(), 66, 65);
    B_Cancela->setObjectName(QStringLiteral("B_Cancela"));
    B_Tabela = forms::createSpeedButton(ToolBar1, QStringLiteral("&Tabela"), QString(), 196, 65);
    B_Tabela->setObjectName(QStringLiteral("B_Tabela"));
    // Hidden and without a click handler here; a dialog that shows it has to connect it too.
    B_Tabela->hide();
    widgets::connectGuarded(B_OK, &QToolButton::clicked, this, [this] { B_OKClick(); });
    widgets::connectGuarded(B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(); });

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));

    Query.setCachedUpdates(true);
    modelo = new widgets::QueryModel(Query, this);
    DBGrid1 = new widgets::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(modelo);
    // Keeps Query on the selected row. A negative record means no row, Query may be closed during
    // a reload, and an equal number needs no move.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        const int registro = DBGrid1->currentRecord();
        if (registro >= 0 && Query.active() && registro != Query.recNo())
            Query.setRecNo(registro);
    });
    widgets::connectGuarded(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });

    PopupMenu1 = new QMenu(this);
    Pesquisar1 = PopupMenu1->addAction(QStringLiteral("&Pesquisar"));
    Pesquisar1->setShortcut(Qt::Key_F3);
    PopupMenu1->addSeparator();
    OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
    OK1->setShortcut(Qt::Key_Return);
    Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
    Cancela1->setShortcut(Qt::Key_Escape);
    widgets::connectGuarded(Pesquisar1, &QAction::triggered, this, [this] { pesquisa(); });
    widgets::connectGuarded(OK1, &QAction::triggered, this, [this] { B_OKClick(); });
    widgets::connectGuarded(Cancela1, &QAction::triggered, this, [this] { B_CancelaClick(); });
    PopupMenu2 = new QMenu(this);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, PopupMenu1,
            [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });

    // The keys are shown in the menus; the table of each dialog decides where they act.
    new widgets::KeyPreview(this,
                            [this](QWidget* alvo, QKeyEvent* evento) { return tecla(alvo, evento->key()); });
}

TF_PesquisaBase::~TF_PesquisaBase()
{
    // The grid and its model read the statement: they go while it still exists.
    delete DBGrid1;
    // Both are children of the window and would otherwise live until the QWidget destructor. The
    // grid goes first because it still refers to the model.
    delete modelo;
}

void TF_PesquisaBase::B_OKClick()
{
    done(QDialog::Accepted);
}

void TF_PesquisaBase::B_CancelaClick()
{
    done(QDialog::Rejected);
}

void TF_PesquisaBase::resizeEvent(QResizeEvent* event)
{
    TF_Global_Form5::resizeEvent(event);
    posicionaPainel();
}

// Stacks toolbar, panel, grid and footer by hand, the grid taking what is left. With a toolbar of
// 30, a panel of 40, a footer of 20 and a height of 400, the grid starts at 70 and is 310 high.
void TF_PesquisaBase::posicionaPainel()
{
    const int topo = Panel_ToolBar->height();
    int gradeTopo = topo;
    // isHidden, unlike isVisible, is already right before the window is first shown.
    if (!Panel1->isHidden()) {
        Panel1->setGeometry(0, topo, width(), alturaPainel);
        gradeTopo += alturaPainel;
    }
    int gradeFim = height();
    if (rodape && !rodape->isHidden()) {
        gradeFim -= rodape->height();
        rodape->setGeometry(0, gradeFim, width(), rodape->height());
    }
    DBGrid1->setGeometry(0, gradeTopo, width(), gradeFim - gradeTopo);
}

void TF_PesquisaBase::keyPressEvent(QKeyEvent* event)
{
    // QDialog would close on Esc and press a default button on Enter by itself.
    if (event->key() == Qt::Key_Escape || eEnter(event->key())) {
        // Accepting the event keeps it from passing on to a parent widget.
        event->accept();
        return;
    }
    TF_Global_Form5::keyPressEvent(event);
}

void TF_PesquisaBase::reabre()
{
    CursorEspera espera;
    Query.close();
    // On failure the grid is refreshed too, so it does not keep rows of the statement just closed;
    // the error then goes on to the caller.
    try {
        Query.open();
    } catch (...) {
        mostraLinhas();
        throw;
    }
    mostraLinhas();
}

// The model is refreshed before QueryAfterOpen and the grid's reload, which build on it. The
// layout comes last, to take in a panel or footer shown or hidden on the way.
void TF_PesquisaBase::mostraLinhas()
{
    modelo->refresh();
    if (Query.active())
        QueryAfterOpen();
    DBGrid1->rowsReloaded();
    if (Query.active() && !Query.isEmpty())
        Query.first();
    posicionaPainel();
}

// Columns count from 1: with 5 fields, 1 reads field 0, while 0 and 6 throw. An empty result gives
// null, but the column is checked first even then.
core::Variant TF_PesquisaBase::valorAtual(int coluna) const
{
    if (coluna < 1 || coluna > Query.fieldCount())
        throw core::Error(QStringLiteral("Índice de coluna fora dos limites (%1)").arg(coluna));
    auto& q = const_cast<dbe::Query&>(Query);
    return q.isEmpty() ? core::Variant::null() : q.field(coluna - 1).asVariant();
}

void TF_PesquisaBase::pesquisaEVaiParaGrade()
{
    pesquisa();
    // The search may have closed the dialog, in which case the focus is left alone.
    if (isVisible())
        DBGrid1->setFocus();
}

// Descendants count because the focus may be on a widget inside the grid, such as its viewport.
// Null gives false.
bool TF_PesquisaBase::naGrade(const QWidget* alvo) const
{
    return alvo && (alvo == DBGrid1 || DBGrid1->isAncestorOf(alvo));
}

// Only widgets inside the panel count, since isAncestorOf is false for Panel1 itself.
bool TF_PesquisaBase::noPainel(const QWidget* alvo) const
{
    return alvo && Panel1->isAncestorOf(alvo);
}

// Qt tells the main key (Return) from the keypad one (Enter); both are treated alike.
bool TF_PesquisaBase::eEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

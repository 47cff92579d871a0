/*
 * Runs a lookup over a SELECT passed to Open, which wraps the text and opens it before the window
 * appears, then sets up the panel and shows the dialog. The column list is filled only once the
 * statement is open, and the defaults are chosen after that. Searches and title clicks go to the
 * shared filtra and ordenaPelaColuna.
 */
#include "C_PesquisaGlobal2.h"

#include "core/Application.h"
#include "widgets/DataGrid.h"
#include "widgets/Guard.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QShowEvent>
#include <QToolButton>

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : TF_PesquisaMarcada({QStringLiteral("Contendo"), QStringLiteral("Iniciado"),
                          QStringLiteral("Finalizado"), QStringLiteral("="), QStringLiteral("<"),
                          QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="),
                          QStringLiteral("<>")},
                         parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    resize(705, 440);
    montaPainel(330);
    B_Pesquisa = forms::createSpeedButton(Panel1, QStringLiteral("&Pesquisar"), QString(), 590, 80);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->move(592, 4);
    widgets::connectGuarded(B_Pesquisa, &QToolButton::clicked, this, [this] { B_PesquisaClick(); });
    Localizar1->setText(QStringLiteral("&Localizar"));
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, PopupMenu2,
            [this](const QPoint& at) { PopupMenu2->popup(Panel1->mapToGlobal(at)); });

    connect(DBGrid1, &widgets::DataGrid::titleClicked, this, [this](int coluna) {
        core::Application::instance().guard(DBGrid1, [&] { DBGrid1TitleClick(coluna); });
    });
}

core::Variant TF_PesquisaGlobal2::Open(const QString& sql, int resultField, int defaultField,
                                       int defaultOperator, pgStyle style)
{
    Query.close();
    Query.setLines(pesquisa::envolvida(sql));
    reabre();
    // Any style other than pgWordSearch turns off the panel, its button and the F3 action
    // together, and leaves both combo boxes untouched. This precedes posicionaPainel, whose layout
    // depends on the panel being shown.
    const bool painel = style == pgWordSearch;
    B_Pesquisa->setVisible(painel);
    Panel1->setVisible(painel);
    Pesquisar1->setEnabled(painel);
    if (painel) {
        preencheColunas();
        escolhe(ComboBox1, defaultField);
        escolhe(ComboBox2, defaultOperator);
    }
    posicionaPainel();
    return mostraEDevolve(resultField);
}

void TF_PesquisaGlobal2::showEvent(QShowEvent* event)
{
    TF_PesquisaMarcada::showEvent(event);
    if (!event->spontaneous())
        core::Application::instance().guard(this, [this] { FormShow(); });
}

void TF_PesquisaGlobal2::FormShow()
{
    // isHidden tells what Open decided for the panel itself; isVisible would also depend on the
    // window being on screen.
    if (!Panel1->isHidden())
        Word_Search->setFocus();
}

void TF_PesquisaGlobal2::B_PesquisaClick()
{
    filtra();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(int column)
{
    ordenaPelaColuna(column);
}

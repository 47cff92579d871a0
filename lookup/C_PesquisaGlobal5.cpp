/*
 * Runs a lookup over a SELECT that is wrapped with an initial order column and opened before the
 * window appears. Open decides once whether the panel is in use, and FormShow later reads that
 * flag to place the focus. ROWID columns are hidden in the grid after every opening, and the
 * one-row rule runs after each search started here.
 */
#include "C_PesquisaGlobal5.h"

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

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

namespace {

// The comparison ignores case, so "rowid" and "RowId" match as well.
bool eRowid(const QString& nome)
{
    return nome.toUpper() == u"ROWID";
}

}  // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : TF_PesquisaMarcada({QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                          QStringLiteral("Contendo"), QStringLiteral("="), QStringLiteral("<"),
                          QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="),
                          QStringLiteral("<>")},
                         parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    resize(540, 438);
    montaPainel(270);
    B_Localiza = criaLocaliza();
    Pesquisar1->setText(QStringLiteral("&Localizar"));

    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, PopupMenu2,
            [this](const QPoint& at) { PopupMenu2->popup(Word_Search->mapToGlobal(at)); });
    connect(DBGrid1, &widgets::DataGrid::titleClicked, this, [this](int coluna) {
        core::Application::instance().guard(DBGrid1, [&] { DBGrid1TitleClick(coluna); });
    });
}

core::Variant TF_PesquisaGlobal5::Open(const QString& sql, int resultField, int defaultField,
                                       int defaultOperator, pgStyle style, const QString& orderField)
{
    Query.close();
    Query.setLines(pesquisa::envolvida(sql, orderField));
    reabre();
    painelEmUso = style == pgWordSearch;
    B_Localiza->setVisible(painelEmUso);
    Panel1->setVisible(painelEmUso);
    Pesquisar1->setEnabled(painelEmUso);
    if (painelEmUso) {
        preencheColunas();
        // The defaults are chosen while the ROWID entry is still listed, so defaultField counts it
        // too. With ROWID, CODE, NAME, removing it first would move CODE from position 1 to 0 and
        // the same number would pick NAME.
        int ultimoRowid = -1;
        for (int i = 0; i < ComboBox1->count(); ++i)
            if (eRowid(ComboBox1->itemText(i)))
                ultimoRowid = i;
        escolhe(ComboBox1, defaultField);
        escolhe(ComboBox2, defaultOperator);
        if (ultimoRowid >= 0)
            ComboBox1->removeItem(ultimoRowid);
    }
    posicionaPainel();
    return mostraEDevolve(resultField);
}

void TF_PesquisaGlobal5::QueryAfterOpen()
{
    // Each column is set to hidden or shown, not just the ROWID one, so a position hidden for an
    // earlier statement becomes visible again when another field takes it.
    for (int i = 0; i < Query.fieldCount(); ++i)
        DBGrid1->setColumnHidden(i, eRowid(Query.field(i).name()));
}

void TF_PesquisaGlobal5::showEvent(QShowEvent* event)
{
    TF_PesquisaMarcada::showEvent(event);
    if (!event->spontaneous())
        core::Application::instance().guard(this, [this] { FormShow(); });
}

void TF_PesquisaGlobal5::FormShow()
{
    // With the panel in use, the old text is selected so that typing replaces it; otherwise the
    // keyboard goes straight to the grid.
    if (painelEmUso) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    filtra();
    // The rule must follow the filter, because it judges the rows that the search has left.
    regraDeUmaLinha();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int column)
{
    ordenaPelaColuna(column);
}

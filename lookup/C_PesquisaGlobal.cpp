/*
 * Runs a modal lookup over a statement the caller has already put in Query and returns one column
 * of the accepted row. Open shows the dialog, and the show event runs FormShow, which closes the
 * statement, fills the WordSearch parameter when the search panel is in use, and opens it. Later
 * searches refill that parameter and reopen, while a title click rewrites the statement text with
 * another order and puts the parameter values back. The accepted row is copied to Results before
 * the statement closes, so GetResults works after the dialog has ended.
 */
#include "C_PesquisaGlobal.h"

#include "core/Application.h"
#include "widgets/DataGrid.h"
#include "widgets/Guard.h"
#include "widgets/MessageBox.h"
#include "widgets/QueryModel.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

namespace {

QRadioButton* criaModo(QWidget* painel, const char* nome, const QString& texto, const QString& dica,
                       int esquerda)
{
    auto* radio = new QRadioButton(texto, painel);
    radio->setObjectName(QString::fromLatin1(nome));
    radio->setToolTip(dica);
    radio->setGeometry(esquerda, 6, 100, 20);
    return radio;
}

}  // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : TF_PesquisaBase(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    resize(426, 336);
    Query.setOnDemand(true);  // a catalogue of any size opens at the grid's first screen

    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(6, 8, 95, 16);
    RadioButton1 = criaModo(Panel1, "RadioButton1", QStringLiteral("Conteúdo"),
                            QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"), 104);
    RadioButton2 = criaModo(Panel1, "RadioButton2", QStringLiteral("Iniciado por"),
                            QStringLiteral("Considera o início do campo para executar a pesquisa"), 200);
    RadioButton3 = criaModo(Panel1, "RadioButton3", QStringLiteral("Finalizado por"),
                            QStringLiteral("Considera o final do campo para executar a pesquisa"), 305);
    RadioButton1->setChecked(true);
    Word_Search->setGeometry(6, 32, 300, 22);
    B_Pesquisa = forms::createSpeedButton(Panel1, QStringLiteral("&Pesquisar"), QString(), 312, 80);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->move(312, 30);
    widgets::connectGuarded(B_Pesquisa, &QToolButton::clicked, this, [this] { B_PesquisaClick(); });

    Pesquisar2 = PopupMenu2->addAction(QStringLiteral("&Localizar"));
    Pesquisar2->setShortcut(Qt::Key_Return);
    widgets::connectGuarded(Pesquisar2, &QAction::triggered, this, [this] { pesquisaEVaiParaGrade(); });
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, PopupMenu2,
            [this](const QPoint& at) { PopupMenu2->popup(Panel1->mapToGlobal(at)); });

    connect(DBGrid1, &widgets::DataGrid::titleClicked, this, [this](int coluna) {
        core::Application::instance().guard(DBGrid1, [&] { DBGrid1TitleClick(coluna); });
    });
}

// The scope guard closes the statement on every way out, so all values are copied while it is
// still open. ResultField is read before Results is cleared: an index outside the columns raises
// and keeps the earlier row. A cancelled dialog keeps it too.
core::Variant TF_PesquisaGlobal::Open()
{
    FechaConsulta fecha{Query};
    if (exec() != QDialog::Accepted)
        return core::Variant::null();
    if (!Query.active())
        return core::Variant::null();
    const core::Variant resultado = valorAtual(ResultField);
    Results.clear();
    for (int coluna = 1; coluna <= Query.fieldCount(); ++coluna)
        Results.push_back(valorAtual(coluna));
    return resultado;
}

// With three columns stored, 1 to 3 are valid and map to positions 0 to 2; 0 or 4 raises, as does
// any index before a row was accepted.
core::Variant TF_PesquisaGlobal::GetResults(int index) const
{
    if (index < 1 || index > static_cast<int>(Results.size()))
        throw core::Error(QStringLiteral("Índice de resultado fora dos limites (%1)").arg(index));
    return Results.at(static_cast<size_t>(index - 1));
}

void TF_PesquisaGlobal::showEvent(QShowEvent* event)
{
    TF_PesquisaBase::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window. Running FormShow for them would clear the typed word and reopen the list under the
    // user.
    if (!event->spontaneous())
        core::Application::instance().guard(this, [this] { FormShow(); });
}

void TF_PesquisaGlobal::FormShow()
{
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    Query.close();
    mostraLinhas();
    // Visibility is set before the layout, because posicionaPainel leaves room for the panel only
    // when it is shown.
    Panel1->setVisible(WordSearch);
    posicionaPainel();
    if (WordSearch) {
        Word_Search->setFocus();
        // The parameter gets the pattern for an empty word, so the word of an earlier showing does
        // not filter the first list.
        preenchePalavra(QString());
    } else {
        DBGrid1->setFocus();
    }
    reabre();
}

void TF_PesquisaGlobal::B_PesquisaClick()
{
    preenchePalavra(Word_Search->text());
    reabre();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int column)
{
    OrdenarPelaColuna(*DBGrid1, column);
}

void TF_PesquisaGlobal::OrdenarPelaColuna(widgets::DataGrid& grid, int column)
{
    CursorEspera espera;
    widgets::QueryModel* m = grid.queryModel();
    // The column counts from 0 here, unlike ResultField; a closed statement or an index outside
    // the fields leaves the order as it is.
    if (!m || !m->query().active() || column < 0 || column >= m->query().fieldCount())
        return;
    dbe::Query& q = m->query();
    const QStringList anteriores = q.lines();
    std::vector<dbe::Param> parametros;
    for (int i = 0; i < q.paramCount(); ++i)
        parametros.push_back(q.param(i));
    // Puts the saved values back by name after the text has changed. Parameters that were unbound,
    // or whose name is no longer in the text, are skipped.
    auto devolveParametros = [&] {
        for (const dbe::Param& p : parametros)
            if (dbe::Param* novo = q.findParam(p.name()); novo && p.bound())
                novo->set(p.value());
    };

    q.setLines({pesquisa::recortaOrdenacao(q.text(), q.field(column).name())});
    devolveParametros();
    // When the reordered statement fails to open, the former text and values return and the list
    // is opened again. That second opening is outside the try, so its own error goes on to the
    // caller.
    try {
        reabre();
    } catch (const core::Error&) {
        widgets::error(this, QStringLiteral("Erro no filtro!"));
        q.setLines(anteriores);
        devolveParametros();
        reabre();
    }
}

bool TF_PesquisaGlobal::tecla(QWidget* alvo, int key)
{
    if (eEnter(key)) {
        if (noPainel(alvo)) {
            Pesquisar2->trigger();
            return true;
        }
        if (naGrade(alvo)) {
            OK1->trigger();
            return true;
        }
        return false;
    }
    if (key == Qt::Key_Escape) {
        if (naGrade(alvo))
            Cancela1->trigger();
        return true;  // nowhere else does Esc close the list
    }
    if (key == Qt::Key_F3 && naGrade(alvo)) {
        // F3 on the grid counts as taken even when the search panel is off; it then does nothing.
        if (Pesquisar1->isEnabled())
            Pesquisar1->trigger();
        return true;
    }
    return false;
}

// The three buttons share Panel1 as parent, so Qt keeps them exclusive and the last mode needs no
// test of its own.
pesquisa::ModoPalavra TF_PesquisaGlobal::modo() const
{
    if (RadioButton1->isChecked())
        return pesquisa::ModoPalavra::Conteudo;
    if (RadioButton2->isChecked())
        return pesquisa::ModoPalavra::Iniciado;
    return pesquisa::ModoPalavra::Finalizado;
}

void TF_PesquisaGlobal::preenchePalavra(const QString& texto)
{
    Query.paramByName(QStringLiteral("WordSearch")).setString(pesquisa::padraoPalavra(texto, modo()));
}

/*
 * Builds the search panel shared by the lookup dialogs and turns what the user sets in it into a
 * rewritten statement. A search or a title click takes the lines out of Query, lets the pesquisa
 * functions replace one section, puts them back and calls reabre. Both steps find their place by
 * the marker lines, so Query must already hold the wrapped statement. Keys trigger the menu
 * actions, so a key and its menu entry take one path.
 */
#include "C_PesquisaMarcada.h"

#include "widgets/DataGrid.h"
#include "widgets/QueryModel.h"

#include "core/Errors.h"
#include "widgets/Guard.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

TF_PesquisaMarcada::TF_PesquisaMarcada(const QStringList& operadores, QWidget* parent)
    : TF_PesquisaBase(parent)
{
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // The entry's text itself goes to Predicado, so each must be one of its three words or an SQL
    // comparison operator.
    ComboBox2->addItems(operadores);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    // The three radio buttons exclude one another because they share the parent Panel1.
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));

    Localizar1 = PopupMenu2->addAction(QStringLiteral("Localizar"));
    Localizar1->setShortcut(Qt::Key_Return);
    widgets::connectGuarded(Localizar1, &QAction::triggered, this, [this] { pesquisaEVaiParaGrade(); });

    // The search keys' menu belongs to the window as well as to the grid.
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives a position inside the window, while popup needs one on the screen.
    connect(this, &QWidget::customContextMenuRequested, PopupMenu1,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
}

bool TF_PesquisaMarcada::tecla(QWidget* alvo, int key)
{
    if (eEnter(key)) {
        if (enterPesquisa(alvo))
            Localizar1->trigger();
        else
            OK1->trigger();
        return true;
    }
    if (key == Qt::Key_Escape) {
        Cancela1->trigger();
        return true;
    }
    if (key == Qt::Key_F3) {
        // F3 counts as handled even while Pesquisar1 is disabled; it then does nothing.
        if (Pesquisar1->isEnabled())
            Pesquisar1->trigger();
        return true;
    }
    return false;
}

void TF_PesquisaMarcada::montaPainel(int larguraTexto)
{
    ComboBox1->setGeometry(6, 6, 150, 22);
    ComboBox2->setGeometry(160, 6, 90, 22);
    Word_Search->setGeometry(254, 6, larguraTexto, 22);
    RadioMaiuscula->setGeometry(6, 34, 95, 20);
    RadioMinuscula->setGeometry(104, 34, 95, 20);
    RadioIdentico->setGeometry(202, 34, 95, 20);
}

QString TF_PesquisaMarcada::Predicado(const QString& operador, const QString& valor) const
{
    return pesquisa::Predicado(operador, valor);
}

pesquisa::Caixa TF_PesquisaMarcada::caixa() const
{
    if (RadioMaiuscula->isChecked())
        return pesquisa::Caixa::Maiusculas;
    if (RadioMinuscula->isChecked())
        return pesquisa::Caixa::Minusculas;
    return pesquisa::Caixa::Identico;
}

void TF_PesquisaMarcada::filtra(const std::optional<QString>& extra)
{
    QStringList linhas = Query.lines();
    pesquisa::filtra(linhas, ComboBox1->currentText(), caixa(), ComboBox2->currentText(),
                     Word_Search->text());
    if (extra)
        linhas.append(*extra);
    Query.setLines(linhas);
    reabre();
}

void TF_PesquisaMarcada::ordenaPelaColuna(int coluna)
{
    // Without defined columns the grid shows the fields in order, so the column number is the
    // field number. A column whose field lies outside the result leaves the order as it is.
    const int campo =
        modelo->columns().empty() ? coluna : modelo->columns().at(static_cast<size_t>(coluna)).field;
    if (campo < 0 || campo >= Query.fieldCount())
        return;
    QStringList linhas = Query.lines();
    pesquisa::ordena(linhas, Query.field(campo).name());
    Query.setLines(linhas);
    reabre();
}

void TF_PesquisaMarcada::preencheColunas()
{
    ComboBox1->clear();
    ComboBox1->addItems(Query.fieldNames());
}

void TF_PesquisaMarcada::escolhe(QComboBox* caixa, int entrada)
{
    // Entry 3 becomes index 2; 0 or a number above the count gives -1, which clears the selection.
    caixa->setCurrentIndex(entrada >= 1 && entrada <= caixa->count() ? entrada - 1 : -1);
}

core::Variant TF_PesquisaMarcada::mostraEDevolve(int resultField)
{
    // Being a local object, fecha acts only after valorAtual has read the row, and on the
    // cancelled path too.
    FechaConsulta fecha{Query};
    if (exec() != QDialog::Accepted || !Query.active())
        return core::Variant::null();
    return valorAtual(resultField);
}

QToolButton* TF_PesquisaMarcada::criaLocaliza()
{
    QToolButton* botao = forms::createSpeedButton(ToolBar1, QStringLiteral("&Localizar"),
                                                  QStringLiteral("Localiza um registro"), 131, 65);
    botao->setObjectName(QStringLiteral("B_Localiza"));
    // The handler below runs only when the text changes, so the initial state is set here.
    botao->setEnabled(false);
    connect(Word_Search, &QLineEdit::textChanged, botao,
            [botao](const QString& texto) { botao->setEnabled(!texto.isEmpty()); });
    widgets::connectGuarded(botao, &QToolButton::clicked, this, [this] { pesquisa(); });
    return botao;
}

void TF_PesquisaMarcada::regraDeUmaLinha()
{
    // An empty result returns normally and leaves the window open for another search.
    if (Query.isEmpty())
        return;
    if (Query.recordCount() >= 2) {
        Query.first();
        DBGrid1->setCurrentRecord(0);
        core::quietAbort();
    }
    // quietAbort has already left the method for two or more rows, so this point means exactly
    // one.
    if (!mostrando)
        B_OKClick();
}

bool TF_PesquisaMarcada::enterPesquisa(const QWidget* alvo) const
{
    return alvo == Word_Search;
}

/*
 * Runs a lookup that returns a list of values, from one row or from several marked rows, as
 * described by parametrosPesquisa. The caller fills those parameters before each Open;
 * preparaGrade opens the statement and maps its fields to fixed grid slots, and FormShow runs the
 * first search. Every search rebuilds the statement from the parameters, so they must last until
 * the result is read; afterwards they are cleared, whether the dialog was accepted, cancelled or
 * failed to prepare. Marks live in the SEL field of the rows, which the buttons, the double click
 * and resultado share.
 */
#include "C_PesquisaGlobal5Report.h"

#include "core/Application.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "widgets/DataGrid.h"
#include "widgets/Guard.h"
#include "widgets/MessageBox.h"
#include "widgets/QueryModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QShowEvent>
#include <QToolButton>

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

enum class Marca { Todos, Nenhum, Inverte };

// A small drawn picture: a ticked box, an empty box, or one box of each.
QIcon figura(Marca marca)
{
    QPixmap imagem(20, 20);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    auto caixa = [&](QRect r, bool marcada) {
        p.setPen(QPen(QColor(10, 36, 106), 1.5));
        p.setBrush(Qt::white);
        p.drawRect(r);
        if (marcada) {
            p.setPen(QPen(QColor(0, 128, 0), 2));
            p.drawPolyline(
                QPolygon({r.topLeft() + QPoint(2, r.height() / 2),
                          r.bottomLeft() + QPoint(r.width() / 2 - 1, -2), r.topRight() + QPoint(-2, 2)}));
        }
    };
    // The empty box is drawn second, so its white fill covers the corner where the two overlap,
    // pixels 8 to 11 both ways.
    if (marca == Marca::Inverte) {
        caixa(QRect(1, 1, 11, 11), true);
        caixa(QRect(8, 8, 11, 11), false);
    } else {
        caixa(QRect(3, 3, 14, 14), marca == Marca::Todos);
    }
    return QIcon(imagem);
}

QToolButton* botaoMarca(QWidget* painel, const char* nome, const QString& dica, Marca marca, int esquerda)
{
    auto* botao = new QToolButton(painel);
    botao->setObjectName(QString::fromLatin1(nome));
    botao->setToolTip(dica);
    botao->setIcon(figura(marca));
    botao->setAutoRaise(true);
    // Without focus on the button, a click leaves the keyboard with the control that had it.
    botao->setFocusPolicy(Qt::NoFocus);
    botao->setGeometry(esquerda, 3, 26, 26);
    return botao;
}

QCheckBox* caixaSituacao(QWidget* painel, const char* nome, const QString& texto, int esquerda)
{
    auto* caixa = new QCheckBox(texto, painel);
    caixa->setObjectName(QString::fromLatin1(nome));
    caixa->setGeometry(esquerda, 2, 80, 20);
    return caixa;
}

}  // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : TF_PesquisaMarcada({QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                          QStringLiteral("Contendo"), QStringLiteral("="), QStringLiteral("<"),
                          QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="),
                          QStringLiteral("<>")},
                         parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    resize(526, 380);
    cxGrid1 = DBGrid1;
    montaPainel(256);
    B_Localiza = criaLocaliza();
    Pesquisar1->setText(QStringLiteral("&Localizar"));
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, PopupMenu2,
            [this](const QPoint& at) { PopupMenu2->popup(Word_Search->mapToGlobal(at)); });

    pnlAtivo = new QFrame(Panel1);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    pnlAtivo->setGeometry(300, 32, 180, 24);
    chkAtivos = caixaSituacao(pnlAtivo, "chkAtivos", QStringLiteral("Ativos"), 4);
    chkAtivos->setChecked(true);
    chkInativos = caixaSituacao(pnlAtivo, "chkInativos", QStringLiteral("Inativos"), 90);
    // The clicked signal comes from the user and not from setChecked, so FormShow can reset both
    // boxes without starting extra searches.
    widgets::connectGuarded(chkAtivos, &QCheckBox::clicked, this, [this] { B_LocalizaClick(); });
    widgets::connectGuarded(chkInativos, &QCheckBox::clicked, this, [this] { B_LocalizaClick(); });

    pnlMultiplasSelecao = new QFrame(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    pnlMultiplasSelecao->resize(width(), 32);
    // The base class places this panel under the grid, so only its starting size is given here.
    rodape = pnlMultiplasSelecao;
    b_SelecionarTodos = botaoMarca(pnlMultiplasSelecao, "b_SelecionarTodos",
                                   QStringLiteral("Selecionar Todos"), Marca::Todos, 4);
    b_DesmarcarTodos = botaoMarca(pnlMultiplasSelecao, "b_DesmarcarTodos", QStringLiteral("Desmarcar Todos"),
                                  Marca::Nenhum, 32);
    b_InverterSelecao = botaoMarca(pnlMultiplasSelecao, "b_InverterSelecao",
                                   QStringLiteral("Inverter Seleção"), Marca::Inverte, 60);
    widgets::connectGuarded(b_SelecionarTodos, &QToolButton::clicked, this,
                            [this] { b_SelecionarTodosClick(); });
    widgets::connectGuarded(b_DesmarcarTodos, &QToolButton::clicked, this,
                            [this] { b_DesmarcarTodosClick(); });
    widgets::connectGuarded(b_InverterSelecao, &QToolButton::clicked, this,
                            [this] { b_InverterSelecaoClick(); });

    DBGrid1->setFixedColumnWidth(grdColunSelecionado, 41);
    DBGrid1->setMinimumColumnWidth(1, 50);
    DBGrid1->setClientSort(true);
    DBGrid1->setSelectionColours(Qt::white, QColor(10, 36, 106));
    modelo->rowColour = [this](int registro) { return corDaLinha(registro); };
    LimparParametros();  // FormCreate
}

// Every parameter returns to its default, including a nomeCampoAtivo that preparaGrade filled in
// by itself.
void TF_PesquisaGlobal5Report::LimparParametros()
{
    parametrosPesquisa = TParametrosPesquisa();
}

void TF_PesquisaGlobal5Report::MontarConsulta()
{
    Query.close();
    Query.setLines(pesquisa::envolvidaComAlias(parametrosPesquisa.Sql));
    reabre();
}

// No value means that the preparation failed or the user cancelled. An accepted dialog gives a
// list, which is empty when several rows exist and none is marked, or when reading the result
// raises.
std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    FechaConsulta fecha{Query};
    try {
        preparaGrade();
    } catch (...) {
        LimparParametros();
        return std::nullopt;
    }
    // A cancelled dialog needs no clearing here, since done has already cleared the parameters.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    QStringList lista;
    try {
        lista = resultado();
    } catch (...) {
        // The list as far as it had been filled.
    }
    LimparParametros();
    return lista;
}

// Opens the statement, then builds the grid columns and the two combo boxes from its fields. The
// opening comes first because the field search and the column list need it. Whatever raises here
// ends in Open as an empty result.
void TF_PesquisaGlobal5Report::preparaGrade()
{
    TParametrosPesquisa& p = parametrosPesquisa;
    const bool multipla = p.utilizaMultiplasSelecao;
    pnlMultiplasSelecao->setVisible(multipla);
    DBGrid1->setColumnHidden(grdColunSelecionado, !multipla);
    // Without a given name, the letters ATIVO anywhere in the statement, in either case, switch
    // the status panel on.
    if (p.nomeCampoAtivo.isEmpty() && core::upperAscii(p.Sql).contains(u"ATIVO"))
        p.nomeCampoAtivo = QStringLiteral("ATIVO");
    pnlAtivo->setVisible(!p.nomeCampoAtivo.isEmpty());

    MontarConsulta();
    B_Localiza->show();
    Panel1->show();
    Pesquisar1->setEnabled(true);

    preencheColunas();
    std::vector<widgets::GridColumn> colunas(kColunasGrade);
    colunas[grdColunSelecionado].checkBox = true;
    if (const dbe::Field* ativo = p.nomeCampoAtivo.isEmpty() ? nullptr : Query.findField(p.nomeCampoAtivo))
        colunas[grdAtivo].field = ativo->index();
    int entradaAtivo = -1;
    int entradaSel = -1;
    for (int k = 0; k < ComboBox1->count(); ++k) {
        const QString nome = core::upperAscii(ComboBox1->itemText(k));
        // Only the entry is put in capitals, so nomeCampoAtivo has to be in capitals already to
        // match.
        if (nome == p.nomeCampoAtivo)
            entradaAtivo = k;
        if (multipla && nome == u"SEL")
            entradaSel = k;
        // With multiple selection, field k takes slot k, SEL being the first field. Otherwise
        // fields 0, 1 and 2 take slots 1, 2 and 3, and slot 0 stays without a field. A field
        // beyond the last slot raises.
        const int coluna = multipla ? k : k + 1;
        if (coluna >= kColunasGrade)
            throw core::Error(
                QStringLiteral("A grade não comporta as %1 colunas do resultado").arg(ComboBox1->count()));
        colunas[static_cast<size_t>(coluna)].field = k;
    }
    if (entradaAtivo >= 0) {
        ComboBox1->removeItem(entradaAtivo);
        // Removing an entry moves the later ones up: with ATIVO at 1 and SEL at 3, SEL is now at
        // 2.
        if (entradaSel > entradaAtivo)
            --entradaSel;
    }
    // The count leaves out the status entry but still includes SEL, which is removed further down.
    // For SEL, CODE, NAME, ATIVO it is 3, so slots from 3 on are hidden; for CODE, NAME, ATIVO
    // without marks it is 2, and slots from 3 on are hidden again.
    const int n = ComboBox1->count();
    if (multipla)
        colunas[grdColunSelecionado].title = QString();
    modelo->setColumns(std::move(colunas));
    for (int coluna = 1; coluna < kColunasGrade; ++coluna)
        DBGrid1->setColumnHidden(coluna, coluna == grdAtivo || coluna >= (multipla ? n : n + 1));
    DBGrid1->setColumnHidden(grdColunSelecionado, !multipla);
    DBGrid1->setAutoFit(n <= 3);
    if (entradaSel >= 0)
        ComboBox1->removeItem(entradaSel);
    // The defaults are chosen after both removals, so DefaultField counts neither the status entry
    // nor SEL, unlike in TF_PesquisaGlobal5.
    escolhe(ComboBox1, p.DefaultField);
    escolhe(ComboBox2, p.DefaultOperator);
    mostraLinhas();
}

// ResultField counts from 1 and leaves SEL out. With marks in use, ResultField 1 becomes column 2,
// which is field index 1 for valueAt. A single row is returned even when it is not marked.
QStringList TF_PesquisaGlobal5Report::resultado()
{
    const TParametrosPesquisa& p = parametrosPesquisa;
    if (!p.utilizaMultiplasSelecao)
        return {valorAtual(p.ResultField).toString()};
    const int coluna = p.ResultField + 1;  // SEL is column 1
    if (Query.recordCount() == 1)
        return {valorAtual(coluna).toString()};
    if (coluna < 1 || coluna > Query.fieldCount())
        throw core::Error(QStringLiteral("Índice de coluna fora dos limites (%1)").arg(coluna));
    const int sel = campoSel();
    QStringList lista;
    // The walk follows the statement's records and not the order on screen, so sorting the grid
    // does not change the order of the list. Only a mark of exactly 1 counts.
    for (int registro = 0; registro < Query.recordCount(); ++registro)
        if (Query.valueAt(registro, sel).toInt64() == 1)
            lista.append(Query.valueAt(registro, coluna - 1).toString());
    return lista;
}

// Gives the field's index counted from 0 and raises when the statement has no SEL, so callers need
// not test for a missing field.
int TF_PesquisaGlobal5Report::campoSel() const
{
    for (int i = 0; i < Query.fieldCount(); ++i)
        if (core::upperAscii(const_cast<dbe::Query&>(Query).field(i).name()) == u"SEL")
            return i;
    throw core::DatabaseError(QStringLiteral("Campo 'SEL' não encontrado"));
}

// A row is black when its status value reads "1" or when the status panel is off; otherwise it is
// red, also when no status field was found. The columns may still be empty before the first
// preparation, hence the test.
QColor TF_PesquisaGlobal5Report::corDaLinha(int registro) const
{
    const int campo = modelo->columns().empty() ? -1 : modelo->columns().at(grdAtivo).field;
    const bool ativo = campo >= 0 && Query.valueAt(registro, campo).toString() == u"1";
    return ativo || pnlAtivo->isHidden() ? QColor(Qt::black) : QColor(Qt::red);
}

void TF_PesquisaGlobal5Report::done(int result)
{
    // Accepting keeps the parameters, because Open still reads them to build the result.
    if (result != QDialog::Accepted)
        LimparParametros();
    TF_PesquisaMarcada::done(result);
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent* event)
{
    TF_PesquisaMarcada::showEvent(event);
    if (!event->spontaneous())
        core::Application::instance().guard(this, [this] { FormShow(); });
}

void TF_PesquisaGlobal5Report::FormShow()
{
    Word_Search->setFocus();
    Word_Search->selectAll();
    // Both boxes return to active rows only before the first search, so choices from an earlier
    // showing do not carry over.
    chkInativos->setChecked(false);
    chkAtivos->setChecked(true);
    mostrando = true;
    // The destructor resets the flag even when the search raises, so it is true only during this
    // first search.
    struct Fim {
        bool& flag;
        ~Fim() { flag = false; }
    } fim{mostrando};
    B_LocalizaClick();
}

void TF_PesquisaGlobal5Report::B_LocalizaClick()
{
    const bool situacao = !pnlAtivo->isHidden();
    const std::optional<QString> linha =
        situacao ? pesquisa::linhaSituacao(parametrosPesquisa.nomeCampoAtivo, chkAtivos->isChecked(),
                                           chkInativos->isChecked())
                 : std::optional<QString>(std::nullopt);
    // An empty linha has two meanings: no status filter when the panel is off, and no box ticked
    // when it is on. Only the second stops the search, and it does so before the statement is
    // closed, so the current list stays.
    if (situacao && !linha) {
        widgets::information(this, QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        return;
    }
    // The statement is rebuilt without filter, which also drops every mark.
    Query.close();
    Query.setLines(pesquisa::envolvidaComAlias(parametrosPesquisa.Sql));
    filtra(linha);
    regraDeUmaLinha();
}

// Marks the current row before accepting, so it joins the rows marked earlier instead of replacing
// them. On an empty list the double click does nothing and the dialog stays open.
void TF_PesquisaGlobal5Report::DBGrid1DblClick()
{
    if (Query.isEmpty())
        return;
    if (parametrosPesquisa.utilizaMultiplasSelecao)
        Query.setValueAt(Query.recNo(), campoSel(), dbe::Value::integer(1));
    B_OKClick();
}

// Sets each row's mark to what novo returns for its present mark. The grid can be sorted on its
// own, so each displayed row is first translated to its record. The grid is told once, after the
// loop, and the record that was current is selected again.
void TF_PesquisaGlobal5Report::marcaTodos(const std::function<int(int marca)>& novo)
{
    if (Query.isEmpty())
        return;
    const int lembrado = Query.recNo();
    const int sel = campoSel();
    for (int linha = 0; linha < Query.recordCount(); ++linha) {
        const int registro = modelo->record(linha);
        Query.setValueAt(registro, sel,
                         dbe::Value::integer(novo(static_cast<int>(Query.valueAt(registro, sel).toInt64()))));
    }
    modelo->valuesChanged();
    DBGrid1->setCurrentRecord(lembrado);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick()
{
    marcaTodos([](int) { return 1; });
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick()
{
    marcaTodos([](int) { return 0; });
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick()
{
    // Any mark other than 0 becomes 0, so two inversions turn a 1 back into 1.
    marcaTodos([](int marca) { return marca == 0 ? 1 : 0; });
}

/*
 * Shows a window of report criteria, keeps the dependent fields in step and runs the report for
 * preview, printer or PDF. Leaving a field validates its code and writes the name beside it; a
 * lookup button or F3 fills the same field and then calls the same exit handler. A material locks
 * the family, and a family unlocks the groups. The chosen groups live both in the memo and in
 * value list 1 on the server, so code that clears one clears the other. Preview and print share
 * Imprime_Visualiza, which opens the query and hands the open report to visualiza or imprime.
 */
#include "U_Relatorio_Movimentacao.h"

#include "Exporta_Movimentacao.h"
#include "OnExit.h"
#include "Saida_Relatorio.h"
#include "U_Datamodule_Library.h"
#include "U_ORVEK.h"
#include "U_Preview.h"

#include "C_PesquisaGlobal.h"
#include "C_PesquisaGlobal5Report.h"

#include "core/Errors.h"
#include "core/Format.h"
#include "reporting/Devices.h"
#include "widgets/CodeEdit.h"
#include "widgets/DateEdit.h"
#include "widgets/Guard.h"
#include "widgets/KeyPreview.h"
#include "widgets/MessageBox.h"
#include "widgets/Progress.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

TF_Relatorio_Movimentacao* F_Relatorio_Movimentacao = nullptr;

namespace {

const QString kTodos = QStringLiteral("< todos >");
const QString kTodas = QStringLiteral("< todas >");

// The label class is a parameter so that criaLabelNome can build its shortening label with the
// same steps. The label is sized to its text here; name labels get their fixed width afterwards.
template <class Rotulo = QLabel>
Rotulo* criaLabel(QWidget* pai, const QString& nome, const QString& texto, int esquerda, int topo)
{
    auto* label = new Rotulo(texto, pai);
    label->setObjectName(nome);
    label->move(esquerda, topo);
    label->adjustSize();
    return label;
}

// A label of the design's width that shows a text too long for it cut with "…", and the
// whole text as its tooltip; text() stays whole, as the report header takes it.
class LabelNome : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter pintor(this);
        // Drawn with the label's own alignment, palette and enabled state, so a shortened name
        // looks like any other label. Only the painted text is cut.
        style()->drawItemText(&pintor, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(),
                              mostrado(), foregroundRole());
    }

    bool event(QEvent* evento) override
    {
        // The tooltip is worked out when Qt is about to show it, so it follows the current text
        // and width. It is emptied when the whole name fits, and then no tooltip appears.
        if (evento->type() == QEvent::ToolTip)
            setToolTip(mostrado() != text() ? text() : QString());
        return QLabel::event(evento);
    }

private:
    QString mostrado() const
    {
        // elidedText returns the text unchanged when it fits; event() relies on that to tell
        // whether anything was cut.
        return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
    }
};

// A name label: navy and bold, of the design's fixed width.
QLabel* criaLabelNome(QWidget* pai, const QString& nome, int esquerda, int topo, int largura)
{
    QLabel* label = criaLabel<LabelNome>(pai, nome, kTodas, esquerda, topo);
    QFont fonte = label->font();
    fonte.setBold(true);
    label->setFont(fonte);
    QPalette cores = label->palette();
    // Only the text colour role changes, and on a copy of the label's palette, so its other
    // colours stay as they were.
    cores.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(cores);
    // The height comes from criaLabel's adjustSize; the width is forced to the design's value,
    // whatever the length of the name set later.
    label->resize(largura, label->height());
    return label;
}

widgets::CodeEdit* criaEditCodigo(QWidget* pai, const QString& nome, int esquerda, int topo, int largura)
{
    auto* edit = new widgets::CodeEdit(pai);
    edit->setObjectName(nome);
    // The height of 21 is the same as the lookup buttons', so a field and its button line up when
    // given the same top.
    edit->setGeometry(esquerda, topo, largura, 21);
    return edit;
}

widgets::DateEdit* criaEditData(QWidget* pai, const QString& nome, int esquerda, int topo)
{
    auto* edit = new widgets::DateEdit(pai);
    edit->setObjectName(nome);
    edit->setGeometry(esquerda, topo, 90, 21);
    return edit;
}

// The lookup buttons' picture: a magnifying glass.
QIcon figuraPesquisa()
{
    QPixmap imagem(16, 16);
    // A new pixmap has undefined contents, so it is made transparent before anything is drawn.
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 2));
    p.setBrush(QColor(200, 225, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(QColor(96, 64, 32), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    return QIcon(imagem);
}

// A flat lookup button with its picture.
QToolButton* criaBotaoPesquisa(QWidget* pai, const QString& nome, int esquerda, int topo)
{
    auto* botao = new QToolButton(pai);
    botao->setObjectName(nome);
    botao->setAutoRaise(true);
    // Neither a click nor Tab moves the focus to the button. The click handlers give the focus to
    // their own field instead.
    botao->setFocusPolicy(Qt::NoFocus);
    botao->setIcon(figuraPesquisa());
    botao->setToolTip(QStringLiteral("Pesquisar (F3)"));
    botao->setGeometry(esquerda, topo, 21, 21);
    return botao;
}

// The KeyDown handlers work with this key code and not with Qt::Key_F3; the key filter in
// ligaPesquisas translates between the two.
constexpr int VK_F3 = 114;

// F3 clicks the lookup button; the key is then taken.
void clicaComF3(int& key, QToolButton* botao)
{
    if (key == VK_F3) {
        // Zero tells the caller that the key was used. It is set before click(), which emits the
        // button's signal at once.
        key = 0;
        botao->click();
    }
}

// The module-wide lookup dialog, or an error when the module did not create it.
template <class T>
T& dialogo(T* instancia)
{
    // Checked at each use, because the dialogs are global pointers that may be null when a button
    // is pressed.
    if (!instancia)
        throw core::Error(QStringLiteral("A janela de pesquisa não está disponível."));
    return *instancia;
}

// The classic lookup over a statement filtered by ":wordsearch", the code in column 2.
core::Variant pesquisaCodigo(const QStringList& linhas)
{
    // The dialog is shared, so the statement, result column and word search are all set again on
    // each call and nothing is left from an earlier lookup. Callers take a null result as "nothing
    // chosen".
    TF_PesquisaGlobal& pesquisa = dialogo(F_PesquisaGlobal);
    pesquisa.Query.setLines(linhas);
    pesquisa.ResultField = 2;
    pesquisa.WordSearch = true;
    return pesquisa.Open();
}

// The connection the report's statements run on.
dbe::Connection& conexaoDoRelatorio()
{
    return DataModule_Library->Database1.connection();
}

// The lines of a memo as the user sees them: no line for an empty memo, and no extra
// empty line after a final line break.
QStringList linhasDoMemo(const QPlainTextEdit& memo)
{
    QString texto = memo.toPlainText();
    // Splitting an empty text would give a list with one empty line, which would look like one
    // listed group.
    if (texto.isEmpty())
        return {};
    // Just one final break is dropped: "10\n20\n" gives 10 and 20, while "10\n\n" gives 10 and an
    // empty line.
    if (texto.endsWith(QLatin1Char('\n')))
        texto.chop(1);
    return texto.split(QLatin1Char('\n'));
}

// The name a saved report is offered under: the report and its period,
// "movimentacao-2025-12-01-a-2025-12-31".
QString nomeDoArquivo(core::DateTime inicio, core::DateTime fim)
{
    // One missing date is enough to leave the period out, so the name never carries half a period
    // or an invalid date.
    if (inicio == widgets::DateEdit::emptyDate || fim == widgets::DateEdit::emptyDate)
        return QStringLiteral("movimentacao");
    const QString formato = QStringLiteral("yyyy-MM-dd");
    return QStringLiteral("movimentacao-%1-a-%2")
        .arg(inicio.date().toString(formato), fim.date().toString(formato));
}

}  // namespace

TF_Relatorio_Movimentacao::TF_Relatorio_Movimentacao(QWidget* parent) : TF_Print_Form(parent)
{
    setObjectName(QStringLiteral("F_Relatorio_Movimentacao"));
    setWindowTitle(QStringLiteral("Relatório de Movimentação"));
    setFixedSize(484, 273);
    // Comes after setFixedSize, because it takes the width of 484 set there.
    fitToolBand(width());
    criaControles();
}

TF_Relatorio_Movimentacao::~TF_Relatorio_Movimentacao()
{
    // Cleared only when it points to this window, so destroying another instance does not lose the
    // registered one.
    if (F_Relatorio_Movimentacao == this)
        F_Relatorio_Movimentacao = nullptr;
}

void TF_Relatorio_Movimentacao::criaControles()
{
    // Positions are fixed pixels inside the 484 by 273 window. A lookup button starts one pixel
    // after its field: the material field covers 80 to 170 (80 + 91 = 171 is the first free pixel)
    // and its button stands at 172.
    Label1 = criaLabel(this, QStringLiteral("Label1"), QStringLiteral("Período"), 37, 54);
    Edit_Data_Inicial = criaEditData(this, QStringLiteral("Edit_Data_Inicial"), 80, 50);
    Label2 = criaLabel(this, QStringLiteral("Label2"), QStringLiteral("até"), 173, 54);
    Edit_Data_Final = criaEditData(this, QStringLiteral("Edit_Data_Final"), 193, 50);

    Label3 = criaLabel(this, QStringLiteral("Label3"), QStringLiteral("Material"), 38, 75);
    Edit_Material = criaEditCodigo(this, QStringLiteral("Edit_Material"), 80, 71, 91);
    b_material = criaBotaoPesquisa(this, QStringLiteral("b_material"), 172, 71);
    Label_Material = criaLabelNome(this, QStringLiteral("Label_Material"), 199, 76, 246);

    Label5 = criaLabel(this, QStringLiteral("Label5"), QStringLiteral("Almoxarifado"), 15, 96);
    Edit_Almoxarifado = criaEditCodigo(this, QStringLiteral("Edit_Almoxarifado"), 80, 92, 56);
    b_Almoxarifado = criaBotaoPesquisa(this, QStringLiteral("b_Almoxarifado"), 137, 92);
    Label_Almoxarifado = criaLabelNome(this, QStringLiteral("Label_Almoxarifado"), 161, 96, 294);

    Label8 = criaLabel(this, QStringLiteral("Label8"), QStringLiteral("Familia"), 43, 117);
    Edit_Familia = criaEditCodigo(this, QStringLiteral("Edit_Familia"), 80, 113, 56);
    b_familia = criaBotaoPesquisa(this, QStringLiteral("b_familia"), 137, 113);
    Label_Familia = criaLabelNome(this, QStringLiteral("Label_Familia"), 160, 117, 294);

    Label6 = criaLabel(this, QStringLiteral("Label6"), QStringLiteral("Grupo"), 46, 138);
    MemoGrupo = new QPlainTextEdit(this);
    MemoGrupo->setObjectName(QStringLiteral("MemoGrupo"));
    MemoGrupo->setGeometry(81, 136, 55, 49);
    MemoGrupo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without this, Tab would type a tab character into the group list and the user could not
    // leave it with the keyboard.
    MemoGrupo->setTabChangesFocus(true);
    b_grupo = criaBotaoPesquisa(this, QStringLiteral("b_grupo"), 137, 134);
    Label_Grupo = criaLabelNome(this, QStringLiteral("Label_Grupo"), 160, 138, 294);

    Label7 = criaLabel(this, QStringLiteral("Label7"), QStringLiteral("Operação"), 28, 200);
    // The three radio buttons share a parent, so Qt keeps them exclusive. One is checked from the
    // start, which lets criterios() take the third as the remaining case.
    RB_Todos = new QRadioButton(QStringLiteral("Todos"), this);
    RB_Todos->setObjectName(QStringLiteral("RB_Todos"));
    RB_Todos->move(81, 197);
    RB_Todos->setChecked(true);
    RB_Entradas = new QRadioButton(QStringLiteral("Entradas"), this);
    RB_Entradas->setObjectName(QStringLiteral("RB_Entradas"));
    RB_Entradas->move(162, 198);
    RB_Saidas = new QRadioButton(QStringLiteral("Saidas"), this);
    RB_Saidas->setObjectName(QStringLiteral("RB_Saidas"));
    RB_Saidas->move(243, 198);

    ckbCustoMedio = new QCheckBox(QStringLiteral("Totaliza com Valor do Custo Médio / Saldo Estoque"), this);
    ckbCustoMedio->setObjectName(QStringLiteral("ckbCustoMedio"));
    ckbCustoMedio->setGeometry(80, 221, 321, 17);
    ckbCustoMedio->setChecked(true);

    // Tab order of the design; the toolbar's buttons take no focus.
    QWidget* ordem[] = {Edit_Data_Inicial, Edit_Data_Final, Edit_Material, Edit_Almoxarifado, Edit_Familia,
                        MemoGrupo,         RB_Todos,        RB_Entradas,   RB_Saidas,         ckbCustoMedio};
    // setTabOrder links one pair at a time, so the array is walked as a chain, each control
    // following the one before it.
    for (size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);

    // Connected after all the controls exist, because a handler touches other fields too: leaving
    // the material changes the family, the group memo and their buttons.
    forms::onExit(Edit_Material, [this] { Edit_MaterialExit(); });
    forms::onExit(Edit_Familia, [this] { Edit_FamiliaExit(); });
    forms::onExit(Edit_Almoxarifado, [this] { Edit_AlmoxarifadoExit(); });
    forms::onExit(MemoGrupo, [this] { MemoGrupoExit(); });
    ligaPesquisas();
}

void TF_Relatorio_Movimentacao::ligaPesquisas()
{
    widgets::connectGuarded(b_material, &QToolButton::clicked, this, [this] { b_materialClick(); });
    widgets::connectGuarded(b_familia, &QToolButton::clicked, this, [this] { b_familiaClick(); });
    widgets::connectGuarded(b_Almoxarifado, &QToolButton::clicked, this, [this] { b_AlmoxarifadoClick(); });
    widgets::connectGuarded(b_grupo, &QToolButton::clicked, this, [this] { b_grupoClick(); });
    new widgets::KeyPreview(this, [this](QWidget* alvo, QKeyEvent* evento) {
        // Any key other than F3 becomes 0, which the handlers ignore.
        int key = evento->key() == Qt::Key_F3 ? VK_F3 : 0;
        if (alvo == Edit_Material)
            Edit_MaterialKeyDown(alvo, key);
        else if (alvo == Edit_Familia)
            Edit_FamiliaKeyDown(alvo, key);
        else if (alvo == Edit_Almoxarifado)
            Edit_AlmoxarifadoKeyDown(alvo, key);
        else if (alvo == MemoGrupo)
            MemoGrupoKeyDown(alvo, key);
        else
            return false;
        // A key of 0 alone does not prove that a handler used it, since other keys start as 0. For
        // the letter A the first test is true and the second false, so the letter still reaches
        // the field; an F3 that was handled passes both.
        return key == 0 && evento->key() == Qt::Key_F3;
    });
}

void TF_Relatorio_Movimentacao::Edit_MaterialKeyDown(QObject*, int& key)
{
    clicaComF3(key, b_material);
}

void TF_Relatorio_Movimentacao::Edit_FamiliaKeyDown(QObject*, int& key)
{
    clicaComF3(key, b_familia);
}

void TF_Relatorio_Movimentacao::Edit_AlmoxarifadoKeyDown(QObject*, int& key)
{
    clicaComF3(key, b_Almoxarifado);
}

void TF_Relatorio_Movimentacao::MemoGrupoKeyDown(QObject*, int& key)
{
    clicaComF3(key, b_grupo);
}

void TF_Relatorio_Movimentacao::b_materialClick()
{
    // The focus is put in the field before the dialog opens, so the user is back there afterwards,
    // whether or not something was chosen.
    Edit_Material->setFocus();
    const core::Variant codigo = pesquisaCodigo(
        {QStringLiteral("SELECT Nome \"Descrição\", CODIGO_material \"Código\""),
         QStringLiteral("  FROM ORVEK_MAT.Material"), QStringLiteral(" WHERE nome like :wordsearch ")});
    // A cancelled lookup leaves the field, its name and the dependent controls untouched.
    if (codigo.isNull())
        return;
    Edit_Material->setValue(codigo.toInt());
    // Called directly because the focus is still in the field. The name and the family lock are
    // thus up to date at once, without waiting for the user to leave.
    Edit_MaterialExit();
}

void TF_Relatorio_Movimentacao::b_familiaClick()
{
    Edit_Familia->setFocus();
    const core::Variant codigo = pesquisaCodigo(
        {QStringLiteral("SELECT Nome \"Descrição\", CODIGO_Familia \"Código\""),
         QStringLiteral("  FROM ORVEK_MAT.Familia"), QStringLiteral(" WHERE nome like :wordsearch ")});
    if (codigo.isNull())
        return;
    Edit_Familia->setValue(codigo.toInt());
    // Validating here also unlocks the group list for the family just chosen.
    Edit_FamiliaExit();
}

void TF_Relatorio_Movimentacao::b_AlmoxarifadoClick()
{
    Edit_Almoxarifado->setFocus();
    // This dialog gives back a list of texts, where the other lookups give one code, and a missing
    // list means that the user cancelled.
    TF_PesquisaGlobal5Report& pesquisa = dialogo(F_PesquisaGlobal5Report);
    pesquisa.parametrosPesquisa.Sql = QStringLiteral(
        "SELECT Nome \"Descrição\", CODIGO_Almoxarifado \"Código\" , ativo   FROM ORVEK_MAT.Almoxarifado");
    pesquisa.parametrosPesquisa.ResultField = 2;
    const std::optional<QStringList> lista = pesquisa.Open();
    if (!lista)
        return;
    // Only the first choice counts; an empty text (OK on an empty list) does not convert.
    Edit_Almoxarifado->setValue(static_cast<int>(core::strToFloat(lista->value(0))));
    Edit_AlmoxarifadoExit();
}

void TF_Relatorio_Movimentacao::b_grupoClick()
{
    // The memo is enabled only after Edit_FamiliaExit has accepted a family, so past this test the
    // statement below has a family to filter by.
    if (!MemoGrupo->isEnabled())
        return;
    MemoGrupo->setFocus();
    gruposSelecionados();  // key 1 holds the groups already listed, which the lookup leaves out
    // The search is limited to the family in the field: for family 12 the added condition reads "
    // and codigo_familia = 12 ". The value comes from an integer, so it needs no quoting. The last
    // condition drops the groups already stored under key 1.
    const core::Variant codigo = pesquisaCodigo(
        {QStringLiteral("SELECT Nome \"Descrição\", CODIGO_Grupo \"Código\""),
         QStringLiteral("  FROM ORVEK_MAT.Grupo g"), QStringLiteral(" WHERE nome like :wordsearch "),
         QStringLiteral(" and codigo_familia = ") + core::intToStr(Edit_Familia->value())
             + QStringLiteral(" "),
         QStringLiteral(" and not exists (select numero from orvek.clausula_in where chave = 1 and numero = "
                        "g.codigo_grupo)")});
    if (codigo.isNull())
        return;
    // appendPlainText puts the code on a line of its own, which is how linhasDoMemo later reads
    // the groups.
    MemoGrupo->appendPlainText(codigo.toString());
    MemoGrupoExit();
    // The code goes into the server's list as well as the memo, so that the two stay equal.
    InsertClausulaIn(1, codigo);
}

void TF_Relatorio_Movimentacao::FormShow(QObject* sender)
{
    // The base class runs first, so its own work on the controls cannot undo the disabling below.
    TF_Print_Form::FormShow(sender);
    // Groups can be chosen only once a family is set.
    MemoGrupo->setEnabled(false);
    b_grupo->setEnabled(false);
}

void TF_Relatorio_Movimentacao::Edit_MaterialExit()
{
    const int codigo = Edit_Material->value();
    // Zero stands for an empty field, meaning all materials. The family becomes editable again,
    // and its exit handler then decides from the family's own code whether groups can be chosen.
    if (codigo == 0) {
        Label_Material->setText(kTodos);
        Edit_Familia->setEnabled(true);
        Edit_FamiliaExit();
        b_familia->setEnabled(true);
        return;
    }
    // Declared outside the try because it is used after it. recusa does not return, so the lines
    // below run only with a material that passed validation.
    MaterialDoCodigo material;
    try {
        material = validaMaterial(codigo);
    } catch (const CriterioInvalido& erro) {
        recusa(Label_Material, erro);
    }
    Label_Material->setText(material.nome);
    // The material's family is put in the field before Edit_FamiliaExit, which reads it from there
    // to find the name. A family that is refused ends this handler too, before anything is locked.
    Edit_Familia->setValue(material.familia);
    MemoGrupo->appendPlainText(material.grupo);
    Edit_FamiliaExit();
    MemoGrupoExit();

    // A material fixes its family; the report then filters by material, not by group.
    Edit_Familia->setEnabled(false);
    // Must follow Edit_FamiliaExit, which enables the group memo and its button for a valid
    // family. In the other order they would stay open although a material is set.
    MemoGrupo->setEnabled(false);
    MemoGrupo->clear();
    // The server's list is emptied with the memo; otherwise groups chosen earlier would remain
    // under key 1.
    DeleteClausulaIn(1);
    b_familia->setEnabled(false);
    b_grupo->setEnabled(false);
}

void TF_Relatorio_Movimentacao::Edit_FamiliaExit()
{
    const int codigo = Edit_Familia->value();
    // With no family there is nothing to choose groups from, so the list is emptied in the memo
    // and on the server, and both ways of adding to it are closed.
    if (codigo == 0) {
        Label_Familia->setText(kTodos);
        MemoGrupo->clear();
        MemoGrupo->setEnabled(false);
        DeleteClausulaIn(1);
        b_grupo->setEnabled(false);
        Label_Grupo->setText(kTodos);
        return;
    }
    try {
        Label_Familia->setText(validaFamilia(codigo));
    } catch (const CriterioInvalido& erro) {
        // A refused family leaves the group controls as they were, because the lines after the
        // catch are not reached.
        recusa(Label_Familia, erro);
    }
    MemoGrupo->setEnabled(true);
    b_grupo->setEnabled(true);
    Label_Grupo->setText(QString());
}

void TF_Relatorio_Movimentacao::Edit_AlmoxarifadoExit()
{
    const int codigo = Edit_Almoxarifado->value();
    // An empty warehouse field means no restriction, and no name is looked up for it.
    if (codigo == 0) {
        Label_Almoxarifado->setText(kTodos);
        return;
    }
    // An unknown warehouse is accepted with an empty name.
    Label_Almoxarifado->setText(nomeAlmoxarifado(codigo));
}

void TF_Relatorio_Movimentacao::MemoGrupoExit()
{
    // The text is trimmed first, so a list holding nothing but line breaks counts as empty.
    // Otherwise the label is blank, as the codes are already visible in the memo.
    Label_Grupo->setText(core::trimControl(MemoGrupo->toPlainText()).isEmpty() ? QStringLiteral("<todos>")
                                                                               : QString());
}

void TF_Relatorio_Movimentacao::recusa(QLabel* label, const CriterioInvalido& erro)
{
    // Cleared before the message box opens, so the previous name is not seen beside the refused
    // code while the user reads the message.
    label->clear();
    widgets::error(this, erro.message());
    // Ends the whole action and not just this function: when Edit_MaterialExit has called
    // Edit_FamiliaExit, neither goes on after a refusal. This is also what keeps the [[noreturn]]
    // promise.
    core::quietAbort();
}

QString TF_Relatorio_Movimentacao::gruposSelecionados()
{
    // The call matters for more than its result: b_grupoClick ignores the returned text and needs
    // the value list that goes with it.
    return Relatorio.gruposSelecionados(linhasDoMemo(*MemoGrupo));
}

CriteriosMovimentacao TF_Relatorio_Movimentacao::criterios() const
{
    // Copies the controls as they stand, without validating anything; that is left to the exit
    // handlers. A code of 0 means that the field is empty. With a material set, the group list is
    // empty because Edit_MaterialExit cleared it.
    CriteriosMovimentacao c;
    c.dataInicial = Edit_Data_Inicial->date();
    c.dataFinal = Edit_Data_Final->date();
    c.material = Edit_Material->value();
    c.almoxarifado = Edit_Almoxarifado->value();
    c.familia = Edit_Familia->value();
    c.grupos = linhasDoMemo(*MemoGrupo);
    c.operacao = RB_Todos->isChecked()      ? QStringLiteral("T")
                 : RB_Entradas->isChecked() ? QStringLiteral("E")
                                            : QStringLiteral("S");
    c.custoMedio = ckbCustoMedio->isChecked();
    return c;
}

void TF_Relatorio_Movimentacao::B_VisualizaClick(QObject* sender)
{
    // The sender is passed on because Imprime_Visualiza tells preview from print by it alone.
    Imprime_Visualiza(sender);
}

void TF_Relatorio_Movimentacao::B_ImprimeClick(QObject* sender)
{
    Imprime_Visualiza(sender);
}

void TF_Relatorio_Movimentacao::Imprime_Visualiza(QObject* sender)
{
    // Any sender other than the preview button, a null one included, prints.
    const bool naTela = sender == B_Visualiza;
    // The printer is chosen before any statement runs: a cancel costs nothing.
    QPrinter* impressora = nullptr;
    // There are three ways on from here: preview needs no printer, a named PDF file skips the
    // dialog, and otherwise the user picks a printer. impressora stays null in the first two, and
    // imprime reads that null as "write the PDF".
    if (!naTela && arquivoPdf.isEmpty()) {
        if (PrintDialog1().exec() != QDialog::Accepted)
            return;
        impressora = PrintDialog1().printer();
    }
    // "Cancelar" stops the statement on the server; the window stays as it was. The same
    // box stays up in the preview until its first page shows.
    widgets::Progress andamento(this, QStringLiteral("Executando a consulta..."));
    // The connection is watched before the statement starts, since a cancel has to reach it while
    // it is running.
    andamento.watch(conexaoDoRelatorio());
    // The query gets the values of the controls and the header gets their texts. A name that is
    // cut on the screen is still printed whole, because text() is never shortened.
    Relatorio.abre(criterios(),
                   montaCabecalho(Edit_Data_Inicial->text(), Edit_Data_Final->text(), Edit_Material->text(),
                                  Label_Material->text(), Edit_Almoxarifado->text(),
                                  Label_Almoxarifado->text(), Edit_Familia->text(), Label_Familia->text()));
    // A cancel that came as the statement was ending is caught here, before any page is made.
    andamento.check();
    if (naTela)
        visualiza(andamento);
    else
        imprime(impressora, andamento);  // the statement stays open until the next run closes it
}

void TF_Relatorio_Movimentacao::visualiza(widgets::Progress& andamento)
{
    // The preview is released and the statement closed also when an error ends it.
    struct Liberacao {
        TF_Relatorio_Movimentacao& janela;
        ~Liberacao()
        {
            // deleteLater leaves the deletion to the event loop, so the preview is not destroyed
            // while events of its own may still be pending.
            F_Preview->deleteLater();
            // The export callbacks below read this same report, so it is closed only when Execute
            // has returned or thrown.
            janela.Relatorio.fecha();
        }
    };
    // Set before the guard is created, because the guard's destructor uses F_Preview.
    F_Preview = new TF_Preview(this);
    Liberacao liberacao{*this};
    // "Salvar como..." writes the report's rows and figures, never over the database.
    F_Preview->VerificaArquivo = [](const QString& arquivo) {
        verificaSaida(arquivo, DataModule_Library->Database1.params().value(QStringLiteral("SERVER NAME")));
    };
    // Builds one export callback for each format. The inner lambda holds the window pointer and
    // its own copy of the format, so it does not depend on locals of this function.
    const auto exporta = [this](FormatoSaida formato) {
        return [this, formato](const QString& arquivo) { gravaRelatorio(Relatorio, arquivo, formato); };
    };
    F_Preview->NomeSugerido = nomeDoArquivo(Edit_Data_Inicial->date(), Edit_Data_Final->date());
    // Pages made from the preview read from the same connection, so each progress box it opens can
    // cancel the statement too.
    F_Preview->AcompanhaGeracao = [](widgets::Progress& caixa) { caixa.watch(conexaoDoRelatorio()); };
    // The box belongs to Imprime_Visualiza and outlives this call, so the pointer stays valid
    // while the preview runs.
    F_Preview->Andamento = &andamento;
    F_Preview->Exportacoes = {
        {QStringLiteral("Planilha Excel"), QStringLiteral("xlsx"), exporta(FormatoSaida::Xlsx)},
        {QStringLiteral("CSV (ponto e vírgula)"), QStringLiteral("csv"), exporta(FormatoSaida::Csv)}};
    // Comes last, as the preview needs its callbacks, suggested name and export formats in place
    // when it starts.
    F_Preview->Execute(ppReport1);
}

// Nothing reaches the printer or the file before the last page is laid out, so a
// cancelled run leaves nothing behind.
void TF_Relatorio_Movimentacao::imprime(QPrinter* impressora, widgets::Progress& andamento)
{
    // The callback runs for each page. It updates the text, then checks for a cancel, and only
    // then tells progresso, so a listener hears nothing of a page on which the run was cancelled.
    // progresso is optional and may be empty.
    const reporting::Document documento = Relatorio.gera([&](int pagina) {
        andamento.setText(QStringLiteral("Gerando página %1...").arg(pagina));
        andamento.check();
        if (progresso)
            progresso(pagina);
    });
    andamento.check();  // a cancel on the last page counts too
    andamento.setLastStep(impressora ? QStringLiteral("Imprimindo...") : QStringLiteral("Gravando o PDF..."));
    andamento.poll();
    // The finished document goes to just one place, the chosen printer or the file named in
    // arquivoPdf.
    if (impressora)
        reporting::printDocument(documento, *impressora);
    else
        reporting::writePdf(documento, arquivoPdf);
}

#include "U_Relatorio_Movimentacao.h"

#include "Instrucoes.h"
#include "OnExit.h"
#include "U_ORVEK.h"
#include "U_Preview.h"

#include "C_PesquisaGlobal.h"
#include "C_PesquisaGlobal5Report.h"

#include "core/Errors.h"
#include "core/Format.h"
#include "reporting/Devices.h"
#include "reporting/Elements.h"
#include "widgets/CodeEdit.h"
#include "widgets/DateEdit.h"
#include "widgets/Guard.h"
#include "widgets/KeyPreview.h"
#include "widgets/MessageBox.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>

TF_Relatorio_Movimentacao* F_Relatorio_Movimentacao = nullptr;

namespace {

const QString kTodos = QStringLiteral("< todos >");
const QString kTodas = QStringLiteral("< todas >");
const QColor kCinzaClaro(235, 235, 235);

const QString kMaterial = QStringLiteral("ORVEK_MAT.Material");
const QString kFamilia = QStringLiteral("ORVEK_MAT.Familia");
const QString kAlmoxarifado = QStringLiteral("ORVEK_MAT.Almoxarifado");

QLabel* criaLabel(QWidget* pai, const QString& nome, const QString& texto, int esquerda, int topo)
{
    auto* label = new QLabel(texto, pai);
    label->setObjectName(nome);
    label->move(esquerda, topo);
    label->adjustSize();
    return label;
}

// A name label: navy and bold, fixed width so long names are cut, not spread.
QLabel* criaLabelNome(QWidget* pai, const QString& nome, int esquerda, int topo, int largura)
{
    QLabel* label = criaLabel(pai, nome, kTodas, esquerda, topo);
    QFont fonte = label->font();
    fonte.setBold(true);
    label->setFont(fonte);
    QPalette cores = label->palette();
    cores.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(cores);
    label->resize(largura, label->height());
    return label;
}

widgets::CodeEdit* criaEditCodigo(QWidget* pai, const QString& nome, int esquerda, int topo, int largura)
{
    auto* edit = new widgets::CodeEdit(pai);
    edit->setObjectName(nome);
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
    botao->setFocusPolicy(Qt::NoFocus);
    botao->setIcon(figuraPesquisa());
    botao->setToolTip(QStringLiteral("Pesquisar (F3)"));
    botao->setGeometry(esquerda, topo, 21, 21);
    return botao;
}

constexpr int VK_F3 = 114;

// F3 clicks the lookup button; the key is then taken.
void clicaComF3(int& key, QToolButton* botao)
{
    if (key == VK_F3) {
        key = 0;
        botao->click();
    }
}

// The module-wide lookup dialog, or an error when the module did not create it.
template <class T>
T& dialogo(T* instancia)
{
    if (!instancia)
        throw core::Error(QStringLiteral("A janela de pesquisa não está disponível."));
    return *instancia;
}

// The classic lookup over a statement filtered by ":wordsearch", the code in column 2.
core::Variant pesquisaCodigo(const QStringList& linhas)
{
    TF_PesquisaGlobal& pesquisa = dialogo(F_PesquisaGlobal);
    pesquisa.Query.setLines(linhas);
    pesquisa.ResultField = 2;
    pesquisa.WordSearch = true;
    return pesquisa.Open();
}

// The lines of a memo as the user sees them: no line for an empty memo, and no extra
// empty line after a final line break.
QStringList linhasDoMemo(const QPlainTextEdit& memo)
{
    QString texto = memo.toPlainText();
    if (texto.isEmpty())
        return {};
    if (texto.endsWith(QLatin1Char('\n')))
        texto.chop(1);
    return texto.split(QLatin1Char('\n'));
}

QString nomeOuVazio(const core::Variant& valor)
{
    return valor.isNull() ? QString() : valor.toString();
}

}  // namespace

TF_Relatorio_Movimentacao::TF_Relatorio_Movimentacao(QWidget* parent)
    : TF_Print_Form(parent)
{
    setObjectName(QStringLiteral("F_Relatorio_Movimentacao"));
    setWindowTitle(QStringLiteral("Relatório de Movimentação"));
    setFixedSize(484, 273);
    fitToolBand(width());
    criaControles();

    Q_Relatorio.setText(sql_Q_Relatorio());
    // The layout reads each row once; a year of movements must not sit in memory.
    Q_Relatorio.setUniDirectional(true);
    Q_Relatorio.beforeOpen = [this](dbe::Query& sender) { Q_RelatorioBeforeOpen(sender); };
    preparaResumo();
    montaRelatorio();
}

TF_Relatorio_Movimentacao::~TF_Relatorio_Movimentacao()
{
    if (F_Relatorio_Movimentacao == this)
        F_Relatorio_Movimentacao = nullptr;
}

void TF_Relatorio_Movimentacao::criaControles()
{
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
    MemoGrupo->setTabChangesFocus(true);
    b_grupo = criaBotaoPesquisa(this, QStringLiteral("b_grupo"), 137, 134);
    Label_Grupo = criaLabelNome(this, QStringLiteral("Label_Grupo"), 160, 138, 294);

    Label7 = criaLabel(this, QStringLiteral("Label7"), QStringLiteral("Operação"), 28, 200);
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
    QWidget* ordem[] = {Edit_Data_Inicial, Edit_Data_Final, Edit_Material, Edit_Almoxarifado,
                        Edit_Familia, MemoGrupo, RB_Todos, RB_Entradas, RB_Saidas, ckbCustoMedio};
    for (size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);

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
    Edit_Material->setFocus();
    const core::Variant codigo = pesquisaCodigo({QStringLiteral("SELECT Nome \"Descrição\", CODIGO_material \"Código\""),
                                                 QStringLiteral("  FROM ORVEK_MAT.Material"),
                                                 QStringLiteral(" WHERE nome like :wordsearch ")});
    if (codigo.isNull())
        return;
    Edit_Material->setValue(codigo.toInt());
    Edit_MaterialExit();
}

void TF_Relatorio_Movimentacao::b_familiaClick()
{
    Edit_Familia->setFocus();
    const core::Variant codigo = pesquisaCodigo({QStringLiteral("SELECT Nome \"Descrição\", CODIGO_Familia \"Código\""),
                                                 QStringLiteral("  FROM ORVEK_MAT.Familia"),
                                                 QStringLiteral(" WHERE nome like :wordsearch ")});
    if (codigo.isNull())
        return;
    Edit_Familia->setValue(codigo.toInt());
    Edit_FamiliaExit();
}

void TF_Relatorio_Movimentacao::b_AlmoxarifadoClick()
{
    Edit_Almoxarifado->setFocus();
    TF_PesquisaGlobal5Report& pesquisa = dialogo(F_PesquisaGlobal5Report);
    pesquisa.parametrosPesquisa.Sql =
        QStringLiteral("SELECT Nome \"Descrição\", CODIGO_Almoxarifado \"Código\" , ativo   FROM ORVEK_MAT.Almoxarifado");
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
    if (!MemoGrupo->isEnabled())
        return;
    MemoGrupo->setFocus();
    gruposSelecionados();  // key 1 holds the groups already listed, which the lookup leaves out
    const core::Variant codigo = pesquisaCodigo(
        {QStringLiteral("SELECT Nome \"Descrição\", CODIGO_Grupo \"Código\""), QStringLiteral("  FROM ORVEK_MAT.Grupo g"),
         QStringLiteral(" WHERE nome like :wordsearch "),
         QStringLiteral(" and codigo_familia = ") + core::intToStr(Edit_Familia->value()) + QStringLiteral(" "),
         QStringLiteral(" and not exists (select numero from orvek.clausula_in where chave = 1 and numero = g.codigo_grupo)")});
    if (codigo.isNull())
        return;
    MemoGrupo->appendPlainText(codigo.toString());
    MemoGrupoExit();
    InsertClausulaIn(1, codigo);
}

void TF_Relatorio_Movimentacao::FormShow(QObject* sender)
{
    TF_Print_Form::FormShow(sender);
    // Groups can be chosen only once a family is set.
    MemoGrupo->setEnabled(false);
    b_grupo->setEnabled(false);
}

void TF_Relatorio_Movimentacao::Edit_MaterialExit()
{
    const int codigo = Edit_Material->value();
    if (codigo == 0) {
        Label_Material->setText(kTodos);
        Edit_Familia->setEnabled(true);
        Edit_FamiliaExit();
        b_familia->setEnabled(true);
        return;
    }
    const core::Variant chave = core::Variant::fromInteger(codigo);
    Label_Material->setText(nomeOuVazio(
        GetValorCampo(kMaterial, QStringLiteral("Nome"), QStringLiteral("Codigo_Material"), {}, chave)));
    if (Label_Material->text().isEmpty()) {
        widgets::error(this, QStringLiteral("Material Inválido"));
        core::abort();
    }
    const core::Variant familia =
        GetValorCampo(kMaterial, QStringLiteral("Codigo_Familia"), QStringLiteral("Codigo_Material"), {}, chave);
    Edit_Familia->setValue(familia.isNull() ? 0 : familia.toInt());
    MemoGrupo->appendPlainText(nomeOuVazio(
        GetValorCampo(kMaterial, QStringLiteral("Codigo_Grupo"), QStringLiteral("Codigo_Material"), {}, chave)));
    Edit_FamiliaExit();
    MemoGrupoExit();

    // A material fixes its family; the report then filters by material, not by group.
    Edit_Familia->setEnabled(false);
    MemoGrupo->setEnabled(false);
    MemoGrupo->clear();
    DeleteClausulaIn(1);
    b_familia->setEnabled(false);
    b_grupo->setEnabled(false);
}

void TF_Relatorio_Movimentacao::Edit_FamiliaExit()
{
    const int codigo = Edit_Familia->value();
    if (codigo == 0) {
        Label_Familia->setText(kTodos);
        MemoGrupo->clear();
        MemoGrupo->setEnabled(false);
        DeleteClausulaIn(1);
        b_grupo->setEnabled(false);
        Label_Grupo->setText(kTodos);
        return;
    }
    Label_Familia->setText(nomeOuVazio(GetValorCampo(kFamilia, QStringLiteral("Nome"),
                                                     QStringLiteral("Codigo_Familia"), {},
                                                     core::Variant::fromInteger(codigo))));
    if (Label_Familia->text().isEmpty()) {
        widgets::error(this, QStringLiteral("Familia Inválido"));
        core::abort();
    }
    MemoGrupo->setEnabled(true);
    b_grupo->setEnabled(true);
    Label_Grupo->setText(QString());
}

void TF_Relatorio_Movimentacao::Edit_AlmoxarifadoExit()
{
    const int codigo = Edit_Almoxarifado->value();
    if (codigo == 0) {
        Label_Almoxarifado->setText(kTodos);
        return;
    }
    // An unknown warehouse is accepted with an empty name.
    Label_Almoxarifado->setText(nomeOuVazio(GetValorCampo(kAlmoxarifado, QStringLiteral("Nome"),
                                                          QStringLiteral("Codigo_Almoxarifado"), {},
                                                          core::Variant::fromInteger(codigo))));
}

void TF_Relatorio_Movimentacao::MemoGrupoExit()
{
    Label_Grupo->setText(core::trimControl(MemoGrupo->toPlainText()).isEmpty() ? QStringLiteral("<todos>")
                                                                               : QString());
}

QString TF_Relatorio_Movimentacao::gruposSelecionados()
{
    QString texto;
    DeleteClausulaIn(1);
    vlistarTodosGrupos = 1;
    for (const QString& linha : linhasDoMemo(*MemoGrupo)) {
        if (core::trimControl(texto).isEmpty())
            texto = linha;
        else
            texto += QStringLiteral(", ") + linha;
        InsertClausulaIn(1, core::Variant::fromInteger(core::strToInt(linha)));
        vlistarTodosGrupos = 0;
    }
    if (core::trimControl(texto).isEmpty())
        texto = QStringLiteral("- < todos >");
    return texto;
}

void TF_Relatorio_Movimentacao::B_VisualizaClick(QObject* sender)
{
    Imprime_Visualiza(sender);
}

void TF_Relatorio_Movimentacao::B_ImprimeClick(QObject* sender)
{
    Imprime_Visualiza(sender);
}

void TF_Relatorio_Movimentacao::Imprime_Visualiza(QObject* sender)
{
    ppShape2->fill = kCinzaClaro;
    ppShape1->fill = kCinzaClaro;

    ppLabelPeriodo->caption = Edit_Data_Inicial->text() + QStringLiteral(" a ") + Edit_Data_Final->text();
    ppLabelMaterial->caption = Edit_Material->text() + QStringLiteral(" - ") + Label_Material->text() + QStringLiteral(" ");
    ppLabelAlmox->caption = Edit_Almoxarifado->text() + QStringLiteral(" - ") + Label_Almoxarifado->text();
    ppLabelFamilia->caption = Edit_Familia->text() + QStringLiteral(" - ") + Label_Familia->text();
    ppLabelGrupo->caption = gruposSelecionados();

    Q_Relatorio.close();
    const QString operacao = RB_Todos->isChecked()      ? QStringLiteral("T")
                             : RB_Entradas->isChecked() ? QStringLiteral("E")
                                                        : QStringLiteral("S");
    Q_Relatorio.paramByName(QStringLiteral("Operacao")).setString(operacao);
    Q_Relatorio.paramByName(QStringLiteral("Data_Inicial")).setDate(Edit_Data_Inicial->date());
    Q_Relatorio.paramByName(QStringLiteral("Data_Final")).setDate(Edit_Data_Final->date());
    Q_Relatorio.open();

    if (sender == B_Visualiza) {
        visualiza();
        return;
    }
    // The statement stays open until the next run closes it.
    imprime();
}

void TF_Relatorio_Movimentacao::visualiza()
{
    // The preview is released and the statement closed also when an error ends it.
    struct Liberacao {
        TF_Relatorio_Movimentacao& janela;
        ~Liberacao()
        {
            F_Preview->deleteLater();
            janela.Q_Relatorio.close();
        }
    };
    F_Preview = new TF_Preview(this);
    Liberacao liberacao{*this};
    F_Preview->Execute(ppReport1);
}

void TF_Relatorio_Movimentacao::imprime()
{
    reporting::GenerateOptions opcoes;
    opcoes.progress = progresso;
    const reporting::Document documento = reporting::generate(ppReport1, opcoes);
    if (!arquivoPdf.isEmpty())
        reporting::writePdf(documento, arquivoPdf);
    else
        reporting::printWithDialog(documento, this);
}

void TF_Relatorio_Movimentacao::Q_RelatorioBeforeOpen(dbe::Query& sender)
{
    HabilitaTrechosSQL(sender,
                       {QStringLiteral("P_CODIGO_FAMILIA"), QStringLiteral("P_CODIGO_MATERIAL"),
                        QStringLiteral("P_CODIGO_ALMOXARIFADO"), QStringLiteral("P_TODOS_GRUPOS")},
                       false);
    // Each fragment is bound right after it is switched on: switching rebuilds the
    // parameter list, and a parameter that comes back has no value.
    const auto liga = [&sender](const QString& fragmento, const QString& parametro, int valor) {
        HabilitaTrechosSQL(sender, {fragmento}, true);
        sender.paramByName(parametro).setInteger(valor);
    };
    if (Edit_Familia->value() > 0)
        liga(QStringLiteral("P_CODIGO_FAMILIA"), QStringLiteral("Familia"), Edit_Familia->value());
    if (Edit_Almoxarifado->value() > 0)
        liga(QStringLiteral("P_CODIGO_ALMOXARIFADO"), QStringLiteral("Almoxarifado"), Edit_Almoxarifado->value());
    if (Edit_Material->value() > 0)
        liga(QStringLiteral("P_CODIGO_MATERIAL"), QStringLiteral("Material"), Edit_Material->value());
    if (vlistarTodosGrupos == 0)
        liga(QStringLiteral("P_TODOS_GRUPOS"), QStringLiteral("TODOS_GRUPOS"), vlistarTodosGrupos);
}

void TF_Relatorio_Movimentacao::ppReport1BeforePrint()
{
    x = 1;
    periodoDoResumo();
    // The logo is read once per window.
    if (ppImage2->visible && ppImage2Tag == 0) {
        ppImage2Tag = 1;
        if (std::optional<QImage> logotipo = GetLogotipoEmpresa())
            ppImage2->picture = *logotipo;
    }
}

void TF_Relatorio_Movimentacao::ppDetailBand1BeforePrint()
{
    ppShape2->visible = (x == 2);
}

void TF_Relatorio_Movimentacao::ppDetailBand1AfterPrint()
{
    x = (x == 1) ? 2 : 1;
}

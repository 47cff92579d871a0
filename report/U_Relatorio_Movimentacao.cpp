#include "U_Relatorio_Movimentacao.h"

#include "Exporta_Movimentacao.h"
#include "OnExit.h"
#include "Saida_Relatorio.h"
#include "U_Datamodule_Library.h"
#include "U_ORVEK.h"
#include "U_Preview.h"

#include "core/Errors.h"
#include "core/Format.h"
#include "reporting/Devices.h"
#include "widgets/CodeEdit.h"
#include "widgets/DateEdit.h"
#include "widgets/MessageBox.h"

#include <QCheckBox>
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
        style()->drawItemText(&pintor, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(),
                              mostrado(), foregroundRole());
    }

    bool event(QEvent* evento) override
    {
        if (evento->type() == QEvent::ToolTip)
            setToolTip(mostrado() != text() ? text() : QString());
        return QLabel::event(evento);
    }

private:
    QString mostrado() const
    {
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

// A flat lookup button; its picture and its search come with the lookup dialogs.
QToolButton* criaBotaoPesquisa(QWidget* pai, const QString& nome, int esquerda, int topo)
{
    auto* botao = new QToolButton(pai);
    botao->setObjectName(nome);
    botao->setAutoRaise(true);
    botao->setFocusPolicy(Qt::NoFocus);
    botao->setText(QStringLiteral("..."));
    botao->setGeometry(esquerda, topo, 21, 21);
    return botao;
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

}  // namespace

TF_Relatorio_Movimentacao::TF_Relatorio_Movimentacao(QWidget* parent)
    : TF_Print_Form(parent)
{
    setObjectName(QStringLiteral("F_Relatorio_Movimentacao"));
    setWindowTitle(QStringLiteral("Relatório de Movimentação"));
    setFixedSize(484, 273);
    fitToolBand(width());
    criaControles();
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
    MaterialDoCodigo material;
    try {
        material = validaMaterial(codigo);
    } catch (const CriterioInvalido& erro) {
        recusa(Label_Material, erro);
    }
    Label_Material->setText(material.nome);
    Edit_Familia->setValue(material.familia);
    MemoGrupo->appendPlainText(material.grupo);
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
    try {
        Label_Familia->setText(validaFamilia(codigo));
    } catch (const CriterioInvalido& erro) {
        recusa(Label_Familia, erro);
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
    Label_Almoxarifado->setText(nomeAlmoxarifado(codigo));
}

void TF_Relatorio_Movimentacao::MemoGrupoExit()
{
    Label_Grupo->setText(core::trimControl(MemoGrupo->toPlainText()).isEmpty() ? QStringLiteral("<todos>")
                                                                               : QString());
}

void TF_Relatorio_Movimentacao::recusa(QLabel* label, const CriterioInvalido& erro)
{
    label->clear();
    widgets::error(this, erro.message());
    core::abort();
}

QString TF_Relatorio_Movimentacao::gruposSelecionados()
{
    return Relatorio.gruposSelecionados(linhasDoMemo(*MemoGrupo));
}

CriteriosMovimentacao TF_Relatorio_Movimentacao::criterios() const
{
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
    Imprime_Visualiza(sender);
}

void TF_Relatorio_Movimentacao::B_ImprimeClick(QObject* sender)
{
    Imprime_Visualiza(sender);
}

void TF_Relatorio_Movimentacao::Imprime_Visualiza(QObject* sender)
{
    const bool naTela = sender == B_Visualiza;
    // The printer is chosen before any statement runs: a cancel costs nothing.
    QPrinter* impressora = nullptr;
    if (!naTela && arquivoPdf.isEmpty()) {
        if (PrintDialog1().exec() != QDialog::Accepted)
            return;
        impressora = PrintDialog1().printer();
    }
    Relatorio.abre(criterios(),
                   montaCabecalho(Edit_Data_Inicial->text(), Edit_Data_Final->text(), Edit_Material->text(),
                                  Label_Material->text(), Edit_Almoxarifado->text(), Label_Almoxarifado->text(),
                                  Edit_Familia->text(), Label_Familia->text()));
    if (naTela) {
        visualiza();
        return;
    }
    // The statement stays open until the next run closes it.
    imprime(impressora);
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
    // "Salvar como..." writes the report's rows and figures, never over the database.
    F_Preview->VerificaArquivo = [](const QString& arquivo) {
        verificaSaida(arquivo, DataModule_Library->Database1.params().value(QStringLiteral("SERVER NAME")));
    };
    const auto exporta = [this](FormatoSaida formato) {
        return [this, formato](const QString& arquivo) { gravaRelatorio(Relatorio, arquivo, formato); };
    };
    F_Preview->Exportacoes = {{QStringLiteral("Planilha Excel"), QStringLiteral("xlsx"), exporta(FormatoSaida::Xlsx)},
                              {QStringLiteral("CSV (ponto e vírgula)"), QStringLiteral("csv"), exporta(FormatoSaida::Csv)}};
    F_Preview->Execute(ppReport1);
}

void TF_Relatorio_Movimentacao::imprime(QPrinter* impressora)
{
    const reporting::Document documento = Relatorio.gera(progresso);
    if (impressora)
        reporting::printDocument(documento, *impressora);
    else
        reporting::writePdf(documento, arquivoPdf);
}

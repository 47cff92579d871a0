/*
 * Lists the recorded inconsistencies in a grid and prints them. One query feeds both: the grid
 * through QueryModel and the Titulos proxy, the report through Q_Relatorio. The constructor
 * creates the grid and the report layout, opens the query, fills the list and only then fetches
 * the header texts. mostraLista() brings the grid and the count up to date and must follow any
 * reopening of the query; showing the window does that. Printing lays the report out afresh for
 * the chosen printer.
 */
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "U_ORVEK.h"

#include "core/Application.h"
#include "core/Format.h"
#include "reporting/Devices.h"
#include "widgets/DataGrid.h"
#include "widgets/Guard.h"
#include "widgets/QueryModel.h"

#include <QFrame>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>

namespace {

constexpr int kAlturaBanda = 37;   // the toolbar band above the grid
constexpr int kAlturaRodape = 20;  // the grid's footer row

// The position in the array is also the column's position on screen, and campo must match a field
// name of the query.
struct Coluna {
    const char* campo;
    const char* titulo;
    int largura;  // 0: the grid's default
};

// The grid's columns, left to right; the query's other columns are not shown.
constexpr Coluna kColunas[] = {
    {"CODIGO_EMPRESA", "Empresa", 76},
    {"DATA", "Data", 74},
    {"CHAVE", "Chave", 69},
    {"ESPECIE", "Espécie", 126},
    {"DOCUMENTO", "Documento", 146},
    {"DESCRICAO", "Descrição", 0},
};

// Gives the position in kColunas, or -1 for a field the grid hides. Case is ignored because the
// SQL writes its names in lower case and the table here in upper case.
int colunaDoCampo(const QString& campo)
{
    for (int i = 0; i < static_cast<int>(std::size(kColunas)); ++i) {
        if (campo.compare(QLatin1String(kColunas[i].campo), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The query's rows under the grid's headings.
class Titulos : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // The field name is read under the display role whatever role was asked for, since that
        // name identifies the column. Row headers, unlisted fields and other roles then fall
        // through to the source model.
        const QVariant campo = QIdentityProxyModel::headerData(section, orientation, Qt::DisplayRole);
        const int coluna = orientation == Qt::Horizontal ? colunaDoCampo(campo.toString()) : -1;
        if (coluna < 0 || role != Qt::DisplayRole)
            return QIdentityProxyModel::headerData(section, orientation, role);
        // The headings hold accented letters, so they are decoded as UTF-8; the field names are
        // plain ASCII and can be compared as Latin-1.
        return QString::fromUtf8(kColunas[coluna].titulo);
    }
};

}  // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    // The base class leaves the maximise button out; adding to the existing flags keeps its other
    // choices.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(885, 560);

    ToolButton1 = new QFrame(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFrameShape(QFrame::VLine);
    ToolButton1->setFrameShadow(QFrame::Sunken);
    ToolButton1->setGeometry(66, 0, 8, 26);
    // The toolbar is laid out by hand: the Exit button ends at 1 + 65 = 66, the divider takes 8,
    // and this button starts at 74.
    B_Imprime = forms::createSpeedButton(ToolBar1, QStringLiteral("&Imprime"),
                                         QStringLiteral("Imprimir o relatório"), 74, 65);
    B_Imprime->setObjectName(QStringLiteral("B_Imprime"));
    widgets::connectGuarded(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(B_Imprime); });

    // i.* brings the full descricao_erro for the report, while the shortened descricao serves the
    // grid.
    Q_Inconsistencia.setLines({
        QStringLiteral("select i.*,"),
        QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
        QStringLiteral("  from orvek_fis.inconsistencia_contabilizacao i"),
        QStringLiteral("order by i.data,"),
        QStringLiteral("         i.especie"),
        QStringLiteral(" "),
    });
    // The order matters: mostraLista() uses the model, grid and footer created here, and the
    // report needs its labels before it can print.
    criaGrade();
    montaRelatorio();
    // If this throws, construction fails and TF_Erro::processaInconsistencias() still holds a null
    // pointer when it cleans up.
    Q_Inconsistencia.open();
    mostraLista();
    FormCreate(this);
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

void TF_ProcessarContabilizacaoInconsistencia::criaGrade()
{
    modelo_ = new widgets::QueryModel(Q_Inconsistencia, this);
    auto* titulos = new Titulos(this);
    titulos->setSourceModel(modelo_);
    cxGrid1 = new widgets::DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(titulos);
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);  // the description takes the rest
    cxGrid1->verticalHeader()->setDefaultSectionSize(cxGrid1->fontMetrics().height() + 6);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->setWordWrap(false);
    cxGrid1->setAlternatingRowColors(true);

    rodape_ = new QLabel(this);
    rodape_->setObjectName(QStringLiteral("rodape"));
    rodape_->setIndent(4);
    rodape_->setAutoFillBackground(true);
}

// Shows the list as the query now holds it: only the grid's columns, in their order and
// widths, and the count in the footer.
void TF_ProcessarContabilizacaoInconsistencia::mostraLista()
{
    // The model must know the query's current columns before they are hidden, moved or sized
    // below.
    modelo_->refresh();
    QHeaderView* cabecalho = cxGrid1->horizontalHeader();
    // A closed query yields no fields and a count of zero, so the loop is skipped and the footer
    // shows an empty total.
    const QStringList campos = Q_Inconsistencia.active() ? Q_Inconsistencia.fieldNames() : QStringList();
    for (int i = 0; i < campos.size(); ++i) {
        const int coluna = colunaDoCampo(campos[i]);
        cxGrid1->setColumnHidden(i, coluna < 0);
        if (coluna < 0)
            continue;
        // i is the logical index, but moveSection() works on visual positions, which earlier moves
        // may have shifted, so the current one is looked up each time.
        cabecalho->moveSection(cabecalho->visualIndex(i), coluna);
        // The description has width 0 and is left to the header's stretching of the last section.
        if (kColunas[coluna].largura > 0)
            cxGrid1->setColumnWidth(i, kColunas[coluna].largura);
    }
    const int linhas = Q_Inconsistencia.active() ? Q_Inconsistencia.recordCount() : 0;
    rodape_->setText(core::formatFloat(QStringLiteral("Total:,0"), linhas));
}

QString TF_ProcessarContabilizacaoInconsistencia::rodape() const
{
    return rodape_->text();
}

// TF_Erro reopens the query between creating this window and running it, so what the constructor
// loaded may be stale.
void TF_ProcessarContabilizacaoInconsistencia::showEvent(QShowEvent* event)
{
    // The query may have been reopened since the window was created.
    mostraLista();
    TF_Single_Form5::showEvent(event);
}

void TF_ProcessarContabilizacaoInconsistencia::resizeEvent(QResizeEvent* event)
{
    // The constructor resizes the window before the grid exists. Qt holds back a hidden widget's
    // resize event until it is shown, so both children are there by now.
    TF_Single_Form5::resizeEvent(event);
    // At the initial height of 560 the grid gets 560 - 37 - 20 = 503, and the footer starts at
    // 540.
    const int altura = height() - kAlturaBanda - kAlturaRodape;
    cxGrid1->setGeometry(0, kAlturaBanda, width(), altura);
    rodape_->setGeometry(0, kAlturaBanda + altura, width(), kAlturaRodape);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* sender)
{
    // The base window's creation steps ran in its constructor.
    core::Application::instance().guard(sender, [this] {
        // Should this lookup fail, the period is not set either, and both header texts stay empty.
        sEmpresaContabil = GetNomeEmpresa(GetEmpresaAtual().toDouble());
        // Both ends of the period are the server's current date, not a range taken from the rows.
        const QString inicio = core::dateToStr(GetDataHoraServidor().dateOnly());
        sPeriodoContabil = inicio + QStringLiteral(" a ") + core::dateToStr(GetDataHoraServidor().dateOnly());
    });
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*)
{
    // The printer is chosen before the pages are laid out: a cancel costs nothing.
    QPrinter impressora(QPrinter::HighResolution);
    QPrintDialog dialogo(&impressora, this);
    dialogo.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    // The dialog stored the user's choices in impressora, so that same object has to receive the
    // pages.
    reporting::printDocument(reporting::generate(Relatorio), impressora);
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint()
{
    pplbEmpresa->caption = sEmpresaContabil;
    pplbPeriodo->caption = sPeriodoContabil;
}

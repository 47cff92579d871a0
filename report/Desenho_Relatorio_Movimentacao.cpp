// The printed form of the movement report: page, bands and elements, in millimetres.

#include "Relatorio_Movimentacao.h"

#include "ReportDesign.h"
#include "reporting/Elements.h"

namespace {

using reporting::Alignment;
using reporting::Band;

// This is the 210 mm paper width of montaRelatorio less its side margins of 6.35 and 8.0, which
// leaves 195.65. Change it together with the paper size or those margins, or the rules drawn by
// linha no longer span the column.
constexpr double kLargura = 195.65;  // the one column between the margins

// Height of a one-line text of the given size.
double alturaTexto(double pontos)
{
    // The limits are inclusive and a size between two steps takes the taller height, so 7.5 points
    // gets 3.704. Everything above 9 shares 5.821, which here serves the 14-point title; a much
    // larger font would need a step of its own.
    return pontos <= 7 ? 3.175 : pontos <= 8 ? 3.704 : pontos <= 9 ? 3.969 : 5.821;
}

// The box height follows from the font size, so callers give just position and width. The returned
// reference is what montaRelatorio keeps in its members for texts that change later, so the
// element has to stay at its address while the band receives more elements.
reporting::Label& label(Band& banda, const QString& nome, const QString& texto, double esquerda, double topo,
                        double largura, double pontos, bool negrito = false, bool italico = false,
                        Alignment alinhamento = Alignment::Left)
{
    return forms::addLabel(banda, nome, texto, QRectF(esquerda, topo, largura, alturaTexto(pontos)), pontos,
                           negrito, italico, alinhamento);
}

// Works as label does, but the text comes from the named column of the report's data. Alignment
// has no default here, so each caller must choose one, and an empty formato means that no mask is
// given.
reporting::DataText& campo(Band& banda, const QString& nome, const QString& campo, double esquerda,
                           double topo, double largura, double pontos, Alignment alinhamento,
                           const QString& formato = {}, bool negrito = false)
{
    return forms::addField(banda, nome, campo, QRectF(esquerda, topo, largura, alturaTexto(pontos)), pontos,
                           alinhamento, formato, negrito);
}

// Names and descriptions wider than their box are cut with "…": shrinking a long name
// would make it unreadable. Figures and codes keep the default, shrinking, as they are
// never cut.
template <class T>
T& nome(T& texto)
{
    // Only the fit changes and the same element comes back, so the call can wrap label or campo in
    // place and its result can still have its address taken.
    texto.fit = reporting::TextFit::Elide;
    return texto;
}

void linha(Band& banda, const QString& nome, double topo)
{
    banda.add<reporting::Line>(nome, QRectF(0, topo, kLargura, 0.265));
}

// The part of a mask after the semicolon is for negative figures: minus five prints with a minus
// sign under kQuantidade and in parentheses under kValor. Both print two decimals.
const QString kQuantidade = QStringLiteral("#,0.00;-#,0.00");
const QString kValor = QStringLiteral("#,0.00;(#,0.00)");

}  // namespace

// Builds the whole design and fills the member pointers to the elements that change from print to
// print. It must run before a spreadsheet export too, since the constructor of Planilha reads the
// header captions through those pointers without a null test.
void RelatorioMovimentacao::montaRelatorio()
{
    reporting::Report& r = ppReport1;
    r.documentName = QStringLiteral("Relatório");
    r.paperSize = QSizeF(210, 297);
    r.orientation = reporting::Orientation::Portrait;
    r.margins = {6.35, 6.35, 8.0, 6.35};
    // Every campo below names a column of this pipeline, so a column renamed in the statement has
    // to be renamed here and in the list of names in Leitor. The report receives the pipeline's
    // address, so the pipeline must outlive its use.
    r.setData(&ppBDEPipeline1);
    // The callbacks capture this, so the object must stay where it is once the design is built.
    // The exports do not print, so percorre calls ppReport1BeforePrint itself before it reads the
    // first row.
    r.beforePrint = [this] { ppReport1BeforePrint(); };

    // Page header.
    Band& cabecalho = r.pageHeader;
    cabecalho.height = 31.485;
    ppImage2 =
        &cabecalho.add<reporting::Image>(QStringLiteral("ppImage2"), QRectF(0.529, 0.265, 42.863, 14.817));
    // With stretch on and keepAspect off the picture fills its box whatever its own proportions.
    // The box ends at 0.265 + 14.817 = 15.082, just above the rule at 15.610.
    ppImage2->stretch = true;
    ppImage2->center = true;
    ppImage2->keepAspect = false;
    label(cabecalho, QStringLiteral("ppLabel1"), QStringLiteral("Movimentação de Materiais"), 127.000, 9.260,
          67.998, 14, true, false, Alignment::Right);
    linha(cabecalho, QStringLiteral("ppLine4"), 15.610);
    // The criteria form two columns of right-aligned labels. On the left the labels end near
    // 18.256 (8.000 + 10.256) and the values start at 19.315; on the right they end at 113.242 and
    // the values start at 114.036. Rows are 3.175 apart, the height of 7-point text, so a larger
    // font needs a new spacing.
    label(cabecalho, QStringLiteral("ppLabel33"), QStringLiteral("Período:"), 8.000, 16.140, 10.256, 7, true,
          true, Alignment::Right);
    // The caption starts empty, as do the other four criteria values. Planilha copies all five
    // when it is constructed, which is before percorre calls ppReport1BeforePrint, so they must be
    // set by then. The period is not wrapped in nome and so keeps the default fit.
    ppLabelPeriodo =
        &label(cabecalho, QStringLiteral("ppLabelPeriodo"), {}, 19.315, 16.140, 79.904, 7, false, true);
    label(cabecalho, QStringLiteral("ppLabel34"), QStringLiteral("Almoxarifado:"), 1.500, 19.315, 16.757, 7,
          true, true, Alignment::Right);
    ppLabelAlmox =
        &nome(label(cabecalho, QStringLiteral("ppLabelAlmox"), {}, 19.315, 19.315, 79.904, 7, false, true));
    label(cabecalho, QStringLiteral("ppLabel35"), QStringLiteral("Material:"), 8.000, 22.490, 10.256, 7, true,
          true, Alignment::Right);
    ppLabelMaterial = &nome(
        label(cabecalho, QStringLiteral("ppLabelMaterial"), {}, 19.315, 22.490, 79.904, 7, false, true));
    label(cabecalho, QStringLiteral("ppLabel37"), QStringLiteral("Grupo:"), 104.900, 16.140, 8.342, 7, true,
          true, Alignment::Right);
    ppLabelGrupo =
        &nome(label(cabecalho, QStringLiteral("ppLabelGrupo"), {}, 114.036, 16.140, 62.971, 7, false, true));
    label(cabecalho, QStringLiteral("ppLabel36"), QStringLiteral("Família:"), 103.800, 19.315, 9.442, 7, true,
          true, Alignment::Right);
    ppLabelFamilia = &nome(
        label(cabecalho, QStringLiteral("ppLabelFamilia"), {}, 114.036, 19.315, 62.706, 7, false, true));
    linha(cabecalho, QStringLiteral("ppLine1"), 25.929);
    struct Titulo {
        const char* nome;
        const char* texto;
        double esquerda, largura;
        Alignment alinhamento;
    };
    // These titles stand over the fields in colunas further down: left-aligned ones share the
    // field's left edge, right-aligned ones meet its right edge to within about half a millimetre.
    // For Quantidade, 128.811 + 13.800 and 128.059 + 14.552 both give 142.611. Move a title and
    // its field together.
    const Titulo titulos[] = {
        {"ppLabel2", "Data", 0.529, 15.875, Alignment::Left},
        {"ppLabel3", "Op.", 16.933, 5.556, Alignment::Left},
        {"ppLabel4", "Espécie", 23.019, 11.377, Alignment::Left},
        {"ppLabel5", "Documento", 34.925, 17.198, Alignment::Left},
        {"ppLabel6", "Almox.", 52.652, 10.319, Alignment::Left},
        {"ppLabel7", "Origem / Destino", 63.500, 64.294, Alignment::Left},
        {"ppLabel8", "Quantidade", 128.811, 13.800, Alignment::Right},
        {"ppLabel9", "Atual", 156.055, 6.400, Alignment::Right},
        {"ppLabel10", "Unitário", 168.994, 9.600, Alignment::Right},
        {"ppLabel11", "Total", 188.534, 6.200, Alignment::Right},
    };
    // The accented titles are plain char literals, so they must be decoded as UTF-8; QLatin1String
    // would garble "Espécie".
    for (const Titulo& t : titulos)
        label(cabecalho, QString::fromUtf8(t.nome), QString::fromUtf8(t.texto), t.esquerda, 26.723, t.largura,
              7, true, false, t.alinhamento);
    linha(cabecalho, QStringLiteral("ppLine2"), 30.691);

    // Warehouse group.
    reporting::Group& almoxarifado =
        r.addGroup(QStringLiteral("ppGroup1"), QStringLiteral("CODIGO_ALMOXARIFADO"));
    // This group is added before the material group, which nests inside it. percorre repeats that
    // nesting for the exports: a new warehouse also starts a new material, even when the material
    // code stays the same.
    Band& cabAlmox = almoxarifado.header;
    cabAlmox.height = 5.556;
    label(cabAlmox, QStringLiteral("ppLabel14"), QStringLiteral("Almoxarifado:"), 0.529, 0.529, 22.000, 9,
          true);
    campo(cabAlmox, QStringLiteral("ppDBText1"), QStringLiteral("CODIGO_ALMOXARIFADO"), 23.019, 0.529, 10.054,
          8, Alignment::Right);
    nome(campo(cabAlmox, QStringLiteral("ppDBText2"), QStringLiteral("ALMOXARIFADO"), 33.602, 0.529, 146.579,
               8, Alignment::Left));
    linha(cabAlmox, QStringLiteral("ppLine3"), 4.762);
    Band& rodAlmox = almoxarifado.footer;
    rodAlmox.height = 5.292;
    ppShape1 = &rodAlmox.add<reporting::Shape>(QStringLiteral("ppShape1"), QRectF(0, 0, 195.263, 5.292));
    label(rodAlmox, QStringLiteral("ppLabel31"), QStringLiteral("Totais"), 130.969, 0.529, 12.435, 8, true);
    // The totals are columns of the rows themselves, so nothing is summed here. The spreadsheet
    // takes the same two figures from the last row of each warehouse.
    campo(rodAlmox, QStringLiteral("ppDBText16"), QStringLiteral("TOTAL_QUANTIDADE"), 140.000, 0.529, 21.661,
          8, Alignment::Right, kQuantidade, true);
    campo(rodAlmox, QStringLiteral("ppDBText17"), QStringLiteral("TOTAL_NOTAS"), 162.500, 0.529, 31.175, 8,
          Alignment::Right, kValor, true);

    // Material group; its footer is the per-material summary.
    reporting::Group& material = r.addGroup(QStringLiteral("ppGroup2"), QStringLiteral("CODIGO_MATERIAL"));
    Band& cabMaterial = material.header;
    cabMaterial.height = 5.556;
    label(cabMaterial, QStringLiteral("ppLabel15"), QStringLiteral("Material:"), 0.529, 0.529, 13.081, 9,
          true);
    campo(cabMaterial, QStringLiteral("ppDBText3"), QStringLiteral("CODIGO_MATERIAL"), 14.817, 0.529, 13.229,
          8, Alignment::Right);
    nome(campo(cabMaterial, QStringLiteral("ppDBText4"), QStringLiteral("NOME"), 28.575, 0.529, 101.900, 8,
               Alignment::Left));
    label(cabMaterial, QStringLiteral("ppLabel38"), QStringLiteral("Und:"), 131.000, 0.529, 7.500, 9, true);
    campo(cabMaterial, QStringLiteral("ppDBText18"), QStringLiteral("CODIGO_UNIDADE_MEDIDA"), 138.800, 0.529,
          6.600, 8, Alignment::Center);
    label(cabMaterial, QStringLiteral("ppLabel16"), QStringLiteral("Saldo Anterior:"), 146.050, 0.529, 23.200,
          9, true);
    campo(cabMaterial, QStringLiteral("ppDBText5"), QStringLiteral("ESTOQUE_ANTERIOR"), 169.863, 0.529,
          21.167, 8, Alignment::Left, kQuantidade);
    linha(cabMaterial, QStringLiteral("ppLine6"), 5.027);

    Band& resumo = material.footer;
    resumo.height = 15.875;
    // The footer's figures are plain labels, not data fields, so they do not follow the rows by
    // themselves. This hook runs before the band prints and is the point at which they can be set
    // for the material just ended.
    resumo.beforePrint = [this] { ppGroupFooterBand2BeforePrint(); };
    linha(resumo, QStringLiteral("ppLine5"), 0);
    label(resumo, QStringLiteral("ppLabel17"), QStringLiteral("Saldo Anterior"), 98.425, 1.588, 20.902, 8,
          true);
    label(resumo, QStringLiteral("ppLabel18"), QStringLiteral("Entradas"), 130.969, 1.588, 12.965, 8, true);
    label(resumo, QStringLiteral("ppLabel19"), QStringLiteral("Saídas"), 155.575, 1.588, 10.054, 8, true);
    label(resumo, QStringLiteral("ppLabel20"), QStringLiteral("Saldo Atual"), 177.007, 1.588, 16.669, 8,
          true);
    label(resumo, QStringLiteral("ppLabel21"), QStringLiteral("Quantidade"), 76.200, 5.821, 16.669, 8, true);
    label(resumo, QStringLiteral("ppLabel22"), QStringLiteral("Valor"), 75.406, 10.583, 17.463, 8, true,
          false, Alignment::Right);
    // Each figure starts as "0,00", which is what prints if its caption is never changed. The
    // lambda returns a pointer so that the label can be kept in a member.
    const auto figura = [&resumo](const QString& nome, double esquerda, double topo, double largura) {
        return &label(resumo, nome, QStringLiteral("0,00"), esquerda, topo, largura, 8, false, false,
                      Alignment::Right);
    };
    // The first four labels are the quantity row and the next four the value row, each in the
    // order previous balance, entries, exits, current balance. linhaDoResumo writes the sheet's
    // summary in that order too.
    ppLabel23 = figura(QStringLiteral("ppLabel23"), 93.500, 5.821, 25.827);
    ppLabel24 = figura(QStringLiteral("ppLabel24"), 120.000, 5.821, 24.198);
    ppLabel25 = figura(QStringLiteral("ppLabel25"), 145.000, 5.821, 21.688);
    ppLabel26 = figura(QStringLiteral("ppLabel26"), 167.500, 5.821, 25.911);
    ppLabel27 = figura(QStringLiteral("ppLabel27"), 93.500, 10.583, 25.827);
    ppLabel28 = figura(QStringLiteral("ppLabel28"), 120.000, 10.583, 24.198);
    ppLabel29 = figura(QStringLiteral("ppLabel29"), 145.000, 10.583, 21.688);
    ppLabel30 = figura(QStringLiteral("ppLabel30"), 167.500, 10.583, 25.911);

    // Detail: one row per movement, every second one shaded.
    Band& detalhe = r.detail;
    detalhe.name = QStringLiteral("ppDetailBand1");
    detalhe.height = 3.440;
    detalhe.stretch = true;
    detalhe.beforePrint = [this] { ppDetailBand1BeforePrint(); };
    detalhe.afterPrint = [this] { ppDetailBand1AfterPrint(); };
    // The shape is kept in a member so that code outside this method can reach it for each row.
    ppShape2 = &detalhe.add<reporting::Shape>(QStringLiteral("ppShape2"), QRectF(0.529, 0, 195.792, 3.704));
    struct Coluna {
        const char* nome;
        const char* campo;
        const char* formato;
        Alignment alinhamento;
        double esquerda, largura;
        // Rows of the table that leave out the last value get Shrink from this default; only
        // ORIGEM, a free text, asks for Elide.
        reporting::TextFit ajuste = reporting::TextFit::Shrink;
    };
    // The decimals of these masks are repeated in Csv::movimento and Planilha::movimento: three
    // for the unit price, two for the other figures. Change them in all three places, or the
    // exported figures stop matching the print.
    const Coluna colunas[] = {
        {"ppDBText6", "DATA_SALDO", "dd/mm/yyyy", Alignment::Left, 0.529, 15.875},
        {"ppDBText7", "OPERACAO", "", Alignment::Left, 16.933, 5.556},
        {"ppDBText8", "ESPECIE", "", Alignment::Left, 23.019, 11.377},
        {"ppDBText9", "DOCUMENTO", "", Alignment::Left, 34.925, 17.198},
        {"ppDBText10", "CODIGO_ALMOXARIFADO", "", Alignment::Left, 52.652, 10.319},
        {"ppDBText11", "ORIGEM", "", Alignment::Left, 63.500, 64.294, reporting::TextFit::Elide},
        {"ppDBText12", "QUANTIDADE", "#,0.00;-#,0.00", Alignment::Right, 128.059, 14.552},
        {"ppDBText13", "ESTOQUE_ATUAL", "#,0.00;-#,0.00", Alignment::Right, 143.140, 19.050},
        {"ppDBText14", "VALOR_UNITARIO", "#,0.000;(#,0.000)", Alignment::Right, 162.719, 15.875},
        {"ppDBText15", "TOTAL", "#,0.00;-#,0.00", Alignment::Right, 179.123, 16.140},
    };
    // The fit is assigned through the reference that campo returns, after the element has been
    // created, because campo has no parameter for it.
    for (const Coluna& c : colunas)
        campo(detalhe, QString::fromUtf8(c.nome), QString::fromUtf8(c.campo), c.esquerda, 0, c.largura, 7,
              c.alinhamento, QString::fromUtf8(c.formato))
            .fit = c.ajuste;

    // Summary: the stock value at the end of the period.
    Band& sumario = r.summary;
    sumario.name = QStringLiteral("ppSummaryBand1");
    sumario.height = 7.408;
    linha(sumario, QStringLiteral("ppLine7"), 1.588);
    label(sumario, QStringLiteral("ppLabel12"), QStringLiteral("Valor Total"), 1.323, 2.646, 17.727, 8, true);
    // The value comes from a column of the rows, so there is no figure without a movement. The
    // spreadsheet handles that case by writing the label alone.
    campo(sumario, QStringLiteral("ppDBText19"), QStringLiteral("VALOR_TOTAL_ESTOQUE"), 170.000, 2.646,
          24.152, 8, Alignment::Right, kValor, true);
    linha(sumario, QStringLiteral("ppLine8"), 6.879);

    // Page footer.
    Band& rodape = r.pageFooter;
    rodape.name = QStringLiteral("ppFooterBand1");
    rodape.height = 5.292;
    linha(rodape, QStringLiteral("ppLine9"), 0);
    label(rodape, QStringLiteral("ppLabel13"), QStringLiteral("ORVEK - Sistemas Corporativos"), 1.323, 0.794,
          41.000, 8);
    label(rodape, QStringLiteral("ppLabel32"), QStringLiteral("Emissão"), 123.000, 0.794, 11.000, 8);
    auto& emissao = rodape.add<reporting::SystemVariable>(QStringLiteral("ppSystemVariable1"),
                                                          QRectF(135.000, 0.794, 26.500, alturaTexto(8)));
    emissao.kind = reporting::SystemVariable::Kind::PrintDateTime;
    // In this mask nn stands for minutes, because mm is already the month.
    emissao.displayFormat = QStringLiteral("dd/mm/yyyy hh:nn:ss");
    emissao.font = reporting::makeFont(8);
    // The box ends at 163.650 + 32.000 = 195.650, exactly kLargura. The print time ends at
    // 161.500, which leaves about 2 mm between the two.
    auto& pagina = rodape.add<reporting::SystemVariable>(QStringLiteral("ppSystemVariable2"),
                                                         QRectF(163.650, 0.794, 32.000, alturaTexto(8)));
    // The text includes the total number of pages, which is known only once the whole report has
    // been laid out.
    pagina.kind = reporting::SystemVariable::Kind::PageNofM;
    pagina.alignment = Alignment::Right;  // grows leftwards, towards the free room
    // System variables do not go through label, so font and height are set separately; the 8 here
    // must match the one given to alturaTexto.
    pagina.font = reporting::makeFont(8);
}

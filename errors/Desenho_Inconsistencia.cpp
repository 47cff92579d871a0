// The printed list of accounting inconsistencies: page, bands and elements, in millimetres.

#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "ReportDesign.h"
#include "reporting/Elements.h"

namespace {

using forms::addField;
using forms::addLabel;
using reporting::Alignment;
using reporting::Band;

// Shared by the two header rules around the headings, the rule under the title and the footer
// rule, so one change here moves the right end of them all.
constexpr double kLargura = 202.142;  // the rules span the printable width

void linha(Band& banda, const QString& nome, QRectF caixa)
{
    banda.add<reporting::Line>(nome, caixa);
}

// A column heading of the header band: 8 pt at the headings' row.
void titulo(Band& banda, const QString& nome, const QString& texto, double esquerda, double largura)
{
    // The row runs from 33.338 to 33.338 + 3.704 = 37.042, between the rules at 32.808 and 37.306.
    // Moving it means moving those rules too.
    addLabel(banda, nome, texto, QRectF(esquerda, 33.338, largura, 3.704), 8);
}

// A text the report fills in as it prints (the date, the page number): 9 pt.
reporting::SystemVariable& variavel(Band& banda, const QString& nome, reporting::SystemVariable::Kind tipo,
                                    const QRectF& caixa)
{
    // Bound by reference so that kind and font are set on the element the band holds. The same
    // reference is returned, which lets a caller adjust it further, as the page number does with
    // its alignment.
    auto& v = banda.add<reporting::SystemVariable>(nome, caixa);
    v.kind = tipo;
    v.font = reporting::makeFont(9);
    return v;
}

// A field of the detail band: 8 pt on the band's single line.
void campo(Band& banda, const QString& nome, const QString& field, double esquerda, double largura,
           Alignment alinhamento)
{
    // The height equals that of the detail band, so a field fills the band from top to bottom.
    addField(banda, nome, field, QRectF(esquerda, 0, largura, 3.704), 8, alinhamento);
}

}  // namespace

// Builds the whole layout once, from the window's constructor. It must run before any printing,
// because RelatorioBeforePrint() dereferences the two label pointers set here.
void TF_ProcessarContabilizacaoInconsistencia::montaRelatorio()
{
    reporting::Report& r = Relatorio;
    r.documentName = QStringLiteral("Relação Inconsistências Contabilização");
    r.paperSize = QSizeF(210.079, 296.863);
    r.orientation = reporting::Orientation::Portrait;
    r.margins = {6.35, 19.05, 6.35, 6.35};
    // Q_Relatorio wraps the query behind the grid, so paper and screen list the same rows. The
    // report is given the address of a member declared before Relatorio, which is therefore
    // destroyed after it.
    r.setData(&Q_Relatorio);
    // The header texts are fetched only after this layout is built, so they are copied into the
    // labels at print time rather than here.
    r.beforePrint = [this] { RelatorioBeforePrint(); };

    Band& cabecalho = r.pageHeader;
    cabecalho.height = 38.1;
    addLabel(cabecalho, QStringLiteral("ppLabel1"), QStringLiteral("Relação Inconsistências Contabilização"),
             QRectF(99.748, 11.377, 97.102, 5.821), 14, true, false, Alignment::Right);
    linha(cabecalho, QStringLiteral("ppLine1"), QRectF(0.265, 18.256, kLargura, 1.058));
    addLabel(cabecalho, QStringLiteral("ppLabel2"), QStringLiteral("Empresa:"),
             QRectF(0.794, 20.638, 14.023, 3.969), 9, false, true);
    // The address is kept because the caption is a placeholder: RelatorioBeforePrint() replaces
    // the dash with the company's name, and does the same for the period below.
    pplbEmpresa = &addLabel(cabecalho, QStringLiteral("pplbEmpresa"), QStringLiteral("-"),
                            QRectF(15.610, 20.638, 113.242, 3.969), 9, false, true);
    addLabel(cabecalho, QStringLiteral("ppLabel3"), QStringLiteral("Período:"),
             QRectF(2.117, 25.400, 12.700, 3.969), 9, false, true);
    pplbPeriodo = &addLabel(cabecalho, QStringLiteral("pplbPeriodo"), QStringLiteral("-"),
                            QRectF(15.610, 25.400, 67.733, 3.969), 9, false, true);
    linha(cabecalho, QStringLiteral("ppLine2"), QRectF(0, 32.808, kLargura, 0.265));
    titulo(cabecalho, QStringLiteral("ppLabel5"), QStringLiteral("Empresa"), 0.794, 11.113);
    titulo(cabecalho, QStringLiteral("ppLabel4"), QStringLiteral("Data"), 13.229, 5.821);
    // This heading ends at 40.217 + 8.202 = 48.419, exactly where its right-aligned field ends in
    // the detail band (30.956 + 17.463), so heading and values share a right edge.
    titulo(cabecalho, QStringLiteral("ppLabel8"), QStringLiteral("Chave"), 40.217, 8.202);
    titulo(cabecalho, QStringLiteral("ppLabel6"), QStringLiteral("Espécie"), 49.477, 10.054);
    titulo(cabecalho, QStringLiteral("ppLabel7"), QStringLiteral("Documento"), 86.519, 14.288);
    titulo(cabecalho, QStringLiteral("ppLabel9"), QStringLiteral("Descrição"), 107.950, 12.965);
    linha(cabecalho, QStringLiteral("ppLine3"), QRectF(0, 37.306, kLargura, 0.265));

    Band& detalhe = r.detail;
    detalhe.height = 3.704;
    // One text line is only the starting height; the description memo below can hold more text
    // than fits on it.
    detalhe.stretch = true;
    campo(detalhe, QStringLiteral("ppDBText5"), QStringLiteral("CODIGO_EMPRESA"), 0.529, 11.113,
          Alignment::Right);
    campo(detalhe, QStringLiteral("ppDBText4"), QStringLiteral("DATA"), 13.229, 16.933, Alignment::Left);
    campo(detalhe, QStringLiteral("ppDBText8"), QStringLiteral("CHAVE"), 30.956, 17.463, Alignment::Right);
    campo(detalhe, QStringLiteral("ppDBText6"), QStringLiteral("ESPECIE"), 49.213, 35.983, Alignment::Left);
    campo(detalhe, QStringLiteral("ppDBText12"), QStringLiteral("DOCUMENTO"), 86.519, 20.638,
          Alignment::Left);
    auto& descricao =
        detalhe.add<reporting::Memo>(QStringLiteral("ppDBMemo1"), QRectF(107.950, 0, 85.461, 3.704));
    // Takes the full error text. The grid shows DESCRICAO instead, which the query cuts to 250
    // characters.
    descricao.field = QStringLiteral("DESCRICAO_ERRO");
    descricao.font = reporting::makeFont(8);

    Band& rodape = r.pageFooter;
    rodape.height = 5.027;
    linha(rodape, QStringLiteral("ppLine6"), QRectF(0, 0, kLargura, 1.058));
    addLabel(rodape, QStringLiteral("ppLabel28"), QStringLiteral("Orvek - Sistemas Corporativos - RB"),
             QRectF(0, 0.529, 52.652, 3.969), 9);
    addLabel(rodape, QStringLiteral("ppLabel29"), QStringLiteral("Emissão:"),
             QRectF(138.377, 0.529, 14.023, 3.969), 9);
    variavel(rodape, QStringLiteral("ppSystemVariable5"), reporting::SystemVariable::Kind::PrintDate,
             QRectF(153.723, 0.529, 16.404, 3.969));
    addLabel(rodape, QStringLiteral("ppLabel30"), QStringLiteral("Pag.:"),
             QRectF(178.859, 0.529, 7.408, 3.969), 9);
    // The box is narrow, so right alignment fixes the last digit at 194.998 + 1.852 = 196.850, the
    // same right edge as the report title (99.748 + 97.102).
    variavel(rodape, QStringLiteral("ppSystemVariable6"), reporting::SystemVariable::Kind::PageNumber,
             QRectF(194.998, 0.529, 1.852, 3.969))
        .alignment = Alignment::Right;
}

#include "Relatorio_Movimentacao.h"

#include "Instrucoes.h"
#include "U_ORVEK.h"

#include "core/Format.h"
#include "reporting/Devices.h"
#include "reporting/Elements.h"

namespace {

const QColor kCinzaClaro(235, 235, 235);

}  // namespace

RelatorioMovimentacao::RelatorioMovimentacao()
{
    Q_Relatorio.setText(sql_Q_Movimentos());
    // The layout reads each row once; a year of movements must not sit in memory.
    Q_Relatorio.setUniDirectional(true);
    Q_Relatorio.beforeOpen = [this](dbe::Query& sender) { Q_RelatorioBeforeOpen(sender); };
    preparaResumo();
    montaRelatorio();
}

void RelatorioMovimentacao::abre(const CriteriosMovimentacao& c, const CabecalhoMovimentacao& cabecalho)
{
    ppShape2->fill = kCinzaClaro;
    ppShape1->fill = kCinzaClaro;

    ppLabelPeriodo->caption = cabecalho.periodo;
    ppLabelMaterial->caption = cabecalho.material;
    ppLabelAlmox->caption = cabecalho.almoxarifado;
    ppLabelFamilia->caption = cabecalho.familia;
    ppLabelGrupo->caption = gruposSelecionados(c.grupos);

    Q_Relatorio.close();
    criterios = c;
    Q_Relatorio.paramByName(QStringLiteral("Operacao")).setString(c.operacao);
    Q_Relatorio.paramByName(QStringLiteral("Data_Inicial")).setDate(c.dataInicial);
    Q_Relatorio.paramByName(QStringLiteral("Data_Final")).setDate(c.dataFinal);
    Q_Relatorio.open();
}

reporting::Document RelatorioMovimentacao::gera(const std::function<void(int pagina)>& progresso)
{
    return reporting::generate(ppReport1, {.printTime = {}, .progress = progresso});
}

void RelatorioMovimentacao::gravaPdf(const QString& arquivo, const std::function<void(int pagina)>& progresso)
{
    reporting::generatePdf(ppReport1, arquivo, {.printTime = {}, .progress = progresso});
}

QString RelatorioMovimentacao::gruposSelecionados(const QStringList& linhas)
{
    QString texto;
    DeleteClausulaIn(1);
    vlistarTodosGrupos = 1;
    for (const QString& linha : linhas) {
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

void RelatorioMovimentacao::Q_RelatorioBeforeOpen(dbe::Query& sender)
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
    if (criterios.familia > 0)
        liga(QStringLiteral("P_CODIGO_FAMILIA"), QStringLiteral("Familia"), criterios.familia);
    if (criterios.almoxarifado > 0)
        liga(QStringLiteral("P_CODIGO_ALMOXARIFADO"), QStringLiteral("Almoxarifado"), criterios.almoxarifado);
    if (criterios.material > 0)
        liga(QStringLiteral("P_CODIGO_MATERIAL"), QStringLiteral("Material"), criterios.material);
    if (vlistarTodosGrupos == 0)
        liga(QStringLiteral("P_TODOS_GRUPOS"), QStringLiteral("TODOS_GRUPOS"), vlistarTodosGrupos);
}

void RelatorioMovimentacao::ppReport1BeforePrint()
{
    x = 1;
    iniciaResumos();
    // The logo is read once per report object.
    if (ppImage2->visible && ppImage2Tag == 0) {
        ppImage2Tag = 1;
        if (std::optional<QImage> logotipo = GetLogotipoEmpresa())
            ppImage2->picture = *logotipo;
    }
}

void RelatorioMovimentacao::ppDetailBand1BeforePrint()
{
    ppShape2->visible = (x == 2);
}

void RelatorioMovimentacao::ppDetailBand1AfterPrint()
{
    x = (x == 1) ? 2 : 1;
}

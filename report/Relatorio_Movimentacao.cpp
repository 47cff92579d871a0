/*
 * Turns a set of criteria into an open statement and lays it out as a report. abre() comes first:
 * it fills the header, binds the parameters and opens Q_Relatorio, whose beforeOpen handler fits
 * the optional fragments to the criteria. gera() or gravaPdf() then draws the rows, while the
 * print handlers reset the run and alternate the shading. On a remote server the rows go on from
 * Q_Relatorio to Q_Restante, opened midway from the group kept in aposGrupo. The handlers read
 * criterios, porGrupo and vlistarTodosGrupos as a statement opens, so these are set before it.
 */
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
    Q_Restante.setText(sql_Q_Movimentos());
    // The layout reads each row once; a year of movements must not sit in memory.
    Q_Relatorio.setUniDirectional(true);
    Q_Restante.setUniDirectional(true);
    Q_Relatorio.beforeOpen = [this](dbe::Query& sender) { Q_RelatorioBeforeOpen(sender); };
    Q_Restante.beforeOpen = [this](dbe::Query& sender) {
        Q_RelatorioBeforeOpen(sender);
        // Comes after the shared handler, which has just switched this fragment off; its
        // parameters are bound last, once the fragment is in the statement.
        HabilitaTrechosSQL(sender, {QStringLiteral("P_APOS_GRUPO")}, true);
        sender.paramByName(QStringLiteral("APOS_ALMOXARIFADO")).setInteger(aposGrupo.almoxarifado);
        sender.paramByName(QStringLiteral("APOS_NOME")).setString(aposGrupo.nome);
        sender.paramByName(QStringLiteral("APOS_MATERIAL")).setInteger(aposGrupo.material);
    };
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
    // Also sets vlistarTodosGrupos and the value list, which the opening below depends on.
    ppLabelGrupo->caption = gruposSelecionados(c.grupos);

    fecha();
    criterios = c;
    // A server in process (SQLite) merges the branches in order as they stream; a remote
    // one would sort the period before the first row.
    porGrupo = !Q_Relatorio.serverInProcess();
    // The movements' statement is placed inside the group-by-group one, so both carry the same
    // fragments and parameters. The text is set before the parameters are bound.
    Q_Relatorio.setText(porGrupo ? sql_Q_Movimentos_Por_Grupo().arg(sql_Q_Movimentos()) : sql_Q_Movimentos());
    for (dbe::Query* q : {&Q_Relatorio, &Q_Restante}) {
        q->paramByName(QStringLiteral("Operacao")).setString(c.operacao);
        q->paramByName(QStringLiteral("Data_Inicial")).setDate(c.dataInicial);
        q->paramByName(QStringLiteral("Data_Final")).setDate(c.dataFinal);
    }
    // Left empty for a server in process, which also turns off the continuation of an earlier run.
    MovimentosEmOrdem::Continuacao continuacao;
    if (porGrupo)
        continuacao = {linhasDoInicio,
                       [this](int almoxarifado, const QString& nome, int material) -> dbe::Query& {
                           // Stored before open(), whose handler binds it. The close() lets a
                           // second run over the same report open the statement again from its own
                           // group.
                           aposGrupo = {almoxarifado, nome, material};
                           Q_Restante.close();
                           Q_Restante.open();
                           return Q_Restante;
                       }};
    movimentos.continuaEm(std::move(continuacao));
    Q_Relatorio.open();
}

void RelatorioMovimentacao::fecha()
{
    Q_Relatorio.close();
    Q_Restante.close();
}

// Needs abre() to have run, since it opens nothing itself.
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

// Shared by Q_Relatorio, Q_Restante and Q_Resumos, so the three select by the same criteria. Every
// optional fragment goes off first, because the text may still carry those of the last opening.
void RelatorioMovimentacao::Q_RelatorioBeforeOpen(dbe::Query& sender)
{
    HabilitaTrechosSQL(sender,
                       {QStringLiteral("P_CODIGO_FAMILIA"), QStringLiteral("P_CODIGO_MATERIAL"),
                        QStringLiteral("P_CODIGO_ALMOXARIFADO"), QStringLiteral("P_TODOS_GRUPOS"),
                        QStringLiteral("P_GRUPO"), QStringLiteral("P_APOS_GRUPO")},
                       false);
    // Only the group-by-group statement takes this fragment; the other two read many groups at
    // once.
    if (porGrupo && &sender == &Q_Relatorio)
        HabilitaTrechosSQL(sender, {QStringLiteral("P_GRUPO")}, true);
    // Each fragment is bound right after it is switched on: switching rebuilds the
    // parameter list, and a parameter that comes back has no value.
    const auto liga = [&sender](const QString& fragmento, const QString& parametro, int valor) {
        HabilitaTrechosSQL(sender, {fragmento}, true);
        sender.paramByName(parametro).setInteger(valor);
    };
    // A code of 0 or less means no filter: with family 0 and material 42, only the material's
    // fragment goes on, bound to 42.
    if (criterios.familia > 0)
        liga(QStringLiteral("P_CODIGO_FAMILIA"), QStringLiteral("Familia"), criterios.familia);
    if (criterios.almoxarifado > 0)
        liga(QStringLiteral("P_CODIGO_ALMOXARIFADO"), QStringLiteral("Almoxarifado"), criterios.almoxarifado);
    if (criterios.material > 0)
        liga(QStringLiteral("P_CODIGO_MATERIAL"), QStringLiteral("Material"), criterios.material);
    // The fragment is on only when groups were chosen, so the value bound is 0.
    if (vlistarTodosGrupos == 0)
        liga(QStringLiteral("P_TODOS_GRUPOS"), QStringLiteral("TODOS_GRUPOS"), vlistarTodosGrupos);
}

void RelatorioMovimentacao::ppReport1BeforePrint()
{
    // Each run starts unshaded whatever row the last one ended on, and iniciaResumos() drops the
    // last run's figures and binds the new period before a group asks for them.
    x = 1;
    iniciaResumos();
    // The logo is read once per report object.
    if (ppImage2->visible && ppImage2Tag == 0) {
        // Marked before the read, so a company without a logo is not looked up again on the next
        // run.
        ppImage2Tag = 1;
        if (std::optional<QImage> logotipo = GetLogotipoEmpresa())
            ppImage2->picture = *logotipo;
    }
}

void RelatorioMovimentacao::ppDetailBand1BeforePrint()
{
    // The first row prints with x at 1 and the second with 2, so rows 2, 4 and 6 are shaded.
    ppShape2->visible = (x == 2);
}

void RelatorioMovimentacao::ppDetailBand1AfterPrint()
{
    // Changes only after the row has printed, so the phase holds for the whole band.
    x = (x == 1) ? 2 : 1;
}

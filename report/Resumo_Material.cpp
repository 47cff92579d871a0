// The summary that closes every material group: balance before the period, entries,
// exits and current balance, in quantity and value.

#include "Relatorio_Movimentacao.h"

#include "Instrucoes.h"

#include "core/Format.h"
#include "reporting/Elements.h"

namespace {

QString figura(const core::Decimal& valor)
{
    return core::formatFloat(QStringLiteral("##,###,###,##0.00"), figuraImpressa(valor));
}

// A column of a summary statement, exactly.
core::Decimal coluna(dbe::Query& q, const char* nome)
{
    return decimalDoCampo(q.fieldByName(QLatin1String(nome)));
}

}  // namespace

double figuraImpressa(const core::Decimal& figura)
{
    return figura.rounded(2).toDouble();
}

void RelatorioMovimentacao::preparaResumo()
{
    Q_Saldo_Anterior.setText(sql_Q_Saldo_Anterior());
    Q_Saldo_Atual.setText(sql_Q_Saldo_Atual());
    Q_Entradas.setText(sql_Q_Entradas());
    Q_Saidas.setText(sql_Q_Saidas());
    Q_Resumos.setText(sql_Q_Resumos());
    // The groups are the report's: the same criteria narrow both statements.
    Q_Resumos.beforeOpen = [this](dbe::Query& sender) { Q_RelatorioBeforeOpen(sender); };
}

// The period is the same for every group of a run: bound once, before the first group.
// On a remote server every group's figures are later fetched at once: one round trip for
// the report instead of one a group, which cost more than the rest of the report.
void RelatorioMovimentacao::iniciaResumos()
{
    const core::DateTime inicio = criterios.dataInicial;
    const core::DateTime fim = criterios.dataFinal;
    Q_Saldo_Anterior.paramByName(QStringLiteral("data")).setDate(inicio);
    Q_Saldo_Atual.paramByName(QStringLiteral("data")).setDate(fim);
    for (dbe::Query* q : {&Q_Entradas, &Q_Saidas}) {
        q->paramByName(QStringLiteral("data_inicial")).setDate(inicio);
        q->paramByName(QStringLiteral("data_final")).setDate(fim);
    }
    resumosDaExecucao.clear();
    resumosEmBloco = !Q_Resumos.serverInProcess();
}

// Ticked: the server's stock and average cost at the last day; otherwise the balance
// carried through the period's movements. A negative value shows as 0. saldoAtual holds
// ESTOQUE_ATUAL, VALOR_ATUAL, null when the stock has no value, and its cost CUSTO_ATUAL.
FigurasResumo RelatorioMovimentacao::fechaResumo(FigurasResumo f, dbe::Query& saldoAtual) const
{
    f.estoqueFinal = coluna(saldoAtual, "ESTOQUE_ATUAL");
    if (!saldoAtual.fieldByName(QStringLiteral("VALOR_ATUAL")).isNull())
        f.custoFinal = coluna(saldoAtual, "CUSTO_ATUAL");
    f.quantidadeAtual = f.quantidadeAnterior + f.quantidadeEntradas - f.quantidadeSaidas;
    f.valorAtual = f.valorAnterior + f.valorEntradas - f.valorSaidas;
    if (criterios.custoMedio) {
        f.quantidadeAtual = f.estoqueFinal;
        f.valorAtual = valorDoEstoque({{}, f.estoqueFinal, f.custoFinal}).value_or(core::Decimal{});
    }
    if (f.valorAtual.sign() < 0)
        f.valorAtual = {};
    return f;
}

FigurasResumo RelatorioMovimentacao::resumo(int material, int almoxarifado, double empresa)
{
    // The four statements keep their preparation between groups and go to the server
    // together.
    const std::initializer_list<dbe::Query*> instrucoes{&Q_Saldo_Anterior, &Q_Saldo_Atual, &Q_Entradas,
                                                        &Q_Saidas};
    for (dbe::Query* q : instrucoes) {
        q->close();
        q->paramByName(QStringLiteral("material")).setInteger(material);
        q->paramByName(QStringLiteral("almoxarifado")).setInteger(almoxarifado);
    }
    Q_Saldo_Anterior.paramByName(QStringLiteral("codigo_empresa")).setFloat(empresa);
    Q_Saldo_Atual.paramByName(QStringLiteral("codigo_empresa")).setFloat(empresa);
    dbe::openTogether(instrucoes);

    FigurasResumo f;
    f.quantidadeAnterior = coluna(Q_Saldo_Anterior, "ESTOQUE_ANTERIOR");
    f.valorAnterior = coluna(Q_Saldo_Anterior, "VALOR_ANTERIOR");
    f.quantidadeEntradas = coluna(Q_Entradas, "QUANTIDADE");
    f.valorEntradas = coluna(Q_Entradas, "VALOR_TOTAL");
    f.quantidadeSaidas = coluna(Q_Saidas, "QUANTIDADE");
    f.valorSaidas = coluna(Q_Saidas, "VALOR_TOTAL");
    return fechaResumo(f, Q_Saldo_Atual);
}

// Q_Resumos gives the four statements' columns for every warehouse, material and company
// with a movement the report lists: the figures of each group are those of resumo().
std::map<RelatorioMovimentacao::ChaveResumo, FigurasResumo> RelatorioMovimentacao::resumos()
{
    Q_Resumos.close();
    Q_Resumos.paramByName(QStringLiteral("Operacao")).setString(criterios.operacao);
    Q_Resumos.paramByName(QStringLiteral("Data_Inicial")).setDate(criterios.dataInicial);
    Q_Resumos.paramByName(QStringLiteral("Data_Final")).setDate(criterios.dataFinal);
    Q_Resumos.open();
    std::map<ChaveResumo, FigurasResumo> figuras;
    for (; !Q_Resumos.eof(); Q_Resumos.next()) {
        FigurasResumo f;
        f.quantidadeAnterior = coluna(Q_Resumos, "ESTOQUE_ANTERIOR");
        f.valorAnterior = coluna(Q_Resumos, "VALOR_ANTERIOR");
        f.quantidadeEntradas = coluna(Q_Resumos, "QUANTIDADE_ENTRADAS");
        f.valorEntradas = coluna(Q_Resumos, "VALOR_ENTRADAS");
        f.quantidadeSaidas = coluna(Q_Resumos, "QUANTIDADE_SAIDAS");
        f.valorSaidas = coluna(Q_Resumos, "VALOR_SAIDAS");
        const ChaveResumo chave{Q_Resumos.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asInteger(),
                                Q_Resumos.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asInteger(),
                                Q_Resumos.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat()};
        figuras[chave] = fechaResumo(f, Q_Resumos);
    }
    Q_Resumos.close();
    return figuras;
}

// The first group is read on its own, so the first pages wait for no other group's. On a
// remote server the next group asked for brings every group's figures in one round trip;
// in-process, each group is read when first asked for. A group still missing then (a
// movement recorded while the report ran) is read on its own, once: its rows and its band
// both ask for it.
FigurasResumo RelatorioMovimentacao::resumoDoGrupo(int material, int almoxarifado, double empresa)
{
    const ChaveResumo chave{almoxarifado, material, empresa};
    auto achado = resumosDaExecucao.find(chave);
    if (achado == resumosDaExecucao.end() && resumosEmBloco && !resumosDaExecucao.empty()) {
        resumosEmBloco = false;
        resumosDaExecucao.merge(resumos());
        achado = resumosDaExecucao.find(chave);
    }
    if (achado == resumosDaExecucao.end())
        achado = resumosDaExecucao.emplace(chave, resumo(material, almoxarifado, empresa)).first;
    return achado->second;
}

SaldosDoGrupo RelatorioMovimentacao::saldosDoGrupo(int almoxarifado, int material, double empresa)
{
    const FigurasResumo f = resumoDoGrupo(material, almoxarifado, empresa);
    return {f.quantidadeAnterior, f.estoqueFinal, f.custoFinal};
}

void RelatorioMovimentacao::ppGroupFooterBand2BeforePrint()
{
    const reporting::Row& linha = ppReport1.row();
    const FigurasResumo f = resumoDoGrupo(linha.value(QStringLiteral("CODIGO_MATERIAL")).toInt(),
                                          linha.value(QStringLiteral("CODIGO_ALMOXARIFADO")).toInt(),
                                          linha.value(QStringLiteral("CODIGO_EMPRESA")).toDouble());
    ppLabel23->caption = figura(f.quantidadeAnterior);
    ppLabel27->caption = figura(f.valorAnterior);
    ppLabel24->caption = figura(f.quantidadeEntradas);
    ppLabel28->caption = figura(f.valorEntradas);
    ppLabel25->caption = figura(f.quantidadeSaidas);
    ppLabel29->caption = figura(f.valorSaidas);
    ppLabel26->caption = figura(f.quantidadeAtual);
    ppLabel30->caption = figura(f.valorAtual);
}

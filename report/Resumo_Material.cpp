// The summary that closes every material group: balance before the period, entries,
// exits and current balance, in quantity and value.

#include "Relatorio_Movimentacao.h"

#include "Instrucoes.h"

#include "core/Format.h"
#include "reporting/Elements.h"

namespace {

QString figura(double valor)
{
    return core::formatFloat(QStringLiteral("##,###,###,##0.00"), valor);
}

}  // namespace

void RelatorioMovimentacao::preparaResumo()
{
    Q_Saldo_Anterior.setText(sql_Q_Saldo_Anterior());
    Q_Saldo_Atual.setText(sql_Q_Saldo_Atual());
    Q_Entradas.setText(sql_Q_Entradas());
    Q_Saidas.setText(sql_Q_Saidas());
}

// The period is the same for every group of a run: bound once, before the first group.
void RelatorioMovimentacao::periodoDoResumo()
{
    const core::DateTime inicio = criterios.dataInicial;
    const core::DateTime fim = criterios.dataFinal;
    Q_Saldo_Anterior.paramByName(QStringLiteral("data")).setDate(inicio);
    Q_Saldo_Atual.paramByName(QStringLiteral("data")).setDate(fim);
    for (dbe::Query* q : {&Q_Entradas, &Q_Saidas}) {
        q->paramByName(QStringLiteral("data_inicial")).setDate(inicio);
        q->paramByName(QStringLiteral("data_final")).setDate(fim);
    }
}

FigurasResumo RelatorioMovimentacao::resumo(int material, int almoxarifado, double empresa)
{
    // The four statements keep their preparation between groups and go to the server
    // together.
    const std::initializer_list<dbe::Query*> instrucoes{&Q_Saldo_Anterior, &Q_Saldo_Atual, &Q_Entradas, &Q_Saidas};
    for (dbe::Query* q : instrucoes) {
        q->close();
        q->paramByName(QStringLiteral("material")).setInteger(material);
        q->paramByName(QStringLiteral("almoxarifado")).setInteger(almoxarifado);
    }
    Q_Saldo_Anterior.paramByName(QStringLiteral("codigo_empresa")).setFloat(empresa);
    Q_Saldo_Atual.paramByName(QStringLiteral("codigo_empresa")).setFloat(empresa);
    dbe::openTogether(instrucoes);

    FigurasResumo f;
    f.quantidadeAnterior = Q_Saldo_Anterior.fieldByName(QStringLiteral("ESTOQUE_ANTERIOR")).asFloat();
    f.valorAnterior = Q_Saldo_Anterior.fieldByName(QStringLiteral("VALOR_ANTERIOR")).asFloat();
    f.quantidadeEntradas = Q_Entradas.fieldByName(QStringLiteral("QUANTIDADE")).asFloat();
    f.valorEntradas = Q_Entradas.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat();
    f.quantidadeSaidas = Q_Saidas.fieldByName(QStringLiteral("QUANTIDADE")).asFloat();
    f.valorSaidas = Q_Saidas.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat();

    // Ticked: the server's stock and average cost at the last day; otherwise the balance
    // carried through the period's movements.
    f.quantidadeAtual = f.quantidadeAnterior + f.quantidadeEntradas - f.quantidadeSaidas;
    f.valorAtual = f.valorAnterior + f.valorEntradas - f.valorSaidas;
    if (criterios.custoMedio) {
        f.quantidadeAtual = Q_Saldo_Atual.fieldByName(QStringLiteral("ESTOQUE_ATUAL")).asFloat();
        f.valorAtual = Q_Saldo_Atual.fieldByName(QStringLiteral("VALOR_ATUAL")).asFloat();  // null reads 0
    }
    if (f.valorAtual < 0)
        f.valorAtual = 0;
    return f;
}

void RelatorioMovimentacao::ppGroupFooterBand2BeforePrint()
{
    const reporting::Row& linha = ppReport1.row();
    const FigurasResumo f = resumo(linha.value(QStringLiteral("CODIGO_MATERIAL")).toInt(),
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

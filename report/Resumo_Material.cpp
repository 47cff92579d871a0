// The summary that closes every material group: balance before the period, entries,
// exits and current balance, in quantity and value.

#include "U_Relatorio_Movimentacao.h"

#include "Instrucoes.h"

#include "core/Format.h"
#include "reporting/Elements.h"
#include "widgets/DateEdit.h"

#include <QCheckBox>

namespace {

QString figura(double valor)
{
    return core::formatFloat(QStringLiteral("##,###,###,##0.00"), valor);
}

}  // namespace

void TF_Relatorio_Movimentacao::preparaResumo()
{
    Q_Saldo_Anterior.setText(sql_Q_Saldo_Anterior());
    Q_Saldo_Atual.setText(sql_Q_Saldo_Atual());
    Q_Entradas.setText(sql_Q_Entradas());
    Q_Saidas.setText(sql_Q_Saidas());
}

// The period is the same for every group of a run: bound once, before the first group.
void TF_Relatorio_Movimentacao::periodoDoResumo()
{
    const core::DateTime inicio = Edit_Data_Inicial->date();
    const core::DateTime fim = Edit_Data_Final->date();
    Q_Saldo_Anterior.paramByName(QStringLiteral("data")).setDate(inicio);
    Q_Saldo_Atual.paramByName(QStringLiteral("data")).setDate(fim);
    for (dbe::Query* q : {&Q_Entradas, &Q_Saidas}) {
        q->paramByName(QStringLiteral("data_inicial")).setDate(inicio);
        q->paramByName(QStringLiteral("data_final")).setDate(fim);
    }
}

void TF_Relatorio_Movimentacao::ppGroupFooterBand2BeforePrint()
{
    const reporting::Row& linha = ppReport1.row();
    const int material = linha.value(QStringLiteral("CODIGO_MATERIAL")).toInt();
    const int almoxarifado = linha.value(QStringLiteral("CODIGO_ALMOXARIFADO")).toInt();
    const double empresa = linha.value(QStringLiteral("CODIGO_EMPRESA")).toDouble();

    // The four statements keep their preparation between groups and go to the server
    // together.
    const std::initializer_list<dbe::Query*> resumo{&Q_Saldo_Anterior, &Q_Saldo_Atual, &Q_Entradas, &Q_Saidas};
    for (dbe::Query* q : resumo) {
        q->close();
        q->paramByName(QStringLiteral("material")).setInteger(material);
        q->paramByName(QStringLiteral("almoxarifado")).setInteger(almoxarifado);
    }
    Q_Saldo_Anterior.paramByName(QStringLiteral("codigo_empresa")).setFloat(empresa);
    Q_Saldo_Atual.paramByName(QStringLiteral("codigo_empresa")).setFloat(empresa);
    dbe::openTogether(resumo);

    const double quantidadeAnterior = Q_Saldo_Anterior.fieldByName(QStringLiteral("ESTOQUE_ANTERIOR")).asFloat();
    const double valorAnterior = Q_Saldo_Anterior.fieldByName(QStringLiteral("VALOR_ANTERIOR")).asFloat();
    ppLabel23->caption = figura(quantidadeAnterior);
    ppLabel27->caption = figura(valorAnterior);

    const double quantidadeEntradas = Q_Entradas.fieldByName(QStringLiteral("QUANTIDADE")).asFloat();
    const double valorEntradas = Q_Entradas.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat();
    ppLabel24->caption = figura(quantidadeEntradas);
    ppLabel28->caption = figura(valorEntradas);

    const double quantidadeSaidas = Q_Saidas.fieldByName(QStringLiteral("QUANTIDADE")).asFloat();
    const double valorSaidas = Q_Saidas.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat();
    ppLabel25->caption = figura(quantidadeSaidas);
    ppLabel29->caption = figura(valorSaidas);

    // Ticked: the server's stock and average cost at the last day; otherwise the balance
    // carried through the period's movements.
    double quantidadeAtual = quantidadeAnterior + quantidadeEntradas - quantidadeSaidas;
    double valorAtual = valorAnterior + valorEntradas - valorSaidas;
    if (ckbCustoMedio->isChecked()) {
        quantidadeAtual = Q_Saldo_Atual.fieldByName(QStringLiteral("ESTOQUE_ATUAL")).asFloat();
        valorAtual = Q_Saldo_Atual.fieldByName(QStringLiteral("VALOR_ATUAL")).asFloat();  // null reads 0
    }
    if (valorAtual < 0)
        valorAtual = 0;
    ppLabel26->caption = figura(quantidadeAtual);
    ppLabel30->caption = figura(valorAtual);
}

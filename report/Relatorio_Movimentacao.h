#pragma once

#include "Criterios_Movimentacao.h"
#include "Linhas_Movimentacao.h"

#include "dbe/Query.h"
#include "reporting/Report.h"

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <tuple>

namespace reporting {
class Image;
class Label;
class Shape;
}  // namespace reporting

// The per-material summary of a material in a warehouse for the period, as the servers
// hold the figures.
struct FigurasResumo {
    core::Decimal quantidadeAnterior, valorAnterior;
    core::Decimal quantidadeEntradas, valorEntradas;
    core::Decimal quantidadeSaidas, valorSaidas;
    core::Decimal quantidadeAtual, valorAtual;
    // The server's stock and average cost at the last day, before the ckbCustoMedio rule.
    core::Decimal estoqueFinal;
    std::optional<core::Decimal> custoFinal;
};

// A summary figure as printed: rounded to its two places as the servers round, then the
// nearest double, which prints those places as they are. A double of the whole figure
// would not: near 10^12 the one of 999999999999,98499... reads 999999999999,985.
double figuraImpressa(const core::Decimal& figura);

// The "Relatório de Movimentação" without a window: its statement, the per-material
// summary statements, the report design and its band handlers, run from a value of
// criteria. The criteria window, the command line and the benchmarks all run this object;
// the preview only displays it.
class RelatorioMovimentacao {
public:
    RelatorioMovimentacao();
    RelatorioMovimentacao(const RelatorioMovimentacao&) = delete;
    RelatorioMovimentacao& operator=(const RelatorioMovimentacao&) = delete;

    // The steps of Print and Preview up to the open statement: shading colour, header
    // texts, value-list key 1 from the groups, the base parameters, then Q_Relatorio opens
    // (Q_RelatorioBeforeOpen switches the optional fragments on the way).
    void abre(const CriteriosMovimentacao& criterios, const CabecalhoMovimentacao& cabecalho);
    // Closes the statements abre() and the layout opened.
    void fecha();
    // Lays out every page of the open statement; progresso is told each page as it starts.
    reporting::Document gera(const std::function<void(int pagina)>& progresso = {});
    // The same run written straight to a PDF file, pages written as they are laid out.
    void gravaPdf(const QString& arquivo, const std::function<void(int pagina)>& progresso = {});

    // Rewrites value-list key 1 with the group codes (one per line; a line that is not an
    // integer raises the conversion error) and sets vlistarTodosGrupos. Returns the group
    // text of the page header.
    QString gruposSelecionados(const QStringList& linhas);

    // The summary figures of a material in a warehouse, from the four statements.
    FigurasResumo resumo(int material, int almoxarifado, double empresa);
    // Warehouse, material and company of a summary.
    using ChaveResumo = std::tuple<int, int, double>;
    // The summary figures of every group of the open report's criteria, from Q_Resumos:
    // the same figures resumo() gives, one statement for the whole report.
    std::map<ChaveResumo, FigurasResumo> resumos();
    // The figures of a group of the run under way: from resumo() the first time the group
    // is asked for, or on a remote server with every other group's once a second group is.
    FigurasResumo resumoDoGrupo(int material, int almoxarifado, double empresa);

    // The criteria of the run the handlers read.
    CriteriosMovimentacao criterios;
    // 1 while no group is chosen, 0 once at least one is.
    int vlistarTodosGrupos = 1;
    // Shading phase of the detail rows: every second row is shaded.
    int x = 1;

    // Runs sql/Q_Movimentos.sql: the movements of sql/Q_Relatorio.sql, in its order, under
    // the same parameters and optional fragments, without its windows; ppBDEPipeline1 adds
    // the windows' figures as the rows stream (see LinhasMovimentacao). On a server that
    // sorts the period before its first row (a remote one) it runs the same statement group
    // by group (sql/Q_Movimentos_Por_Grupo.sql) for the first linhasDoInicio rows and the
    // groups they end in, and Q_Restante the groups after them.
    dbe::Query Q_Relatorio;
    dbe::Query Q_Restante;
    int linhasDoInicio = 300;  // a few pages
    MovimentosEmOrdem movimentos{Q_Relatorio};
    LinhasMovimentacao ppBDEPipeline1{movimentos, [this](int almoxarifado, int material, double empresa) {
                                          return saldosDoGrupo(almoxarifado, material, empresa);
                                      }};
    reporting::Report ppReport1;
    // The per-material summary's statements, kept prepared between groups.
    dbe::Query Q_Saldo_Anterior;
    dbe::Query Q_Saldo_Atual;
    dbe::Query Q_Entradas;
    dbe::Query Q_Saidas;
    // The figures of every group at once (see resumos()).
    dbe::Query Q_Resumos;

    // Report elements the handlers change.
    reporting::Image* ppImage2 = nullptr;
    int ppImage2Tag = 0;  // 1 once the logo has been loaded
    reporting::Label* ppLabelPeriodo = nullptr;
    reporting::Label* ppLabelMaterial = nullptr;
    reporting::Label* ppLabelAlmox = nullptr;
    reporting::Label* ppLabelFamilia = nullptr;
    reporting::Label* ppLabelGrupo = nullptr;
    reporting::Shape* ppShape1 = nullptr;
    reporting::Shape* ppShape2 = nullptr;
    reporting::Label* ppLabel23 = nullptr;  // previous balance, quantity
    reporting::Label* ppLabel24 = nullptr;  // entries, quantity
    reporting::Label* ppLabel25 = nullptr;  // exits, quantity
    reporting::Label* ppLabel26 = nullptr;  // current balance, quantity
    reporting::Label* ppLabel27 = nullptr;  // previous balance, value
    reporting::Label* ppLabel28 = nullptr;  // entries, value
    reporting::Label* ppLabel29 = nullptr;  // exits, value
    reporting::Label* ppLabel30 = nullptr;  // current balance, value

    void Q_RelatorioBeforeOpen(dbe::Query& sender);
    void ppReport1BeforePrint();
    void ppDetailBand1BeforePrint();
    void ppDetailBand1AfterPrint();
    void ppGroupFooterBand2BeforePrint();

private:
    void montaRelatorio();
    void preparaResumo();
    void iniciaResumos();
    FigurasResumo fechaResumo(FigurasResumo f, dbe::Query& saldoAtual) const;
    SaldosDoGrupo saldosDoGrupo(int almoxarifado, int material, double empresa);

    // The figures of the run being laid out, filled as its groups are asked for.
    std::map<ChaveResumo, FigurasResumo> resumosDaExecucao;
    // Every group's figures are still to be fetched at once (remote server).
    bool resumosEmBloco = false;
    // Q_Relatorio runs group by group (see Q_Restante).
    bool porGrupo = false;
    // The last group read from Q_Relatorio when Q_Restante opens: it gives the groups after.
    struct Grupo {
        int almoxarifado = 0;
        QString nome;
        int material = 0;
    } aposGrupo;
};

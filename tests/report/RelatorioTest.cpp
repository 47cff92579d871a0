// The movement report over the hand-made ledger of BancoRelatorio.cpp, run as the user
// runs it (criteria in the window, Print), on SQLite and PostgreSQL alike.

#include "BancoRelatorio.h"

#include "Exporta_Movimentacao.h"
#include "ReferenciaRelatorio.h"
#include "U_ORVEK.h"
#include "widgets/CodeEdit.h"
#include "widgets/DateEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

class Relatorio : public BancoRelatorio {};
ORVEK_NOS_DOIS_BANCOS(Relatorio);

// The texts that follow each occurrence of a label of the given size, n at a time.
std::vector<QStringList> aposCada(const reporting::Document& documento, const QString& rotulo, int pontos,
                                  int n)
{
    std::vector<QStringList> grupos;
    for (const reporting::Page& pagina : paginasDe(documento)) {
        const auto itens = textos(pagina);
        for (size_t i = 0; i < itens.size(); ++i) {
            if (itens[i]->text != rotulo || itens[i]->font->pointSizeF() != pontos)
                continue;
            QStringList seguintes;
            for (size_t j = i + 1; j < itens.size() && seguintes.size() < n; ++j)
                seguintes << itens[j]->text;
            grupos.push_back(seguintes);
        }
    }
    return grupos;
}

// The steps of SQLite's plan for the report's statement as it last ran.
QStringList planoNoSqlite(dbe::Query& relatorio)
{
    dbe::Query plano(relatorio.databaseName());
    plano.setText(QStringLiteral("EXPLAIN QUERY PLAN ") + relatorio.text());
    for (int i = 0; i < relatorio.paramCount(); ++i)
        plano.paramByName(relatorio.param(i).name()).set(relatorio.param(i).value());
    QStringList passos;
    for (plano.open(); !plano.eof(); plano.next())
        passos << plano.fieldByName(QStringLiteral("detail")).asString();
    return passos;
}

// On SQLite the report's rows stream in report order: the five branches merge (four merges)
// and nothing sorts the period first.
void esperaLinhasSemOrdenar(dbe::Query& relatorio)
{
    const QStringList plano = planoNoSqlite(relatorio);
    EXPECT_EQ(plano.filter(QStringLiteral("TEMP B-TREE")), QStringList{}) << plano.join(u'\n').toStdString();
    EXPECT_EQ(plano.filter(QStringLiteral("MERGE (UNION ALL)")).size(), 4) << plano.join(u'\n').toStdString();
}

// On a remote server the first groups come from the statement run group by group and the
// rest from the sorted one after the last group read: after the first group, or never.
constexpr int kInicios[] = {1, 300};

// The rest opened, as it must where the first groups were read group by group and others follow.
void esperaORestanteSe(TF_Relatorio_Movimentacao& janela, int inicio, bool variosGrupos)
{
    const bool remoto = !janela.Q_Relatorio.serverInProcess();
    EXPECT_EQ(janela.Relatorio.Q_Restante.active(), remoto && inicio == 1 && variosGrupos);
}

struct Linha {
    int sequencial;
    double saldo;  // ESTOQUE_ATUAL, the running balance after the movement
};

TEST_P(Relatorio, ListaAsLinhasEmOrdemComSaldoCorrentePorOperacao)
{
    // Previous balances on 01/01/2024: 100 in CENTRAL 10, 101 in OBRA (2) 5, others 0.
    // Entries or exits filtered out by the operation do not move the running balance.
    // Each warehouse counts its stock once, also where two share a description.
    struct Caso {
        const char* operacao;
        std::vector<Linha> linhas;
        const char* valorTotal;  // sum over (warehouse, material) listed
    } casos[] = {
        {"T",
         {{3, 20},
          {4, 22},
          {5, 19},
          {6, 19},
          {7, 15},
          {9, 11},
          {8, 4},
          {11, 0},
          {13, -3},
          {12, 3},
          {15, 6},
          {10, 4}},
         "118,09"},  // 51.000004 + 18.545456 (OBRA 2) - 6 + 21 + 15 + 18.545456 (OBRA 3)
        {"E", {{3, 20}, {4, 22}, {8, 4}, {12, 3}, {15, 6}, {10, 4}}, "124,09"},  // without 101
        {"S", {{5, 7}, {6, 7}, {7, 3}, {9, -1}, {11, 0}, {13, -3}}, "45,00"},    // 51.000004 - 6
    };
    auto janela = novaJanela();
    for (const Caso& caso : casos)
        for (const int inicio : kInicios) {
            SCOPED_TRACE(testing::Message() << caso.operacao << ", linhas do inicio " << inicio);
            janela->Relatorio.linhasDoInicio = inicio;
            const QChar op = QLatin1Char(caso.operacao[0]);
            (op == QLatin1Char('T')   ? janela->RB_Todos
             : op == QLatin1Char('E') ? janela->RB_Entradas
                                      : janela->RB_Saidas)
                ->setChecked(true);
            imprime(*janela);

            std::vector<int> esperados;
            std::vector<double> saldosEsperados;
            for (const Linha& l : caso.linhas) {
                esperados.push_back(l.sequencial);
                saldosEsperados.push_back(l.saldo);
            }
            std::vector<double> saldos;
            for (LinhasMovimentacao& linhas = releLinhas(*janela); !linhas.eof(); linhas.next())
                saldos.push_back(linhas.value(QStringLiteral("ESTOQUE_ATUAL")).toDouble());
            EXPECT_EQ(sequenciais(*janela), esperados);
            EXPECT_EQ(saldos, saldosEsperados);

            const reporting::Document documento = paginas(*janela);
            EXPECT_EQ(aposCada(documento, QStringLiteral("Valor Total"), 8, 1),
                      std::vector<QStringList>{{QString::fromLatin1(caso.valorTotal)}});
            const DuasImpressoes duas = imprimeComAReferencia(janela->Relatorio);
            EXPECT_EQ(diferencas(duas.referencia, duas.relatorio), QStringList{});
            if (GetParam() == std::string_view("sqlite"))
                esperaLinhasSemOrdenar(janela->Q_Relatorio);
            esperaORestanteSe(*janela, inicio, true);
        }
}

TEST_P(Relatorio, ColunasGruposETotaisPorAlmoxarifado)
{
    auto janela = novaJanela();
    imprime(*janela);

    // Origin by branch, the value of a movement of quantity 0 counted once, and the
    // totals of warehouses 2 and 3 each their own, though they share the description OBRA:
    // they run through the warehouse's rows and reach its totals on its last row, which
    // the warehouse footer prints.
    struct Coluna {
        int sequencial;
        const char* origem;
        double total, totalQuantidade, totalNotas;
    } const colunas[] = {
        {3, "FORNECEDOR UM", 50, 10, 50},
        {4, "CLIENTE UM", 12, 12, 62},
        {5, "Manutenção", 13.5, 15, 75.5},
        {6, "Requisição", 4.5, 15, 80},
        {7, "CENTRAL", 18, 19, 98},
        {9, "CENTRAL", 18, 23, 116},
        {8, "OBRA", 18, 4, 18},
        {11, "Requisição", 10, 9, 28},
        {13, "Requisição", 6, 12, 34},
        {12, "Ajuste de entrada", 21, 15, 55},
        {15, "Ajuste de entrada", 15, 6, 15},
        {10, "OBRA", 18, 10, 33},
    };
    LinhasMovimentacao& q = releLinhas(*janela);
    const auto coluna = [&q](const char* nome) { return q.value(QLatin1String(nome)); };
    for (const Coluna& c : colunas) {
        ASSERT_FALSE(q.eof());
        SCOPED_TRACE(c.sequencial);
        EXPECT_EQ(coluna("SEQUENCIAL_MATERIAL").toInt(), c.sequencial);
        EXPECT_EQ(coluna("ORIGEM").toString(), QString::fromUtf8(c.origem));
        EXPECT_DOUBLE_EQ(coluna("TOTAL").toDouble(), c.total);
        EXPECT_DOUBLE_EQ(coluna("TOTAL_QUANTIDADE").toDouble(), c.totalQuantidade);
        EXPECT_DOUBLE_EQ(coluna("TOTAL_NOTAS").toDouble(), c.totalNotas);
        q.next();
    }
    EXPECT_TRUE(q.eof());

    // Groups as printed: the two PORCA materials of OBRA (2) each in one group, ordered by
    // name then code; CIMENTO (direct application) is absent.
    const reporting::Document documento = paginas(*janela);
    EXPECT_EQ(aposCada(documento, QStringLiteral("Almoxarifado:"), 9, 2),
              (std::vector<QStringList>{{"1", "CENTRAL"}, {"2", "OBRA"}, {"3", "OBRA"}}));
    EXPECT_EQ(aposCada(documento, QStringLiteral("Material:"), 9, 2),
              (std::vector<QStringList>{{"100", "PARAFUSO"},
                                        {"100", "PARAFUSO"},
                                        {"101", "PORCA"},
                                        {"102", "PORCA"},
                                        {"104", "LUVA"},
                                        {"100", "PARAFUSO"}}));
    EXPECT_EQ(aposCada(documento, QStringLiteral("Totais"), 8, 2),
              (std::vector<QStringList>{{"23,00", "116,00"}, {"15,00", "55,00"}, {"10,00", "33,00"}}));
    for (const reporting::Page& pagina : paginasDe(documento))
        for (const reporting::TextItem* t : textos(pagina))
            EXPECT_NE(t->text, QStringLiteral("CIMENTO"));
}

TEST_P(Relatorio, FragmentosEmTodasAsCombinacoes)
{
    // Family 1 (100, 101), warehouse 2, material 100 and groups 11 and 21 (100, 102, 104),
    // each switched on or off; the groups reach the statement through value-list key 1.
    const std::vector<int> todas = {3, 4, 5, 6, 7, 9, 8, 11, 13, 12, 15, 10};
    const std::vector<int> doParafuso = {3, 4, 5, 6, 7, 9, 8, 10};
    struct Caso {
        bool familia, almoxarifado, material, grupos;
        std::vector<int> linhas;
    } const casos[] = {
        {false, false, false, false, todas},
        {true, false, false, false, {3, 4, 5, 6, 7, 9, 8, 11, 13, 10}},
        {false, true, false, false, {8, 11, 13, 12}},
        {false, false, true, false, doParafuso},
        {false, false, false, true, {3, 4, 5, 6, 7, 9, 8, 12, 15, 10}},
        {true, true, false, false, {8, 11, 13}},
        {true, false, true, false, doParafuso},
        {true, false, false, true, doParafuso},
        {false, true, true, false, {8}},
        {false, true, false, true, {8, 12}},
        {false, false, true, true, doParafuso},
        {true, true, true, false, {8}},
        {true, true, false, true, {8}},
        {true, false, true, true, doParafuso},
        {false, true, true, true, {8}},
        {true, true, true, true, {8}},
    };
    auto janela = novaJanela();
    for (const Caso& c : casos)
        for (const int inicio : kInicios) {
            SCOPED_TRACE(testing::Message() << "familia " << c.familia << " almoxarifado " << c.almoxarifado
                                            << " material " << c.material << " grupos " << c.grupos
                                            << " linhas do inicio " << inicio);
            janela->Relatorio.linhasDoInicio = inicio;
            janela->Edit_Familia->setValue(c.familia ? 1 : 0);
            janela->Edit_Almoxarifado->setValue(c.almoxarifado ? 2 : 0);
            janela->Edit_Material->setValue(c.material ? 100 : 0);
            janela->MemoGrupo->setPlainText(c.grupos ? QStringLiteral("11\n21") : QString());
            imprime(*janela);

            EXPECT_EQ(sequenciais(*janela), c.linhas);
            EXPECT_EQ(chave1(), (c.grupos ? std::vector<int>{11, 21} : std::vector<int>{}));
            EXPECT_EQ(janela->vlistarTodosGrupos, c.grupos ? 0 : 1);
            // A fragment left off takes its parameter out of the statement.
            const std::pair<const char*, bool> parametros[] = {{"FAMILIA", c.familia},
                                                               {"ALMOXARIFADO", c.almoxarifado},
                                                               {"MATERIAL", c.material},
                                                               {"TODOS_GRUPOS", c.grupos}};
            for (const auto& [nome, ligado] : parametros)
                EXPECT_EQ(janela->Q_Relatorio.findParam(QLatin1String(nome)) != nullptr, ligado) << nome;
            // Every page as the reference statement's under the same fragments.
            const DuasImpressoes duas = imprimeComAReferencia(janela->Relatorio);
            EXPECT_EQ(diferencas(duas.referencia, duas.relatorio), QStringList{});
            if (GetParam() == std::string_view("sqlite"))
                esperaLinhasSemOrdenar(janela->Q_Relatorio);
            esperaORestanteSe(*janela, inicio, c.linhas.size() > 1);
        }
}

TEST_P(Relatorio, ResumoPorMaterialComESemCustoMedio)
{
    // Per group: previous, entries, exits, current - quantities, then values. Entries and
    // exits come from the whole view; 101 leaves more than it had: -3 and a value of
    // 10 - 16 floored at 0. Ticked, the current value of 100 is 4.636364 x stock.
    const QStringList parafusoCentral = {"10,00", "12,00", "11,00", "11,00", "40,00", "62,00", "49,50"};
    const QStringList parafusoObra = {"0,00", "4,00", "0,00", "4,00", "0,00", "18,00", "0,00"};
    const QStringList porca101 = {"5,00", "0,00", "8,00", "-3,00", "10,00", "0,00", "16,00", "0,00"};
    const QStringList porca102 = {"0,00", "3,00", "0,00", "3,00", "0,00", "21,00", "0,00", "21,00"};
    const QStringList luva = {"0,00", "6,00", "0,00", "6,00", "0,00", "15,00", "0,00", "15,00"};
    struct Caso {
        bool custoMedio;
        const char *atualCentral, *atualObra;
    } const casos[] = {{false, "52,50", "18,00"}, {true, "51,00", "18,55"}};

    auto janela = novaJanela();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.custoMedio);
        janela->ckbCustoMedio->setChecked(c.custoMedio);
        imprime(*janela);
        const QStringList central = parafusoCentral + QStringList{QLatin1String(c.atualCentral)};
        const QStringList obra = parafusoObra + QStringList{QLatin1String(c.atualObra)};
        EXPECT_EQ(aposCada(paginas(*janela), QStringLiteral("Valor"), 8, 8),
                  (std::vector<QStringList>{central, obra, porca101, porca102, luva, obra}));
    }
}

TEST_P(Relatorio, ValorAtualNoMeioCentavoIgualNosDoisBancos)
{
    // 500 at an average cost of 1,33839 is worth 669,195 exactly; a binary product reads
    // 669,19499... and would print a cent less on one backend than on the other.
    carga(std::vector<const char*>{
        "INSERT INTO ORVEK_MAT.MATERIAL VALUES (105, 'ARRUELA', 'UN', 1, 11, 0)",
        "INSERT INTO ORVEK_MAT.CONTA_CORRENTE_ESTOQUE (SEQUENCIAL_MATERIAL, CODIGO_EMPRESA, CODIGO_MATERIAL,"
        " CODIGO_ALMOXARIFADO, DATA_SALDO, DOCUMENTO, OPERACAO, ESPECIE, QUANTIDADE, VALOR_UNITARIO,"
        " CODIGO_OBJETO_CUSTO, CODIGO_TIPO_MOVIMENTACAO) VALUES"
        " (17, 1, 105, 1, '2024-03-05', 'AJ5', 'E', 'AJE', 500, 1.33839, NULL, 2)"});
    auto janela = novaJanela();
    janela->Edit_Data_Inicial->setDate(core::DateTime::fromDate(2024, 3, 1));
    janela->Edit_Data_Final->setDate(core::DateTime::fromDate(2024, 3, 31));
    janela->Edit_Material->setValue(105);
    janela->Edit_MaterialExit();
    janela->ckbCustoMedio->setChecked(true);
    imprime(*janela);
    const reporting::Document documento = paginas(*janela);
    // Previous, entries, exits, current: quantities, then values.
    EXPECT_EQ(
        aposCada(documento, QStringLiteral("Valor"), 8, 8),
        (std::vector<QStringList>{{"0,00", "500,00", "0,00", "500,00", "0,00", "669,20", "0,00", "669,20"}}));
    EXPECT_EQ(aposCada(documento, QStringLiteral("Valor Total"), 8, 1),
              (std::vector<QStringList>{{"669,20"}}));
}

TEST_P(Relatorio, TextosDoCabecalhoSeguemOsCriterios)
{
    // Period, warehouse, material, groups and family texts of the page header, in order.
    const auto cabecalho = [](const QString& almox, const QString& material, const QString& grupo,
                              const QString& familia) {
        return QStringList{QStringLiteral("01/01/2024 a 31/01/2024"),
                           QStringLiteral("Almoxarifado:"),
                           almox,
                           QStringLiteral("Material:"),
                           material,
                           QStringLiteral("Grupo:"),
                           grupo,
                           QStringLiteral("Família:"),
                           familia};
    };
    const auto impresso = [this](TF_Relatorio_Movimentacao& janela) {
        imprime(janela);
        return aposCada(paginas(janela), QStringLiteral("Período:"), 7, 9).at(0);
    };

    auto janela = novaJanela();
    EXPECT_EQ(impresso(*janela), cabecalho(QStringLiteral(" - < todas >"), QStringLiteral(" - < todas > "),
                                           QStringLiteral("- < todos >"), QStringLiteral(" - < todas >")));
    EXPECT_EQ(sequenciais(*janela).size(), 12u);

    janela->Edit_Almoxarifado->setValue(2);
    janela->Edit_AlmoxarifadoExit();
    janela->Edit_Familia->setValue(1);
    janela->Edit_FamiliaExit();
    janela->MemoGrupo->setPlainText(QStringLiteral("11\n21"));
    janela->MemoGrupoExit();
    EXPECT_EQ(impresso(*janela), cabecalho(QStringLiteral("2 - Obra"), QStringLiteral(" - < todas > "),
                                           QStringLiteral("11, 21"), QStringLiteral("1 - Ferragens")));
    EXPECT_EQ(sequenciais(*janela), std::vector<int>{8});

    // A material brings its family and drops the groups.
    janela->Edit_Almoxarifado->setValue(0);
    janela->Edit_AlmoxarifadoExit();
    janela->Edit_Material->setValue(101);
    janela->Edit_MaterialExit();
    EXPECT_EQ(impresso(*janela), cabecalho(QStringLiteral(" - < todos >"), QStringLiteral("101 - PORCA "),
                                           QStringLiteral("- < todos >"), QStringLiteral("1 - Ferragens")));
    EXPECT_EQ(sequenciais(*janela), (std::vector<int>{11, 13}));
    EXPECT_TRUE(chave1().empty());
}

TEST_P(Relatorio, SemJanelaDaOMesmoPdfQueAJanela)
{
    // Criteria typed into the window (each field given left, as a user does) and the same
    // criteria as a value, run by the report object alone.
    struct Caso {
        const char* nome;
        int material, almoxarifado, familia;
        QStringList grupos;
        const char* operacao;
        bool custoMedio;
    } const casos[] = {
        {"tudo", 0, 0, 0, {}, "T", true},
        {"familia e grupos", 0, 0, 1, {QStringLiteral("11"), QStringLiteral("12")}, "S", false},
        {"material e almoxarifado", 101, 2, 0, {}, "T", true},
        {"almoxarifado sem nome", 0, 9, 0, {}, "E", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The fields not given stay untouched, with the design's texts.
        auto janela = novaJanela();
        if (c.almoxarifado != 0) {
            janela->Edit_Almoxarifado->setValue(c.almoxarifado);
            janela->Edit_AlmoxarifadoExit();
        }
        if (c.familia != 0) {
            janela->Edit_Familia->setValue(c.familia);
            janela->Edit_FamiliaExit();
        }
        if (!c.grupos.isEmpty()) {
            janela->MemoGrupo->setPlainText(c.grupos.join(QLatin1Char('\n')));
            janela->MemoGrupoExit();
        }
        if (c.material != 0) {
            janela->Edit_Material->setValue(c.material);
            janela->Edit_MaterialExit();
        }
        const QChar op = QLatin1Char(c.operacao[0]);
        (op == QLatin1Char('T')   ? janela->RB_Todos
         : op == QLatin1Char('E') ? janela->RB_Entradas
                                  : janela->RB_Saidas)
            ->setChecked(true);
        janela->ckbCustoMedio->setChecked(c.custoMedio);
        imprime(*janela);
        janela.reset();

        CriteriosMovimentacao criterios;
        criterios.dataInicial = core::DateTime::fromDate(2024, 1, 1);
        criterios.dataFinal = core::DateTime::fromDate(2024, 1, 31);
        criterios.material = c.material;
        criterios.almoxarifado = c.almoxarifado;
        criterios.familia = c.familia;
        criterios.grupos = c.grupos;
        criterios.operacao = QLatin1String(c.operacao);
        criterios.custoMedio = c.custoMedio;
        const QString semJanela = pasta.filePath(QStringLiteral("sem-janela.pdf"));
        {
            RelatorioMovimentacao relatorio;
            relatorio.abre(criterios, validaCriterios(criterios));
            gravaRelatorio(relatorio, semJanela, FormatoSaida::Pdf);
        }
        const QString esperado = textoDoPdf(pdf);
        EXPECT_TRUE(esperado.contains(QStringLiteral("Movimentação de Materiais")));
        EXPECT_EQ(textoDoPdf(semJanela), esperado);
    }
}

TEST_P(Relatorio, ValidacoesSemJanelaDaoAsMensagensDaJanela)
{
    struct Caso {
        int material, familia;
        QStringList grupos;
        const char* mensagem;
    } const casos[] = {
        {999, 0, {}, "Material Inválido"},
        {0, 99, {}, "Familia Inválido"},
        {0, 0, {QStringLiteral("11")}, "Grupos só podem ser escolhidos com uma família."},
    };
    for (const Caso& c : casos) {
        CriteriosMovimentacao criterios;
        criterios.material = c.material;
        criterios.familia = c.familia;
        criterios.grupos = c.grupos;
        try {
            validaCriterios(criterios);
            ADD_FAILURE() << c.mensagem;
        } catch (const CriterioInvalido& erro) {
            EXPECT_EQ(erro.message(), QString::fromUtf8(c.mensagem));
        }
    }
    // A material brings its family and leaves no group; an unknown warehouse is accepted.
    CriteriosMovimentacao criterios;
    criterios.material = 101;
    criterios.familia = 2;
    criterios.grupos = {QStringLiteral("21")};
    criterios.almoxarifado = 9;
    const CabecalhoMovimentacao cabecalho = validaCriterios(criterios);
    EXPECT_EQ(criterios.familia, 1);
    EXPECT_TRUE(criterios.grupos.isEmpty());
    EXPECT_EQ(cabecalho.material, QStringLiteral("101 - PORCA "));
    EXPECT_EQ(cabecalho.familia, QStringLiteral("1 - Ferragens"));
    EXPECT_EQ(cabecalho.almoxarifado, QStringLiteral("9 - "));
}

}  // namespace

// The per-material summary fetched for the whole report at once gives, for every group the
// report prints, the figures of the four per-group statements: over the hand-made ledger
// (nothing before the period, a negative balance, an unknown average cost) and over a
// month of the demo, on both backends, under the criteria that narrow the report.

#include "BancoRelatorio.h"

#include "Model.h"
#include "PostgresWriter.h"
#include "ReferenciaRelatorio.h"
#include "Relatorio_Movimentacao.h"
#include "SqliteWriter.h"

#include "core/Format.h"
#include "dbe/Database.h"
#include "dbe/Query.h"
#include "dbe/Session.h"
#include "server_sqlite/SqliteServer.h"

#include <set>

namespace {

std::vector<double> comoLista(const FigurasResumo& f)
{
    std::vector<double> lista;
    for (const core::Decimal* d :
         {&f.quantidadeAnterior, &f.valorAnterior, &f.quantidadeEntradas, &f.valorEntradas,
          &f.quantidadeSaidas, &f.valorSaidas, &f.quantidadeAtual, &f.valorAtual})
        lista.push_back(d->toDouble());
    return lista;
}

// Opens the report with the criteria and sets, for every group it lists, the fetched
// figures against the four statements'; the fetch holds no other group. Returns the number
// of groups.
size_t comparaResumos(RelatorioMovimentacao& relatorio, CriteriosMovimentacao criterios)
{
    relatorio.abre(criterios, validaCriterios(criterios));
    std::set<RelatorioMovimentacao::ChaveResumo> grupos;
    dbe::Query& q = relatorio.Q_Relatorio;
    for (; !q.eof(); q.next())
        grupos.insert({q.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asInteger(),
                       q.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asInteger(),
                       q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat()});
    relatorio.ppReport1BeforePrint();  // binds the period of the per-group statements

    const auto figuras = relatorio.resumos();
    EXPECT_EQ(figuras.size(), grupos.size()) << "groups the report does not list";
    for (const auto& chave : grupos) {
        const auto [almoxarifado, material, empresa] = chave;
        SCOPED_TRACE(testing::Message() << "almoxarifado " << almoxarifado << ", material " << material);
        const auto achado = figuras.find(chave);
        if (achado == figuras.end()) {
            ADD_FAILURE() << "grupo ausente";
            continue;
        }
        EXPECT_EQ(comoLista(achado->second), comoLista(relatorio.resumo(material, almoxarifado, empresa)));
    }
    return grupos.size();
}

CriteriosMovimentacao janeiro2024(bool custoMedio)
{
    CriteriosMovimentacao c;
    c.dataInicial = core::DateTime::fromDate(2024, 1, 1);
    c.dataFinal = core::DateTime::fromDate(2024, 1, 31);
    c.custoMedio = custoMedio;
    return c;
}

class Resumos : public BancoRelatorio {
protected:
    // 105 only leaves, so its average cost is unknown: the ticked current value reads 0.
    void acrescentaSaidaSemCusto()
    {
        dbe::Session sessao(QStringLiteral("extra"));
        dbe::Database banco(sessao);
        banco.setDatabaseName(QStringLiteral("Extra"));
        banco.setParams(dbe::ParamList(
            {QStringLiteral("SERVER NAME=") + QString::fromUtf8(qgetenv("ORVEK_DATABASE_SERVER"))}));
        for (const char* sql :
             {"INSERT INTO ORVEK_MAT.MATERIAL VALUES (105, 'ARRUELA', 'UN', 1, 12, 0)",
              "INSERT INTO ORVEK_MAT.CONTA_CORRENTE_ESTOQUE (SEQUENCIAL_MATERIAL, CODIGO_EMPRESA, "
              "CODIGO_MATERIAL,"
              " CODIGO_ALMOXARIFADO, DATA_SALDO, DOCUMENTO, OPERACAO, ESPECIE, QUANTIDADE, VALOR_UNITARIO,"
              " CODIGO_OBJETO_CUSTO, CODIGO_TIPO_MOVIMENTACAO) VALUES"
              " (17, 1, 105, 1, '2024-01-18', 'R6', 'S', 'REQ', 2, NULL, NULL, 1)"}) {
            dbe::Query q(sessao, QStringLiteral("Extra"));
            q.setText(QString::fromUtf8(sql));
            q.execSql();
        }
    }
};

TEST_P(Resumos, CadaGrupoDoLivroTemAsFigurasDasQuatroInstrucoes)
{
    acrescentaSaidaSemCusto();
    struct Caso {
        const char* nome;
        int material, almoxarifado, familia;
        QStringList grupos;
        const char* operacao;
        size_t gruposListados;
    } const casos[] = {
        {"todos", 0, 0, 0, {}, "T", 7},
        {"material", 101, 0, 0, {}, "T", 1},
        {"almoxarifado, familia e grupos", 0, 2, 1, {QStringLiteral("11"), QStringLiteral("12")}, "T", 2},
        {"saidas", 0, 0, 0, {}, "S", 3},
    };
    RelatorioMovimentacao relatorio;
    for (const bool custoMedio : {false, true}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(testing::Message() << c.nome << (custoMedio ? ", custo medio" : ""));
            CriteriosMovimentacao criterios = janeiro2024(custoMedio);
            criterios.material = c.material;
            criterios.almoxarifado = c.almoxarifado;
            criterios.familia = c.familia;
            criterios.grupos = c.grupos;
            criterios.operacao = QLatin1String(c.operacao);
            EXPECT_EQ(comparaResumos(relatorio, criterios), c.gruposListados);
        }
    }
    // The edge cases themselves, ticked: 101 below zero, 105 without a cost.
    CriteriosMovimentacao criterios = janeiro2024(true);
    relatorio.abre(criterios, validaCriterios(criterios));
    const auto figuras = relatorio.resumos();
    EXPECT_EQ(comoLista(figuras.at({2, 101, 1.0})), (std::vector<double>{5, 10, 0, 0, 8, 16, -3, 0}));
    EXPECT_EQ(comoLista(figuras.at({1, 105, 1.0})), (std::vector<double>{0, 0, 0, 0, 2, 0, -2, 0}));
}

ORVEK_NOS_DOIS_BANCOS(Resumos);

// A month of the demo, loaded on the backend the test is given.
class ResumosDaDemonstracao : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        const QString senha = QString::fromLatin1(orvek::pgtest::PgTestDatabase::kRolePassword);
        const orvek::demo::Model modelo({.seed = 7, .movements = 3000});
        QString alvo;
        if (QLatin1String(GetParam()) == QLatin1String("postgresql")) {
            ORVEK_REQUIRE_PG();
            pg = std::make_unique<orvek::pgtest::PgTestDatabase>(senha);
            orvek::demo::PostgresWriter escritor(pg->conninfo());
            modelo.write(escritor);
            alvo = QStringLiteral("postgresql:") + pg->conninfo();
        } else {
            const QString arquivo = pasta.filePath(QStringLiteral("demo.db"));
            orvek::server::registerSqliteServer();
            orvek::server::createSqliteDatabase(arquivo, senha);
            orvek::demo::SqliteWriter escritor(arquivo);
            modelo.write(escritor);
            alvo = QStringLiteral("sqlite:") + arquivo;
        }
        qputenv("ORVEK_CONFIG", pasta.filePath(QStringLiteral("ausente.conf")).toUtf8());
        qputenv("ORVEK_DATABASE_SERVER", alvo.toUtf8());
        qputenv("ORVEK_DATABASE_ROLE_PASSWORD", senha.toUtf8());
        core::formatSettings().shortDateFormat = QStringLiteral("dd/mm/yyyy");
        dataModule = std::make_unique<TDataModule_Library>(pasta.path());
        DataModule_Library = dataModule.get();
    }

    void TearDown() override
    {
        DataModule_Library = nullptr;
        dataModule.reset();
    }

    QTemporaryDir pasta;
    std::unique_ptr<orvek::pgtest::PgTestDatabase> pg;
    std::unique_ptr<TDataModule_Library> dataModule;
};

TEST_P(ResumosDaDemonstracao, CadaGrupoDoMesTemAsFigurasDasQuatroInstrucoes)
{
    RelatorioMovimentacao relatorio;
    for (const bool custoMedio : {false, true}) {
        SCOPED_TRACE(custoMedio);
        EXPECT_GT(comparaResumos(relatorio, janeiro2024(custoMedio)), 50u);
    }
}

// The report's pages are those the reference statement, windows and all, lays out: a
// month and a quarter of the demo, each operation, with and without the average cost.
TEST_P(ResumosDaDemonstracao, PaginasIguaisAsDaInstrucaoDeReferencia)
{
    struct Caso {
        int mesFinal;
        const char* operacao;
        bool custoMedio;
        int almoxarifado;
    } const casos[] = {
        {1, "T", true, 0}, {3, "T", false, 0}, {3, "E", true, 0}, {1, "S", false, 0}, {3, "T", true, 2}};
    RelatorioMovimentacao relatorio;
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message()
                     << "até o mês " << c.mesFinal << ", operação " << c.operacao << ", custo médio "
                     << c.custoMedio << ", almoxarifado " << c.almoxarifado);
        CriteriosMovimentacao criterios = janeiro2024(c.custoMedio);
        criterios.dataFinal = core::DateTime::fromDate(2024, c.mesFinal, 31);
        criterios.operacao = QLatin1String(c.operacao);
        criterios.almoxarifado = c.almoxarifado;
        relatorio.abre(criterios, validaCriterios(criterios));
        const DuasImpressoes duas = imprimeComAReferencia(relatorio);
        EXPECT_GT(duas.relatorio.pageCount(), 1);
        EXPECT_EQ(diferencas(duas.referencia, duas.relatorio), QStringList{});
    }
}

ORVEK_NOS_DOIS_BANCOS(ResumosDaDemonstracao);

}  // namespace

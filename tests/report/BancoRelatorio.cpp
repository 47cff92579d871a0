/*
 * Builds the small stock ledger and drives the movement report over it. SetUp routes messages and
 * errors into lists, novaJanela opens a window on the ledger's month, and imprime clicks Print and
 * requires both lists to be empty. The print leaves the report's query open, so the static helpers
 * can then lay the pages out again or reread the rows; they depend on that earlier print. The free
 * functions at the end turn pages and PDF files into values that tests can compare.
 */
#include "BancoRelatorio.h"

#include "core/Application.h"
#include "core/Errors.h"
#include "dbe/Query.h"
#include "reporting/Report.h"
#include "widgets/DateEdit.h"
#include "widgets/MessageBox.h"

#include <QProcess>
#include <QRegularExpression>
#include <QToolButton>

namespace {

// The ledger, period January 2024. Families 1 Ferragens (groups 11, 12) and 2 Hidráulica
// (group 21). Materials: 100 PARAFUSO (1/11), 101 PORCA (1/12), 102 PORCA (2/21, same
// name), 103 CIMENTO (direct application: never listed), 104 LUVA (2/21). Warehouses 1
// CENTRAL; 2 and 3 share the description OBRA.
//
//  seq mat wh date        op esp qty unit  listed as (ORIGEM)
//    1 100  1 20/12/2023  E  NFE  10 4.00  before the period (supplier invoice)
//    2 101  2 21/12/2023  E  AJE   5 2.00  before the period
//    3 100  1 05/01/2024  E  NFE  10 5.00  FORNECEDOR UM
//    4 100  1 10/01/2024  E  NFR   2 6.00  CLIENTE UM (customer return)
//    5 100  1 15/01/2024  S  REQ   3 4.50  Manutenção (cost object)
//    6 100  1 16/01/2024  S  REQ   0 4.50  Requisição (movement type; quantity 0)
//    7 100  1 20/01/2024  S  TRA   4 4.50  CENTRAL
//    8 100  2 20/01/2024  E  TRA   4 4.50  OBRA
//    9 100  1 22/01/2024  S  TRA   4 4.50  CENTRAL
//   10 100  3 22/01/2024  E  TRA   4 4.50  OBRA
//   11 101  2 08/01/2024  S  REQ   5 2.00  Requisição
//   12 102  2 09/01/2024  E  AJE   3 7.00  Ajuste de entrada
//   13 101  2 12/01/2024  S  REQ   3 2.00  Requisição (more than the stock: -3)
//   14 103  1 12/01/2024  E  AJE   5 1.00  not listed
//   15 104  3 25/01/2024  E  AJE   6 2.50  Ajuste de entrada
//   16 100  1 10/02/2024  S  REQ   1 4.50  after the period
//
// Average cost of 100: 4 after seq 1, 4.5 after seq 3, (20 * 4.5 + 2 * 6) / 22 = 4.636364
// after seq 4; exits and transfers keep it. 101 costs 2, 102 costs 7, 104 costs 2.5.
const char* const kBanco[] = {
    "INSERT INTO ORVEK_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Alfa Ltda')",
    "INSERT INTO ORVEK_MAT.UNIDADE_MEDIDA VALUES ('UN', 'Unidade')",
    "INSERT INTO ORVEK_MAT.UNIDADE_MEDIDA VALUES ('KG', 'Quilograma')",
    "INSERT INTO ORVEK_MAT.FAMILIA VALUES (1, 'Ferragens')",
    "INSERT INTO ORVEK_MAT.FAMILIA VALUES (2, 'Hidráulica')",
    "INSERT INTO ORVEK_MAT.GRUPO VALUES (11, 1, 'Parafusos')",
    "INSERT INTO ORVEK_MAT.GRUPO VALUES (12, 1, 'Porcas')",
    "INSERT INTO ORVEK_MAT.GRUPO VALUES (21, 2, 'Conexões')",
    "INSERT INTO ORVEK_MAT.MATERIAL VALUES (100, 'PARAFUSO', 'UN', 1, 11, 0)",
    "INSERT INTO ORVEK_MAT.MATERIAL VALUES (101, 'PORCA', 'UN', 1, 12, 0)",
    "INSERT INTO ORVEK_MAT.MATERIAL VALUES (102, 'PORCA', 'KG', 2, 21, 0)",
    "INSERT INTO ORVEK_MAT.MATERIAL VALUES (103, 'CIMENTO', 'KG', 1, 11, 1)",
    "INSERT INTO ORVEK_MAT.MATERIAL VALUES (104, 'LUVA', 'UN', 2, 21, 0)",
    "INSERT INTO ORVEK_MAT.ALMOXARIFADO VALUES (1, 1, 'Central', 'CENTRAL', 1)",
    "INSERT INTO ORVEK_MAT.ALMOXARIFADO VALUES (2, 1, 'Obra', 'OBRA', 1)",
    "INSERT INTO ORVEK_MAT.ALMOXARIFADO VALUES (3, 1, 'Obra Norte', 'OBRA', 1)",
    "INSERT INTO ORVEK_MAT.TIPO_MOVIMENTACAO VALUES (1, 'Requisição', 'S')",
    "INSERT INTO ORVEK_MAT.TIPO_MOVIMENTACAO VALUES (2, 'Ajuste de entrada', 'E')",
    "INSERT INTO ORVEK_MAT.FORNECEDOR VALUES (1, 'FORNECEDOR UM', NULL)",
    "INSERT INTO ORVEK_FIN.CLIENTE VALUES (1, 'CLIENTE UM', NULL)",
    "INSERT INTO ORVEK_GER.OBJETO_CUSTO VALUES (1, 'Manutenção')",
    "INSERT INTO ORVEK_MAT.NOTA_ENTRADA VALUES (1, 1, '10', '1', '2023-12-20', '2023-12-20', 1, NULL)",
    "INSERT INTO ORVEK_MAT.NOTA_ENTRADA VALUES (2, 1, '20', '1', '2024-01-10', '2024-01-10', NULL, 1)",
    "INSERT INTO ORVEK_MAT.CONTA_CORRENTE_ESTOQUE (SEQUENCIAL_MATERIAL, CODIGO_EMPRESA, CODIGO_MATERIAL,"
    " CODIGO_ALMOXARIFADO, DATA_SALDO, DOCUMENTO, OPERACAO, ESPECIE, QUANTIDADE, VALOR_UNITARIO,"
    " CODIGO_OBJETO_CUSTO, CODIGO_TIPO_MOVIMENTACAO) VALUES"
    " (1, 1, 100, 1, '2023-12-20', 'NF10', 'E', 'NFE', 10, 4, NULL, NULL),"
    " (2, 1, 101, 2, '2023-12-21', 'AJ1', 'E', 'AJE', 5, 2, NULL, 2),"
    " (3, 1, 100, 1, '2024-01-05', 'NF11', 'E', 'NFE', 10, 5, NULL, NULL),"
    " (4, 1, 100, 1, '2024-01-10', 'NF20', 'E', 'NFR', 2, 6, NULL, NULL),"
    " (5, 1, 100, 1, '2024-01-15', 'R1', 'S', 'REQ', 3, 4.5, 1, 1),"
    " (6, 1, 100, 1, '2024-01-16', 'R2', 'S', 'REQ', 0, 4.5, NULL, 1),"
    " (7, 1, 100, 1, '2024-01-20', 'T1', 'S', 'TRA', 4, 4.5, NULL, NULL),"
    " (8, 1, 100, 2, '2024-01-20', 'T1', 'E', 'TRA', 4, 4.5, NULL, NULL),"
    " (9, 1, 100, 1, '2024-01-22', 'T2', 'S', 'TRA', 4, 4.5, NULL, NULL),"
    " (10, 1, 100, 3, '2024-01-22', 'T2', 'E', 'TRA', 4, 4.5, NULL, NULL),"
    " (11, 1, 101, 2, '2024-01-08', 'R3', 'S', 'REQ', 5, 2, NULL, 1),"
    " (12, 1, 102, 2, '2024-01-09', 'AJ2', 'E', 'AJE', 3, 7, NULL, 2),"
    " (13, 1, 101, 2, '2024-01-12', 'R4', 'S', 'REQ', 3, 2, NULL, 1),"
    " (14, 1, 103, 1, '2024-01-12', 'AJ3', 'E', 'AJE', 5, 1, NULL, 2),"
    " (15, 1, 104, 3, '2024-01-25', 'AJ4', 'E', 'AJE', 6, 2.5, NULL, 2),"
    " (16, 1, 100, 1, '2024-02-10', 'R5', 'S', 'REQ', 1, 4.5, NULL, 1)",
    "INSERT INTO ORVEK_MAT.ITEM_ENTRADA VALUES (1, 1, 100, 10, 4)",
    "INSERT INTO ORVEK_MAT.ITEM_ENTRADA VALUES (1, 3, 100, 10, 5)",
    "INSERT INTO ORVEK_MAT.ITEM_ENTRADA VALUES (2, 4, 100, 2, 6)",
};

}  // namespace

BancoRelatorio::BancoRelatorio() : BancoEstoque("PAPELDORELATORIO0123456789ABC", kBanco) {}

// The base goes first, since the PDF path is built from its folder. After a skip or fatal failure
// there, neither the path nor the handlers are set, so a derived SetUp must repeat the same check
// before using them.
void BancoRelatorio::SetUp()
{
    BancoEstoque::SetUp();
    // GTEST_SKIP and a fatal assertion leave only the function they stand in, so the outcome of
    // the base call has to be asked for here.
    if (IsSkipped() || HasFatalFailure())
        return;
    pdf = pasta.filePath(QStringLiteral("relatorio.pdf"));

    // The hook answers Ok to each message and keeps only its text, which lets a test look at the
    // messages after the action has ended.
    widgets::setMessageHook([this](widgets::MessageKind, const QString&, const QString& texto) {
        mensagens << texto;
        return QMessageBox::Ok;
    });
    core::Application::instance().setErrorHandler(
        [this](QObject*, const core::Error& erro) { erros << erro.message(); });
}

// GoogleTest calls this even when SetUp was skipped or failed, so the handlers are cleared without
// asking whether they were set.
void BancoRelatorio::TearDown()
{
    // Both lambdas hold a pointer to this fixture, which GoogleTest deletes after the test; one
    // left installed would append to destroyed lists.
    widgets::setMessageHook({});
    core::Application::instance().setErrorHandler({});
    BancoEstoque::TearDown();
}

// The caller owns the window. With this period and no other criterion, 12 of the 16 movements are
// listed: 1, 2 and 16 lie outside the dates and 14 is direct application.
std::unique_ptr<TF_Relatorio_Movimentacao> BancoRelatorio::novaJanela()
{
    auto janela = std::make_unique<TF_Relatorio_Movimentacao>();
    janela->show();
    janela->Edit_Data_Inicial->setDate(core::DateTime::fromDate(2024, 1, 1));
    janela->Edit_Data_Final->setDate(core::DateTime::fromDate(2024, 1, 31));
    janela->arquivoPdf = pdf;
    return janela;
}

// A failed ASSERT returns from here but not from the calling test, which goes on unless it checks
// HasFatalFailure. The lists are not emptied first, so a message left from an earlier step of the
// same test fails this one too.
void BancoRelatorio::imprime(TF_Relatorio_Movimentacao& janela)
{
    // The outcome is read as soon as click() returns, so the whole print has to run inside that
    // call.
    janela.B_Imprime->click();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    // Where the rows went on from the rest of the groups, that one stays open instead.
    ASSERT_TRUE(janela.Q_Relatorio.active() || janela.Relatorio.Q_Restante.active());
}

reporting::Document BancoRelatorio::paginas(TF_Relatorio_Movimentacao& janela)
{
    return reporting::generate(janela.ppReport1);
}

// The reference points into the window and dies with it. There is a single row position per
// window: after sequenciais has run, it stands at the end, and another call here is needed to read
// again.
LinhasMovimentacao& BancoRelatorio::releLinhas(TF_Relatorio_Movimentacao& janela)
{
    LinhasMovimentacao& linhas = janela.Relatorio.ppBDEPipeline1;
    linhas.first();
    return linhas;
}

std::vector<int> BancoRelatorio::sequenciais(TF_Relatorio_Movimentacao& janela)
{
    std::vector<int> lista;
    for (LinhasMovimentacao& linhas = releLinhas(janela); !linhas.eof(); linhas.next())
        lista.push_back(linhas.value(QStringLiteral("SEQUENCIAL_MATERIAL")).toInt());
    return lista;
}

// Uses a query of its own, leaving the window's open report where it is. The sort makes the result
// independent of storage order, and a key without numbers gives an empty list.
std::vector<int> BancoRelatorio::chave1()
{
    dbe::Query q;
    q.setText(QStringLiteral("SELECT NUMERO FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO"));
    std::vector<int> numeros;
    for (q.open(); !q.eof(); q.next())
        numeros.push_back(q.field(0).asInteger());
    return numeros;
}

// The pointers refer to the items inside the page, so the page must outlive the list; keep it in a
// variable or in the vector from paginasDe, not in a temporary.
std::vector<const reporting::TextItem*> textos(const reporting::Page& pagina)
{
    std::vector<const reporting::TextItem*> lista;
    // Iterating by reference matters: with a copy, get_if would return the address of a local that
    // ends with each turn.
    for (const reporting::Primitive& p : pagina.items)
        if (const auto* t = std::get_if<reporting::TextItem>(&p))
            lista.push_back(t);
    return lista;
}

std::vector<reporting::Page> paginasDe(const reporting::Document& documento)
{
    std::vector<reporting::Page> paginas;
    for (int i = 0; i < documento.pageCount(); ++i)
        paginas.push_back(documento.page(i));
    return paginas;
}

// If pdftotext cannot start or takes over a minute, the failure is recorded and the function still
// returns whatever output was read, possibly none. EXPECT is used because ASSERT needs a void
// function.
QString textoDoPdf(const QString& arquivo)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(60000));
    QString texto = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // Only a date followed by a time is masked: "31/01/2024 14:05:09" becomes the mark, while a
    // movement's plain "15/01/2024" stays and is still compared.
    texto.replace(QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d")),
                  QStringLiteral("<emissão>"));
    return texto;
}

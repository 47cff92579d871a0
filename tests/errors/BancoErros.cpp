/*
 * Sets up the fixture for the error window tests on top of BancoEstoque's database. SetUp routes
 * unhandled application errors to F_Erro and collects message box texts in caixas; TearDown undoes
 * this before the base class closes down. The helpers raise an error through the application's
 * guard, count rows and load movements.
 */
#include "BancoErros.h"

#include "core/Application.h"
#include "core/Errors.h"
#include "dbe/Query.h"
#include "widgets/ErrorBox.h"
#include "widgets/MessageBox.h"

#include <QObject>

namespace {

const char* const kCadastro[] = {
    "INSERT INTO ORVEK_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Alfa Ltda')",
    "INSERT INTO ORVEK_MAT.UNIDADE_MEDIDA VALUES ('UN', 'Unidade')",
    "INSERT INTO ORVEK_MAT.FAMILIA VALUES (1, 'Ferragens')",
    "INSERT INTO ORVEK_MAT.GRUPO VALUES (11, 1, 'Parafusos')",
    "INSERT INTO ORVEK_MAT.MATERIAL VALUES (100, 'PARAFUSO', 'UN', 1, 11, 0)",
    "INSERT INTO ORVEK_MAT.ALMOXARIFADO VALUES (1, 1, 'Central', 'CENTRAL', 1)",
};

}  // namespace

BancoErros::BancoErros() : BancoEstoque("PAPELDOSERROS0123456789ABCDEFG", kCadastro) {}

void BancoErros::SetUp()
{
    BancoEstoque::SetUp();
    // GoogleTest still calls TearDown after a skip or failure here, so TearDown has to cope with a
    // window that was not created.
    if (IsSkipped() || HasFatalFailure())
        return;
    F_Erro = new TF_Erro();
    widgets::installDefaultErrorBox();
    widgets::setMessageHook([this](widgets::MessageKind, const QString&, const QString& texto) {
        caixas << texto;
        return QMessageBox::Ok;
    });
    core::Application::instance().setErrorHandler(
        [](QObject* sender, const core::Error& erro) { F_Erro->Translate(sender, erro); });
}

void BancoErros::TearDown()
{
    // The handler uses the global F_Erro and the message hook captures this fixture, so both are
    // cleared before the window is deleted.
    core::Application::instance().setErrorHandler({});
    core::Application::instance().setDefaultErrorHandler({});
    widgets::setMessageHook({});
    delete F_Erro;
    F_Erro = nullptr;
    BancoEstoque::TearDown();
}

// The query must return at least one row, since the first field is read without checking.
int BancoErros::conta(const QString& sql)
{
    dbe::Query q;
    q.setText(sql);
    q.open();
    return q.field(0).asInteger();
}

void BancoErros::erroNoEvento(const QString& texto)
{
    QObject janela;
    core::Application::instance().guard(&janela, [&texto] { throw core::DatabaseError(texto); });
}

void BancoErros::movimentosInconsistentes()
{
    // Starting from zero, the exit of 3 brings the balance to -3 before the later entry of 10
    // raises it to 7, so the dates matter.
    carga(QStringLiteral(
        "INSERT INTO ORVEK_MAT.CONTA_CORRENTE_ESTOQUE (SEQUENCIAL_MATERIAL, CODIGO_EMPRESA, CODIGO_MATERIAL,"
        " CODIGO_ALMOXARIFADO, DATA_SALDO, DOCUMENTO, OPERACAO, ESPECIE, QUANTIDADE, VALOR_UNITARIO,"
        " CODIGO_OBJETO_CUSTO, CODIGO_TIPO_MOVIMENTACAO) VALUES"
        " (1, 1, 100, 1, '2024-01-03', 'R1', 'S', 'REQ', 3, 1, NULL, NULL),"
        " (2, 1, 100, 1, '2024-01-05', 'NF1', 'E', 'NFE', 10, 0, NULL, NULL)"));
}

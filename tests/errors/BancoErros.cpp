#include "BancoErros.h"

#include "core/Application.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "dbe/Database.h"
#include "dbe/Query.h"
#include "dbe/Session.h"
#include "server_sqlite/SqliteServer.h"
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

void BancoErros::SetUp()
{
    ASSERT_TRUE(pasta.isValid());
    if (QLatin1String(GetParam()) == QLatin1String("postgresql")) {
        ORVEK_REQUIRE_PG();
        pg = std::make_unique<orvek::pgtest::PgTestDatabase>(QString::fromLatin1(SenhaPapel));
        alvo = QStringLiteral("postgresql:") + pg->conninfo();
    } else {
        const QString arquivo = pasta.filePath(QStringLiteral("estoque.db"));
        orvek::server::registerSqliteServer();
        orvek::server::createSqliteDatabase(arquivo, QString::fromLatin1(SenhaPapel));
        alvo = QStringLiteral("sqlite:") + arquivo;
    }
    for (const char* sql : kCadastro)
        carga(QString::fromUtf8(sql));

    qputenv("ORVEK_CONFIG", pasta.filePath(QStringLiteral("ausente.conf")).toUtf8());
    qputenv("ORVEK_DATABASE_SERVER", alvo.toUtf8());
    qputenv("ORVEK_DATABASE_ROLE_PASSWORD", SenhaPapel);
    core::formatSettings().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    dataModule = std::make_unique<TDataModule_Library>(pasta.path());
    DataModule_Library = dataModule.get();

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
    core::Application::instance().setErrorHandler({});
    core::Application::instance().setDefaultErrorHandler({});
    widgets::setMessageHook({});
    delete F_Erro;
    F_Erro = nullptr;
    DataModule_Library = nullptr;
    dataModule.reset();
}

void BancoErros::carga(const QString& sql)
{
    dbe::Session sessao(QStringLiteral("carga"));
    dbe::Database banco(sessao);
    banco.setDatabaseName(QStringLiteral("Carga"));
    banco.setParams(dbe::ParamList({QStringLiteral("SERVER NAME=") + alvo}));
    dbe::Query q(sessao, QStringLiteral("Carga"));
    q.setText(sql);
    q.execSql();
}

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
    carga(QStringLiteral(
        "INSERT INTO ORVEK_MAT.CONTA_CORRENTE_ESTOQUE (SEQUENCIAL_MATERIAL, CODIGO_EMPRESA, CODIGO_MATERIAL,"
        " CODIGO_ALMOXARIFADO, DATA_SALDO, DOCUMENTO, OPERACAO, ESPECIE, QUANTIDADE, VALOR_UNITARIO,"
        " CODIGO_OBJETO_CUSTO, CODIGO_TIPO_MOVIMENTACAO) VALUES"
        " (1, 1, 100, 1, '2024-01-03', 'R1', 'S', 'REQ', 3, 1, NULL, NULL),"
        " (2, 1, 100, 1, '2024-01-05', 'NF1', 'E', 'NFE', 10, 0, NULL, NULL)"));
}

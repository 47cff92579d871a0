/*
 * Prepares a loaded stock database on either engine and puts the data module on top of it. SetUp
 * creates the database and keeps its target in alvo, which both the owner's loading connection and
 * the module's environment settings use. The catalogue is loaded before the module exists, and
 * TearDown removes the module while the database is still there.
 */
#include "BancoEstoque.h"

#include "core/Format.h"
#include "dbe/Database.h"
#include "dbe/Query.h"
#include "dbe/Session.h"
#include "server_sqlite/SqliteServer.h"

void BancoEstoque::SetUp()
{
    ASSERT_TRUE(pasta.isValid());
    if (QLatin1String(GetParam()) == QLatin1String("postgresql")) {
        ORVEK_REQUIRE_PG();
        pg = std::make_unique<orvek::pgtest::PgTestDatabase>(QString::fromLatin1(senhaPapel));
        alvo = QStringLiteral("postgresql:") + pg->conninfo();
    } else {
        const QString arquivo = pasta.filePath(QStringLiteral("estoque.db"));
        orvek::server::registerSqliteServer();
        orvek::server::createSqliteDatabase(arquivo, QString::fromLatin1(senhaPapel));
        alvo = QStringLiteral("sqlite:") + arquivo;
    }
    carga(cadastro);

    // The variables must be set before the module is constructed. They belong to the whole
    // process, so each SetUp overwrites those of the test before.
    qputenv("ORVEK_CONFIG", pasta.filePath(QStringLiteral("ausente.conf")).toUtf8());
    qputenv("ORVEK_DATABASE_SERVER", alvo.toUtf8());
    qputenv("ORVEK_DATABASE_ROLE_PASSWORD", senhaPapel);
    core::formatSettings().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    dataModule = std::make_unique<TDataModule_Library>(pasta.path());
    DataModule_Library = dataModule.get();
}

void BancoEstoque::TearDown()
{
    // The global pointer is cleared first, so it does not point at the module during or after its
    // destruction.
    DataModule_Library = nullptr;
    dataModule.reset();
}

void BancoEstoque::carga(std::span<const char* const> sqls)
{
    // Session and database are local, so the loading connection lasts no longer than this call.
    dbe::Session sessao(QStringLiteral("carga"));
    dbe::Database banco(sessao);
    banco.setDatabaseName(QStringLiteral("Carga"));
    banco.setParams(dbe::ParamList({QStringLiteral("SERVER NAME=") + alvo}));
    for (const char* sql : sqls) {
        dbe::Query q(sessao, QStringLiteral("Carga"));
        q.setText(QString::fromUtf8(sql));
        q.execSql();
    }
}

void BancoEstoque::carga(const QString& sql)
{
    // sqls holds a pointer into texto, which therefore has to outlive the call below.
    const QByteArray texto = sql.toUtf8();
    const char* const sqls[] = {texto.constData()};
    carga(sqls);
}

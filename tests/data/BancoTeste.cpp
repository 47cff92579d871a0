/*
 * Builds a new database for a test and gives the tests short ways to fill and read it. SetUp
 * creates the SQLite file, points the settings at it through environment variables and then
 * creates the data module, which must come last because it takes its connection parameters from
 * those settings. The query helpers go through the data module's component, so they need
 * dataModule to be alive.
 */
#include "BancoTeste.h"

#include "dbe/Query.h"
#include "server_sqlite/SqliteServer.h"

void BancoTeste::SetUp()
{
    ASSERT_TRUE(pasta.isValid());
    arquivo = pasta.filePath(QStringLiteral("estoque.db"));
    orvek::server::registerSqliteServer();
    orvek::server::createSqliteDatabase(arquivo, QString::fromLatin1(SenhaPapel));
    // SetUp creates no file of this name, so the values come from the variables below.
    qputenv("ORVEK_CONFIG", pasta.filePath(QStringLiteral("ausente.conf")).toUtf8());
    qputenv("ORVEK_DATABASE_SERVER", "sqlite:" + arquivo.toUtf8());
    qputenv("ORVEK_DATABASE_ROLE_PASSWORD", SenhaPapel);
    dataModule = std::make_unique<TDataModule_Library>(pasta.path());
}

void BancoTeste::executa(const QString& sql, const std::vector<core::Variant>& valores)
{
    dbe::Query q;
    q.setText(sql);
    for (size_t i = 0; i < valores.size(); ++i)
        q.param(static_cast<int>(i)).set(dbe::Value::fromVariant(valores[i]));
    q.execSql();
}

core::Variant BancoTeste::valor(const QString& sql)
{
    dbe::Query q;
    q.setText(sql);
    q.open();
    // A query without rows gives null, just as a null column does; callers can't tell the two
    // apart.
    return q.eof() ? core::Variant::null() : q.field(0).asVariant();
}

void BancoTeste::insereEmpresa(int codigo, const QString& razaoSocial, const QByteArray& logotipo)
{
    dbe::Query q;
    q.setText(QStringLiteral("insert into ORVEK_FIS.EMPRESA (codigo_empresa, razao_social, logotipo) "
                             "values (:codigo, :razao, :logotipo)"));
    q.paramByName(QStringLiteral("codigo")).setInteger(codigo);
    q.paramByName(QStringLiteral("razao")).setString(razaoSocial);
    // Null and empty differ here: a default QByteArray is stored as SQL null, an empty one that is
    // not null as a blob.
    if (logotipo.isNull())
        q.paramByName(QStringLiteral("logotipo")).setNull();
    else
        q.paramByName(QStringLiteral("logotipo")).setBlob(logotipo);
    q.execSql();
}

std::unique_ptr<dbe::Database> BancoTeste::abreConexaoHospedeira()
{
    auto conexao = std::make_unique<dbe::Database>();
    conexao->setDatabaseName(QStringLiteral("Host_Base"));
    conexao->setParams(dbe::ParamList({QStringLiteral("SERVER NAME=sqlite:") + arquivo}));
    conexao->open();
    return conexao;
}

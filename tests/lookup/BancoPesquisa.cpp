#include "BancoPesquisa.h"

#include "ModalHelper.h"
#include "dbe/Database.h"
#include "dbe/Session.h"

void BancoPesquisa::SetUp()
{
    BancoRelatorio::SetUp();
    if (IsSkipped())
        return;
    carrega(QStringLiteral("INSERT INTO ORVEK_MAT.ALMOXARIFADO VALUES (4, 1, 'Antigo', 'ANTIGO', 0)"));
    carrega(
        QStringLiteral("INSERT INTO ORVEK_MAT.ALMOXARIFADO VALUES (5, 1, 'Desativado', 'DESATIVADO', 0)"));
}

void BancoPesquisa::TearDown()
{
    BancoRelatorio::TearDown();
    EXPECT_EQ(support::openTopLevelWindows(), QStringList());
}

void BancoPesquisa::carrega(const QString& sql)
{
    dbe::Session sessao(QStringLiteral("carga-pesquisa"));
    dbe::Database banco(sessao);
    banco.setDatabaseName(QStringLiteral("Carga"));
    banco.setParams(dbe::ParamList(
        {QStringLiteral("SERVER NAME=") + QString::fromUtf8(qgetenv("ORVEK_DATABASE_SERVER"))}));
    dbe::Query q(sessao, QStringLiteral("Carga"));
    q.setText(sql);
    q.execSql();
}

QStringList BancoPesquisa::coluna(const QStringList& linhas, const QString& campo)
{
    dbe::Query q;
    q.setLines(linhas);
    QStringList valores;
    for (q.open(); !q.eof(); q.next())
        valores << q.fieldByName(campo).asString();
    return valores;
}

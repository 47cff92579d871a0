/*
 * Puts two inactive warehouses into the report fixture's data, checks after each test that no
 * top-level window is left open, and reads one result column as text.
 */
#include "BancoPesquisa.h"

#include "ModalHelper.h"

void BancoPesquisa::SetUp()
{
    BancoRelatorio::SetUp();
    // A skip in the base SetUp only returns from that function, so it is tested here before rows
    // are loaded.
    if (IsSkipped())
        return;
    const char* const inativos[] = {
        "INSERT INTO ORVEK_MAT.ALMOXARIFADO VALUES (4, 1, 'Antigo', 'ANTIGO', 0)",
        "INSERT INTO ORVEK_MAT.ALMOXARIFADO VALUES (5, 1, 'Desativado', 'DESATIVADO', 0)"};
    carga(inativos);
}

void BancoPesquisa::TearDown()
{
    BancoRelatorio::TearDown();
    EXPECT_EQ(support::openTopLevelWindows(), QStringList());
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

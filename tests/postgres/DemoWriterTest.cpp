// The demo generator's rows loaded into PostgreSQL with COPY give the same database as the
// SQLite writer: same rows, same running figures.

#include "CrossBackend.h"
#include "PgTestDatabase.h"

#include "Model.h"
#include "PostgresWriter.h"
#include "SqliteWriter.h"
#include "core/Errors.h"
#include "server_sqlite/SqliteServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes one generated model through two writers, into a PostgreSQL database and a SQLite file,
// then runs the same SQL on both and compares the rows. Each side is read through its own Backend,
// apart from the writer, so a comparison sees only what the writer left in the database. The
// second test drives the PostgreSQL writer by hand, where the order is beginTable, row, endTable
// for each table and commit at the end. Rows the server refuses show up at endTable, and nothing
// stays without commit.
TEST(PostgresWriter, LoadsTheSameDemoDatabaseAsSqlite)
{
    ORVEK_REQUIRE_PG();
    orvek::pgtest::PgTestDatabase pgDb;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("demo.db"));
    orvek::server::registerSqliteServer();
    orvek::server::createSqliteDatabase(file,
                                        QString::fromLatin1(orvek::pgtest::PgTestDatabase::kRolePassword));

    // Both writers take their rows from this one const model, so a difference found later comes
    // from the writing or the reading, not from the generator.
    const orvek::demo::Model model({.seed = 7, .movements = 3000});
    orvek::demo::PostgresWriter pgWriter(pgDb.conninfo());
    orvek::demo::SqliteWriter liteWriter(file);
    const qint64 pgRows = model.write(pgWriter);
    EXPECT_EQ(pgRows, model.write(liteWriter));
    // The total passes the 3000 movements because the other tables' rows count as well.
    EXPECT_GT(pgRows, 3000);

    pgtest::Backend pg(QStringLiteral("pg"), QStringLiteral("postgresql:") + pgDb.conninfo());
    pgtest::Backend lite(QStringLiteral("lite"), QStringLiteral("sqlite:") + file);
    // Appending '' makes each server turn the number into text itself, so 1.5 against 1.50 would
    // count as a difference that a comparison of doubles hides.
    const char* const statements[] = {
        "SELECT * FROM ORVEK_FIS.EMPRESA",
        "SELECT * FROM ORVEK_MAT.MATERIAL",
        "SELECT * FROM ORVEK_MAT.ALMOXARIFADO",
        "SELECT * FROM ORVEK_MAT.NOTA_ENTRADA",
        "SELECT * FROM ORVEK_MAT.ITEM_ENTRADA",
        "SELECT * FROM ORVEK_FIN.CLIENTE",
        ("SELECT SEQUENCIAL_MATERIAL, CODIGO_EMPRESA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, DATA_SALDO, "
         "DOCUMENTO,"
         " OPERACAO, ESPECIE, QUANTIDADE, VALOR_UNITARIO, CODIGO_OBJETO_CUSTO, CODIGO_TIPO_MOVIMENTACAO"
         " FROM ORVEK_MAT.CONTA_CORRENTE_ESTOQUE"),
        // The same decimals to the last digit, not merely close doubles.
        ("SELECT SEQUENCIAL_MATERIAL, QUANTIDADE || '' Q, VALOR_UNITARIO || '' V FROM "
         "ORVEK_MAT.CONTA_CORRENTE_ESTOQUE"),
    };
    // None of these statements has an ORDER BY, so the two servers may return the same rows in a
    // different order.
    for (const char* sql : statements)
        pgtest::expectSameRows(pg.open(QString::fromLatin1(sql)), lite.open(QString::fromLatin1(sql)), false,
                               {}, QString::fromLatin1(sql));

    // The running figures: every material in every warehouse, at several moments.
    const QString figures = QStringLiteral(
        "SELECT M.CODIGO_MATERIAL, A.CODIGO_ALMOXARIFADO,"
        " ORVEK_MAT.SALDO_ANTERIOR(M.CODIGO_MATERIAL, A.CODIGO_ALMOXARIFADO, :D) SALDO,"
        " ORVEK_MAT.ESTOQUE_ATUAL_ALMOXARIFADO(M.CODIGO_MATERIAL, A.CODIGO_ALMOXARIFADO, :D) ESTOQUE,"
        " ORVEK_MAT.CUSTO_MEDIO(M.CODIGO_MATERIAL, :D, A.CODIGO_EMPRESA) CUSTO,"
        " ORVEK_MAT.CUSTO_MEDIO_ANTERIOR(M.CODIGO_MATERIAL, :D, A.CODIGO_EMPRESA) CUSTO_ANTERIOR"
        " FROM ORVEK_MAT.MATERIAL M, ORVEK_MAT.ALMOXARIFADO A");
    // The join has no condition, so each date covers all pairs of material and warehouse, whether
    // or not the pair had movements by then.
    for (const QDate& d : {QDate(2024, 1, 1), QDate(2024, 7, 15), QDate(2025, 3, 1), QDate(2025, 12, 31)}) {
        const pgtest::Binds binds = {
            {QStringLiteral("D"), dbe::Value::dateTime(core::DateTime::fromDate(d))}};
        pgtest::expectSameRows(pg.open(figures, binds), lite.open(figures, binds), false, {},
                               figures + QStringLiteral(" at ") + d.toString(Qt::ISODate));
    }
}

TEST(PostgresWriter, AFailedLoadLeavesNothing)
{
    ORVEK_REQUIRE_PG();
    orvek::pgtest::PgTestDatabase pgDb;
    {
        // The inner scope destroys the writer without a commit before the count below is taken.
        orvek::demo::PostgresWriter writer(pgDb.conninfo());
        writer.beginTable(QStringLiteral("orvek_mat.familia"),
                          {QStringLiteral("codigo_familia"), QStringLiteral("nome")});
        // Tab, backslash and newline are the column separator, escape and row end of COPY's text
        // format, so unescaped they would break this row apart.
        writer.row({qint64(1), QStringLiteral("Tab\there\\ and\nline")});
        writer.endTable();
        writer.beginTable(
            QStringLiteral("orvek_mat.grupo"),
            {QStringLiteral("codigo_grupo"), QStringLiteral("codigo_familia"), QStringLiteral("nome")});
        // Only family 1 was loaded, so 99 breaks the reference. The row itself is accepted and the
        // error comes from endTable.
        writer.row({qint64(1), qint64(99), QStringLiteral("no such family")});
        EXPECT_THROW(writer.endTable(), core::DatabaseError);
    }
    pgtest::Backend pg(QStringLiteral("pg"), QStringLiteral("postgresql:") + pgDb.conninfo());
    // This table's own load had succeeded, so a count of 0 shows that the later failure takes
    // earlier tables with it.
    EXPECT_EQ(pg.open(QStringLiteral("SELECT count(*) FROM ORVEK_MAT.FAMILIA")).rows.at(0).at(0),
              dbe::Value::integer(0));

    orvek::demo::PostgresWriter writer(pgDb.conninfo());
    writer.beginTable(QStringLiteral("orvek_mat.familia"),
                      {QStringLiteral("codigo_familia"), QStringLiteral("nome")});
    writer.row({qint64(1), QStringLiteral("Tab\there\\ and\nline")});
    writer.endTable();
    // Without this the read below, on another connection, would find no row.
    writer.commit();
    EXPECT_EQ(pg.open(QStringLiteral("SELECT nome FROM ORVEK_MAT.FAMILIA")).rows.at(0).at(0),
              dbe::Value::text(QStringLiteral("Tab\there\\ and\nline")));
}

}  // namespace

// Every statement text of the module, translated by the dialect adapter and run through the
// engine on PostgreSQL and on SQLite over the same small fixture: both servers must give the
// same rows.

#include "CrossBackend.h"
#include "PgTestDatabase.h"

#include "U_ORVEK.h"
#include "dbe/Query.h"
#include "server_sqlite/SqliteServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using dbe::Value;
using pgtest::Backend;
using pgtest::Result;

// Both databases are created with this password and SET ROLE later binds it as :senha, so the
// three uses have to agree.
constexpr const char* kRolePassword = "FIXTUREROLEPASSWORD0123456789";

// The module's statement lines, joined as the statement layer sends them.
QString lines(const QStringList& entries)
{
    // The last entry also gets a line break: {"a", "b"} gives "a\r\nb\r\n". Text appended to the
    // result, such as the where clause of the re-sorted lookup, therefore starts on a line of its
    // own.
    return entries.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Loads a report statement by its file name without extension, from the folder compiled in as
// ORVEK_REPORT_SQL_DIR.
QString reportSql(const char* name)
{
    QFile file(QStringLiteral(ORVEK_REPORT_SQL_DIR "/%1.sql").arg(QLatin1String(name)));
    // EXPECT, not ASSERT, because a fatal assertion needs a function that returns void. When the
    // file does not open, the failure names it and the caller goes on with an empty text.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

Value day(int y, int m, int d)
{
    return Value::dateTime(core::DateTime::fromDate(y, m, d));
}

// Catalogue and ledger reaching every branch of the report: supplier and customer invoice
// entries, other entries, transfers, exits with and without cost object, a quantity of 0,
// a material of direct application, two warehouses sharing one description, an exit
// beyond the stock and an entry without value.
const char* const kFixture[] = {
    "INSERT INTO ORVEK_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO) VALUES (1, 'Alfa Ltda', :logo)",
    "INSERT INTO ORVEK_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'Beta S.A.')",
    "INSERT INTO ORVEK_MAT.UNIDADE_MEDIDA VALUES ('UN', 'Unidade')",
    "INSERT INTO ORVEK_MAT.FAMILIA VALUES (1, 'Ferragens')",
    "INSERT INTO ORVEK_MAT.FAMILIA VALUES (2, 'Hidráulica')",
    "INSERT INTO ORVEK_MAT.GRUPO VALUES (1, 1, 'Parafusos')",
    "INSERT INTO ORVEK_MAT.GRUPO VALUES (2, 1, 'Porcas')",
    "INSERT INTO ORVEK_MAT.GRUPO VALUES (3, 2, 'Conexões')",
    "INSERT INTO ORVEK_MAT.MATERIAL VALUES (10, 'PARAFUSO', 'UN', 1, 1, 0)",
    "INSERT INTO ORVEK_MAT.MATERIAL VALUES (11, 'PORCA', 'UN', 1, 2, 0)",
    "INSERT INTO ORVEK_MAT.MATERIAL VALUES (12, 'LUVA', 'UN', 2, 3, 0)",
    "INSERT INTO ORVEK_MAT.MATERIAL VALUES (13, 'CIMENTO', 'UN', 1, 1, 1)",
    "INSERT INTO ORVEK_MAT.ALMOXARIFADO VALUES (1, 1, 'Central', 'CENTRAL', 1)",
    "INSERT INTO ORVEK_MAT.ALMOXARIFADO VALUES (2, 1, 'Obra', 'OBRA', 1)",
    "INSERT INTO ORVEK_MAT.ALMOXARIFADO VALUES (3, 1, 'Obra Norte', 'OBRA', 0)",
    "INSERT INTO ORVEK_MAT.TIPO_MOVIMENTACAO VALUES (1, 'Requisição', 'S')",
    "INSERT INTO ORVEK_MAT.TIPO_MOVIMENTACAO VALUES (2, 'Ajuste de entrada', 'E')",
    "INSERT INTO ORVEK_MAT.FORNECEDOR VALUES (1, 'FORNECEDOR UM', NULL)",
    "INSERT INTO ORVEK_FIN.CLIENTE VALUES (1, 'CLIENTE UM', NULL)",
    "INSERT INTO ORVEK_GER.OBJETO_CUSTO VALUES (1, 'Manutenção')",
    "INSERT INTO ORVEK_MAT.NOTA_ENTRADA VALUES (1, 1, '100', '1', '2023-12-20', '2023-12-20', 1, NULL)",
    "INSERT INTO ORVEK_MAT.NOTA_ENTRADA VALUES (2, 1, '200', '1', '2024-01-10', '2024-01-10', NULL, 1)",
    "INSERT INTO ORVEK_MAT.CONTA_CORRENTE_ESTOQUE (SEQUENCIAL_MATERIAL, CODIGO_EMPRESA, CODIGO_MATERIAL,"
    " CODIGO_ALMOXARIFADO, DATA_SALDO, DOCUMENTO, OPERACAO, ESPECIE, QUANTIDADE, VALOR_UNITARIO,"
    " CODIGO_OBJETO_CUSTO, CODIGO_TIPO_MOVIMENTACAO) VALUES"
    " (9, 1, 10, 1, '2023-12-20', '100', 'E', 'NFE', 5, 4, NULL, NULL),"
    " (1, 1, 10, 1, '2024-01-05', '100', 'E', 'NFE', 10, 5.125, NULL, NULL),"
    " (2, 1, 10, 1, '2024-01-10', '200', 'E', 'NFR', 2, 5, NULL, NULL),"
    " (3, 1, 10, 1, '2024-01-15', 'R1', 'S', 'REQ', 3, 4.9, 1, 1),"
    " (4, 1, 10, 1, '2024-01-16', 'R2', 'S', 'REQ', 1, 4.9, NULL, 1),"
    " (5, 1, 10, 1, '2024-01-20', 'T1', 'S', 'TRA', 2, 4.9, NULL, NULL),"
    " (6, 1, 10, 2, '2024-01-20', 'T1', 'E', 'TRA', 2, 4.9, NULL, NULL),"
    " (7, 1, 11, 2, '2024-01-22', 'A1', 'E', 'AJE', 0, 3, NULL, 2),"
    " (8, 1, 12, 3, '2024-01-25', 'A2', 'E', 'AJE', 4, 2.333, NULL, 2),"
    " (10, 1, 13, 1, '2024-01-12', 'A3', 'E', 'AJE', 5, 1, NULL, 2),"
    " (11, 1, 10, 1, '2024-02-10', 'R3', 'S', 'REQ', 1, 4.9, NULL, 1),"
    " (12, 1, 11, 2, '2024-01-26', 'R4', 'S', 'REQ', 2, 3, NULL, 1),"
    " (13, 1, 12, 3, '2024-01-27', 'A4', 'E', 'AJE', 1, NULL, NULL, 2),"
    " (14, 1, 11, 2, '2024-01-28', 'A5', 'E', 'AJE', 6, 2.5, NULL, 2)",
    "INSERT INTO ORVEK_MAT.ITEM_ENTRADA VALUES (1, 9, 10, 5, 4)",
    "INSERT INTO ORVEK_MAT.ITEM_ENTRADA VALUES (1, 1, 10, 10, 5.125)",
    "INSERT INTO ORVEK_MAT.ITEM_ENTRADA VALUES (2, 2, 10, 2, 5)",
};

// GoogleTest builds a new fixture object for each test, so each test starts from its own two
// databases filled with the same rows, and what one test writes never reaches another. The tests
// work through compare() and execBoth(), except where they need a query object or a single
// server's result.
class ModuleStatements : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to stand in SetUp itself and come first: the skip returns from this function before
        // a database is made, and GoogleTest then leaves out the test body, which would otherwise
        // use null backends.
        ORVEK_REQUIRE_PG();
        pgDb = std::make_unique<orvek::pgtest::PgTestDatabase>(QString::fromLatin1(kRolePassword));
        ASSERT_TRUE(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("estoque.db"));
        // Done before a backend is opened on a "sqlite:" target. It runs again for each test of
        // the same process, so the registration has to bear repetition.
        orvek::server::registerSqliteServer();
        orvek::server::createSqliteDatabase(file, QString::fromLatin1(kRolePassword));
        // The prefix in front of the address names the server: "postgresql:" is followed by a
        // conninfo, "sqlite:" by a file path.
        pg =
            std::make_unique<Backend>(QStringLiteral("pg"), QStringLiteral("postgresql:") + pgDb->conninfo());
        lite = std::make_unique<Backend>(QStringLiteral("lite"), QStringLiteral("sqlite:") + file);
        // The fixture goes through the same translation as the statements under test. Its order
        // matters to a reader adding rows: companies, families, groups and materials come before
        // the ledger, and the ledger before the invoice items that quote its numbers.
        for (Backend* b : {pg.get(), lite.get()}) {
            for (const char* sql : kFixture) {
                // The fixture holds accented names such as 'Hidráulica', so the literals have to
                // be read as UTF-8.
                const QString text = QString::fromUtf8(sql);
                // Only the first company's row has a placeholder. Its logo is given with an
                // explicit length of 4 because it contains a zero byte; without the length the
                // array would end after "BM".
                if (text.contains(QLatin1String(":logo")))
                    b->exec(text, {{QStringLiteral("logo"), Value::blob(QByteArray("BM\x00\x01", 4))}});
                else
                    b->exec(text);
            }
        }
    }

    // Runs the statement on both servers and compares what they return.
    void compare(const QString& sql, const std::vector<std::pair<QString, Value>>& binds = {},
                 bool ordered = false, const QStringList& ignored = {})
    {
        // Puts the statement text into each failure reported below, which matters where a loop
        // sends many statements through the same call.
        SCOPED_TRACE(sql.toStdString());
        // Rows are compared without regard to order unless the caller asks for it, since SQL
        // promises no order without ORDER BY. Pass ordered as true only for a statement that sorts
        // its rows itself. The two servers are independent, so it does not matter which one is
        // read first.
        pgtest::expectSameRows(pg->open(sql, binds), lite->open(sql, binds), ordered, ignored, sql);
    }
    // Keeps the two databases in step. The tests make all their changes through here, so a later
    // compare() starts from equal data; a write to one backend alone would show up as a difference
    // in some unrelated statement.
    void execBoth(const QString& sql, const std::vector<std::pair<QString, Value>>& binds = {})
    {
        SCOPED_TRACE(sql.toStdString());
        pg->exec(sql, binds);
        lite->exec(sql, binds);
    }

    // Members are destroyed in reverse order: both backends go first, then the folder with the
    // SQLite file, and last the PostgreSQL database. Moving pgDb or dir below the backends would
    // take the databases away while they are still connected.
    std::unique_ptr<orvek::pgtest::PgTestDatabase> pgDb;
    QTemporaryDir dir;
    std::unique_ptr<Backend> pg;
    std::unique_ptr<Backend> lite;
};

// The steps build on each other within one session per server: the role is enabled, the settings
// are made, the company is chosen, and the later queries rely on all of that.
TEST_F(ModuleStatements, SessionAndSharedRoutines)
{
    execBoth(QStringLiteral("SET ROLE ORVEK_USER IDENTIFIED BY :senha"),
             {{QStringLiteral("senha"), Value::text(QString::fromLatin1(kRolePassword))}});
    execBoth(QStringLiteral("BEGIN ORVEK.SET_NLS_PARAMETERS; END;"));
    // The company chosen here stays with the session. Get_Empresa reads it back below, and the
    // logo query filters by it. Company 1 is the one whose fixture row has a logo, so that query
    // compares real bytes and not two nulls.
    execBoth(QStringLiteral("BEGIN ORVEK.PKG_ORVEK.SET_EMPRESA(:empresa); END;"),
             {{QStringLiteral("empresa"), Value::floating(1)}});
    compare(QStringLiteral("select ORVEK.PKG_ORVEK.Get_Empresa EMPRESA from dual"));
    // Asks for company 2 by parameter while the session stands on company 1, so the parameter
    // alone must decide the row.
    compare(QStringLiteral("select RAZAO_SOCIAL NOME from ORVEK_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"),
            {{QStringLiteral("empresa"), Value::floating(2)}});
    compare(lines({QStringLiteral("SELECT LOGOTIPO FROM ORVEK_FIS.EMPRESA"),
                   QStringLiteral(" WHERE CODIGO_EMPRESA = ORVEK.PKG_ORVEK.GET_EMPRESA")}));
    // The code is bound as text although the fixture inserts it as a number, so both servers have
    // to match '12' with material 12, LUVA.
    compare(QStringLiteral("SELECT Nome FROM ORVEK_MAT.Material WHERE Codigo_Material = :1"),
            {{QStringLiteral("1"), Value::text(QStringLiteral("12"))}});
    compare(lines({QStringLiteral("SELECT Nome FROM ORVEK_MAT.Almoxarifado WHERE Codigo_Almoxarifado = :1"),
                   QStringLiteral("AND (ativo = 1)")}),
            {{QStringLiteral("1"), Value::text(QStringLiteral("3"))}});
    // The server clock: same day on both.
    const Result pgNow = pg->open(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    const Result liteNow = lite->open(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    // Fatal, because the lines below index the first row.
    ASSERT_EQ(pgNow.rows.size(), 1u);
    // The alias is written "Data" in quotes, yet the engine is expected to report the column name
    // in capitals.
    EXPECT_EQ(pgNow.columns, QStringList{QStringLiteral("DATA")});
    // The values count days, so 1/24 allows one hour between the two clocks. Testing the distance
    // and not the calendar date keeps the test from failing when midnight falls between the two
    // reads, while a clock three hours off (0.125) is still caught.
    EXPECT_NEAR(pgNow.rows[0][0].toDateTime().days(), liteNow.rows[0][0].toDateTime().days(), 1.0 / 24);

    // Hand-over rows: read, then deleted.
    execBoth(QStringLiteral(
        "insert into orvek.orvek_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '2', 1)"));
    // A decoy: the name contains *BDE* but does not begin with it, so the pattern '*BDE*%' must
    // neither select nor delete this row.
    execBoth(QStringLiteral(
        "insert into orvek.orvek_session (name, c_value, n_value) values ('x*BDE*NO', '9', 0)"));
    compare(QStringLiteral("select * from orvek.orvek_session where name like '*BDE*%' order by n_value"), {},
            true);
    // Oracle lets DELETE go without FROM; the adapter has to make this form acceptable to both
    // servers.
    execBoth(QStringLiteral("delete orvek.orvek_session where name like '*BDE*%'"));
    // The decoy row should be what is left here. A delete that went too far on one server shows as
    // a missing row.
    compare(QStringLiteral("select * from orvek.orvek_session"));
}

TEST_F(ModuleStatements, ValueListsLookupsAndErrors)
{
    // Must come before the inserts: the list values are bound as text, and the date among them is
    // written day first.
    execBoth(QStringLiteral("BEGIN ORVEK.SET_NLS_PARAMETERS; END;"));
    // The argument brings the column name together with the bracket that closes the column list.
    // "NUMERO ) " gives "( CHAVE , \r\nNUMERO ) \r\nVALUES ( :CHAVE , :DADOS )". An argument
    // without the bracket leaves the statement broken.
    const QString insert =
        QStringLiteral("INSERT INTO ORVEK.CLAUSULA_IN ( CHAVE , \r\n%1\r\nVALUES ( :CHAVE , :DADOS )");
    execBoth(QStringLiteral("DELETE ORVEK.CLAUSULA_IN WHERE CHAVE = :Chave"),
             {{QStringLiteral("Chave"), Value::integer(1)}});
    // The repeated "1" checks that a list may hold the same value twice. Key 1 ends up with 1, 1
    // and 3, and the group lookup below depends on exactly these numbers.
    for (const char* group : {"1", "1", "3"})
        execBoth(insert.arg(QStringLiteral("NUMERO ) ")),
                 {{QStringLiteral("CHAVE"), Value::integer(1)},
                  {QStringLiteral("DADOS"), Value::text(QLatin1String(group))}});
    // Day first this is 5 March. Read month first it would be 3 May, just as valid, so a wrong
    // setting on one server raises no error and only shows in the comparison below.
    execBoth(insert.arg(QStringLiteral("DATA )")),
             {{QStringLiteral("CHAVE"), Value::integer(2)},
              {QStringLiteral("DADOS"), Value::text(QStringLiteral("05/03/2024"))}});
    // Shares key 2 with the date but fills another column, so the two make separate rows.
    execBoth(insert.arg(QStringLiteral("CARACTER ) ")),
             {{QStringLiteral("CHAVE"), Value::integer(2)},
              {QStringLiteral("DADOS"), Value::text(QStringLiteral("Ação"))}});
    compare(QStringLiteral("SELECT CHAVE, NUMERO, DATA, CARACTER FROM ORVEK.CLAUSULA_IN"));

    // Lookups: the classic dialog's statements, re-sorted, and the wrapped statements.
    const std::pair<QString, Value> everything{QStringLiteral("wordsearch"),
                                               Value::text(QStringLiteral("%%"))};
    compare(
        lines({QStringLiteral("SELECT Nome \"Descrição\", CODIGO_material \"Código\""),
               QStringLiteral("  FROM ORVEK_MAT.Material"), QStringLiteral(" WHERE nome like :wordsearch ")}),
        {{QStringLiteral("wordsearch"), Value::text(QStringLiteral("P%"))}});
    // The pattern "%%" matches every name. The codes are all different, so sorting by them fixes
    // the order completely and the rows can be compared in sequence. The sort goes by an accented
    // alias in quotes, and a comment trails the statement.
    compare(lines({QStringLiteral("SELECT Nome \"Descrição\", CODIGO_material \"Código\""),
                   QStringLiteral("  FROM ORVEK_MAT.Material")})
                + QStringLiteral(" where nome like :wordsearch order by \"Código\" DESC /* ORDER DESC */"),
            {everything}, true);
    // Family 1 has groups 1 and 2, and the list under key 1 holds 1 and 3, so only group 2,
    // Porcas, passes the NOT EXISTS.
    compare(
        lines({QStringLiteral("SELECT Nome \"Descrição\", CODIGO_Grupo \"Código\""),
               QStringLiteral("  FROM ORVEK_MAT.Grupo g"), QStringLiteral(" WHERE nome like :wordsearch "),
               QStringLiteral(" and codigo_familia = 1 "),
               QStringLiteral(" and not exists (select numero from orvek.clausula_in where chave = 1 and "
                              "numero = g.codigo_grupo)")}),
        {everything});
    const QString warehouses = QStringLiteral(
        "SELECT Nome \"Descrição\", CODIGO_Almoxarifado \"Código\" , ativo   FROM ORVEK_MAT.Almoxarifado");
    // The filters use the inner select's quoted aliases and treat the numeric code as text, with
    // Upper, LIKE and a comparison with '2'. Each entry must begin with WHERE, because the "AND
    // ATIVO = 1" placed after the ORDER BY marker continues that clause. Accented aliases are why
    // the entries are read as UTF-8.
    for (const char* where : {"WHERE Upper(\"Código\") LIKE '%%' ", "WHERE Upper(\"Código\") LIKE '%3%' ",
                              "WHERE Lower(\"Descrição\") LIKE 'obra%' ", "WHERE \"Código\" >= '2' ",
                              "WHERE \"Código\" LIKE '1' "})
        compare(lines({QStringLiteral("SELECT T.*  FROM ("), warehouses, QStringLiteral(") T "),
                       QStringLiteral("/* Clausula WHERE */"), QString::fromUtf8(where),
                       QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral(" AND ATIVO = 1 ")}));

    // Error window and inconsistency report.
    compare(QStringLiteral("select orvek.pkg_erro.mensagem_erro(:1) mensagem from dual"),
            {{QStringLiteral("1"),
              Value::text(QStringLiteral("role not enabled: invalid password for role 'X'"))}});
    execBoth(QStringLiteral("BEGIN  ORVEK_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    // The sort goes by date and kind only, which need not tell two rows apart, so the comparison
    // below ignores the order.
    const QString list = lines(
        {QStringLiteral("select i.*,"), QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
         QStringLiteral("  from orvek_fis.inconsistencia_contabilizacao i"),
         QStringLiteral("order by i.data,"), QStringLiteral("         i.especie"), QStringLiteral(" ")});
    compare(list);
    // Two empty results would also compare as equal; the count proves that the routine really
    // found something in the fixture.
    EXPECT_EQ(pg->open(list).rows.size(), 2u);
    // A routine call and a DELETE without FROM share one block, so the adapter has to handle a
    // block of more than one statement.
    execBoth(QStringLiteral("BEGIN  ORVEK_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
                            "  DELETE ORVEK_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"));
    EXPECT_TRUE(pg->open(list).rows.empty());
}

// The plain wrapped form of the marker dialogs has no alias after its sub-select, which
// PostgreSQL 15 refuses; the adapter has to supply one.
TEST_F(ModuleStatements, PlainWrappedLookup)
{
    // Dropping 'Central' leaves warehouses 2 and 3, in that order by code.
    compare(lines({QStringLiteral("SELECT * FROM ("),
                   QStringLiteral("SELECT Nome \"Descrição\", CODIGO_Almoxarifado \"Código\" , ativo   FROM "
                                  "ORVEK_MAT.Almoxarifado"),
                   QStringLiteral(")"), QStringLiteral("/* Clausula WHERE */"),
                   QStringLiteral("WHERE \"Descrição\" <> 'Central' "),
                   QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY \"Código\"")}),
            {}, true);
}

TEST_F(ModuleStatements, MaterialSummary)
{
    // Material 10 in warehouse 1 has a single movement before 1 January 2024: number 9, of 20
    // December, with 5 units at 4. The loop below replaces the date by its position in this list,
    // so "data" has to stay third.
    const std::vector<std::pair<QString, Value>> balance = {
        {QStringLiteral("material"), Value::integer(10)},
        {QStringLiteral("almoxarifado"), Value::integer(1)},
        {QStringLiteral("data"), day(2024, 1, 1)},
        {QStringLiteral("codigo_empresa"), Value::floating(1)}};
    compare(reportSql("Q_Saldo_Anterior"), balance);
    // The end of January leaves out the exit of 10 February. The first day of 2023 lies before
    // every movement, which covers the balance of a material with no history yet.
    for (const Value& last : {day(2024, 1, 31), day(2023, 1, 1)}) {
        auto atEnd = balance;
        atEnd[2].second = last;
        compare(reportSql("Q_Saldo_Atual"), atEnd);
    }
    // Warehouse 3 holds only material 12, the others are asked for material 10. Warehouse 1 has
    // both entries and exits of it, warehouse 2 only the entry by transfer, and warehouse 3 has an
    // entry without value; so the exits statement also runs where there is nothing to find.
    for (const char* statement : {"Q_Entradas", "Q_Saidas"})
        for (int warehouse : {1, 2, 3})
            compare(reportSql(statement),
                    {{QStringLiteral("material"), Value::integer(warehouse == 3 ? 12 : 10)},
                     {QStringLiteral("almoxarifado"), Value::integer(warehouse)},
                     {QStringLiteral("data_inicial"), day(2024, 1, 1)},
                     {QStringLiteral("data_final"), day(2024, 1, 31)}});
}

TEST_F(ModuleStatements, MovementReportWithFragmentsOnAndOff)
{
    // Every optional part of the report's text that the cases can switch. All are turned off first
    // and then turned on one by one, so a case does not depend on how the file has them.
    const QStringList fragments = {QStringLiteral("P_CODIGO_FAMILIA"), QStringLiteral("P_CODIGO_MATERIAL"),
                                   QStringLiteral("P_CODIGO_ALMOXARIFADO"), QStringLiteral("P_TODOS_GRUPOS")};
    // Key 1 holds groups 1 and 3 for all the cases, leaving out group 2, the one of material 11.
    execBoth(QStringLiteral("INSERT INTO ORVEK.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 1)"));
    execBoth(QStringLiteral("INSERT INTO ORVEK.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 3)"));
    // A code of 0 leaves that filter off. The year picks which January is reported; 2023 comes
    // before the first movement and gives the case without data. The case with every filter on is
    // consistent: material 12 belongs to family 2 and group 3 and lies in warehouse 3.
    struct Case {
        const char* operation;
        int familia, almoxarifado, material;
        bool grupos;
        int year;
    } cases[] = {
        {"T", 0, 0, 0, false, 2024}, {"E", 0, 0, 0, false, 2024},  {"S", 0, 0, 0, false, 2024},
        {"T", 1, 0, 0, false, 2024}, {"T", 0, 1, 10, false, 2024}, {"T", 0, 0, 0, true, 2024},
        {"T", 2, 3, 12, true, 2024}, {"T", 0, 0, 0, false, 2023},
    };
    // Taken by reference on purpose: the row count at the end recognises the first case by its
    // address, which a copy would never match.
    for (const Case& c : cases) {
        Result results[2];
        Backend* backends[2] = {pg.get(), lite.get()};
        for (int b = 0; b < 2; ++b) {
            // A new query for each case and server, because switching fragments edits the query's
            // text and must start from the file's own. This is also why compare(), which takes
            // finished text, is not used here.
            dbe::Query q(backends[b]->session(), QStringLiteral("Data_Base"));
            q.setText(reportSql("Q_Relatorio"));
            q.setUniDirectional(true);  // as the report walks it
            // These values are set before the fragments are switched, so they have to survive the
            // change of text.
            q.paramByName(QStringLiteral("Operacao")).setString(QLatin1String(c.operation));
            q.paramByName(QStringLiteral("Data_Inicial")).setDate(core::DateTime::fromDate(c.year, 1, 1));
            q.paramByName(QStringLiteral("Data_Final")).setDate(core::DateTime::fromDate(c.year, 1, 31));
            HabilitaTrechosSQL(q, fragments, false);
            const std::pair<const char*, int> filters[] = {
                {"Familia", c.familia}, {"Almoxarifado", c.almoxarifado}, {"Material", c.material}};
            // One name serves twice: "Familia" is the parameter as it stands and, in capitals
            // after the prefix, the fragment P_CODIGO_FAMILIA. A parameter is set only once its
            // fragment is on.
            for (const auto& [name, code] : filters)
                if (code > 0) {
                    HabilitaTrechosSQL(q, {QStringLiteral("P_CODIGO_") + QString::fromLatin1(name).toUpper()},
                                       true);
                    q.paramByName(QLatin1String(name)).setInteger(code);
                }
            if (c.grupos) {
                HabilitaTrechosSQL(q, {QStringLiteral("P_TODOS_GRUPOS")}, true);
                q.paramByName(QStringLiteral("TODOS_GRUPOS")).setInteger(0);
            }
            results[b] = Backend::read(q);
        }
        const QString what =
            QStringLiteral("operation %1 family %2 warehouse %3 material %4 groups %5 year %6")
                .arg(QLatin1String(c.operation))
                .arg(c.familia)
                .arg(c.almoxarifado)
                .arg(c.material)
                .arg(c.grupos)
                .arg(c.year);
        // Which row of a warehouse and material carries the stock value is not determined.
        pgtest::expectSameRows(results[0], results[1], true, {QStringLiteral("VALOR_ESTOQUE")}, what);
        if (&c == &cases[0]) {
            // January 2024 has twelve of the fourteen ledger rows, since number 9 is of December
            // and number 11 of February. Number 10 is the cement, the material of direct
            // application, which leaves eleven.
            EXPECT_EQ(results[0].rows.size(), 11u) << "every movement of the month but direct application";
        }
    }
}

}  // namespace

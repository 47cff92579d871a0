// The server contract on PostgreSQL, called as the dialect adapter emits it: functions on a
// hand-made ledger, per-connection state, value lists, the role, error messages.

#include "PgTestDatabase.h"

#include "core/Errors.h"
#include "dbe/Driver.h"

#include <QVariant>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

using dbe::Value;
using ::testing::HasSubstr;

class Session {
public:
    explicit Session(const QString& conninfo) {
        dbe::ParamList params;
        params.setValue(QStringLiteral("SERVER NAME"), conninfo);
        conn_ = dbe::driver(QStringLiteral("POSTGRESQL")).connect(params);
    }
    // First column of the first row (null when there is none).
    Value value(const QString& sql, const std::vector<Value>& args = {}) {
        auto s = conn_->prepare(sql);
        for (size_t i = 0; i < args.size(); ++i)
            s->bind(static_cast<int>(i) + 1, args[i]);
        s->execute();
        return s->next() && s->columnCount() > 0 ? s->column(0) : Value();
    }
    void exec(const QString& sql, const std::vector<Value>& args = {}) { value(sql, args); }
    QString error(const QString& sql, const std::vector<Value>& args = {}) {
        try {
            exec(sql, args);
        } catch (const core::DatabaseError& e) {
            return e.message();
        }
        return {};
    }

private:
    std::unique_ptr<dbe::Connection> conn_;
};

Value day(const char* iso) {
    core::DateTime d;
    EXPECT_TRUE(dbe::parseIso(QString::fromLatin1(iso), d)) << iso;
    return Value::dateTime(d);
}

const char* const kCatalogue =
    "INSERT INTO orvek_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Alfa'), (2, 'Beta');"
    "INSERT INTO orvek_mat.unidade_medida VALUES ('UN', 'Unidade');"
    "INSERT INTO orvek_mat.familia VALUES (1, 'Ferragens');"
    "INSERT INTO orvek_mat.grupo VALUES (1, 1, 'Parafusos');"
    "INSERT INTO orvek_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo)"
    " VALUES (10, 'PARAFUSO', 'UN', 1, 1), (11, 'PORCA', 'UN', 1, 1);"
    "INSERT INTO orvek_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, nome, descricao)"
    " VALUES (1, 1, 'Central', 'Central'), (2, 1, 'Obra', 'Obra');";

// The SQLite server's hand-made ledger, so both servers are held to the same figures.
// Material 10, company 1, warehouses 1 and 2:
//   seq date        move                 wh1  wh2  company qty  average
//   1   2024-01-10  E 10 @ 5   wh1        10        10          5
//   2   2024-01-15  E 10 @ 8   wh2             10   20          6.5
//   3   2024-01-20  S  4       wh1         6        16          6.5
//   4   2024-02-01  E  4 @ 10  wh1        10        20          7.2   (16*6.5 + 40) / 20
//   5   2024-02-01  S  3 TRA   wh1         7        17          7.2
//   6   2024-02-01  E  3 @ 99 TRA wh2          13   20          7.2   transfers keep it
//   7   2024-03-01  S 30       wh2            -17  -10          7.2
//   8   2024-03-05  E 15 @ 4   wh2             -2    5          4     stock below zero has no value
// Inserted out of order (seq 4 last) in two statements, so the recomputation of later rows
// is exercised too.
const char* const kLedger =
    "INSERT INTO orvek_mat.conta_corrente_estoque (sequencial_material, codigo_empresa, codigo_material,"
    " codigo_almoxarifado, data_saldo, documento, operacao, especie, quantidade, valor_unitario) VALUES"
    " (1, 1, 10, 1, '2024-01-10', 'DOC', 'E', 'NFE', 10, 5),"
    " (2, 1, 10, 2, '2024-01-15', 'DOC', 'E', 'NFE', 10, 8),"
    " (3, 1, 10, 1, '2024-01-20', 'DOC', 'S', 'REQ', 4, NULL),"
    " (5, 1, 10, 1, '2024-02-01', 'DOC', 'S', 'TRA', 3, 7.2),"
    " (6, 1, 10, 2, '2024-02-01', 'DOC', 'E', 'TRA', 3, 99),"
    " (7, 1, 10, 2, '2024-03-01', 'DOC', 'S', 'REQ', 30, NULL),"
    " (8, 1, 10, 2, '2024-03-05', 'DOC', 'E', 'NFE', 15, 4);"
    "INSERT INTO orvek_mat.conta_corrente_estoque (sequencial_material, codigo_empresa, codigo_material,"
    " codigo_almoxarifado, data_saldo, documento, operacao, especie, quantidade, valor_unitario) VALUES"
    " (4, 1, 10, 1, '2024-02-01', 'DOC', 'E', 'AJE', 4, 10);";

const char* const kSaldoAnterior = "SELECT orvek_mat.saldo_anterior($1, $2, $3)";
const char* const kEstoqueAtual = "SELECT orvek_mat.estoque_atual_almoxarifado($1, $2, $3)";
const char* const kCustoMedio = "SELECT orvek_mat.custo_medio($1, $2, $3)";
const char* const kCustoMedioAnterior = "SELECT orvek_mat.custo_medio_anterior($1, $2, $3)";

void expectFigure(const Value& got, std::optional<double> expected, const std::string& where) {
    ASSERT_EQ(got.isNull(), !expected.has_value()) << where;
    if (expected) {
        EXPECT_NEAR(got.toDouble(), *expected, 1e-9) << where;
    }
}

class PgContract : public ::testing::Test {
protected:
    void SetUp() override {
        ORVEK_REQUIRE_PG();
        db = std::make_unique<orvek::pgtest::PgTestDatabase>();
        db->exec(QString::fromLatin1(kCatalogue));
    }
    Session connect() const { return Session(db->conninfo()); }
    std::unique_ptr<orvek::pgtest::PgTestDatabase> db;
};

TEST_F(PgContract, BalancesBeforeAndAtADate) {
    db->exec(QString::fromLatin1(kLedger));
    Session s = connect();
    struct Case {
        const char* sql;
        int warehouse;
        const char* date;
        std::optional<double> expected;
    } cases[] = {
        {kSaldoAnterior, 1, "2024-01-10", std::nullopt},
        {kSaldoAnterior, 1, "2024-01-11", 10},
        {kEstoqueAtual, 1, "2024-01-09", std::nullopt},
        {kEstoqueAtual, 1, "2024-01-10", 10},
        {kEstoqueAtual, 1, "2024-01-20", 6},
        {kSaldoAnterior, 1, "2024-02-01", 6},
        {kEstoqueAtual, 1, "2024-02-01", 7},
        {kEstoqueAtual, 2, "2024-02-01", 13},
        {kEstoqueAtual, 2, "2024-03-01", -17},
        {kSaldoAnterior, 2, "2024-03-05", -17},
        {kEstoqueAtual, 2, "2025-12-31", -2},
        {kEstoqueAtual, 2, "2024-03-04 23:59:59", -17},
    };
    for (const Case& c : cases)
        expectFigure(s.value(QString::fromLatin1(c.sql), {Value::integer(10), Value::integer(c.warehouse), day(c.date)}),
                     c.expected, std::string(c.sql) + " wh " + std::to_string(c.warehouse) + " " + c.date);
}

TEST_F(PgContract, AverageCostMovesWithValuedEntriesOnly) {
    db->exec(QString::fromLatin1(kLedger));
    Session s = connect();
    struct Case {
        const char* sql;
        const char* date;
        std::optional<double> expected;
    } cases[] = {
        {kCustoMedio, "2024-01-09", std::nullopt},
        {kCustoMedio, "2024-01-10", 5.0},
        {kCustoMedioAnterior, "2024-01-15", 5.0},
        {kCustoMedio, "2024-01-15", 6.5},
        {kCustoMedio, "2024-01-20", 6.5},
        {kCustoMedioAnterior, "2024-02-01", 6.5},
        {kCustoMedio, "2024-02-01", 7.2},
        {kCustoMedio, "2024-03-01", 7.2},
        {kCustoMedio, "2024-03-05", 4.0},
        {kCustoMedioAnterior, "2024-01-10", std::nullopt},
    };
    // The company arrives as a floating-point number, as the module binds it.
    for (const Case& c : cases)
        expectFigure(s.value(QString::fromLatin1(c.sql), {Value::integer(10), day(c.date), Value::floating(1)}),
                     c.expected, std::string(c.sql) + " " + c.date);
    EXPECT_TRUE(s.value(QString::fromLatin1(kCustoMedio), {Value::integer(10), day("2024-12-31"), Value::integer(2)})
                    .isNull());

    // Exit first, then an entry that only covers the shortfall, then a valued entry.
    db->exec(QStringLiteral(
        "INSERT INTO orvek_mat.conta_corrente_estoque (sequencial_material, codigo_empresa, codigo_material,"
        " codigo_almoxarifado, data_saldo, operacao, especie, quantidade, valor_unitario) VALUES"
        " (20, 1, 11, 1, '2024-05-01', 'S', 'REQ', 5, NULL), (21, 1, 11, 1, '2024-05-02', 'E', 'NFE', 5, 2),"
        " (22, 1, 11, 1, '2024-05-03', 'E', 'NFE', 5, 3)"));
    EXPECT_TRUE(s.value(QString::fromLatin1(kCustoMedio), {Value::integer(11), day("2024-05-02"), Value::integer(1)})
                    .isNull());
    EXPECT_EQ(s.value(QString::fromLatin1(kCustoMedio), {Value::integer(11), day("2024-05-03"), Value::integer(1)}),
              Value::floating(3));
}

TEST_F(PgContract, TheLedgerOnlyGrows) {
    db->exec(QString::fromLatin1(kLedger));
    Session s = connect();
    EXPECT_THAT(s.error(QStringLiteral("UPDATE orvek_mat.conta_corrente_estoque SET quantidade = 1")).toStdString(),
                HasSubstr("append-only"));
    EXPECT_THAT(s.error(QStringLiteral("DELETE FROM orvek_mat.conta_corrente_estoque")).toStdString(),
                HasSubstr("append-only"));
}

TEST_F(PgContract, CompanyIsPerConnection) {
    Session a = connect();
    Session b = connect();
    const QString get = QStringLiteral("SELECT orvek.pkg_orvek__get_empresa()");
    EXPECT_TRUE(a.value(get).isNull());
    a.exec(QStringLiteral("SELECT orvek.pkg_orvek__set_empresa($1)"), {Value::floating(2)});
    b.exec(QStringLiteral("SELECT orvek.pkg_orvek__set_empresa($1)"), {Value::integer(1)});
    EXPECT_EQ(a.value(get), Value::integer(2));
    EXPECT_EQ(b.value(get), Value::integer(1));
    EXPECT_THAT(a.error(QStringLiteral("SELECT orvek.pkg_orvek__set_empresa($1)"), {Value::floating(1.5)}).toStdString(),
                HasSubstr("invalid number"));
    EXPECT_EQ(a.value(get), Value::integer(2));
}

TEST_F(PgContract, ValueListsArePrivateToEachConnection) {
    Session a = connect();
    Session b = connect();
    const QString insert = QStringLiteral("INSERT INTO ORVEK.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( $1 , $2 )");
    const QString count = QStringLiteral("SELECT count(*) FROM orvek.clausula_in WHERE chave = 1");
    a.exec(insert, {Value::integer(1), Value::text(QStringLiteral("15"))});
    b.exec(insert, {Value::integer(1), Value::text(QStringLiteral("16"))});
    b.exec(insert, {Value::integer(1), Value::text(QStringLiteral("16"))});
    EXPECT_EQ(a.value(count), Value::integer(1));
    EXPECT_EQ(b.value(count), Value::integer(2));
    EXPECT_EQ(a.value(QStringLiteral("SELECT numero FROM orvek.clausula_in")), Value::floating(15));

    b.exec(QStringLiteral("DELETE FROM ORVEK.CLAUSULA_IN WHERE CHAVE = $1"), {Value::integer(1)});
    EXPECT_EQ(b.value(count), Value::integer(0));
    EXPECT_EQ(a.value(count), Value::integer(1));

    // Hand-over rows are private too.
    a.exec(QStringLiteral("INSERT INTO orvek.orvek_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '2', 1)"));
    EXPECT_EQ(b.value(QStringLiteral("SELECT count(*) FROM orvek.orvek_session")), Value::integer(0));
    EXPECT_EQ(a.value(QStringLiteral("select c_value from orvek.orvek_session where name like '*BDE*%' order by n_value")),
              Value::text(QStringLiteral("2")));
}

TEST_F(PgContract, ValueListTextIsConvertedByTheSessionSettings) {
    Session s = connect();
    const QString insertDate = QStringLiteral("INSERT INTO ORVEK.CLAUSULA_IN ( CHAVE , DATA ) VALUES ( $1 , $2 )");
    const QString insertNumber = QStringLiteral("INSERT INTO ORVEK.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( $1 , $2 )");
    EXPECT_THAT(s.error(insertDate, {Value::integer(2), Value::text(QStringLiteral("15/03/2024"))}).toStdString(),
                HasSubstr("out of range"));
    s.exec(QStringLiteral("SELECT orvek.set_nls_parameters()"));
    s.exec(insertDate, {Value::integer(2), Value::text(QStringLiteral("15/03/2024 10:20:30"))});
    s.exec(insertDate, {Value::integer(2), Value::text(QStringLiteral("2024-03-16"))});
    EXPECT_EQ(s.value(QStringLiteral("SELECT min(data) FROM orvek.clausula_in WHERE chave = 2")),
              day("2024-03-15 10:20:30"));
    // Results keep the form the driver reads.
    EXPECT_EQ(s.value(QStringLiteral("SELECT max(data) FROM orvek.clausula_in")), day("2024-03-16"));
    EXPECT_THAT(s.error(insertNumber, {Value::integer(3), Value::text(QStringLiteral("abc"))}).toStdString(),
                HasSubstr("invalid input syntax for type numeric"));
    EXPECT_EQ(s.value(QStringLiteral("SELECT count(*) FROM orvek.clausula_in WHERE chave = 3")), Value::integer(0));
}

TEST_F(PgContract, RoleIsEnabledOnlyWithItsPassword) {
    const QString login = QStringLiteral("orvek_mod_%1").arg(db->name());
    db->exec(QStringLiteral("CREATE ROLE %1 LOGIN NOINHERIT PASSWORD 'abc1234'; GRANT orvek_user TO %1").arg(login));
    Session s(db->conninfo() + QStringLiteral(" user=%1 password=abc1234").arg(login));
    const QString wrong = QStringLiteral("WR0NGPASSW0RD");
    const QString error = s.error(QStringLiteral("SELECT set_role('ORVEK_USER', $1)"), {Value::text(wrong)});
    const QString unknown = s.error(QStringLiteral("SELECT set_role('OUTRO', $1)"), {Value::text(wrong)});
    EXPECT_EQ(error.section(u'\n', 0, 0),
              QStringLiteral("ERROR:  role not enabled: invalid password for role 'ORVEK_USER'"));
    EXPECT_THAT(unknown.toStdString(), HasSubstr("role not enabled: role 'OUTRO' does not exist"));
    EXPECT_FALSE(error.contains(wrong));
    EXPECT_FALSE(unknown.contains(wrong));
    EXPECT_EQ(s.value(QStringLiteral("SELECT orvek.pkg_erro__mensagem_erro($1)"), {Value::text(error)}),
              Value::text(QStringLiteral("Não foi possível habilitar a função de acesso do sistema.")));

    // Without the role the login reads nothing; with it, the module's tables.
    EXPECT_THAT(s.error(QStringLiteral("SELECT count(*) FROM orvek_mat.material")).toStdString(),
                HasSubstr("permission denied"));
    s.exec(QStringLiteral("SELECT set_role('ORVEK_USER', $1)"),
           {Value::text(QString::fromLatin1(orvek::pgtest::PgTestDatabase::kRolePassword))});
    s.exec(QStringLiteral("SET ROLE ORVEK_USER"));
    EXPECT_EQ(s.value(QStringLiteral("SELECT count(*) FROM orvek_mat.material")), Value::integer(2));
    s.exec(QStringLiteral("INSERT INTO orvek.clausula_in (chave, numero) VALUES (1, 5)"));
    EXPECT_EQ(s.value(QStringLiteral("SELECT count(*) FROM orvek.clausula_in")), Value::integer(1));
    EXPECT_THAT(s.error(QStringLiteral("SELECT sal FROM orvek.papel")).toStdString(), HasSubstr("permission denied"));
    db->exec(QStringLiteral("DROP OWNED BY %1; REVOKE orvek_user FROM %1").arg(login));
}

TEST_F(PgContract, ErrorMessagesKnownPatternsAndDefault) {
    Session s = connect();
    const QString mensagem = QStringLiteral("select orvek.pkg_erro__mensagem_erro($1) mensagem");
    const QString duplicate = s.error(QStringLiteral("INSERT INTO orvek_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'B')"));
    const QString badNumber = s.error(QStringLiteral("SELECT 'x'::numeric"));
    const QString badDate = s.error(QStringLiteral("SELECT '31/02/2024'::timestamp"));
    const QString longLine = QString(250, u'x');
    struct Case {
        Value raw;
        Value shown;
    } cases[] = {
        {Value::text(duplicate), Value::text(QStringLiteral("Registro já cadastrado: a informação não pode ser duplicada."))},
        {Value::text(QStringLiteral("ERROR:  insert or update on table \"x\" VIOLATES FOREIGN KEY constraint \"y\"")),
         Value::text(QStringLiteral("Operação não permitida: o registro está relacionado a outras informações."))},
        {Value::text(badNumber), Value::text(QStringLiteral("Número inválido."))},
        {Value::text(badDate), Value::text(QStringLiteral("Data inválida."))},
        {Value::text(QStringLiteral("ERROR:  disk full\nDETAIL:  x")),
         Value::text(QStringLiteral("Ocorreu um erro no banco de dados.\nERROR:  disk full"))},
        {Value::text(longLine), Value::text(QStringLiteral("Ocorreu um erro no banco de dados.\n") + longLine.left(200) +
                                            QStringLiteral("..."))},
        {Value(), Value()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.value(mensagem, {c.raw}), c.shown) << c.raw.toString().toStdString();
}

TEST_F(PgContract, InconsistenciesRecordedForTheCurrentCompanyThenCleared) {
    db->exec(QStringLiteral(
        "UPDATE orvek_mat.almoxarifado SET codigo_empresa = 2 WHERE codigo_almoxarifado = 2;"
        "INSERT INTO orvek_mat.conta_corrente_estoque (sequencial_material, codigo_empresa, codigo_material,"
        " codigo_almoxarifado, data_saldo, documento, operacao, especie, quantidade, valor_unitario) VALUES"
        " (1, 1, 10, 1, '2024-01-02', 'N1', 'E', 'AJE', 5, NULL),"
        " (2, 1, 10, 1, '2024-01-03', 'R1', 'S', 'REQ', 8, 1),"
        " (3, 2, 10, 2, '2024-01-02', 'N2', 'E', 'NFE', 5, 3)"));
    Session s = connect();
    const QString count = QStringLiteral("SELECT count(*) FROM orvek_fis.inconsistencia_contabilizacao");
    const QString grava = QStringLiteral("SELECT orvek_fis.pkg_inconsistencia_contabil__grava_inconsistencia()");
    const QString setEmpresa = QStringLiteral("SELECT orvek.pkg_orvek__set_empresa($1)");

    s.exec(setEmpresa, {Value::integer(2)});
    s.exec(grava);
    EXPECT_EQ(s.value(count), Value::integer(0));

    s.exec(setEmpresa, {Value::integer(1)});
    s.exec(grava);
    s.exec(grava);
    EXPECT_EQ(s.value(count), Value::integer(2)) << "recording again replaces, not adds";
    EXPECT_EQ(s.value(QStringLiteral("SELECT descricao_erro FROM orvek_fis.inconsistencia_contabilizacao WHERE chave = 2")),
              Value::text(QStringLiteral("Saldo negativo do material 10 no almoxarifado 1 após o movimento: -3,00.")));
    EXPECT_EQ(s.value(QStringLiteral("SELECT data FROM orvek_fis.inconsistencia_contabilizacao WHERE chave = 1")),
              day("2024-01-02"));

    s.exec(QStringLiteral("SELECT orvek_fis.pkg_inconsistencia_contabil__zera_inconsistencia()"));
    EXPECT_EQ(s.value(count), Value::integer(0));
}

TEST_F(PgContract, NumericCodesSearchedAsText) {
    Session s = connect();
    struct Case {
        const char* where;
        long long matches;
    } cases[] = {
        {"Upper(\"Código\") LIKE '%1%' ", 2},
        {"Lower(\"Código\") LIKE '1%' ", 2},
        {"\"Código\" LIKE '%0' ", 1},
        {"\"Código\" = '11' ", 1},
        {"\"Código\" >= '11' ", 1},
        {"Upper(\"Descrição\") LIKE '%PORCA%' ", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.value(QStringLiteral("SELECT count(*) FROM (SELECT Nome \"Descrição\", CODIGO_material \"Código\""
                                         " FROM ORVEK_MAT.Material) T WHERE %1").arg(QString::fromUtf8(c.where))),
                  Value::integer(c.matches)) << c.where;
    // Text keeps its own functions.
    EXPECT_EQ(s.value(QStringLiteral("SELECT upper('ação')")), Value::text(QStringLiteral("AÇÃO")));
}

}  // namespace

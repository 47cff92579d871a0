// Databases made by the earlier server sides (antigos/), filled by the demo generator,
// brought up to date by orvek-admin atualiza: every row is kept, and the report reads as
// it does on a new database holding the same rows. Programs name the upgrade before it.

#include "Model.h"
#include "PgTestDatabase.h"
#include "PostgresWriter.h"
#include "ProgramaAdmin.h"
#include "SqliteWriter.h"

#include "core/Errors.h"
#include "server_postgres/PostgresServer.h"
#include "server_sqlite/SqliteServer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sqlite3.h>

namespace {

using orvek::admintest::roda;

// One role password for the old files, the new databases and the programs run on them, so that the
// reports compared differ only in the database they read.
constexpr const char* kSenhaPapel = "PAPELDEATUALIZACAO0123456789X";
// One seed and size for each load: the upgraded database and the new one must hold the same rows,
// or their reports could not be compared.
const orvek::demo::Model::Options kDados{.seed = 11, .movements = 1500};

QByteArray antigo(const QString& arquivo)
{
    // EXPECT and not ASSERT, which needs a function returning void. After a failed open the test
    // goes on with an empty script and is already marked as failed.
    QFile f(QStringLiteral(ORVEK_ANTIGOS "/") + arquivo);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
    return f.readAll();
}

// Every table's rows, each row as text, sorted.
using Linhas = std::map<QString, QStringList>;

// What an upgrade lost, and what it added outside the table of error messages, which
// gains the messages of later versions: one line per row, empty when every row was kept.
std::string diferencas(const Linhas& antes, const Linhas& depois)
{
    // Works table by table from what was there before, so a table that the upgrade creates is not
    // reported. A changed row gives two lines: "1:5|3:x" turned into "1:6|3:x" is one "perdida"
    // and one "nova".
    std::string texto;
    for (const auto& [tabela, linhas] : antes) {
        const auto achada = depois.find(tabela);
        // A table that is gone counts as one without rows, so each row it had is reported as lost.
        const QStringList agora = achada == depois.end() ? QStringList() : achada->second;
        for (const QString& linha : linhas)
            if (!agora.contains(linha))
                texto += "perdida em " + tabela.toStdString() + ": " + linha.toStdString() + "\n";
        // Skipped only after the search for lost rows: the error messages may grow, but the old
        // ones must still be there.
        if (tabela.contains(QLatin1String("erro_padrao")))
            continue;
        for (const QString& linha : agora)
            if (!linhas.contains(linha))
                texto += "nova em " + tabela.toStdString() + ": " + linha.toStdString() + "\n";
    }
    return texto;
}

Linhas linhasSqlite(const QString& arquivo)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(arquivo.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    Linhas linhas;
    QStringList tabelas;
    sqlite3_stmt* s = nullptr;
    // Takes in each table of the file, orvek__papel too, so an upgrade that altered the role's
    // salt or hash would show up as a lost row.
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        tabelas << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    for (const QString& tabela : tabelas) {
        sqlite3_prepare_v2(db, QStringLiteral("SELECT * FROM \"%1\"").arg(tabela).toUtf8().constData(), -1,
                           &s, nullptr);
        // The entry is made even when the table has no rows. Without it, rows that the upgrade put
        // into an empty table would go unnoticed.
        QStringList& rows = linhas[tabela];
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList campos;
            // Each field carries SQLite's type code, so the number 5 ("1:5") differs from the text
            // 5 ("3:5"), and a null ("5:") from an empty text ("3:"). An upgrade that copies a
            // table and changes a column's storage is caught this way.
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                campos << QString::number(sqlite3_column_type(s, c)) + QLatin1Char(':')
                              + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)));
            rows << campos.join(QLatin1Char('|'));
        }
        sqlite3_finalize(s);
        rows.sort();
    }
    sqlite3_close(db);
    return linhas;
}

// The tables of the server's schemas, but the role's: the upgrade replaces those.
Linhas linhasPostgres(const QString& conninfo)
{
    const auto conn = orvek::pgtest::connectPg(conninfo);
    // scalar gives back a single value, so the names are joined with commas on the server and
    // split again here.
    const QStringList tabelas =
        QString::fromUtf8(orvek::pgtest::scalar(conn.get(),
                                                "SELECT string_agg(schemaname || '.' || tablename, ',')"
                                                " FROM pg_tables WHERE schemaname LIKE 'orvek%'"
                                                " AND tablename NOT IN ('papel', 'desafio_papel',"
                                                " 'versao', 'usuario')"))
            .split(QLatin1Char(','));
    Linhas linhas;
    // The rows come joined by line breaks for the same reason: (1,a) and (2,b) arrive as one text
    // and are split into two entries. An empty table gives null, read as one empty line both
    // before and after.
    for (const QString& tabela : tabelas)
        linhas[tabela] =
            QString::fromUtf8(
                orvek::pgtest::scalar(conn.get(), QStringLiteral("SELECT string_agg(t::text, E'\\n' ORDER BY"
                                                                 " t::text) FROM %1 t")
                                                      .arg(tabela)
                                                      .toUtf8()))
                .split(QLatin1Char('\n'));
    return linhas;
}

void carregaSqlite(const QString& arquivo)
{
    orvek::demo::SqliteWriter escritor(arquivo);
    orvek::demo::Model(kDados).write(escritor);
}

void carregaPostgres(const QString& conninfo)
{
    orvek::demo::PostgresWriter escritor(conninfo);
    orvek::demo::Model(kDados).write(escritor);
}

// An earlier SQLite server side as it made a file: its schema and the role's salted hash.
void criaSqliteAntigo(const QString& arquivo, const QByteArray& esquema)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(arquivo.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr),
              SQLITE_OK);
    // The salt is written as 16 hexadecimal digits, but the hash is taken over the 8 bytes they
    // stand for, followed by the password. Hashing the digits themselves would give a value that
    // does not fit the stored salt.
    const QByteArray sal = QByteArray("0123456789abcdef");
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromHex(sal) + QByteArray(kSenhaPapel),
                                                     QCryptographicHash::Sha256)
                                .toHex();
    const QByteArray papel = "INSERT INTO orvek__papel (nome, sal, hash_senha) VALUES ('ORVEK_USER', '" + sal
                             + "', '" + hash + "');";
    // WAL is set before BEGIN because SQLite cannot switch to it inside a transaction. The mode
    // stays in the file, so the upgrade later meets a WAL database. Schema and role are then
    // committed together.
    for (const QByteArray& sql :
         {QByteArray("PRAGMA journal_mode = WAL; BEGIN;"), esquema, papel, QByteArray("COMMIT")})
        ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Both earlier versions in turn: their role, orvek_user, is one of the whole cluster.
void atualizaPostgres(int versao)
{
    const QString admin = orvek::pgtest::adminConninfo();
    // Version and process id make the name, such as orvek_antigo1_4242, so neither the two
    // versions nor parallel runs collide on one cluster.
    const QString nome =
        QStringLiteral("orvek_antigo%1_%2").arg(versao).arg(QCoreApplication::applicationPid());
    const QString usuario = nome + QStringLiteral("_joao");
    // Stays open to the end because the cleanup runs on it. It is declared before limpeza and so
    // destroyed after it. It also serves as limpeza's pointer, since a unique_ptr calls its
    // deleter only for one that is not null.
    const auto cluster = orvek::pgtest::connectPg(admin);
    orvek::pgtest::scalar(cluster.get(),
                          QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(nome).toUtf8());
    // Dropped however the test ends, or the cluster's role could not go.
    const std::unique_ptr<void, std::function<void(void*)>> limpeza(cluster.get(), [&](void*) {
        // The database goes before the login, which PostgreSQL would not drop while grants to it
        // remain there.
        orvek::pgtest::scalar(cluster.get(),
                              QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(nome).toUtf8());
        // IF EXISTS, because the test may have ended before the login was created.
        orvek::pgtest::scalar(cluster.get(), QStringLiteral("DROP ROLE IF EXISTS %1").arg(usuario).toUtf8());
    });
    // In a keyword conninfo the last value of a repeated keyword wins. That lets this dbname, and
    // further down the user and password of the plain login, be appended to the superuser's
    // conninfo and replace what it says.
    const QString conninfo = admin + QStringLiteral(" dbname=") + nome;
    {
        const auto conn = orvek::pgtest::connectPg(conninfo);
        // The whole script goes to the server as one text. A statement that fails ends it, and
        // scalar raises the error.
        orvek::pgtest::scalar(conn.get(), antigo(QStringLiteral("postgres_versao%1.sql").arg(versao)));
        // A user as the earlier server sides had them: a member of the role.
        orvek::pgtest::scalar(conn.get(), QStringLiteral("CREATE ROLE %1 LOGIN NOINHERIT PASSWORD 'j0a0';"
                                                         " GRANT orvek_user TO %1")
                                              .arg(usuario)
                                              .toUtf8());
    }
    carregaPostgres(conninfo);
    // The yardstick: a database of the current version with the same rows, whose report the
    // upgraded one must match.
    orvek::pgtest::PgTestDatabase novo(QString::fromLatin1(kSenhaPapel));
    carregaPostgres(novo.conninfo());

    const auto recusa =
        roda(QStringLiteral(ORVEK_REPORT_PROGRAM),
             {QStringLiteral("--database"), QStringLiteral("postgresql:") + conninfo,
              QStringLiteral("--from"), QStringLiteral("01/01/2024"), QStringLiteral("--to"),
              QStringLiteral("31/01/2024"), QStringLiteral("--output"), QStringLiteral("/tmp/nunca.pdf")},
             QString::fromLatin1(kSenhaPapel));
    EXPECT_EQ(recusa.status, 1);
    // The check stops at "postgresql:" because exigeVersaoPostgres puts the word CONEXAO after it
    // and not the real conninfo.
    EXPECT_TRUE(recusa.erro.contains(QStringLiteral("orvek-admin atualiza postgresql:")))
        << recusa.erro.toStdString();

    // Read after the refused report, so that only the upgrade lies between the two readings.
    const Linhas antes = linhasPostgres(conninfo);
    const QString alvo = QStringLiteral("postgresql:") + conninfo;
    const auto r = roda(QStringLiteral(ORVEK_ADMIN_PROGRAM), {QStringLiteral("atualiza"), alvo}, {});
    EXPECT_EQ(r.status, 0) << r.erro.toStdString();
    EXPECT_EQ(diferencas(antes, linhasPostgres(conninfo)), "");
    // The earlier login must be carried over by the upgrade, as nothing in this test adds it
    // again.
    EXPECT_EQ(orvek::server::postgresUsers(conninfo), QStringList{usuario});
    EXPECT_EQ(orvek::server::checkPostgres(conninfo), QStringList()) << "the user is no member any more";
    // The reports below are run with this password, so orvek-admin papel receives it first. The
    // SQLite test has no such step, as its file already holds the password's hash.
    EXPECT_EQ(roda(QStringLiteral(ORVEK_ADMIN_PROGRAM), {QStringLiteral("papel"), alvo}, {},
                   QByteArray(kSenhaPapel) + "\n")
                  .status,
              0);

    // The report, read by the user's own login.
    const QString texto = orvek::admintest::relatorio(
        QStringLiteral("postgresql:") + conninfo + QStringLiteral(" user=%1 password=j0a0").arg(usuario),
        QString::fromLatin1(kSenhaPapel));
    // Two reports that both failed to give text would be equal, so an empty one is ruled out
    // before the comparison.
    EXPECT_FALSE(texto.isEmpty());
    EXPECT_EQ(texto, orvek::admintest::relatorio(QStringLiteral("postgresql:") + novo.conninfo(),
                                                 QString::fromLatin1(kSenhaPapel)));
}

TEST(AtualizacaoPostgres, KeepsEveryRowTheUsersAndTheReport)
{
    ORVEK_REQUIRE_PG();
    for (int versao : {1, 2}) {
        // Both versions run in one test, so the trace adds the version number to each failure
        // message.
        SCOPED_TRACE(versao);
        atualizaPostgres(versao);
    }
    // Dropped only after both rounds have removed their databases: orvek_user belongs to the whole
    // cluster, and grants left in any database would block this.
    orvek::pgtest::scalar(orvek::pgtest::connectPg(orvek::pgtest::adminConninfo()).get(),
                          "DROP ROLE IF EXISTS orvek_user");
}

// The parameter is the earlier version to start from and picks the schema script, such as
// sqlite_versao1.sql.
class Atualizacao : public ::testing::TestWithParam<int> {};

// Follows one old file through its life: refused by the report program, upgraded, checked,
// upgraded again, and then read by that same program. A new file with the same rows gives the
// expected report.
TEST_P(Atualizacao, SqliteKeepsEveryRowAndTheReport)
{
    orvek::server::registerSqliteServer();
    QTemporaryDir pasta;
    const QString antigoArquivo = pasta.filePath(QStringLiteral("antigo.db"));
    const QString novo = pasta.filePath(QStringLiteral("novo.db"));
    criaSqliteAntigo(antigoArquivo, antigo(QStringLiteral("sqlite_versao%1.sql").arg(GetParam())));
    carregaSqlite(antigoArquivo);
    orvek::server::createSqliteDatabase(novo, QString::fromLatin1(kSenhaPapel));
    carregaSqlite(novo);
    const QString alvo = QStringLiteral("sqlite:") + antigoArquivo;

    const auto recusa =
        roda(QStringLiteral(ORVEK_REPORT_PROGRAM),
             {QStringLiteral("--database"), alvo, QStringLiteral("--from"), QStringLiteral("01/01/2024"),
              QStringLiteral("--to"), QStringLiteral("31/01/2024"), QStringLiteral("--output"),
              pasta.filePath(QStringLiteral("x.pdf"))},
             QString::fromLatin1(kSenhaPapel));
    EXPECT_EQ(recusa.status, 1);
    // Here the whole command is compared, unlike on PostgreSQL: exigeVersaoSqlite repeats the
    // file's path, so the user can run the sentence's command as it stands.
    EXPECT_TRUE(recusa.erro.contains(QStringLiteral("orvek-admin atualiza ") + alvo))
        << recusa.erro.toStdString();

    const Linhas antes = linhasSqlite(antigoArquivo);
    const auto r = roda(QStringLiteral(ORVEK_ADMIN_PROGRAM), {QStringLiteral("atualiza"), alvo}, {});
    // ASSERT, because the checks that follow mean nothing on a file that was not upgraded.
    ASSERT_EQ(r.status, 0) << r.erro.toStdString();
    EXPECT_EQ(diferencas(antes, linhasSqlite(antigoArquivo)), "");
    EXPECT_EQ(orvek::server::checkSqlite(antigoArquivo), QStringList());
    {
        // A movement with a time of day is refused from now on, as on a new file.
        sqlite3* db = nullptr;
        // Opened with plain SQLite and not through the engine, so a refusal comes from the table's
        // own check. On a file of version 1 this shows that the upgrade added the check, and on
        // version 2 that it kept it.
        sqlite3_open(antigoArquivo.toUtf8().constData(), &db);
        const int rc =
            sqlite3_exec(db,
                         "INSERT INTO orvek_mat__conta_corrente_estoque (sequencial_material,"
                         " codigo_empresa, codigo_material, codigo_almoxarifado, data_saldo, operacao,"
                         " especie, quantidade) VALUES (999999, 1, 1, 1, '2024-01-05 10:00:00', 'E',"
                         " 'AJE', 1)",
                         nullptr, nullptr, nullptr);
        EXPECT_NE(rc, SQLITE_OK);
        // The error code alone would also fit a duplicate key or a missing column. SQLite names
        // the check that failed, which settles the cause.
        EXPECT_TRUE(QString::fromUtf8(sqlite3_errmsg(db)).contains(QLatin1String("cce_data_sem_hora")))
            << sqlite3_errmsg(db);
        // Closed only after the message is read, because that text belongs to the handle, and
        // before orvek-admin opens the file again.
        sqlite3_close(db);
    }
    EXPECT_EQ(roda(QStringLiteral(ORVEK_ADMIN_PROGRAM), {QStringLiteral("atualiza"), alvo}, {}).status, 0)
        << "a second upgrade finds nothing to do";

    // Taken after the refused insert and the second upgrade, so the comparison also shows that
    // neither changed what the report reads.
    const QString texto = orvek::admintest::relatorio(alvo, QString::fromLatin1(kSenhaPapel));
    EXPECT_FALSE(texto.isEmpty());
    EXPECT_EQ(texto, orvek::admintest::relatorio(QStringLiteral("sqlite:") + novo,
                                                 QString::fromLatin1(kSenhaPapel)));
}

INSTANTIATE_TEST_SUITE_P(Versoes, Atualizacao, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Without a name of its own a case shows its index, counted from 0,
                             // so version 1 would appear as /0. With this it reads /Versao1.
                             return "Versao" + std::to_string(info.param);
                         });

}  // namespace

// What orvek-report tells a user whose database cannot be used: one sentence saying what
// to do, never the engine's text alone; the database stays as it was.

#include "Model.h"
#include "PgTestDatabase.h"
#include "ProgramaAdmin.h"
#include "SqliteWriter.h"

#include "server_sqlite/SqliteServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using orvek::admintest::roda;

constexpr const char* kSenhaPapel = "PAPELDOSERROS0123456789ABCDEF";

// The arguments of a January 2024 report, shared by the tests so that they differ only in the
// database and the PDF path.
QStringList argumentos(const QString& banco, const QString& pdf)
{
    return {QStringLiteral("--database"), banco,
            QStringLiteral("--from"),     QStringLiteral("01/01/2024"),
            QStringLiteral("--to"),       QStringLiteral("31/01/2024"),
            QStringLiteral("--output"),   pdf};
}

class Erros : public ::testing::Test {
protected:
    // Each test gets a valid bom.db of its own, with the role password set and 300 movements
    // generated from a fixed seed. The failure cases then differ from a working setup in one thing
    // only.
    void SetUp() override
    {
        orvek::server::registerSqliteServer();
        bom = pasta.filePath(QStringLiteral("bom.db"));
        orvek::server::createSqliteDatabase(bom, QString::fromLatin1(kSenhaPapel));
        orvek::demo::SqliteWriter escritor(bom);
        orvek::demo::Model({.seed = 5, .movements = 300}).write(escritor);
    }

    // Writes conteudo under pasta and returns the full path. The QFile closes as it leaves scope,
    // so the bytes are on disk before the caller passes the path on; empty content leaves a file
    // of zero bytes.
    QString arquivo(const char* nome, const QByteArray& conteudo)
    {
        const QString caminho = pasta.filePath(QString::fromLatin1(nome));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    }

    QTemporaryDir pasta;
    QString bom;
};

TEST_F(Erros, EachSqliteFailureSaysWhatToDo)
{
    // SQLite opens a file of zero bytes as a valid database without tables, so this case must be
    // told apart by the missing schema, not by an engine error.
    const QString vazio = arquivo("vazio.db", {});
    const QString outro = pasta.filePath(QStringLiteral("outro.db"));
    {
        // A real SQLite database with someone else's table. The CREATE TABLE is what puts content
        // in the file, since sqlite3_open alone writes nothing to it.
        sqlite3* db = nullptr;
        sqlite3_open(outro.toUtf8().constData(), &db);
        sqlite3_exec(db, "CREATE TABLE clientes (nome TEXT)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // 4096 bytes of 'x' lack the header every SQLite file starts with, so the expected sentence
    // says "não é um banco de dados", without the "deste sistema" of the two cases above.
    const QString lixo = arquivo("lixo.db", QByteArray(4096, 'x'));
    const QString pastaComoBanco = pasta.filePath(QStringLiteral("pasta.db"));
    QDir().mkdir(pastaComoBanco);
    // One way to fail: the target, the role password given and the text that standard error must
    // contain. The last case uses the good database with a wrong password, so there the password
    // alone causes the failure.
    struct Caso {
        QString banco;
        QString senha;
        QString frase;
    } casos[] = {
        {vazio, QString::fromLatin1(kSenhaPapel),
         QStringLiteral("O arquivo %1 não é um banco de dados deste sistema.").arg(vazio)},
        {outro, QString::fromLatin1(kSenhaPapel),
         QStringLiteral("O arquivo %1 não é um banco de dados deste sistema.").arg(outro)},
        {lixo, QString::fromLatin1(kSenhaPapel),
         QStringLiteral("O arquivo %1 não é um banco de dados.").arg(lixo)},
        {pastaComoBanco, QString::fromLatin1(kSenhaPapel),
         QStringLiteral("%1 é uma pasta, não um banco de dados: confira o nome do arquivo.")
             .arg(pastaComoBanco)},
        {pasta.filePath(QStringLiteral("ausente.db")), QString::fromLatin1(kSenhaPapel),
         QStringLiteral("não existe")},
        {bom, QStringLiteral("ERRADA"),
         QStringLiteral(
             "A senha da função de acesso está errada: confira database/role_password nas configurações.")},
    };
    for (const Caso& c : casos) {
        // The content is taken before the program runs, for the comparison at the end of the loop.
        // A folder or a missing file cannot be opened and counts as empty both times.
        QFile leitura(c.banco);
        const QByteArray conteudo = leitura.open(QIODevice::ReadOnly) ? leitura.readAll() : QByteArray();
        const auto r =
            roda(QStringLiteral(ORVEK_REPORT_PROGRAM),
                 argumentos(QStringLiteral("sqlite:") + c.banco, pasta.filePath(QStringLiteral("r.pdf"))),
                 c.senha);
        EXPECT_EQ(r.status, 1) << c.banco.toStdString();
        EXPECT_TRUE(r.erro.contains(c.frase)) << r.erro.toStdString();
        // Fragments of the engine's own English messages. If one shows up, the raw error reached
        // the user, even when the expected sentence is there too.
        for (const char* ingles : {"no such table", "unable to open", "readonly", "role not enabled"})
            EXPECT_FALSE(r.erro.contains(QLatin1String(ingles))) << r.erro.toStdString();
        // A second QFile reads the file afresh after the run, so a program that created tables in
        // the empty or foreign database would be caught here.
        QFile depois(c.banco);
        EXPECT_EQ(depois.open(QIODevice::ReadOnly) ? depois.readAll() : QByteArray(), conteudo)
            << "left as it was";
    }
}

// A file its user may only read is reported on, and nothing appears beside it. The test
// runs the program as an unprivileged user, since root may write any file.
TEST_F(Erros, AReadOnlyFileIsReadAndLeavesNothingBesideIt)
{
    // Skipped where the build tree is closed to other users (a home folder).
    if (QProcess::execute(QStringLiteral("runuser"),
                          {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                           QStringLiteral(ORVEK_REPORT_PROGRAM), QStringLiteral("--help")})
        != 0)
        GTEST_SKIP() << "nobody cannot run orvek-report here";
    // The copy lives in a folder of its own, because the one holding bom.db has other permissions
    // and the listing at the end must find a single file.
    QTemporaryDir somenteLeitura;
    const QString banco = somenteLeitura.filePath(QStringLiteral("estoque.db"));
    ASSERT_TRUE(QFile::copy(bom, banco));
    // Read permission for everybody and write for nobody, the owner included.
    QFile::setPermissions(banco, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    // QTemporaryDir creates its folder for the owner alone. Others need read and execute here to
    // reach the database, but get no write, so nobody cannot create a journal or any other file
    // next to it.
    QFile::setPermissions(somenteLeitura.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                     | QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup
                                                     | QFile::ExeGroup);
    QTemporaryDir saida;
    // The output folder is the opposite case: nobody must be able to create the PDF in it, hence
    // write permission for others.
    QFile::setPermissions(saida.path(), QFile::ReadOther | QFile::WriteOther | QFile::ExeOther
                                            | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString pdf = saida.filePath(QStringLiteral("r.pdf"));
    // The program to run is now runuser, with orvek-report and its arguments after the "--". The
    // role password still travels in the environment that roda prepares, which runuser hands on.
    const auto r = roda(QStringLiteral("runuser"),
                        QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                                    QStringLiteral(ORVEK_REPORT_PROGRAM)}
                            + argumentos(QStringLiteral("sqlite:") + banco, pdf),
                        QString::fromLatin1(kSenhaPapel));
    EXPECT_EQ(r.status, 0) << r.erro.toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
    // The whole listing is compared, so a -journal, -wal or -shm file left behind fails the test
    // as well as a missing database.
    EXPECT_EQ(QDir(somenteLeitura.path()).entryList(QDir::Files), QStringList{QStringLiteral("estoque.db")});
}

TEST(ErrosPostgres, AnUnreachableServerAndARefusedLoginSayWhatToDo)
{
    ORVEK_REQUIRE_PG();
    orvek::pgtest::PgTestDatabase db(QString::fromLatin1(kSenhaPapel));
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("r.pdf"));
    // The first case points host at an empty temporary folder. libpq takes a host starting with a
    // slash as the folder of a Unix socket, so the connection fails without any network. The
    // second adds a wrong password to a reachable server; in a libpq string a keyword given twice
    // takes its last value, so the added user and password win.
    struct Caso {
        QString conninfo;
        QString frase;
    } casos[] = {
        {QStringLiteral("host=%1 port=1 dbname=x").arg(pasta.path()),
         QStringLiteral(
             "O servidor PostgreSQL não respondeu: confira o endereço em database/server e se o servidor "
             "está no ar.")},
        {db.conninfo() + QStringLiteral(" user=%1 password=errada").arg(db.roleLogin()),
         QStringLiteral("O servidor recusou o login %1: confira database/user e database/password nas "
                        "configurações.")
             .arg(db.roleLogin())},
    };
    // Both cases pass the right role password, so the failure comes from the connection and not
    // from the role.
    for (const Caso& c : casos) {
        const auto r = roda(QStringLiteral(ORVEK_REPORT_PROGRAM),
                            argumentos(QStringLiteral("postgresql:") + c.conninfo, pdf),
                            QString::fromLatin1(kSenhaPapel));
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.erro.contains(c.frase)) << r.erro.toStdString();
    }
}

}  // namespace

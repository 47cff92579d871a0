// The README's "A team on PostgreSQL", run as written on the test cluster: the
// administrator's commands from an empty database, then Maria's first report with the
// settings file the README shows.

#include "PgTestDatabase.h"
#include "ProgramaAdmin.h"

#include "core/Errors.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The passwords that stand in for the README's placeholders. roda types them at the prompts and
// the settings file repeats them, so both uses must agree.
const QString kSenhaPapel = QStringLiteral("PAPELDOLEIAME0123456789ABCDEF");
const QString kSenhaMaria = QStringLiteral("maria-2024");

// The fenced blocks of the README's section, each with its language.
QList<QPair<QString, QString>> blocos()
{
    // Cuts the section out of the README, from its heading to the next one of the same level. The
    // search for the end includes the space after "##", so a "###" subheading does not end the
    // section.
    QFile leiame(QStringLiteral(ORVEK_README));
    EXPECT_TRUE(leiame.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(leiame.readAll());
    const qsizetype inicio = texto.indexOf(QLatin1String("## A team on PostgreSQL"));
    EXPECT_GE(inicio, 0);
    const QString secao = texto.mid(inicio, texto.indexOf(QLatin1String("\n## "), inicio + 1) - inicio);
    // The body is matched lazily, so it stops at the first closing fence, and the option lets the
    // dot cross line breaks. For a block opened with sh, captured(1) is "sh" and captured(2) the
    // text up to the fence, final newline included.
    static const QRegularExpression bloco(QStringLiteral("```(\\w+)\\n(.*?)```"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QList<QPair<QString, QString>> achados;
    for (auto m = bloco.globalMatch(secao); m.hasNext();) {
        const auto achado = m.next();
        achados.append({achado.captured(1), achado.captured(2)});
    }
    return achados;
}

// A value of the cluster's conninfo ("host=/tmp/x port=5 ...").
QString parametro(const QString& conninfo, const QString& nome)
{
    // The '=' belongs to the prefix, so "host" does not match "hostaddr=...". For "port=5" and the
    // name port, mid(5) leaves "5"; a name that is not found gives an empty string. Values
    // containing spaces are not supported.
    for (const QString& par : conninfo.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (par.startsWith(nome + QLatin1Char('=')))
            return par.mid(nome.size() + 1);
    return {};
}

class LeiaMe : public ::testing::Test {
protected:
    // Builds the environment both users start from. Host and port come from the test cluster,
    // because the README's commands do not know where it listens.
    void SetUp() override
    {
        ORVEK_REQUIRE_PG();
        ambiente = QProcessEnvironment::systemEnvironment();
        const QString cluster = orvek::pgtest::adminConninfo();
        ambiente.insert(QStringLiteral("PGHOST"), parametro(cluster, QStringLiteral("host")));
        ambiente.insert(QStringLiteral("PGPORT"), parametro(cluster, QStringLiteral("port")));
        // The folder of the built orvek-admin comes first, so the README's bare command name finds
        // it ahead of an installed copy. The server's own tools follow, then the inherited PATH.
        ambiente.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(ORVEK_ADMIN_PROGRAM)).absolutePath()
                                                    + QLatin1Char(':') + binariosDoServidor()
                                                    + QLatin1Char(':')
                                                    + ambiente.value(QStringLiteral("PATH")));
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Values inherited from the developer's shell would hide a mistake in the README's
        // settings file, so they are removed.
        ambiente.remove(QStringLiteral("ORVEK_DATABASE_ROLE_PASSWORD"));
        ambiente.remove(QStringLiteral("ORVEK_DATABASE_SERVER"));
        limpa();
    }
    // GoogleTest calls TearDown even when SetUp skipped the test, so without a cluster there must
    // be no attempt to connect.
    void TearDown() override
    {
        if (!orvek::pgtest::adminConninfo().isEmpty())
            limpa();
    }

    // Asks the running server for its program folder, so the client tools come from the same
    // installation as the server.
    static QString binariosDoServidor()
    {
        const auto conn = orvek::pgtest::connectPg(orvek::pgtest::adminConninfo());
        return QString::fromUtf8(
            orvek::pgtest::scalar(conn.get(), "SELECT setting FROM pg_config WHERE name = 'BINDIR'"));
    }

    // The database goes first, since PostgreSQL refuses to drop a role that still owns objects or
    // holds privileges in it. FORCE ends sessions left open by a failed run, and IF EXISTS lets
    // this run on a fresh cluster.
    static void limpa()
    {
        const auto conn = orvek::pgtest::connectPg(orvek::pgtest::adminConninfo());
        orvek::pgtest::scalar(conn.get(), "DROP DATABASE IF EXISTS estoque WITH (FORCE)");
        orvek::pgtest::scalar(conn.get(), "DROP ROLE IF EXISTS maria");
        orvek::pgtest::scalar(conn.get(), "DROP ROLE IF EXISTS orvek_user");
    }

    // One command line through the shell, as a reader would type it; a password it asks
    // for comes on its standard input.
    void roda(const QString& linha, const QProcessEnvironment& comoQuem)
    {
        // The password is chosen by the command in the line: papel gets the role password, usuario
        // adiciona gets Maria's, and other lines get a bare newline.
        const QString senha = linha.contains(QLatin1String(" papel "))            ? kSenhaPapel
                              : linha.contains(QLatin1String("usuario adiciona")) ? kSenhaMaria
                                                                                  : QString();
        QProcess shell;
        shell.setProcessEnvironment(comoQuem);
        shell.setWorkingDirectory(pasta.path());
        shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), linha});
        shell.write((senha + QLatin1Char('\n')).toUtf8());
        // Closing the channel gives the command an end of input after the password, so one that
        // reads further ends instead of waiting until the timeout.
        shell.closeWriteChannel();
        ASSERT_TRUE(shell.waitForFinished(300000));
        EXPECT_EQ(shell.exitCode(), 0) << linha.toStdString() << "\n"
                                       << shell.readAllStandardError().toStdString();
    }

    QProcessEnvironment ambiente;
    QTemporaryDir pasta;
};

TEST_F(LeiaMe, FromAnEmptyClusterToMariasFirstReport)
{
    const auto achados = blocos();
    // The test addresses the blocks by position: the administrator's commands, the settings file,
    // then Maria's commands. A block added to the README section must be reflected here.
    ASSERT_EQ(achados.size(), 3);
    ASSERT_EQ(achados[0].first, QStringLiteral("sh"));
    ASSERT_EQ(achados[1].first, QStringLiteral("ini"));

    QProcessEnvironment administrador = ambiente;
    administrador.insert(QStringLiteral("PGUSER"), QStringLiteral("postgres"));
    // Each line runs in a shell of its own, so a README command cannot rely on a variable or a cd
    // from the line before, nor continue over two lines.
    for (const QString& linha : achados[0].second.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        roda(linha, administrador);

    const QString configuracao = pasta.filePath(QStringLiteral("orvek.conf"));
    QFile arquivo(configuracao);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    // The block is copied first because replace changes the string in place and achados is const.
    arquivo.write(QString(achados[1].second)
                      .replace(QLatin1String("SENHA-DA-MARIA"), kSenhaMaria)
                      .replace(QLatin1String("SENHA-DO-PAPEL"), kSenhaPapel)
                      .toUtf8());
    // Closing flushes the text to disk before Maria's commands read it.
    arquivo.close();
    QProcessEnvironment maria = ambiente;
    maria.insert(QStringLiteral("ORVEK_CONFIG"), configuracao);
    // The environment may carry a PGUSER from the developer's shell; without it, the login has to
    // come from the settings file.
    maria.remove(QStringLiteral("PGUSER"));
    for (const QString& linha : achados[2].second.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        roda(linha, maria);
    // The commands run with pasta as their working folder, so the README's relative file name ends
    // up there.
    EXPECT_TRUE(QFileInfo(pasta.filePath(QStringLiteral("janeiro.pdf"))).size() > 0);

    // Maria's own login reads nothing without the role password.
    const auto conn =
        orvek::pgtest::connectPg(QStringLiteral("host=%1 port=%2 dbname=estoque user=maria password=%3")
                                     .arg(ambiente.value(QStringLiteral("PGHOST")),
                                          ambiente.value(QStringLiteral("PGPORT")), kSenhaMaria));
    // The connection above is made outside the check, so the login itself must work and only the
    // query may be refused.
    EXPECT_THROW(orvek::pgtest::scalar(conn.get(), "SELECT count(*) FROM orvek_fis.empresa"),
                 core::DatabaseError);
}

}  // namespace

// orvek-admin on a SQLite file: installed twice, checked before and after the role
// password, its usage refused, a file of another program left alone.

#include "ProgramaAdmin.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using orvek::admintest::roda;

// The path of the built program comes from the build as a macro, so the test runs that binary and
// not one found on PATH.
const QString kAdmin = QStringLiteral(ORVEK_ADMIN_PROGRAM);

// Each step relies on the state the one before left in estoque.db, so the order of the calls is
// part of the test.
TEST(ComandosSqlite, InstallCheckAndSetTheRolePassword)
{
    QTemporaryDir pasta;
    const QString alvo = QStringLiteral("sqlite:") + pasta.filePath(QStringLiteral("estoque.db"));
    const QString senha = QStringLiteral("PAPELDOSCOMANDOS0123456789ABC");

    EXPECT_EQ(roda(kAdmin, {QStringLiteral("instala"), alvo}, {}).status, 0);
    // Installing sets no role password, so verifica ends with 1 here and its output must name the
    // command that supplies one.
    const auto semSenha = roda(kAdmin, {QStringLiteral("verifica"), alvo}, {});
    EXPECT_EQ(semSenha.status, 1);
    EXPECT_TRUE(semSenha.saida.contains(QStringLiteral("orvek-admin papel"))) << semSenha.saida.toStdString();
    // A bare newline on standard input reads as an empty password; the next call sends senha and a
    // newline and succeeds.
    EXPECT_EQ(roda(kAdmin, {QStringLiteral("papel"), alvo}, {}, "\n").status, 1)
        << "an empty password is refused";
    EXPECT_EQ(roda(kAdmin, {QStringLiteral("papel"), alvo}, {}, senha.toUtf8() + "\n").status, 0);
    // A second install succeeds with a notice on standard error and keeps the password: the
    // verifica after it returns 0 where the earlier one returned 1.
    const auto instalaDeNovo = roda(kAdmin, {QStringLiteral("instala"), alvo}, {});
    EXPECT_EQ(instalaDeNovo.status, 0);
    EXPECT_TRUE(instalaDeNovo.erro.contains(QStringLiteral("já estava instalado")))
        << instalaDeNovo.erro.toStdString();
    EXPECT_EQ(roda(kAdmin, {QStringLiteral("verifica"), alvo}, {}).status, 0);
    // On a SQLite target, usuario lista ends with 1, not with the 2 that the next test expects for
    // wrong usage.
    EXPECT_EQ(roda(kAdmin, {QStringLiteral("usuario"), QStringLiteral("lista"), alvo}, {}).status, 1);
    // The report opens the file with the password set.
    EXPECT_FALSE(orvek::admintest::relatorio(alvo, senha).isEmpty());
}

TEST(ComandosSqlite, UsageAndForeignFilesAreRefused)
{
    QTemporaryDir pasta;
    const QString outro = pasta.filePath(QStringLiteral("outro.txt"));
    QFile f(outro);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("não é banco");
    f.close();
    // Wrong usage ends with 2: no command at all, instala without a target, an unknown command,
    // and an unknown engine.
    for (const QStringList& args : {QStringList{}, QStringList{QStringLiteral("instala")},
                                    QStringList{QStringLiteral("apaga"), QStringLiteral("sqlite:x.db")},
                                    QStringList{QStringLiteral("instala"), QStringLiteral("mysql:x")}})
        EXPECT_EQ(roda(kAdmin, args, {}).status, 2) << args.join(u' ').toStdString();
    // This command line is well formed, so the refusal is 1 and not 2. The file is then read back
    // to show that its bytes did not change.
    EXPECT_EQ(roda(kAdmin, {QStringLiteral("instala"), QStringLiteral("sqlite:") + outro}, {}).status, 1);
    QFile depois(outro);
    ASSERT_TRUE(depois.open(QIODevice::ReadOnly));
    EXPECT_EQ(depois.readAll(), QByteArray("não é banco"));
}

}  // namespace

/*
 * Runs the built programs as child processes in a controlled environment and hands back their
 * status and output as text. relatorio builds on roda: it has orvek-report write a PDF to a
 * temporary folder, then turns it into text with pdftotext, so tests can compare reports as
 * strings. Both block until the child ends or a time limit passes.
 */
#include "ProgramaAdmin.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvek::admintest {

Execucao roda(const QString& programa, const QStringList& argumentos, const QString& senhaPapel,
              const QByteArray& entrada)
{
    QTemporaryDir pasta;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.remove(QStringLiteral("ORVEK_DATABASE_SERVER"));
    // The folder is new and empty, so the settings path names a file that does not exist and the
    // user's own settings cannot leak in.
    ambiente.insert(QStringLiteral("ORVEK_CONFIG"), pasta.filePath(QStringLiteral("ausente.conf")));
    ambiente.insert(QStringLiteral("ORVEK_DATABASE_ROLE_PASSWORD"), senhaPapel);
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess processo;
    processo.setProcessEnvironment(ambiente);
    processo.start(programa, argumentos);
    processo.write(entrada);
    processo.closeWriteChannel();
    EXPECT_TRUE(processo.waitForFinished(300000)) << programa.toStdString();
    // QProcess defines the exit code for a normal exit only, hence the -1 after a crash.
    return {processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1,
            QString::fromUtf8(processo.readAllStandardOutput()),
            QString::fromUtf8(processo.readAllStandardError())};
}

QString relatorio(const QString& banco, const QString& senhaPapel)
{
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("movimentacao.pdf"));
    const Execucao r =
        roda(QStringLiteral(ORVEK_REPORT_PROGRAM),
             {QStringLiteral("--database"), banco, QStringLiteral("--from"), QStringLiteral("01/01/2024"),
              QStringLiteral("--to"), QStringLiteral("31/01/2024"), QStringLiteral("--output"), pdf},
             senhaPapel);
    EXPECT_EQ(r.status, 0) << r.erro.toStdString();
    if (r.status != 0)
        return {};
    QProcess texto;
    // The final "-" makes pdftotext write to standard output instead of a file.
    texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(texto.waitForFinished(60000));
    // The page header carries the moment of printing, which no two runs share.
    static const QRegularExpression momento(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d(:\\d\\d)?"));
    // Only a date followed by a time is masked: "05/02/2024 14:30" becomes "<momento>", while a
    // lone "31/01/2024" stays.
    return QString::fromUtf8(texto.readAllStandardOutput()).replace(momento, QStringLiteral("<momento>"));
}

}  // namespace orvek::admintest

// orvek-report, the built program, over a small demo database: a refused criterion ends
// it with the window's message, a good run writes the report as a PDF.

#include "Model.h"
#include "SqliteWriter.h"

#include "server_sqlite/SqliteServer.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr const char* kSenhaPapel = "PAPELDADEMONSTRACAO0123456789";

class LinhaDeComando : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        const QString banco = pasta.filePath(QStringLiteral("demo.db"));
        orvek::server::registerSqliteServer();
        orvek::server::createSqliteDatabase(banco, QString::fromLatin1(kSenhaPapel));
        orvek::demo::SqliteWriter escritor(banco);
        orvek::demo::Model({.seed = 7, .movements = 3000}).write(escritor);
        database = QStringLiteral("sqlite:") + banco;
        pdf = pasta.filePath(QStringLiteral("movimentacao.pdf"));
    }

    // Runs orvek-report for January 2024 with the extra options; its exit status.
    int executa(const QStringList& opcoes)
    {
        QProcess processo;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("ORVEK_CONFIG"), pasta.filePath(QStringLiteral("ausente.conf")));
        ambiente.insert(QStringLiteral("ORVEK_DATABASE_ROLE_PASSWORD"), QString::fromLatin1(kSenhaPapel));
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        processo.setProcessEnvironment(ambiente);
        processo.start(QStringLiteral(ORVEK_REPORT_PROGRAM),
                       QStringList{QStringLiteral("--database"), database, QStringLiteral("--from"),
                                   QStringLiteral("01/01/2024"), QStringLiteral("--to"), QStringLiteral("31/01/2024"),
                                   QStringLiteral("--output"), pdf}
                           + opcoes);
        EXPECT_TRUE(processo.waitForFinished(120000));
        saidaDeErro = QString::fromUtf8(processo.readAllStandardError());
        return processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1;
    }

    QTemporaryDir pasta;
    QString database;
    QString pdf;
    QString saidaDeErro;
};

TEST_F(LinhaDeComando, MaterialInexistenteTerminaComAMensagemDaJanela)
{
    EXPECT_NE(executa({QStringLiteral("--material"), QStringLiteral("987654")}), 0);
    EXPECT_TRUE(saidaDeErro.contains(QStringLiteral("Material Inválido"))) << saidaDeErro.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(LinhaDeComando, RelatorioDoMesEmPdf)
{
    ASSERT_EQ(executa({}), 0) << saidaDeErro.toStdString();
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(60000));
    const QString texto = QString::fromUtf8(pdftotext.readAllStandardOutput());
    QStringList paginas = texto.split(QLatin1Char('\f'));
    if (paginas.size() > 1 && paginas.last().trimmed().isEmpty())
        paginas.removeLast();
    const int n = static_cast<int>(paginas.size());
    ASSERT_GE(n, 2) << texto.toStdString();

    const QRegularExpression figura(QStringLiteral("\\b\\d{1,3}(\\.\\d{3})*,\\d{2}\\b"));
    const QRegularExpression dataDoPeriodo(QStringLiteral("\\b\\d\\d/01/2024\\b"));
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i + 1);
        const QString& pagina = paginas[i];
        EXPECT_TRUE(pagina.contains(QStringLiteral("Movimentação de Materiais")));
        EXPECT_TRUE(pagina.contains(QStringLiteral("01/01/2024 a 31/01/2024")));
        EXPECT_TRUE(pagina.contains(QStringLiteral("Página %1 de %2").arg(i + 1).arg(n)));
        EXPECT_TRUE(pagina.contains(QStringLiteral("ORVEK - Sistemas Corporativos")));
        EXPECT_TRUE(pagina.contains(figura));
        EXPECT_EQ(pagina.contains(QStringLiteral("Valor Total")), i == n - 1);
    }
    // Warehouse and material groups with their rows, summary and totals.
    const QString& primeira = paginas.first();
    for (const char* rotulo : {"Almoxarifado:", "Material:", "Saldo Anterior:", "Saldo Atual", "Entradas", "Saídas"})
        EXPECT_TRUE(primeira.contains(QString::fromUtf8(rotulo))) << rotulo;
    EXPECT_TRUE(primeira.contains(dataDoPeriodo));
    EXPECT_TRUE(texto.contains(QStringLiteral("Totais")));
    EXPECT_TRUE(paginas.last().contains(QRegularExpression(QStringLiteral("Valor Total\\s+\\d[\\d.]*,\\d{2}"))));
}

}  // namespace

// orvek-report, the built program, over a small demo database: a refused criterion ends
// it with the window's message, a good run writes the report as a PDF.

#include "Model.h"
#include "SqliteWriter.h"

#include "server_sqlite/SqliteServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Runs the built report program as a child process and judges it from outside, by its exit status,
// its error output and the files it leaves. The fixture fills a demo database in a temporary
// folder; executa() adds a test's options to a default command line, and roda() runs it in the
// environment built by ambiente() and keeps the error text in saidaDeErro. The two interruption
// tests drive the process themselves, since they must signal it while it is still running. This
// password is used to create the databases and is also handed to the program, by environment or
// settings file, so both sides have to use the same constant.
constexpr const char* kSenhaPapel = "PAPELDADEMONSTRACAO0123456789";

// Google Test builds a new fixture object for each test, so no folder, database or error text
// passes from one to the next. The folder and what was written in it go away with pasta.
class LinhaDeComando : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        const QString banco = pasta.filePath(QStringLiteral("demo.db"));
        orvek::server::registerSqliteServer();
        orvek::server::createSqliteDatabase(banco, QString::fromLatin1(kSenhaPapel));
        // The writer is local to SetUp() and is destroyed on return, before any test starts the
        // program on the same file.
        orvek::demo::SqliteWriter escritor(banco);
        orvek::demo::Model({.seed = 7, .movements = 3000}).write(escritor);
        database = QStringLiteral("sqlite:") + banco;
        pdf = pasta.filePath(QStringLiteral("movimentacao.pdf"));
    }

    // Runs orvek-report for January 2024 with the extra options (a later --output or
    // --database wins); its exit status.
    int executa(const QStringList& opcoes)
    {
        // The extra options come last, which lets a test repeat one of the defaults to replace it.
        // Tests that expect a refusal check that nothing exists at pdf, the default output.
        return roda(QStringLiteral(ORVEK_REPORT_PROGRAM),
                    QStringList{QStringLiteral("--database"), database, QStringLiteral("--from"),
                                QStringLiteral("01/01/2024"), QStringLiteral("--to"),
                                QStringLiteral("31/01/2024"), QStringLiteral("--output"), pdf}
                        + opcoes);
    }

    // The arguments of a run long enough to interrupt: 20,000 movements over every date, to
    // the file nome in the folder saidas, made empty.
    QStringList execucaoLonga(const QDir& saidas, const QString& nome)
    {
        const QString banco = pasta.filePath(QStringLiteral("grande.db"));
        orvek::server::createSqliteDatabase(banco, QString::fromLatin1(kSenhaPapel));
        orvek::demo::SqliteWriter escritor(banco);
        orvek::demo::Model({.seed = 7, .movements = 20000}).write(escritor);
        // EXPECT and not ASSERT: the fatal form returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(saidas.mkpath(QStringLiteral(".")));
        // The period from 1990 to 2040 is wide on purpose, so that the dates do not cut the run
        // short.
        return {QStringLiteral("--database"), QStringLiteral("sqlite:") + banco,
                QStringLiteral("--from"),     QStringLiteral("01/01/1990"),
                QStringLiteral("--to"),       QStringLiteral("31/12/2040"),
                QStringLiteral("--output"),   saidas.filePath(nome)};
    }

    // Runs a program with the role password in the environment, or, given a settings
    // file, with only that file.
    int roda(const QString& programa, const QStringList& argumentos, const QString& configuracao = {})
    {
        // Blocks until the program ends or two minutes pass. saidaDeErro is overwritten each time,
        // so it must be checked before the next run.
        QProcess processo;
        processo.setProcessEnvironment(ambiente(configuracao));
        processo.start(programa, argumentos);
        EXPECT_TRUE(processo.waitForFinished(120000));
        saidaDeErro = QString::fromUtf8(processo.readAllStandardError());
        // -1 stands for a program that crashed or was killed. Real exit codes on Unix run from 0
        // to 255, so it cannot be mistaken for one.
        return processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1;
    }

    // Starts from the caller's environment but drops the server and password variables, so
    // settings of the machine running the tests do not leak in. Exactly one source then gives the
    // password: the variable, or the settings file when one is passed.
    QProcessEnvironment ambiente(const QString& configuracao = {})
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.remove(QStringLiteral("ORVEK_DATABASE_SERVER"));
        ambiente.remove(QStringLiteral("ORVEK_DATABASE_ROLE_PASSWORD"));
        if (configuracao.isEmpty()) {
            // ORVEK_CONFIG points at a name that these tests do not create, so there are no
            // settings to read from it.
            ambiente.insert(QStringLiteral("ORVEK_CONFIG"), pasta.filePath(QStringLiteral("ausente.conf")));
            ambiente.insert(QStringLiteral("ORVEK_DATABASE_ROLE_PASSWORD"), QString::fromLatin1(kSenhaPapel));
        } else {
            ambiente.insert(QStringLiteral("ORVEK_CONFIG"), configuracao);
        }
        // Lets the program start on a machine without a display.
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return ambiente;
    }

    // A file that cannot be opened gives the same empty result as an empty one; a startsWith()
    // check on it simply fails.
    QByteArray conteudo(const QString& arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir pasta;
    QString database;
    QString pdf;
    QString saidaDeErro;
};

// Any status other than 0 counts as a refusal; the message tells this refusal from another
// failure, and the missing file shows that it came before any output.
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
    // pdftotext ends each page with a form feed, so a report of two pages splits into three
    // pieces, the last one empty. That piece is dropped before n is compared with the page count
    // the program announces.
    QStringList paginas = texto.split(QLatin1Char('\f'));
    if (paginas.size() > 1 && paginas.last().trimmed().isEmpty())
        paginas.removeLast();
    const int n = static_cast<int>(paginas.size());
    // At least two pages are needed for the check below that the grand total is on the last page
    // and not on the others.
    ASSERT_GE(n, 2) << texto.toStdString();
    EXPECT_TRUE(saidaDeErro.contains(QStringLiteral("Relatório gravado em %1 (%2 páginas).").arg(pdf).arg(n)))
        << saidaDeErro.toStdString();

    // Amounts in Brazilian form, with points between thousands and a comma before two decimals:
    // 7,50 and 1.234,56 match, while 1234,56 does not.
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
        // Compares two booleans, so it checks both ways: with three pages the total must be found
        // at i = 2 and must be missing at 0 and 1.
        EXPECT_EQ(pagina.contains(QStringLiteral("Valor Total")), i == n - 1);
        // No criterion given: the header an untouched criteria window prints.
        EXPECT_EQ(pagina.count(QStringLiteral("- < todas >")), 3) << pagina.toStdString();
        EXPECT_EQ(pagina.count(QStringLiteral("- < todos >")), 1) << "the group's";
    }
    // Warehouse and material groups with their rows, summary and totals.
    const QString& primeira = paginas.first();
    for (const char* rotulo :
         {"Almoxarifado:", "Material:", "Saldo Anterior:", "Saldo Atual", "Entradas", "Saídas"})
        EXPECT_TRUE(primeira.contains(QString::fromUtf8(rotulo))) << rotulo;
    EXPECT_TRUE(primeira.contains(dataDoPeriodo));
    EXPECT_TRUE(texto.contains(QStringLiteral("Totais")));
    // The layout option keeps the columns apart with spaces, hence \s+ between the label and an
    // amount such as 12.345,67.
    EXPECT_TRUE(
        paginas.last().contains(QRegularExpression(QStringLiteral("Valor Total\\s+\\d[\\d.]*,\\d{2}"))));
}

TEST_F(LinhaDeComando, UmaPaginaNoSingular)
{
    // These dates come after the default ones and replace them. The two days in 1980 must still
    // give a report, of a single page.
    ASSERT_EQ(executa({QStringLiteral("--from"), QStringLiteral("01/01/1980"), QStringLiteral("--to"),
                       QStringLiteral("02/01/1980")}),
              0)
        << saidaDeErro.toStdString();
    EXPECT_TRUE(saidaDeErro.contains(QStringLiteral("Relatório gravado em %1 (1 página).").arg(pdf)))
        << saidaDeErro.toStdString();
}

// Ctrl+C while pages are written: the run stops, says so, and leaves neither the report
// nor its temporary file.
TEST_F(LinhaDeComando, InterrompidoNaoDeixaArquivo)
{
    // A folder of its own for the output, so that the listing at the end shows only what the
    // program left and not the databases.
    const QDir saidas(pasta.filePath(QStringLiteral("saidas")));

    QProcess processo;
    processo.setProcessEnvironment(ambiente());
    // waitForReadyRead() watches the current read channel, which is standard output by default.
    // Without this line progress written to standard error would not wake the loop below.
    processo.setReadChannel(QProcess::StandardError);
    processo.start(QStringLiteral(ORVEK_REPORT_PROGRAM), execucaoLonga(saidas, QStringLiteral("tudo.pdf")));
    QString saida;
    // The text is accumulated because a read may stop in the middle of a line. The loop also ends
    // on a timeout or when the program exits, and the assertion after it tells these from success.
    while (!saida.contains(QStringLiteral("Gerando página 50...")) && processo.waitForReadyRead(60000))
        saida += QString::fromUtf8(processo.readAllStandardError());
    ASSERT_TRUE(saida.contains(QStringLiteral("Gerando página 50..."))) << saida.toStdString();
    ::kill(static_cast<pid_t>(processo.processId()), SIGINT);
    ASSERT_TRUE(processo.waitForFinished(60000));
    saida += QString::fromUtf8(processo.readAllStandardError());

    // A normal exit means the program handled the signal and ended by itself. Its status 130
    // follows the shell convention of 128 plus the signal number, 2 for SIGINT.
    EXPECT_EQ(processo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(processo.exitCode(), 130) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("Relatório interrompido; nada foi gravado.")))
        << saida.toStdString();
    // Hidden files are listed too, so a temporary file with a leading dot would also be caught.
    EXPECT_EQ(saidas.entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A second Ctrl+C, before the first has stopped the run, ends the program at once, not
// killed by the signal: it still leaves neither the sheet nor its temporary files.
TEST_F(LinhaDeComando, SegundaInterrupcaoTambemNaoDeixaArquivo)
{
    const QDir saidas(pasta.filePath(QStringLiteral("saidas")));

    QProcess processo;
    processo.setProcessEnvironment(ambiente());
    processo.start(QStringLiteral(ORVEK_REPORT_PROGRAM), execucaoLonga(saidas, QStringLiteral("tudo.xlsx")));
    // Once the program writes beside the target (its files there may have no name yet).
    const auto escreveAoLado = [&] {
        // Linux lists a process's open files here as symbolic links. QDir::System is needed
        // because links whose target has no existing name count as broken and would be left out.
        const QDir abertos(QStringLiteral("/proc/%1/fd").arg(processo.processId()));
        for (const QString& fd : abertos.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            char alvo[4096];
            // readlink() does not end the text with a zero byte, so the length n goes along when
            // the string is built; -1, for a descriptor closed in the meantime, is skipped.
            const ssize_t n = ::readlink(abertos.filePath(fd).toLocal8Bit().constData(), alvo, sizeof alvo);
            if (n > 0 && QString::fromLocal8Bit(alvo, n).startsWith(saidas.absolutePath()))
                return true;
        }
        return false;
    };
    // Looks about every 5 ms. waitForFinished() also lets QProcess notice that the program has
    // ended, which stops the loop if it finishes before writing anything.
    while (processo.state() != QProcess::NotRunning && !escreveAoLado())
        processo.waitForFinished(5);
    ASSERT_EQ(processo.state(), QProcess::Running) << processo.readAllStandardError().toStdString();
    // The second goes once the first has reached the process: two pending ones would be one.
    const auto pid = static_cast<pid_t>(processo.processId());
    // Reads the pending signals of the thread and of the whole process, given as hexadecimal masks
    // in which signal n is bit n - 1. For SIGINT, 2, a mask ending in 2 shifted right by 1 leaves
    // 1, so the signal is still waiting. Both labels are 7 characters long, hence mid(7). If the
    // file cannot be opened the answer is false, so the wait cannot go on after the process has
    // gone.
    const auto pendente = [pid] {
        QFile estado(QStringLiteral("/proc/%1/status").arg(pid));
        if (!estado.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& linha : estado.readAll().split('\n'))
            if (linha.startsWith("SigPnd:") || linha.startsWith("ShdPnd:"))
                if ((linha.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGINT - 1)) & 1)
                    return true;
        return false;
    };
    ::kill(pid, SIGINT);
    while (pendente())
        QThread::usleep(100);
    ::kill(pid, SIGINT);
    ASSERT_TRUE(processo.waitForFinished(60000));

    // Either way of stopping has to look the same from outside: a normal exit with 130 and an
    // empty folder.
    EXPECT_EQ(processo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(processo.exitCode(), 130);
    EXPECT_EQ(saidas.entryList(QDir::Files | QDir::Hidden), QStringList());
}

// SQLite by default creates a missing file when it opens one, so the test also checks that the
// mistyped name did not become an empty database.
TEST_F(LinhaDeComando, BancoSqliteInexistenteEErroENadaECriado)
{
    const QString ausente = pasta.filePath(QStringLiteral("nao-existe.db"));
    EXPECT_NE(executa({QStringLiteral("--database"), QStringLiteral("sqlite:") + ausente}), 0);
    EXPECT_TRUE(saidaDeErro.contains(QStringLiteral("não existe"))) << saidaDeErro.toStdString();
    EXPECT_FALSE(QFile::exists(ausente));
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(LinhaDeComando, RecusaSaidaQueEOProprioBancoTambemPorLigacoes)
{
    // What follows the "sqlite:" prefix is the plain path of the database file.
    const QString arquivo = database.mid(QStringLiteral("sqlite:").size());
    const QByteArray antes = conteudo(arquivo);
    const QString simbolica = pasta.filePath(QStringLiteral("ligacao.pdf"));
    const QString fisica = pasta.filePath(QStringLiteral("mesmo.pdf"));
    ASSERT_TRUE(QFile::link(arquivo, simbolica));
    // QFile::link() makes a symbolic link on Unix, so the hard link needs the system call. A hard
    // link is a second name for the same file with no target to follow, so comparing resolved
    // paths would not reveal it.
    ASSERT_EQ(::link(QFile::encodeName(arquivo).constData(), QFile::encodeName(fisica).constData()), 0);
    for (const QString& saida :
         {arquivo, simbolica, fisica, QDir(pasta.path()).filePath(QStringLiteral("./demo.db"))}) {
        SCOPED_TRACE(saida.toStdString());
        // The format is given explicitly because a name ending in .db does not tell it, and the
        // run could then be refused for that reason instead.
        EXPECT_NE(
            executa({QStringLiteral("--output"), saida, QStringLiteral("--format"), QStringLiteral("pdf")}),
            0);
        EXPECT_TRUE(saidaDeErro.contains(QStringLiteral("é o próprio banco de dados")))
            << saidaDeErro.toStdString();
    }
    // Compared once after all four attempts: a single one that wrote to the database would show
    // here.
    EXPECT_EQ(conteudo(arquivo), antes);
}

TEST_F(LinhaDeComando, SaidaQueNaoPodeSerGravadaERecusadaAntesDeAbrirOBanco)
{
    // The database does not exist either: the output is checked first.
    const QString semBanco = QStringLiteral("sqlite:") + pasta.filePath(QStringLiteral("nenhum.db"));
    // Three ways for a path to be unusable: its folder is missing, it names a folder, or demo.db,
    // a regular file made by SetUp(), stands where a folder should be.
    struct Caso {
        QString saida;
        const char* motivo;
    } const casos[] = {
        {pasta.filePath(QStringLiteral("sem/pasta.pdf")), "a pasta não existe"},
        {pasta.path() + QStringLiteral("/"), "é uma pasta"},
        {pasta.filePath(QStringLiteral("demo.db/x.pdf")), "parte do caminho não é uma pasta"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.motivo);
        EXPECT_NE(executa({QStringLiteral("--database"), semBanco, QStringLiteral("--output"), c.saida,
                           QStringLiteral("--format"), QStringLiteral("pdf")}),
                  0);
        // The message must be about the output; had the database been opened first, its absence
        // would have been reported instead.
        EXPECT_TRUE(saidaDeErro.contains(QStringLiteral("Não é possível gravar o relatório em")));
        EXPECT_TRUE(saidaDeErro.contains(QString::fromUtf8(c.motivo))) << saidaDeErro.toStdString();
    }
}

TEST_F(LinhaDeComando, NomeDeSaidaQueNaoEUtf8ERecusado)
{
    // The name goes through the shell as raw bytes: "rel\xff.pdf".
    const QString programa = QStringLiteral(ORVEK_REPORT_PROGRAM);
    // A QString holds UTF-16 text and cannot carry a lone 0xFF byte as an argument, so the shell
    // makes it: printf turns octal 377, 255, into that byte. The arguments after the script become
    // $0, $1 and $2, and exec replaces the shell, so the status returned is the program's own.
    EXPECT_NE(roda(QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"),
                    QStringLiteral("exec \"$0\" --database \"$1\" --from 01/01/2024 --to 31/01/2024 "
                                   "--output \"$2/$(printf 'rel\\377.pdf')\""),
                    programa, database, pasta.path()}),
              0);
    EXPECT_TRUE(saidaDeErro.contains(QStringLiteral("UTF-8"))) << saidaDeErro.toStdString();
    // The pattern would also catch a file written under a name with the bad byte replaced.
    EXPECT_EQ(QDir(pasta.path()).entryList({QStringLiteral("rel*")}), QStringList());
}

TEST_F(LinhaDeComando, PlanilhaECsvPelaExtensaoOuPeloFormato)
{
    // The extension is in capitals: it has to be recognised whatever its case.
    const QString planilha = pasta.filePath(QStringLiteral("mov.XLSX"));
    ASSERT_EQ(executa({QStringLiteral("--output"), planilha}), 0) << saidaDeErro.toStdString();
    EXPECT_TRUE(conteudo(planilha).startsWith("PK"));
    const QString csv = pasta.filePath(QStringLiteral("mov.txt"));
    // An explicit format decides even though .txt says nothing about one; without it, an extension
    // such as .doc below is refused.
    ASSERT_EQ(executa({QStringLiteral("--output"), csv, QStringLiteral("--format"), QStringLiteral("csv")}),
              0)
        << saidaDeErro.toStdString();
    // The file begins with the UTF-8 byte order mark, then the first column title and a semicolon
    // as separator.
    EXPECT_TRUE(conteudo(csv).startsWith("\xEF\xBB\xBF"
                                         "Almoxarifado;"));
    EXPECT_NE(executa({QStringLiteral("--output"), pasta.filePath(QStringLiteral("mov.doc"))}), 0);
    EXPECT_TRUE(saidaDeErro.contains(QStringLiteral("não diz o formato"))) << saidaDeErro.toStdString();
}

TEST_F(LinhaDeComando, SemDatabaseUsaOServidorDasConfiguracoes)
{
    const QString configuracao = pasta.filePath(QStringLiteral("orvek.conf"));
    // With this file passed to roda(), the password variable is left out of the environment, so
    // the server and the password can only come from here.
    QFile arquivo(configuracao);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(QStringLiteral("[database]\nserver=%1\nrole_password=%2\n")
                      .arg(database, QLatin1String(kSenhaPapel))
                      .toUtf8());
    // Closing writes out what is still buffered; the program must find the file complete when it
    // starts.
    arquivo.close();
    // Calls roda() directly because executa() would add --database, the very option this test
    // leaves out.
    ASSERT_EQ(roda(QStringLiteral(ORVEK_REPORT_PROGRAM),
                   {QStringLiteral("--from"), QStringLiteral("01/01/2024"), QStringLiteral("--to"),
                    QStringLiteral("31/01/2024"), QStringLiteral("--output"), pdf},
                   configuracao),
              0)
        << saidaDeErro.toStdString();
    EXPECT_TRUE(conteudo(pdf).startsWith("%PDF"));
}

}  // namespace

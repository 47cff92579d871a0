// orvek-report: the movement report as PDF, XLSX or CSV, without a display.

#include "ConfiguracaoDemo.h"
#include "RelatorioCli.h"
#include "Saida_Relatorio.h"

#include "U_Datamodule_Library.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "server_sqlite/SqliteServer.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace {

QTextStream& erro()
{
    static QTextStream fluxo(stderr);
    return fluxo;
}

void diz(const QString& texto)
{
    erro() << texto << "\n";
    erro().flush();
}

// Arguments reach the program as bytes; one that is not UTF-8 would name another file.
bool argumentosUtf8(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (!QByteArrayView(argv[i]).isValidUtf8())
            return false;
    return true;
}

// A missing SQLite file is an error, except the demo database, made here on first use.
bool bancoExiste(const QString& database, const QString& demo)
{
    const QString arquivo = host::arquivoSqlite(database);
    if (arquivo.isEmpty() || QFileInfo::exists(arquivo))
        return true;
    if (QFileInfo(arquivo).absoluteFilePath() != QFileInfo(demo).absoluteFilePath()) {
        diz(QStringLiteral("O banco de dados %1 não existe.").arg(arquivo));
        return false;
    }
    diz(QStringLiteral("Criando o banco de demonstração %1 ...").arg(arquivo));
    const QString gerador = QCoreApplication::applicationDirPath() + QStringLiteral("/orvek-demo");
    if (QProcess::execute(gerador, {QStringLiteral("--database"), database}) == 0)
        return true;
    diz(QStringLiteral("Não foi possível criar o banco de demonstração."));
    return false;
}

// Ctrl+C or a polite kill stops the run where it stands, so that its temporary files go
// and the target stays as it was; a second one ends the program at once, its temporary
// files removed first.
std::atomic<int> interrupcoes = 0;
static_assert(std::atomic<int>::is_always_lock_free, "used in a signal handler");
int segundaInterrupcao[2] = {-1, -1};  // a pipe: the handler can do little more than write

extern "C" void interrompe(int)
{
    if (interrupcoes.fetch_add(1) == 1) {
        const char sinal = 1;
        [[maybe_unused]] const ssize_t escrito = write(segundaInterrupcao[1], &sinal, 1);
    }
}

// The files this process has open beside saida that the writers make on their way to it:
// the sheet's rows (.planilha-XXXXXX) and the file that replaces saida (saida.XXXXXX).
void apagaTemporarios(const QString& saida)
{
    const QFileInfo alvo(saida);
    const QString pasta = alvo.absolutePath();
    const QString prefixo = alvo.fileName() + QLatin1Char('.');
    const QDir abertos(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : abertos.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QFileInfo aberto(QFile::symLinkTarget(abertos.filePath(fd)));
        const QString nome = aberto.fileName();
        if (aberto.absolutePath() == pasta
            && (nome.startsWith(QLatin1String(".planilha-")) || nome.startsWith(prefixo)))
            QFile::remove(aberto.absoluteFilePath());
    }
}

void trataInterrupcoes(const QString& saida)
{
    if (pipe(segundaInterrupcao) != 0)
        return;  // a second Ctrl+C then waits for the first to take effect
    std::thread([saida] {
        char sinal = 0;
        while (read(segundaInterrupcao[0], &sinal, 1) < 0 && errno == EINTR) {
        }
        apagaTemporarios(saida);
        _exit(cli::kInterrompido);
    }).detach();
    struct sigaction acao {};
    acao.sa_handler = interrompe;
    sigemptyset(&acao.sa_mask);
    sigaction(SIGINT, &acao, nullptr);
    sigaction(SIGTERM, &acao, nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    host::usaPastaDeExecucaoPrivada();
    QApplication aplicacao(argc, argv);
    widgets::installQtTranslations();
    core::formatSettings().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVEK_VERSION));
    host::usaConfiguracaoDaDemo();

    if (!argumentosUtf8(argc, argv)) {
        diz(QStringLiteral("Um argumento não é texto UTF-8 válido; dê os nomes de arquivo em UTF-8."));
        return 2;
    }
    const QStringList argumentos = aplicacao.arguments();
    if (argumentos.contains(QStringLiteral("--help")) || argumentos.contains(QStringLiteral("-h"))) {
        QTextStream(stdout) << cli::textoDeAjuda();
        return 0;
    }
    if (argumentos.contains(QStringLiteral("--version"))) {
        QTextStream(stdout) << QCoreApplication::applicationName() << ' '
                            << QCoreApplication::applicationVersion() << "\n";
        return 0;
    }
    const QString demo = qEnvironmentVariable("ORVEK_DEMO_DB", host::lugaresDaDemo().banco);
    const QString bancoPadrao = host::bancoPadrao();
    QString motivo;
    const std::optional<cli::Pedido> pedido = cli::leArgumentos(argumentos, bancoPadrao, motivo);
    if (!pedido) {
        erro() << motivo << "\n" << cli::textoDeAjuda();
        return 2;
    }
    if (const QString dica = host::comoComecar(); pedido->database == bancoPadrao && !dica.isEmpty()) {
        diz(dica);
        return 1;
    }
    // Before any work: a year of movements must not be laid out for a file that cannot be written.
    try {
        verificaSaida(pedido->saida, pedido->database);
    } catch (const core::Error& recusa) {
        diz(recusa.message());
        return 1;
    }
    if (!bancoExiste(pedido->database, demo))
        return 1;

    orvek::server::registerSqliteServer();
    TDataModule_Library dataModule;
    DataModule_Library = &dataModule;
    int ultimo = 0;
    const bool pdf = pedido->formato == FormatoSaida::Pdf;
    trataInterrupcoes(pedido->saida);
    const int status = cli::executa(
        *pedido, diz,
        [&](int n) {
            ultimo = n;
            if (pdf && n % 50 == 0)
                diz(QStringLiteral("Gerando página %1...").arg(n));
            else if (!pdf && n % 100000 == 0)
                diz(QStringLiteral("%1 linhas...").arg(n));
        },
        [] { return interrupcoes.load() != 0; });
    DataModule_Library = nullptr;
    if (status == 0)
        diz(pdf ? QStringLiteral("Relatório gravado em %1 (%2).")
                      .arg(pedido->saida, ultimo == 1 ? QStringLiteral("1 página")
                                                      : QStringLiteral("%1 páginas").arg(ultimo))
                : QStringLiteral("Relatório gravado em %1.").arg(pedido->saida));
    return status;
}

// The whole movement report - statement, layout with the per-material summary statements,
// PDF, and its XLSX and CSV exports - over demo databases, for a one-month and a one-year period, on SQLite
// and, when a cluster is given, on PostgreSQL. Prints each phase's time, pages and peak memory, then
// one table of the phases for every database, size and period.
//
//   report_bench [--movements N[,N...]] [--runs N] [--pg CONNINFO] [--no-sqlite] [--compara]
//
// Movements default to 100000; the warm figures are the best of N rounds (3). PostgreSQL runs when --pg or
// ORVEK_TEST_PG names a superuser conninfo; each size gets a database of its own, dropped at the end.
// --compara instead lays each report out from the reference statement (sql/Q_Relatorio.sql, with its
// windows) and from the report's own rows, and checks that every page item and the text pdftotext reads
// from the two PDFs are the same; it prints both statements' times and any difference.

#include "Exporta_Movimentacao.h"
#include "Instrucoes.h"
#include "Model.h"
#include "PostgresWriter.h"
#include "ReferenciaRelatorio.h"
#include "Relatorio_Movimentacao.h"
#include "SqliteWriter.h"
#include "U_Preview.h"
#include "U_Relatorio_Movimentacao.h"
#include "reporting/Viewer.h"
#include "widgets/DateEdit.h"

#include "BenchRun.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "reporting/Devices.h"
#include "server_sqlite/SqliteServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QToolButton>
#include <QRegularExpression>

#include <cstdio>
#include <limits>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>

namespace {

// Processor time of this process so far (user and system), in seconds: the machine may
// be shared, so wall time alone says little.
double cpuSegundos()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_utime.tv_sec + uso.ru_stime.tv_sec + (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

struct Periodo {
    const char* nome;
    core::DateTime inicio, fim;
};

// One run of the report object, as the criteria window's Print or the command line start
// it: criteria, statement, then the file. Its wall time in ms and processor time in s; an
// error message when it failed.
struct Execucao {
    qint64 ms = 0;
    double cpu = 0;
    QString erro;
};

// One column of the closing table: the phases of a report, in seconds, and its peak in MB.
struct Figuras {
    QString nome;
    double inteiro = 0, instrucao = 0, primeiraLinha = 0, resumo = 0, layout = 0, pdf = 0, primeiraPagina = 0,
           naTela = 0, pico = 0;
};
std::vector<Figuras> tabela;

// As the user waits for it: from the click on the criteria window's "Visualizar" to page 1
// in the preview, which is then closed. Best of the rounds, in seconds; negative when no page
// showed within a minute.
double paginaNaTela(const Periodo& periodo, int rodadas)
{
    double melhor = -1;
    for (int rodada = 0; rodada < rodadas; ++rodada) {
        TF_Relatorio_Movimentacao janela;
        janela.show();
        janela.Edit_Data_Inicial->setDate(periodo.inicio);
        janela.Edit_Data_Final->setDate(periodo.fim);
        QElapsedTimer relogio;
        qint64 ate = -1;
        QTimer espia;
        QObject::connect(&espia, &QTimer::timeout, [&] {
            auto* previa = qobject_cast<TF_Preview*>(QApplication::activeModalWidget());
            if (!previa)
                return;
            if (previa->ppViewer1->pagesLaidOut() > 0 || relogio.elapsed() > 60000) {
                if (previa->ppViewer1->pagesLaidOut() > 0)
                    ate = relogio.elapsed();
                previa->close();
            }
        });
        espia.start(1);
        relogio.start();
        janela.B_Visualiza->click();
        if (ate >= 0 && (melhor < 0 || ate / 1000.0 < melhor))
            melhor = ate / 1000.0;
    }
    return melhor;
}

Execucao executa(RelatorioMovimentacao& relatorio, const CriteriosMovimentacao& criterios,
                 const QString& arquivo, FormatoSaida formato, const std::function<void(int)>& progresso = {})
{
    Execucao e;
    const double cpuInicio = cpuSegundos();
    QElapsedTimer relogio;
    relogio.start();
    try {
        CriteriosMovimentacao c = criterios;
        const CabecalhoMovimentacao cabecalho = validaCriterios(c);
        relatorio.abre(c, cabecalho);
        gravaRelatorio(relatorio, arquivo, formato, progresso);
    } catch (const core::Error& erro) {
        e.erro = erro.message();
    }
    e.ms = relogio.elapsed();
    e.cpu = cpuSegundos() - cpuInicio;
    return e;
}

// The report run as the user starts it, then again in rounds with its parts each timed on
// their own: the statement read to the end, the layout (statement included) and the PDF.
// The first run pays what a session does once (preparing the statements, reading the
// logo, cold server caches); "razao" takes the warm run, as the statement alone is timed
// warm too, over the statement's time plus the PDF's; "r.s/res" the same without the time
// spent in the per-material summary ("resumo s"). Then the spreadsheet and the CSV of the
// same report, each with its own peak memory.
void mede(const QString& backend, qint64 movimentos, const Periodo& periodo, const QString& pasta,
          int rodadas)
{
    RelatorioMovimentacao relatorio;
    CriteriosMovimentacao criterios;
    criterios.dataInicial = periodo.inicio;
    criterios.dataFinal = periodo.fim;
    const QString pdf = pasta + QStringLiteral("/relatorio.pdf");
    QElapsedTimer relogio;
    // From the start of a run to its first page: cold in the first run, warm in the rounds.
    QElapsedTimer relogioPagina;
    qint64 abertura = -1;
    const auto primeiraPagina = [&](int pagina) {
        if (pagina == 1 && abertura < 0)
            abertura = relogioPagina.elapsed();
    };
    // The per-material summary timed apart, inside every run: the fetch of every group's
    // figures before the first page, and each group's band.
    QElapsedTimer relogioResumo;
    qint64 resumo = 0;  // microseconds
    const auto cronometra = [&](std::function<void()>& manipulador) {
        manipulador = [&, original = manipulador] {
            relogioResumo.start();
            original();
            resumo += relogioResumo.nsecsElapsed() / 1000;  // a group takes well under a millisecond
        };
    };
    cronometra(relatorio.ppReport1.beforePrint);
    cronometra(relatorio.ppReport1.groups().back()->footer.beforePrint);
    orvek::bench::resetPeak();
    relogioPagina.start();
    const Execucao primeira = executa(relatorio, criterios, pdf, FormatoSaida::Pdf, primeiraPagina);
    const qint64 aberturaFria = abertura;
    qint64 aberturaQuente = std::numeric_limits<qint64>::max();
    if (!primeira.erro.isEmpty()) {
        orvek::bench::say(QStringLiteral("%1 %2 %3: falhou: %4")
                              .arg(backend)
                              .arg(movimentos)
                              .arg(QLatin1String(periodo.nome), primeira.erro));
        return;
    }
    // The statements as the layout reads them: on a remote server the first groups from
    // the one run group by group, the rest from the sorted one.
    MovimentosEmOrdem& consulta = relatorio.movimentos;
    int linhas = 0;

    // The warm figures are the best of several rounds: this machine is shared, and the
    // slower rounds measure the neighbours.
    qint64 instrucao = std::numeric_limits<qint64>::max();
    qint64 primeiraLinha = std::numeric_limits<qint64>::max();  // the statement's open, which reads row 1
    double cpuInstrucao = std::numeric_limits<double>::max();
    Execucao segunda;
    segunda.ms = std::numeric_limits<qint64>::max();
    qint64 resumoSegunda = 0;
    qint64 layout = std::numeric_limits<qint64>::max();
    qint64 escrita = std::numeric_limits<qint64>::max();
    double cpuPdf = 0;
    int paginas = 0;
    for (int rodada = 0; rodada < rodadas; ++rodada) {
        // The statement alone: run and read to the end.
        relogio.restart();
        const double cpuAntes = cpuSegundos();
        consulta.primeira();
        primeiraLinha = std::min(primeiraLinha, relogio.elapsed());
        for (linhas = 0; !consulta.eof(); consulta.proxima(), ++linhas)
            consulta.atual().field(0);
        instrucao = std::min(instrucao, relogio.elapsed());
        cpuInstrucao = std::min(cpuInstrucao, cpuSegundos() - cpuAntes);

        resumo = 0;
        abertura = -1;
        relogioPagina.restart();
        const Execucao execucao = executa(relatorio, criterios, pdf, FormatoSaida::Pdf, primeiraPagina);
        aberturaQuente = std::min(aberturaQuente, abertura);
        if (execucao.ms < segunda.ms) {
            segunda = execucao;
            resumoSegunda = resumo;
        }

        // The layout again (statement, summary statements, pages), then the PDF of its pages.
        relogio.restart();
        const reporting::Document documento = relatorio.gera();
        layout = std::min(layout, relogio.elapsed());
        const double cpuLayout = cpuSegundos();
        relogio.restart();
        reporting::writePdf(documento, pdf);
        if (relogio.elapsed() < escrita) {
            escrita = relogio.elapsed();
            cpuPdf = cpuSegundos() - cpuLayout;
        }
        paginas = documento.pageCount();
    }
    const double pico = orvek::bench::statusMb("VmHWM:");
    const double porLinha = linhas > 0 ? segunda.ms * 1000.0 / linhas : 0;
    const double cpuPorLinha = linhas > 0 ? segunda.cpu * 1e6 / linhas : 0;
    const double razao = double(segunda.ms) / double(std::max<qint64>(1, instrucao + escrita));
    const double razaoSemResumo = (double(segunda.ms) - double(resumoSegunda) / 1000.0)
                                  / double(std::max<qint64>(1, instrucao + escrita));

    std::printf("%-10s %9lld %-4s %8d %6d %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %7.2f %7.2f %10.1f "
                "%10.1f %8.0f\n",
                backend.toLatin1().constData(), static_cast<long long>(movimentos), periodo.nome, linhas,
                paginas, aberturaFria / 1000.0, instrucao / 1000.0, layout / 1000.0, escrita / 1000.0, cpuPdf,
                primeira.ms / 1000.0, segunda.ms / 1000.0, resumoSegunda / 1e6, razao, razaoSemResumo,
                porLinha, cpuPorLinha, pico);
    // The layout alone: the layout run less its statement and its summary.
    tabela.push_back(
        {QStringLiteral("%1 %2 %3").arg(backend).arg(movimentos).arg(QLatin1String(periodo.nome)),
         segunda.ms / 1000.0, instrucao / 1000.0, primeiraLinha / 1000.0, resumoSegunda / 1e6,
         std::max(0.0, (layout - instrucao) / 1000.0 - resumoSegunda / 1e6), escrita / 1000.0,
         aberturaQuente / 1000.0, paginaNaTela(periodo, rodadas), pico});

    // The exports beside the PDF: best of the rounds, peak memory of each format's runs; the
    // ratios in processor time too, as wall time on a shared machine measures the neighbours.
    const struct {
        const char* nome;
        FormatoSaida formato;
    } exportacoes[] = {{"xlsx", FormatoSaida::Xlsx}, {"csv", FormatoSaida::Csv}};
    for (const auto& e : exportacoes) {
        malloc_trim(0);
        orvek::bench::resetPeak();
        Execucao melhor;
        melhor.ms = std::numeric_limits<qint64>::max();
        for (int rodada = 0; rodada < rodadas; ++rodada) {
            const Execucao execucao =
                executa(relatorio, criterios, pasta + QStringLiteral("/relatorio.") + QLatin1String(e.nome),
                        e.formato);
            if (!execucao.erro.isEmpty()) {
                orvek::bench::say(
                    QStringLiteral("  %1: falhou: %2").arg(QLatin1String(e.nome), execucao.erro));
                melhor.ms = -1;
                break;
            }
            if (execucao.ms < melhor.ms)
                melhor = execucao;
        }
        if (melhor.ms < 0)
            continue;
        std::printf("  %-4s %9.2f s  cpu %7.2f s  pico %6.0f MB  /instrucao %5.2f (cpu %5.2f)  /pdf %5.2f "
                    "(cpu %5.2f)\n",
                    e.nome, melhor.ms / 1000.0, melhor.cpu, orvek::bench::statusMb("VmHWM:"),
                    double(melhor.ms) / double(std::max<qint64>(1, instrucao)),
                    melhor.cpu / std::max(1e-3, cpuInstrucao),
                    double(melhor.ms) / double(std::max<qint64>(1, segunda.ms)),
                    melhor.cpu / std::max(1e-3, segunda.cpu));
    }
    std::fflush(stdout);
    relatorio.fecha();
}

// The text pdftotext reads from a PDF, its layout kept.
QString textoDoPdf(const QString& arquivo)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(-1) || pdftotext.exitCode() != 0)
        throw core::Error(QStringLiteral("pdftotext falhou em %1").arg(arquivo));
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// The first line where two texts differ, 1-based, with both lines; empty when they are the same.
QString primeiraDiferenca(const QString& a, const QString& b)
{
    const QStringList x = a.split(QLatin1Char('\n'));
    const QStringList y = b.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i)
        if (x.value(i) != y.value(i))
            return QStringLiteral("linha %1: referência \"%2\", relatório \"%3\"")
                .arg(i + 1)
                .arg(x.value(i), y.value(i));
    return {};
}

// Milliseconds to run a statement and read it to the end.
qint64 leAteOFim(dbe::Query& q, const std::function<void()>& abre)
{
    QElapsedTimer relogio;
    relogio.start();
    q.close();
    for (abre(); !q.eof(); q.next())
        q.field(0);
    return relogio.elapsed();
}

// The report against the reference statement on the same data: both statements timed, then
// every page item and the PDFs' text. False when anything differs.
bool compara(const QString& backend, qint64 movimentos, const Periodo& periodo, const QString& pasta)
{
    RelatorioMovimentacao relatorio;
    CriteriosMovimentacao criterios;
    criterios.dataInicial = periodo.inicio;
    criterios.dataFinal = periodo.fim;
    QElapsedTimer relogio;
    relogio.start();
    relatorio.abre(criterios, validaCriterios(criterios));
    MovimentosEmOrdem& linhas = relatorio.movimentos;
    for (linhas.primeira(); !linhas.eof(); linhas.proxima())
        linhas.atual().field(0);
    const qint64 nova = relogio.elapsed();
    dbe::Query referencia;
    const qint64 antiga = leAteOFim(referencia, [&] { abreReferencia(referencia, relatorio); });
    referencia.close();

    const DuasImpressoes duas = imprimeComAReferencia(relatorio);
    QStringList erros = diferencas(duas.referencia, duas.relatorio, 10);
    const QString pdfReferencia = pasta + QStringLiteral("/referencia.pdf");
    const QString pdfRelatorio = pasta + QStringLiteral("/comparado.pdf");
    reporting::writePdf(duas.referencia, pdfReferencia);
    reporting::writePdf(duas.relatorio, pdfRelatorio);
    const QString texto = textoDoPdf(pdfRelatorio);
    const QString diferencaTexto = primeiraDiferenca(textoDoPdf(pdfReferencia), texto);
    if (!diferencaTexto.isEmpty())
        erros << QStringLiteral("pdftotext, ") + diferencaTexto;
    orvek::bench::say(
        QStringLiteral(
            "%1 %2 %3: instrução de referência %4 s, do relatório %5 s; %6 páginas, %7 caracteres de "
            "texto: %8")
            .arg(backend)
            .arg(movimentos)
            .arg(QLatin1String(periodo.nome))
            .arg(antiga / 1000.0, 0, 'f', 2)
            .arg(nova / 1000.0, 0, 'f', 2)
            .arg(duas.relatorio.pageCount())
            .arg(texto.size())
            .arg(erros.isEmpty() ? QStringLiteral("iguais") : QStringLiteral("DIFERENTES")));
    for (const QString& erro : erros)
        orvek::bench::say(QStringLiteral("  ") + erro);
    return erros.isEmpty();
}

// The phases of every report measured, one column each.
void imprimeTabela()
{
    if (tabela.empty())
        return;
    std::printf("\n%-22s", "");
    for (const Figuras& f : tabela)
        std::printf(" %20s", f.nome.toLatin1().constData());
    std::printf("\n");
    const std::pair<const char*, double Figuras::*> linhas[] = {
        {"relatorio inteiro s", &Figuras::inteiro},
        {"instrucao s", &Figuras::instrucao},
        {"primeira linha s", &Figuras::primeiraLinha},
        {"resumo por material s", &Figuras::resumo},
        {"layout s", &Figuras::layout},
        {"pdf s", &Figuras::pdf},
        {"primeira pagina s", &Figuras::primeiraPagina},
        {"pagina 1 na tela s", &Figuras::naTela},
        {"pico MB", &Figuras::pico}};
    for (const auto& [nome, campo] : linhas) {
        std::printf("%-22s", nome);
        for (const Figuras& f : tabela)
            std::printf(" %20.2f", f.*campo);
        std::printf("\n");
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacao(argc, argv);
    core::formatSettings().shortDateFormat = QStringLiteral("dd/mm/yyyy");

    std::vector<qint64> tamanhos = {100000};
    QString pgAdmin = qEnvironmentVariable("ORVEK_TEST_PG");
    bool comSqlite = true;
    bool comparacao = false;
    int rodadas = 3;
    const QStringList argumentos = aplicacao.arguments().mid(1);
    for (int i = 0; i < argumentos.size(); ++i) {
        if (argumentos[i] == QLatin1String("--movements") && i + 1 < argumentos.size()) {
            tamanhos.clear();
            for (const QString& n : argumentos[++i].split(QLatin1Char(',')))
                tamanhos.push_back(n.toLongLong());
        } else if (argumentos[i] == QLatin1String("--pg") && i + 1 < argumentos.size()) {
            pgAdmin = argumentos[++i];
        } else if (argumentos[i] == QLatin1String("--runs") && i + 1 < argumentos.size()) {
            rodadas = std::max(1, argumentos[++i].toInt());
        } else if (argumentos[i] == QLatin1String("--no-sqlite")) {
            comSqlite = false;
        } else if (argumentos[i] == QLatin1String("--compara")) {
            comparacao = true;
        } else {
            orvek::bench::say(QStringLiteral(
                "uso: report_bench [--movements N[,N...]] [--runs N] [--pg CONNINFO] [--no-sqlite] "
                "[--compara]"));
            return 2;
        }
    }
    const QStringList backends = orvek::bench::backends(comSqlite, pgAdmin);
    const orvek::bench::ThrowawayRun ambiente;
    const QString pasta = ambiente.folder();

    const Periodo periodos[] = {
        {"mes", core::DateTime::fromDate(2024, 3, 1), core::DateTime::fromDate(2024, 3, 31)},
        {"ano", core::DateTime::fromDate(2024, 1, 1), core::DateTime::fromDate(2024, 12, 31)},
    };
    bool iguais = true;
    try {
        for (const QString& backend : backends) {
            for (const qint64 movimentos : tamanhos) {
                const orvek::bench::RunDatabase demo(ambiente, backend,
                                                     QStringLiteral("demo-%1").arg(movimentos), pgAdmin);
                const orvek::demo::Model modelo({.seed = 1, .movements = movimentos});
                if (demo.onSqlite()) {
                    orvek::demo::SqliteWriter escritor(demo.sqliteFile());
                    modelo.write(escritor);
                } else {
                    orvek::demo::PostgresWriter escritor(demo.postgres().conninfo());
                    modelo.write(escritor);
                }
                demo.loaded(QStringLiteral("demo de %1 movimentos criada").arg(movimentos));
                // Logged in before the runs, as the host program is when a user opens the report.
                const orvek::bench::LoggedInModule modulo(pasta, demo.target());
                if (comparacao) {
                    for (const Periodo& periodo : periodos)
                        iguais = compara(backend, movimentos, periodo, pasta) && iguais;
                    continue;
                }
                std::printf("%-10s %9s %-4s %8s %6s %9s %9s %9s %9s %9s %9s %9s %9s %7s %7s %10s %10s %8s\n",
                            "banco", "movim.", "per.", "linhas", "pags", "abrir s", "instr. s", "layout s",
                            "pdf s", "pdf cpu s", "1a vez s", "total s", "resumo s", "razao", "r.s/res",
                            "us/linha", "cpu us/lin", "pico MB");
                for (const Periodo& periodo : periodos)
                    mede(backend, movimentos, periodo, pasta, rodadas);
            }
        }
    } catch (const core::Error& e) {
        orvek::bench::say(QStringLiteral("report_bench: %1").arg(e.message()));
        return 1;
    }
    imprimeTabela();
    return iguais ? 0 : 1;
}

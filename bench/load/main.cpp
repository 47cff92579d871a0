// Many users on one PostgreSQL server: sessions at once, each a process with a connection of
// its own as a user's program is, run movement reports of different criteria and material
// lookups for a while. Each job is first run alone; under load every output must equal the
// job's output alone (the CSV of a report, the rows of a lookup). Prints, per job, its time
// alone and the p50/p95 under load, then the errors and differences; exits 1 on any.
//
//   load_bench [--movements N] [--sessions N] [--seconds S] [--pg CONNINFO]
//
// Defaults: 100000 movements, 20 sessions, 120 s; the cluster is --pg or ORVEK_TEST_PG (a
// superuser conninfo), where a scratch database is made and dropped.

#include "Exporta_Movimentacao.h"
#include "Model.h"
#include "PostgresWriter.h"
#include "Relatorio_Movimentacao.h"

#include "BenchRun.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "dbe/Query.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

using orvek::bench::say;

// One thing a user asks of the server: a report of some criteria, or a lookup search.
struct Trabalho {
    const char* nome;
    CriteriosMovimentacao criterios;  // a report when the search is empty
    const char* busca = nullptr;      // the lookup's word search
};

CriteriosMovimentacao criterios(core::DateTime inicio, core::DateTime fim)
{
    CriteriosMovimentacao c;
    c.dataInicial = inicio;
    c.dataFinal = fim;
    return c;
}

std::vector<Trabalho> trabalhos()
{
    using core::DateTime;
    const CriteriosMovimentacao mes =
        criterios(DateTime::fromDate(2025, 12, 1), DateTime::fromDate(2025, 12, 31));
    CriteriosMovimentacao almoxarifado = mes;
    almoxarifado.almoxarifado = 1;
    CriteriosMovimentacao entradas =
        criterios(DateTime::fromDate(2025, 11, 1), DateTime::fromDate(2025, 11, 30));
    entradas.operacao = QStringLiteral("E");
    CriteriosMovimentacao familia =
        criterios(DateTime::fromDate(2025, 10, 1), DateTime::fromDate(2025, 12, 31));
    familia.familia = 1;
    CriteriosMovimentacao semCusto =
        criterios(DateTime::fromDate(2025, 7, 1), DateTime::fromDate(2025, 9, 30));
    semCusto.custoMedio = false;
    return {
        {"mes", mes},
        {"mes almox. 1", almoxarifado},
        {"mes entradas", entradas},
        {"trimestre fam. 1", familia},
        {"trimestre s/ custo", semCusto},
        {"ano", criterios(DateTime::fromDate(2025, 1, 1), DateTime::fromDate(2025, 12, 31))},
        {"pesquisa parafuso", {}, "%PARAFUSO%"},
        {"pesquisa botina", {}, "%BOTINA%"},
    };
}

// Runs one job on the logged-in module and leaves its output in arquivo.
void executa(const Trabalho& trabalho, const QString& arquivo)
{
    if (trabalho.busca) {
        // The material lookup's statement, in a fixed order so that outputs compare.
        dbe::Query consulta;
        consulta.setLines({QStringLiteral("SELECT Nome \"Descrição\", CODIGO_material \"Código\""),
                           QStringLiteral("  FROM ORVEK_MAT.Material"),
                           QStringLiteral(" WHERE nome like :wordsearch ORDER BY 1, 2")});
        consulta.paramByName(QStringLiteral("wordsearch")).setString(QString::fromUtf8(trabalho.busca));
        QByteArray linhas;
        for (consulta.open(); !consulta.eof(); consulta.next())
            linhas +=
                consulta.field(0).asString().toUtf8() + ';' + consulta.field(1).asString().toUtf8() + '\n';
        QFile saida(arquivo);
        if (!saida.open(QIODevice::WriteOnly) || saida.write(linhas) != linhas.size())
            throw core::Error(QStringLiteral("Não foi possível gravar %1").arg(arquivo));
        return;
    }
    RelatorioMovimentacao relatorio;
    CriteriosMovimentacao c = trabalho.criterios;
    relatorio.abre(c, validaCriterios(c));
    gravaRelatorio(relatorio, arquivo, FormatoSaida::Csv);
}

QByteArray conteudo(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A session: logs in once, then runs the given job that many times or, with no count, jobs
// from the given one round the list until the deadline. Prints one line a run: job, ms, then
// "ok", "dif" or "erro <message>" (times in µs). Outputs are compared with pasta/ref-J; the first good
// output of a job becomes that file.
int sessao(const QString& pasta, const QString& alvo, int primeiro, int vezes, qint64 ate)
{
    const std::vector<Trabalho> lista = trabalhos();
    try {
        const orvek::bench::LoggedInModule modulo(pasta, alvo);
        for (int i = 0; vezes > 0 ? i < vezes : QDateTime::currentMSecsSinceEpoch() < ate; ++i) {
            const int j = vezes > 0 ? primeiro : (primeiro + i) % int(lista.size());
            const QString saida = QStringLiteral("%1/saida-%2-%3").arg(pasta).arg(primeiro).arg(j);
            QElapsedTimer relogio;
            relogio.start();
            const QString referencia = QStringLiteral("%1/ref-%2").arg(pasta).arg(j);
            QString estado = QStringLiteral("ok");
            try {
                executa(lista[j], saida);
                if (!QFile::exists(referencia))
                    QFile::copy(saida, referencia);
                else if (conteudo(referencia) != conteudo(saida))
                    estado = QStringLiteral("dif");
            } catch (const core::Error& e) {
                estado = QStringLiteral("erro ") + e.message().simplified();
            }
            say(QStringLiteral("%1 %2 %3").arg(j).arg(relogio.nsecsElapsed() / 1000).arg(estado));
        }
    } catch (const core::Error& e) {
        say(QStringLiteral("- 0 erro %1").arg(e.message().simplified()));
        return 1;
    }
    return 0;
}

// What the runs of a job gave.
struct Medidas {
    std::vector<qint64> us;
    int diferentes = 0;
    std::vector<QString> erros;
};

qint64 percentil(std::vector<qint64> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Starts sessions of this program with the given arguments each, waits for all, and
// gathers their lines per job.
std::map<int, Medidas> rodaSessoes(const std::vector<QStringList>& argumentos)
{
    std::vector<std::unique_ptr<QProcess>> processos;
    for (const QStringList& a : argumentos) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), a);
        processos.push_back(std::move(p));
    }
    std::map<int, Medidas> medidas;
    for (auto& p : processos) {
        p->waitForFinished(-1);
        for (const QByteArray& linha : p->readAllStandardOutput().split('\n')) {
            const QList<QByteArray> partes = linha.split(' ');
            if (partes.size() < 3)
                continue;
            Medidas& m = medidas[partes[0] == "-" ? -1 : partes[0].toInt()];
            const QByteArray estado = linha.mid(partes[0].size() + partes[1].size() + 2);
            if (estado == "ok")
                m.us.push_back(partes[1].toLongLong());
            else if (estado == "dif")
                ++m.diferentes;
            else
                m.erros.push_back(QString::fromUtf8(estado));
        }
        if (p->exitStatus() != QProcess::NormalExit)
            medidas[-1].erros.push_back(QStringLiteral("uma sessão terminou de forma anormal"));
    }
    return medidas;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacao(argc, argv);
    core::formatSettings().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    const QStringList argumentos = aplicacao.arguments().mid(1);

    // A session started by the run below: --sessao FOLDER TARGET FIRST COUNT DEADLINE.
    if (argumentos.size() == 6 && argumentos[0] == QLatin1String("--sessao"))
        return sessao(argumentos[1], argumentos[2], argumentos[3].toInt(), argumentos[4].toInt(),
                      argumentos[5].toLongLong());

    qint64 movimentos = 100000;
    int sessoes = 20;
    int segundos = 120;
    QString pgAdmin = qEnvironmentVariable("ORVEK_TEST_PG");
    for (int i = 0; i < argumentos.size(); ++i) {
        const bool temValor = i + 1 < argumentos.size();
        if (argumentos[i] == QLatin1String("--movements") && temValor)
            movimentos = argumentos[++i].toLongLong();
        else if (argumentos[i] == QLatin1String("--sessions") && temValor)
            sessoes = std::max(1, argumentos[++i].toInt());
        else if (argumentos[i] == QLatin1String("--seconds") && temValor)
            segundos = std::max(1, argumentos[++i].toInt());
        else if (argumentos[i] == QLatin1String("--pg") && temValor)
            pgAdmin = argumentos[++i];
        else {
            say(QStringLiteral(
                "uso: load_bench [--movements N] [--sessions N] [--seconds S] [--pg CONNINFO]"));
            return 2;
        }
    }
    if (pgAdmin.isEmpty()) {
        say(QStringLiteral("load_bench: informe o servidor PostgreSQL (--pg ou ORVEK_TEST_PG)"));
        return 2;
    }
    const orvek::bench::ThrowawayRun ambiente;
    const QString pasta = ambiente.folder();
    const std::vector<Trabalho> lista = trabalhos();
    try {
        const orvek::bench::RunDatabase demo(ambiente, QStringLiteral("postgresql"), QStringLiteral("carga"),
                                             pgAdmin);
        orvek::demo::PostgresWriter escritor(demo.postgres().conninfo());
        orvek::demo::Model({.seed = 1, .movements = movimentos}).write(escritor);
        demo.loaded(QStringLiteral("demo de %1 movimentos criada").arg(movimentos));

        // Each job alone, three times in one session (the first warms the server's caches);
        // the later runs must repeat the first, or a comparison under load would mean nothing.
        const int sozinho = 3;
        std::map<int, Medidas> referencia;
        for (int j = 0; j < int(lista.size()); ++j) {
            std::map<int, Medidas> m =
                rodaSessoes({{QStringLiteral("--sessao"), pasta, demo.target(), QString::number(j),
                              QString::number(sozinho), QStringLiteral("0")}});
            for (auto& [chave, medidas] : m) {
                if (medidas.diferentes || !medidas.erros.empty()) {
                    say(QStringLiteral("sozinho, %1: %2")
                            .arg(QString::fromUtf8(chave < 0 ? "sessão" : lista[chave].nome),
                                 medidas.erros.empty() ? QStringLiteral("saídas diferentes")
                                                       : medidas.erros.front()));
                    return 1;
                }
                referencia[chave] = std::move(medidas);
            }
        }

        say(QStringLiteral("%1 sessões por %2 s ...").arg(sessoes).arg(segundos));
        const qint64 ate = QDateTime::currentMSecsSinceEpoch() + qint64(segundos) * 1000;
        std::vector<QStringList> argumentosSessoes;
        for (int s = 0; s < sessoes; ++s)
            argumentosSessoes.push_back({QStringLiteral("--sessao"), pasta, demo.target(), QString::number(s),
                                         QStringLiteral("0"), QString::number(ate)});
        QElapsedTimer relogio;
        relogio.start();
        const std::map<int, Medidas> carga = rodaSessoes(argumentosSessoes);
        const double duracao = relogio.elapsed() / 1000.0;

        std::printf("%-20s %10s %10s %10s %10s %10s %8s %6s %6s\n", "trabalho", "sozinho ms", "p50 ms",
                    "p95 ms", "p50/soz.", "p95/soz.", "execuc.", "difs", "erros");
        int falhas = 0, execucoes = 0;
        for (int j = -1; j < int(lista.size()); ++j) {
            const auto c = carga.find(j);
            if (c == carga.end())
                continue;
            const Medidas& m = c->second;
            const auto r = referencia.find(j);
            // Alone: the best of the warm runs.
            double soz = 0;
            if (r != referencia.end() && r->second.us.size() > 1)
                soz = double(*std::min_element(r->second.us.begin() + 1, r->second.us.end()));
            const double p50 = double(percentil(m.us, 0.5)), p95 = double(percentil(m.us, 0.95));
            std::printf("%-20s %10.1f %10.1f %10.1f %10.1f %10.1f %8zu %6d %6zu\n",
                        j < 0 ? "(sessão)" : lista[j].nome, soz / 1000, p50 / 1000, p95 / 1000,
                        soz > 0 ? p50 / soz : 0.0, soz > 0 ? p95 / soz : 0.0, m.us.size(), m.diferentes,
                        m.erros.size());
            for (const QString& erro : m.erros)
                say(QStringLiteral("  erro: %1").arg(erro));
            falhas += m.diferentes + int(m.erros.size());
            execucoes += int(m.us.size());
        }
        std::printf("%d execuções em %.1f s (%.2f por segundo), %d sessões, %d falhas\n", execucoes, duracao,
                    execucoes / duracao, sessoes, falhas);
        std::fflush(stdout);
        return falhas ? 1 : 0;
    } catch (const core::Error& e) {
        say(QStringLiteral("load_bench: %1").arg(e.message()));
        return 1;
    }
}

// The criteria window's material lookup (the classic dialog) over a catalogue of N
// materials, on SQLite and, when a cluster is given, on PostgreSQL: the time from Open to
// the first screen of rows painted, the time of one search with its new screen, and the
// peak memory growth while the dialog is open, then the unfiltered statement opened on its
// own. SQLite maps its file: the pages a search scans count in the peak though the kernel
// drops them at will, so the growth of the process's own memory (RssAnon) is given too. Round 1 is the
// session's first lookup: the dialog's window, the preparation and the memory for the rows are new; later
// rounds reuse them, as a user's next lookups do.
//
// --buffered reads every row on open, as the lookup did before it read them on demand.
//
//   lookup_bench [--materials N] [--runs R] [--pg CONNINFO] [--no-sqlite] [--buffered]

#include "C_PesquisaGlobal.h"
#include "ScratchDatabase.h"

#include "BenchRun.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "dbe/Database.h"
#include "dbe/Session.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

using orvek::bench::say;
using orvek::bench::statusMb;

// A catalogue of n materials, names in upper case as the word search expects them.
void carregaCatalogo(const orvek::bench::RunDatabase& banco, int n)
{
    const QString base = QStringLiteral("INSERT INTO ORVEK_MAT.UNIDADE_MEDIDA VALUES ('UN', 'Unidade');"
                                        "INSERT INTO ORVEK_MAT.FAMILIA VALUES (1, 'FERRAGENS');"
                                        "INSERT INTO ORVEK_MAT.GRUPO VALUES (11, 1, 'PARAFUSOS');");
    const QString nome =
        QStringLiteral("'PARAFUSO SEXTAVADO M' || (i % 50) || ' ITEM ' || i, 'UN', 1, 11, 0");
    if (banco.onSqlite()) {
        dbe::Session sessao(QStringLiteral("carga"));
        dbe::Database carga(sessao);
        carga.setDatabaseName(QStringLiteral("Carga"));
        carga.setParams(dbe::ParamList({QStringLiteral("SERVER NAME=") + banco.target()}));
        auto executa = [&](const QString& sql) {
            dbe::Query q(sessao, QStringLiteral("Carga"));
            q.setText(sql);
            q.execSql();
        };
        for (const QString& sql : base.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            executa(sql);
        executa(QStringLiteral("INSERT INTO ORVEK_MAT.MATERIAL WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                               "SELECT i + 1 FROM n WHERE i < %1) SELECT i, %2 FROM n")
                    .arg(n)
                    .arg(nome));
    } else {
        banco.postgres().exec(base);
        banco.postgres().exec(
            QStringLiteral("INSERT INTO orvek_mat.material SELECT i, %2 FROM generate_series(1, %1) i;"
                           "ANALYZE orvek_mat.material;")
                .arg(n)
                .arg(nome));
    }
    banco.loaded(QStringLiteral("%1 materiais criados").arg(n));
}

struct Rodada {
    qint64 primeiraTela = 0;  // ms, Open to the first screen painted
    qint64 busca = 0;         // ms, one search with its screen painted
    qint64 consulta = 0;      // ms, the unfiltered statement opened on its own
    int linhas = 0;           // rows read from the server for the first list
    int achados = 0;          // rows the search found
    double picoMb = 0;        // peak resident growth while the dialog was open
    double anonimaMb = 0;     // growth of the process's own memory, with the search shown
};

Rodada mede(TF_PesquisaGlobal& dialogo)
{
    Rodada r;
    dialogo.Query.setLines({QStringLiteral("SELECT Nome \"Descrição\", CODIGO_material \"Código\""),
                            QStringLiteral("  FROM ORVEK_MAT.Material"),
                            QStringLiteral(" WHERE nome like :wordsearch ")});
    dialogo.ResultField = 2;
    dialogo.WordSearch = true;
    // The memory the previous round freed goes back to the system now, not during this
    // round, where it would show as a growth below zero.
    malloc_trim(0);
    const double antes = statusMb("VmRSS:");
    const double anonimaAntes = statusMb("RssAnon:");
    orvek::bench::resetPeak();
    QElapsedTimer relogio;
    QTimer::singleShot(0, &dialogo, [&] {
        dialogo.DBGrid1->viewport()->repaint();
        r.primeiraTela = relogio.elapsed();
        r.linhas = dialogo.Query.recordCount();

        relogio.restart();
        dialogo.Word_Search->setText(QStringLiteral("m7 item 12"));
        dialogo.B_PesquisaClick();
        dialogo.DBGrid1->viewport()->repaint();
        r.busca = relogio.elapsed();
        r.achados = dialogo.Query.recordCount();
        r.picoMb = statusMb("VmHWM:") - antes;
        r.anonimaMb = statusMb("RssAnon:") - anonimaAntes;
        dialogo.B_OKClick();
    });
    relogio.start();
    dialogo.Open();
    {
        // The statement alone, read into memory as the dialog's query reads it.
        dbe::Query q;
        q.setLines(dialogo.Query.lines());
        q.paramByName(QStringLiteral("wordsearch")).setString(QStringLiteral("%%"));
        relogio.restart();
        q.open();
        r.consulta = relogio.elapsed();
    }
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacao(argc, argv);
    core::formatSettings().shortDateFormat = QStringLiteral("dd/mm/yyyy");

    int materiais = 100000;
    int rodadas = 5;
    QString pgAdmin = qEnvironmentVariable("ORVEK_TEST_PG");
    bool comSqlite = true;
    bool sobDemanda = true;
    const QStringList argumentos = aplicacao.arguments().mid(1);
    for (int i = 0; i < argumentos.size(); ++i) {
        if (argumentos[i] == QLatin1String("--materials") && i + 1 < argumentos.size())
            materiais = argumentos[++i].toInt();
        else if (argumentos[i] == QLatin1String("--runs") && i + 1 < argumentos.size())
            rodadas = std::max(1, argumentos[++i].toInt());
        else if (argumentos[i] == QLatin1String("--pg") && i + 1 < argumentos.size())
            pgAdmin = argumentos[++i];
        else if (argumentos[i] == QLatin1String("--no-sqlite"))
            comSqlite = false;
        else if (argumentos[i] == QLatin1String("--buffered"))
            sobDemanda = false;
        else {
            say(QStringLiteral(
                "uso: lookup_bench [--materials N] [--runs R] [--pg CONNINFO] [--no-sqlite] [--buffered]"));
            return 2;
        }
    }
    const QStringList backends = orvek::bench::backends(comSqlite, pgAdmin);
    const orvek::bench::ThrowawayRun ambiente;
    {
        // The lookup opens from the painted criteria window: the process has its fonts and
        // style loaded before the first lookup, as here.
        QLabel janela(QStringLiteral("Relatório de Movimentação"));
        janela.show();
        janela.repaint();
    }
    try {
        for (const QString& backend : backends) {
            const orvek::bench::RunDatabase catalogo(ambiente, backend, QStringLiteral("catalogo"), pgAdmin);
            carregaCatalogo(catalogo, materiais);
            const orvek::bench::LoggedInModule modulo(ambiente.folder(), catalogo.target());
            TF_PesquisaGlobal dialogo;
            dialogo.Query.setOnDemand(sobDemanda);
            std::printf("%-10s %9s %8s %8s %11s %13s %9s %8s %9s %9s\n", "banco", "materiais", "lidas",
                        "rodada", "consulta ms", "1a tela ms", "busca ms", "achados", "pico MB",
                        "propria MB");
            Rodada melhor;
            melhor.primeiraTela = melhor.busca = std::numeric_limits<qint64>::max();
            for (int rodada = 0; rodada < rodadas; ++rodada) {
                const Rodada r = mede(dialogo);
                std::printf("%-10s %9d %8d %8d %11lld %13lld %9lld %8d %9.1f %9.1f\n", qPrintable(backend),
                            materiais, r.linhas, rodada + 1, static_cast<long long>(r.consulta),
                            static_cast<long long>(r.primeiraTela), static_cast<long long>(r.busca),
                            r.achados, r.picoMb, r.anonimaMb);
                melhor.primeiraTela = std::min(melhor.primeiraTela, r.primeiraTela);
                melhor.busca = std::min(melhor.busca, r.busca);
                melhor.picoMb = std::max(melhor.picoMb, r.picoMb);
                melhor.anonimaMb = std::max(melhor.anonimaMb, r.anonimaMb);
            }
            std::printf("%-10s melhor: 1a tela %lld ms, busca %lld ms; maior pico %.1f MB, propria %.1f MB\n",
                        qPrintable(backend), static_cast<long long>(melhor.primeiraTela),
                        static_cast<long long>(melhor.busca), melhor.picoMb, melhor.anonimaMb);
            std::fflush(stdout);
        }
    } catch (const core::Error& e) {
        say(QStringLiteral("lookup_bench: %1").arg(e.message()));
        return 1;
    }
    return 0;
}

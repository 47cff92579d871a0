// The accounting branch of the error window and the inconsistency list it opens.

#include "BancoErros.h"

#include "ModalHelper.h"
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "U_ORVEK.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "reporting/Devices.h"
#include "reporting/Report.h"
#include "widgets/DataGrid.h"

#include <QAbstractItemModel>
#include <QDialog>
#include <QHeaderView>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

using support::ModalHelper;

// Counts the rows still recorded. It names no column, so it keeps working after a test renames
// one.
constexpr const char* kGravadas = "select count(*) from orvek_fis.inconsistencia_contabilizacao";

// Adds nothing to BancoErros; the derived type gives these tests a suite name of their own, which
// the instantiation at the end refers to.
class Inconsistencia : public BancoErros {};

// The error opens a modal list, so erroNoEvento returns only once that list is closed. The
// helper's callback therefore collects everything that can be seen while it is open, and the
// checks run afterwards.
TEST_P(Inconsistencia, ListaMostradaELimpezaSoDepoisDeFechar)
{
    movimentosInconsistentes();
    struct {
        // -1 can't be a row count, so a value that was never recorded can't pass for a real one.
        int gravadasAoMostrar = -1;
        QString rodape;
        QStringList titulos;
        QStringList especies;
        // Starts as true so that the later EXPECT_FALSE can pass only if the callback really
        // looked at the window.
        bool erroVisivel = true;
    } visto;
    // Must exist before the error is raised, because nothing after erroNoEvento runs while the
    // list is open.
    ModalHelper fecha(
        [&visto](QWidget* w) {
            // The cast is unchecked; it relies on the ofClass filter below to hand over only
            // windows of this class.
            auto* janela = static_cast<TF_ProcessarContabilizacaoInconsistencia*>(w);
            visto.gravadasAoMostrar = conta(QString::fromLatin1(kGravadas));
            visto.rodape = janela->rodape();
            const QAbstractItemModel* modelo = janela->cxGrid1->model();
            const QHeaderView* cabecalho = janela->cxGrid1->horizontalHeader();
            // Goes by visual position and maps each one to its logical column, so the titles come
            // out in the order the user sees them, with hidden columns left out.
            for (int visual = 0; visual < cabecalho->count(); ++visual) {
                const int coluna = cabecalho->logicalIndex(visual);
                if (!janela->cxGrid1->isColumnHidden(coluna))
                    visto.titulos << modelo->headerData(coluna, Qt::Horizontal).toString();
            }
            // The field's index in the query serves as the model's column, which holds as long as
            // the model keeps the query's field order.
            const int especie = janela->Q_Inconsistencia.fieldByName(QStringLiteral("ESPECIE")).index();
            for (int linha = 0; linha < modelo->rowCount(); ++linha)
                visto.especies << modelo->index(linha, especie).data().toString();
            visto.erroVisivel = F_Erro->isVisible();
            // Closes the list from inside its own event loop; without this the call that raised
            // the error would not return.
            QTest::keyClick(janela, Qt::Key_Escape);
        },
        ModalHelper::ofClass("TF_ProcessarContabilizacaoInconsistencia"));

    // The marker CTB_ONLINE stands in the middle of the text here, alone in the next test and at
    // the end in the one after, so its position must not matter.
    erroNoEvento(QStringLiteral("ORA-20100: CTB_ONLINE lançamento recusado"));

    // If the list never opened, visto still holds its starting values and the checks below would
    // mean nothing.
    ASSERT_TRUE(fecha.fired());
    EXPECT_EQ(visto.gravadasAoMostrar, 2) << "not cleaned up before the user closed the list";
    EXPECT_EQ(visto.rodape, QStringLiteral("Total:2"));
    EXPECT_EQ(visto.titulos, (QStringList{QStringLiteral("Empresa"), QStringLiteral("Data"),
                                          QStringLiteral("Chave"), QStringLiteral("Espécie"),
                                          QStringLiteral("Documento"), QStringLiteral("Descrição")}));
    // The REQ row has the earlier date, so it comes before NFE.
    EXPECT_EQ(visto.especies, (QStringList{QStringLiteral("REQ"), QStringLiteral("NFE")})) << "by date";
    EXPECT_FALSE(visto.erroVisivel);
    EXPECT_EQ(conta(QString::fromLatin1(kGravadas)), 0) << "cleaned up after";
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(support::openTopLevelWindows().isEmpty()) << "the list is released";
}

// The list cannot be read (its table changed under it while the window was being
// created): the clean-up still runs and the failure reaches the user.
TEST_P(Inconsistencia, CriacaoQueFalhaAindaLimpa)
{
    movimentosInconsistentes();
    // The window's creation lets pending events run before it opens its list.
    QTimer::singleShot(0, [this] {
        // Renaming makes a query that names the column fail while the table and its rows stay, so
        // the clean-up still has something to delete.
        carga(QStringLiteral(
            "ALTER TABLE orvek_fis.inconsistencia_contabilizacao RENAME COLUMN data TO data_lancamento"));
    });
    erroNoEvento(QStringLiteral("CTB_ONLINE"));

    EXPECT_EQ(conta(QString::fromLatin1(kGravadas)), 0) << "cleaned up";
    // Stops here when there is no box, because the next line reads the first element.
    ASSERT_EQ(caixas.size(), 1);
    // The box starts with the original error, then a line break, then the reason the list failed.
    // Only the start is compared, as the rest is the database's own wording.
    EXPECT_TRUE(caixas[0].startsWith(QStringLiteral("CTB_ONLINE\n"))) << caixas[0].toStdString();
    EXPECT_TRUE(support::openTopLevelWindows().isEmpty());
}

// Nothing recorded: no window at all, and the clean-up still runs. Only PostgreSQL can
// count statements that delete no row (a statement trigger).
TEST_P(Inconsistencia, NadaGravadoNenhumaJanelaMasLimpa)
{
    if (QLatin1String(GetParam()) != QLatin1String("postgresql"))
        GTEST_SKIP() << "SQLite has no statement triggers";
    // Gets one row for each delete statement; the serial column fills itself, so the trigger can
    // insert with DEFAULT VALUES.
    carga(QStringLiteral("CREATE TABLE orvek_fis.exclusoes (n serial)"));
    // The role's rights given again take in the new table.
    carga(QStringLiteral("SELECT orvek.instala_papel(nome, login) FROM orvek.papel"));
    // SECURITY DEFINER runs the insert with the rights of the function's owner, not those of the
    // role that deletes. PostgreSQL ignores what an AFTER trigger returns, so NULL is enough.
    carga(QStringLiteral(
        "CREATE FUNCTION orvek_fis.conta_exclusao() RETURNS trigger LANGUAGE plpgsql"
        " SECURITY DEFINER AS 'BEGIN INSERT INTO orvek_fis.exclusoes DEFAULT VALUES; RETURN NULL; END'"));
    // The table is empty in this test, so a row-level trigger would never fire and the count would
    // stay at 0.
    carga(QStringLiteral("CREATE TRIGGER conta AFTER DELETE ON orvek_fis.inconsistencia_contabilizacao"
                         " FOR EACH STATEMENT EXECUTE FUNCTION orvek_fis.conta_exclusao()"));
    bool janela = false;
    // Has no class filter, and closes the window it gets so that an unexpected one fails the check
    // below instead of blocking the test.
    ModalHelper nenhuma([&janela](QWidget* w) {
        janela = true;
        w->close();
    });

    erroNoEvento(QStringLiteral("ORA-20100: CTB_ONLINE"));
    // Gives a window opened from a queued event time to appear before the test concludes that
    // there was none.
    QTest::qWait(50);

    EXPECT_FALSE(janela);
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(QLatin1Char('|')).toStdString();
    // Recording clears first (1); the clean-up resets the state (2) and empties the table (3).
    EXPECT_EQ(conta(QStringLiteral("select count(*) from orvek_fis.exclusoes")), 3);
}

TEST_P(Inconsistencia, EmpresaEPeriodoDoServidor)
{
    // Today's date comes from the database server, so the expected period does not depend on the
    // clock of the machine running the test.
    const core::DateTime hoje = GetDataHoraServidor().dateOnly();
    DataModule_Library->SetEmpresa(0);
    TF_ProcessarContabilizacaoInconsistencia janela;
    EXPECT_EQ(janela.sEmpresaContabil, QStringLiteral("<Todas>")) << "no current company in the session";
    // The period starts and ends on the same day, so the date appears on both sides of " a ".
    EXPECT_EQ(janela.sPeriodoContabil, core::dateToStr(hoje) + QStringLiteral(" a ") + core::dateToStr(hoje));

    // A second window is built because company and period are already filled in once the
    // constructor returns; the tests read them without showing it.
    DataModule_Library->SetEmpresa(1);
    TF_ProcessarContabilizacaoInconsistencia comEmpresa;
    EXPECT_EQ(comEmpresa.sEmpresaContabil, QStringLiteral("ALFA LTDA"));
}

// 1234 rows are enough to need a thousands separator, which is a point here: "1.234".
TEST_P(Inconsistencia, RodapeContaAsLinhasComMilhares)
{
    // The two databases generate the rows differently, but both branches insert keys 1 to 1234 for
    // company 1.
    if (QLatin1String(GetParam()) == QLatin1String("postgresql")) {
        carga(QStringLiteral(
            "INSERT INTO orvek_fis.inconsistencia_contabilizacao (codigo_empresa, chave, especie)"
            " SELECT 1, g, 'NFE' FROM generate_series(1, 1234) g"));
    } else {
        // The recursion starts at 1 and adds one while n < 1234; the step from 1233 gives 1234 and
        // the next is refused, which makes exactly 1234 rows.
        carga(QStringLiteral(
            "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 1234)"
            " INSERT INTO orvek_fis.inconsistencia_contabilizacao (codigo_empresa, chave, especie)"
            " SELECT 1, n, 'NFE' FROM g"));
    }
    TF_ProcessarContabilizacaoInconsistencia janela;
    janela.show();
    EXPECT_EQ(janela.rodape(), QStringLiteral("Total:1.234"));
}

// "Imprime" asks for the printer before laying out a page, so a cancel lays out nothing.
TEST_P(Inconsistencia, ImprimeEscolheAImpressoraAntesDeGerar)
{
    movimentosInconsistentes();
    TF_ProcessarContabilizacaoInconsistencia janela;
    int geracoes = 0;
    // Wraps the report's own beforePrint to count layouts. The capture copies the old handler
    // before the assignment replaces it, so antes calls the original and not itself; it may be
    // empty, hence the test before the call.
    janela.Relatorio.beforePrint = [&geracoes, antes = janela.Relatorio.beforePrint] {
        ++geracoes;
        if (antes)
            antes();
    };
    int geracoesNoDialogo = -1;
    ModalHelper cancela(
        [&](QWidget* dialogo) {
            // A separate snapshot tells a layout made before the dialog from one made after the
            // cancel.
            geracoesNoDialogo = geracoes;
            static_cast<QDialog*>(dialogo)->reject();
        },
        ModalHelper::ofClass("QPrintDialog"));
    janela.B_Imprime->click();
    ASSERT_TRUE(cancela.fired());
    EXPECT_EQ(geracoesNoDialogo, 0) << "no page laid out before the printer is chosen";
    EXPECT_EQ(geracoes, 0) << "a cancel lays out nothing";
}

// The printed list read back from its PDF.
TEST_P(Inconsistencia, RelatorioImpressoComDescricaoInteira)
{
    QString longa;
    // Each word takes 11 characters with its space, so the loop stops after 55 words, at 605
    // characters. The numbers make every word distinct, and a missing one can be named.
    for (int i = 1; longa.size() < 600; ++i)
        longa += QStringLiteral("palavra%1 ").arg(i, 3, 10, QLatin1Char('0'));
    // Drops the final space, which would otherwise give an empty last word when the text is split
    // below.
    longa = longa.trimmed();
    // %2 is used twice, as the key and inside the document number, so key 10 gives DOC10. The last
    // arg call fills %3 and %4 together, so a percent sign in the description would not be taken
    // for a placeholder.
    const auto insere = [this](const char* data, int chave, const char* especie, const QString& descricao) {
        carga(QStringLiteral("INSERT INTO orvek_fis.inconsistencia_contabilizacao"
                             " (codigo_empresa, data, chave, especie, documento, descricao_erro)"
                             " VALUES (1, '%1', %2, '%3', 'DOC%2', '%4')")
                  .arg(QLatin1String(data))
                  .arg(chave)
                  .arg(QLatin1String(especie), descricao));
    };
    // The rows go in as 10, 11, 12 but must print as 12, 11, 10, so neither insertion order nor
    // key order can pass for the sort by date and kind.
    insere("2024-03-05", 10, "NFE", longa);
    insere("2024-03-05", 11, "AJE", QStringLiteral("curta"));
    insere("2024-03-04", 12, "REQ", QStringLiteral("primeira"));
    DataModule_Library->SetEmpresa(1);

    TF_ProcessarContabilizacaoInconsistencia janela;
    // Sorted by date and then kind, the last row is the NFE one of 5 March, which carries the long
    // description.
    janela.Q_Inconsistencia.last();
    // 250 characters hold 22 whole words (242 characters) and "palavra0" of the next one. The
    // report is expected to print what is cut here.
    EXPECT_EQ(janela.Q_Inconsistencia.fieldByName(QStringLiteral("DESCRICAO")).asString(), longa.left(250))
        << "the grid's column is cut";
    const QString pdf = pasta.filePath(QStringLiteral("inconsistencias.pdf"));
    reporting::writePdf(reporting::generate(janela.Relatorio), pdf);

    QProcess pdftotext;
    // The final "-" sends the text to standard output, and -layout keeps the placement of the
    // page.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString texto = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const QString& esperado :
         {QStringLiteral("Relação Inconsistências Contabilização"), QStringLiteral("Empresa:"),
          QStringLiteral("ALFA LTDA"), QStringLiteral("Período:"), janela.sPeriodoContabil,
          QStringLiteral("Orvek - Sistemas Corporativos - RB"), QStringLiteral("Emissão:"),
          QStringLiteral("Pag.:")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
    // Looks for single words because the description wraps in its column, so the whole text need
    // not appear in one piece.
    for (const QString& palavra : longa.split(QLatin1Char(' ')))
        EXPECT_TRUE(texto.contains(palavra)) << palavra.toStdString() << " missing";
    const qsizetype req = texto.indexOf(QStringLiteral("DOC12"));
    const qsizetype aje = texto.indexOf(QStringLiteral("DOC11"));
    const qsizetype nfe = texto.indexOf(QStringLiteral("DOC10"));
    // indexOf gives -1 for a missing text; with req at least 0 and the others strictly larger, the
    // chain also proves that all three were found.
    EXPECT_TRUE(req >= 0 && req < aje && aje < nfe) << "by date, then kind:\n" << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("04/03/2024"))) << texto.toStdString();
}

// Tests written with TEST_P run only when instantiated; the parameter given here is the database
// name that GetParam() returns.
ORVEK_NOS_DOIS_BANCOS(Inconsistencia);

}  // namespace

// The four lookup dialogs driven offscreen, answered from inside their modal loops.

#include "BancoPesquisa.h"
#include "C_PesquisaGlobal.h"
#include "C_PesquisaGlobal2.h"
#include "C_PesquisaGlobal5.h"
#include "C_PesquisaGlobal5Report.h"
#include "ModalHelper.h"

#include "core/Errors.h"
#include "widgets/DataGrid.h"
#include "widgets/QueryModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

// For the classic dialog, which runs the lines as given and binds the search pattern to
// :wordsearch.
const QStringList kMaterial{QStringLiteral("SELECT Nome \"Descrição\", CODIGO_material \"Código\""),
                            QStringLiteral("  FROM ORVEK_MAT.Material"),
                            QStringLiteral(" WHERE nome like :wordsearch ")};
// The ativo column lets the report dialog filter and colour by situation; the grid does not show
// it.
const QString kAlmoxarifado = QStringLiteral(
    "SELECT Nome \"Descrição\", CODIGO_Almoxarifado \"Código\" , ativo   FROM ORVEK_MAT.Almoxarifado");
// Has no parameter and no WHERE, because the dialogs that use it wrap the statement and add their
// own condition.
const QString kMaterialSimples =
    QStringLiteral("SELECT Nome \"Descrição\", CODIGO_material \"Código\" FROM ORVEK_MAT.Material");

// Open blocks until its dialog closes, so a test cannot act on the window after calling it.
// responde sets up the action first and then opens, and the checks inside the action run while the
// modal loop is active.
class Dialogos : public BancoPesquisa {
protected:
    // Runs acao on the active dialog once its modal loop runs; acao must close it. The
    // test fails when the dialog never shows or stays open.
    template <class Dialogo, class Abre>
    auto responde(Dialogo& dialogo, std::function<void()> acao, Abre abre)
    {
        // Must exist before abre() is called, since the call does not return until the dialog
        // closes. The last argument picks this dialog, so another top-level window does not
        // trigger the action.
        support::ModalHelper helper(
            [acao, &dialogo](QWidget*) {
                // Focus checks such as hasFocus() hold only in the active window, so the dialog is
                // made active before the action starts.
                QApplication::setActiveWindow(&dialogo);
                EXPECT_TRUE(QTest::qWaitForWindowActive(&dialogo));
                acao();
                // A forgotten close would leave the modal loop running and hang the test.
                // Rejecting the dialog turns that into an ordinary failure.
                if (dialogo.isVisible()) {
                    ADD_FAILURE() << "the dialog is still open";
                    dialogo.reject();
                }
            },
            [&dialogo](QWidget* w) { return w == &dialogo; });
        // The result is held while fired() is checked, so abre has to return a value; a callable
        // returning void would not compile here.
        auto resultado = abre();
        // Catches an Open that returned without showing the window, in which case none of the
        // checks in the action ran.
        EXPECT_TRUE(helper.fired());
        return resultado;
    }

    // Reads the grid's own model, so the texts come in the order the grid shows. campo is a model
    // column counted from 0, hidden columns included, which is not the numbering of ResultField.
    static QStringList visiveis(widgets::DataGrid& grade, int campo)
    {
        QStringList valores;
        for (int linha = 0; linha < grade.model()->rowCount(); ++linha)
            valores << grade.model()->index(linha, campo).data().toString();
        return valores;
    }
    // Hidden columns are left out, so this is the list of titles the user sees.
    static QStringList titulosVisiveis(widgets::DataGrid& grade)
    {
        QStringList titulos;
        for (int c = 0; c < grade.model()->columnCount(); ++c)
            if (!grade.isColumnHidden(c))
                titulos << grade.model()->headerData(c, Qt::Horizontal).toString();
        return titulos;
    }
    // Replaces the old text with real key events, so the field reacts as it does to a user.
    // Without the selection and Delete the new text would be added to the old.
    static void digita(QLineEdit* campo, const QString& texto)
    {
        campo->setFocus();
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Delete);
        QTest::keyClicks(campo, texto);
    }
    static QStringList entradas(QComboBox* caixa)
    {
        QStringList lista;
        for (int i = 0; i < caixa->count(); ++i)
            lista << caixa->itemText(i);
        return lista;
    }
};
ORVEK_NOS_DOIS_BANCOS(Dialogos);

// ---- TF_PesquisaGlobal ----

TEST_P(Dialogos, ClassicaPesquisaPorPalavraEDevolveAColunaEAsDemais)
{
    // Walks through one accepted and one cancelled opening of the same dialog object, since the
    // second must start with an empty search text but keep the first one's result.
    TF_PesquisaGlobal d;
    d.Query.setLines(kMaterial);
    // Fields count from 1 here and in GetResults: 2 is "Código" and 1 is "Descrição".
    d.ResultField = 2;
    d.WordSearch = true;
    const core::Variant codigo = responde(
        d,
        [&] {
            EXPECT_EQ(d.DBGrid1->model()->rowCount(), 5) << "the first list matches \"%%\"";
            EXPECT_TRUE(d.Word_Search->hasFocus());
            QTest::keyClicks(d.Word_Search, QStringLiteral("orc"));
            QTest::keyClick(d.Word_Search, Qt::Key_Return);
            // The typed "orc" is upper-cased and put between wildcards before binding, which
            // matches the two materials named PORCA.
            EXPECT_EQ(d.Query.paramByName(QStringLiteral("wordsearch")).value().toString(),
                      QStringLiteral("%ORC%"));
            EXPECT_EQ(d.DBGrid1->model()->rowCount(), 2);
            EXPECT_TRUE(d.DBGrid1->hasFocus()) << "Enter in the panel searches, then goes to the grid";
            d.DBGrid1->setCurrentIndex(d.DBGrid1->model()->index(1, 0));
            QTest::keyClick(d.DBGrid1, Qt::Key_F3);
            EXPECT_EQ(d.DBGrid1->model()->rowCount(), 2) << "F3 in the grid searches again";
            // The row is chosen again after the repeated search, because Enter accepts whichever
            // row is current.
            d.DBGrid1->setCurrentIndex(d.DBGrid1->model()->index(1, 0));
            QTest::keyClick(d.DBGrid1, Qt::Key_Return);
        },
        [&] { return d.Open(); });
    // The statement has no order, so the second PORCA may be 101 or 102. The returned code is
    // compared with the stored row and not with a fixed number.
    EXPECT_EQ(codigo.toInt(), d.GetResults(2).toInt());
    EXPECT_EQ(d.GetResults(1).toString(), QStringLiteral("PORCA"));
    // The query is closed when Open returns, so GetResults has to answer from values kept from the
    // accepted row.
    EXPECT_FALSE(d.Query.active());
    // The statement has two columns, so field 3 is out of range and raises an error instead of
    // giving a null.
    EXPECT_THROW(d.GetResults(3), core::Error);

    // Cancel gives Null and keeps the last accepted row; the search text starts empty.
    const core::Variant cancelado = responde(
        d,
        [&] {
            EXPECT_TRUE(d.Word_Search->text().isEmpty());
            QTest::keyClick(d.Word_Search, Qt::Key_Escape);
            EXPECT_TRUE(d.isVisible()) << "Esc outside the grid does nothing";
            // The same key closes the dialog only from the grid, so the focus has to move there
            // first.
            d.DBGrid1->setFocus();
            QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
        },
        [&] { return d.Open(); });
    EXPECT_TRUE(cancelado.isNull());
    EXPECT_EQ(d.GetResults(2).toInt(), codigo.toInt());
}

TEST_P(Dialogos, ClassicaSemPalavraRodaAInstrucaoComoVeioEF3NaoFazNada)
{
    TF_PesquisaGlobal d;
    // The statement carries its own condition and no :wordsearch; it leaves 103 and 104.
    d.Query.setLines({QStringLiteral("SELECT Nome \"Descrição\", CODIGO_material \"Código\" FROM "
                                     "ORVEK_MAT.Material WHERE codigo_material > 102")});
    d.ResultField = 2;
    d.WordSearch = false;
    const core::Variant codigo = responde(
        d,
        [&] {
            EXPECT_TRUE(d.Panel1->isHidden());
            EXPECT_FALSE(d.Pesquisar1->isEnabled());
            // The row count must stay at 2: with the search action disabled, F3 has nothing to run
            // and the statement stays as given.
            QTest::keyClick(d.DBGrid1, Qt::Key_F3);
            EXPECT_EQ(d.DBGrid1->model()->rowCount(), 2);
            d.B_OK->click();
        },
        [&] { return d.Open(); });
    EXPECT_EQ(codigo.toInt(), 103);
}

// The first half sorts by clicking titles. The second makes the recut statement fail on the server
// and checks that the dialog goes back to the one that worked.
TEST_P(Dialogos, ClassicaTituloOrdenaAscDescAscEErroNoFiltroVolta)
{
    TF_PesquisaGlobal d;
    d.Query.setLines(kMaterial);
    d.ResultField = 2;
    d.WordSearch = true;
    responde(
        d,
        [&] {
            // The title signal is emitted directly with the column's index from 0, so 1 is
            // "Código". Three clicks on it give ascending, descending and ascending again.
            emit d.DBGrid1->titleClicked(1);
            EXPECT_EQ(visiveis(*d.DBGrid1, 1), (QStringList{"100", "101", "102", "103", "104"}));
            emit d.DBGrid1->titleClicked(1);
            EXPECT_EQ(visiveis(*d.DBGrid1, 1), (QStringList{"104", "103", "102", "101", "100"}));
            // The sort joins the three lines into one text, cuts it and stores the result as a
            // single line.
            EXPECT_EQ(d.Query.lines().size(), 1);
            emit d.DBGrid1->titleClicked(1);
            EXPECT_EQ(visiveis(*d.DBGrid1, 1).first(), QStringLiteral("100"));
            d.B_Cancela->click();
            return 0;
        },
        [&] { return d.Open(); });

    // A caller's alias holding "where" is cut inside its quotes: the server refuses it.
    d.Query.setLines({QStringLiteral("SELECT Nome \"Descrição\", CODIGO_material \"Código\", 1 \"somewhere\" "
                                     "FROM ORVEK_MAT.Material"),
                      QStringLiteral(" WHERE nome like :wordsearch ORDER BY 2 DESC")});
    responde(
        d,
        [&] {
            // The restored query must be running again, not just have its text back: its own ORDER
            // BY 2 DESC puts 104 first.
            emit d.DBGrid1->titleClicked(0);
            EXPECT_EQ(mensagens, QStringList{QStringLiteral("Erro no filtro!")});
            EXPECT_EQ(d.Query.lines().size(), 2) << "the previous statement is back";
            EXPECT_EQ(visiveis(*d.DBGrid1, 1).first(), QStringLiteral("104"));
            d.B_Cancela->click();
        },
        [&] {
            d.Open();
            return 0;
        });
    // The refusal is reported to the user as the message above and must not also reach erros.
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

// The list shows long names whole: the widest column takes the room the others leave.
TEST_P(Dialogos, ClassicaMostraNomesLongosInteiros)
{
    const char* const longos[] = {"INSERT INTO ORVEK_MAT.MATERIAL VALUES (105, 'PARAFUSO ALLEN CABEÇA "
                                  "CILÍNDRICA M8 X 40', 'UN', 1, 11, 0)",
                                  "INSERT INTO ORVEK_MAT.MATERIAL VALUES (106, 'PARAFUSO ALLEN CABEÇA "
                                  "CILÍNDRICA M8 X 50', 'UN', 1, 11, 0)"};
    carga(longos);
    TF_PesquisaGlobal d;
    d.Query.setLines(kMaterial);
    d.ResultField = 2;
    d.WordSearch = true;
    responde(
        d,
        [&] {
            widgets::DataGrid& grade = *d.DBGrid1;
            // The needed width is measured with the grid's own font, so the check does not depend
            // on the fonts of the machine.
            const QFontMetrics medida(grade.font());
            const int nome =
                medida.horizontalAdvance(QStringLiteral("PARAFUSO ALLEN CABEÇA CILÍNDRICA M8 X 50"));
            // Strictly greater, because a cell needs some room beside the text; a column of
            // exactly this width would cut the name off.
            EXPECT_GT(grade.columnWidth(0), nome);
            EXPECT_GE(grade.columnWidth(1), medida.horizontalAdvance(QStringLiteral("Código")));
            // An exact sum means no unused strip on the right and no need to scroll sideways.
            EXPECT_EQ(grade.columnWidth(0) + grade.columnWidth(1), grade.viewport()->width())
                << "the columns fill the list and no more";
            d.B_Cancela->click();
        },
        [&] { return d.Open(); });
}

// ---- TF_PesquisaGlobal2 and TF_PesquisaGlobal5 ----

// The keys' menu opens on the window itself in the marker dialogs, on the grid only in the
// classic one.
TEST_P(Dialogos, MenuDasTeclasNaJanela)
{
    // sendEvent delivers the event before it returns, so the menu's state can be read on the next
    // line. It goes to the window and not to the grid, which is the difference under test. The
    // state is kept in a local because the menu and the dialog are closed before it is returned.
    const auto menuNaJanela = [](TF_PesquisaBase& d) {
        QContextMenuEvent evento(QContextMenuEvent::Mouse, QPoint(5, 5), d.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&d, &evento);
        const bool aberto = d.PopupMenu1->isVisible();
        d.PopupMenu1->close();
        d.B_Cancela->click();
        return aberto;
    };
    bool aberto = false;
    TF_PesquisaGlobal2 d2;
    responde(
        d2, [&] { aberto = menuNaJanela(d2); },
        [&] { return d2.Open(kMaterialSimples, 2, 1, 1, pgWordSearch); });
    EXPECT_TRUE(aberto) << "TF_PesquisaGlobal2";
    TF_PesquisaGlobal5 d5;
    responde(
        d5, [&] { aberto = menuNaJanela(d5); },
        [&] { return d5.Open(kMaterialSimples, 2, 1, 1, pgWordSearch, QString()); });
    EXPECT_TRUE(aberto) << "TF_PesquisaGlobal5";
    TF_PesquisaGlobal classica;
    classica.Query.setLines(kMaterial);
    classica.WordSearch = true;
    // aberto is still true from the dialog before, so only a real run of the classic one can make
    // it false.
    responde(
        classica, [&] { aberto = menuNaJanela(classica); }, [&] { return classica.Open(); });
    EXPECT_FALSE(aberto) << "TF_PesquisaGlobal";
}

TEST_P(Dialogos, Dialogo2PesquisaPorColunaOperadorECaixa)
{
    TF_PesquisaGlobal2 d;
    const core::Variant codigo = responde(
        d,
        [&] {
            EXPECT_EQ(entradas(d.ComboBox1), (QStringList{"Descrição", "Código"}));
            EXPECT_EQ(d.ComboBox2->currentText(), QStringLiteral("Contendo")) << "entry 1 of this dialog";
            EXPECT_TRUE(d.Word_Search->hasFocus());
            // Typed in small letters on purpose: the one match is LUVA, so this dialog ignores
            // case unless told otherwise.
            QTest::keyClicks(d.Word_Search, QStringLiteral("luv"));
            QTest::keyClick(d.Word_Search, Qt::Key_Return);
            EXPECT_EQ(d.DBGrid1->model()->rowCount(), 1);
            EXPECT_TRUE(d.isVisible()) << "one row does not close this dialog";
            QTest::keyClick(d.DBGrid1, Qt::Key_Return);
        },
        [&] { return d.Open(kMaterialSimples, 2, 1, 1, pgWordSearch); });
    EXPECT_EQ(codigo.toInt(), 104);

    // Esc in the search text cancels this dialog, while in the classic one it works only from the
    // grid.
    const core::Variant cancelado = responde(
        d, [&] { QTest::keyClick(d.Word_Search, Qt::Key_Escape); },
        [&] { return d.Open(kMaterialSimples, 2, 1, 1, pgWordSearch); });
    EXPECT_TRUE(cancelado.isNull());
    // Called without responde because the exception leaves Open before there is a window to
    // answer.
    EXPECT_THROW(d.Open(QStringLiteral("SELECT nada FROM tabela_inexistente"), 1, 1, 1, pgWordSearch),
                 core::Error)
        << "a statement that fails is raised before the window shows";
}

// ROWID serves only as the returned value: it is absent from the search columns and hidden in the
// grid, yet result column 1 of the statement is what Open gives back.
TEST_P(Dialogos, Dialogo5EscondeRowidEDevolveOComColuna1)
{
    TF_PesquisaGlobal5 d;
    const core::Variant rowid = responde(
        d,
        [&] {
            EXPECT_EQ(entradas(d.ComboBox1), QStringList{"Descrição"});
            EXPECT_EQ(d.ComboBox1->currentText(), QStringLiteral("Descrição"));
            EXPECT_EQ(d.ComboBox2->currentText(), QStringLiteral("Iniciado"));
            EXPECT_EQ(titulosVisiveis(*d.DBGrid1), QStringList{"Descrição"});
            EXPECT_TRUE(d.DBGrid1->isColumnHidden(d.Query.findField(QStringLiteral("ROWID"))->index()));
            // Column 1 is the name because the hidden ROWID still takes index 0. CIMENTO comes
            // first alphabetically, and no row was chosen by the test, so OK accepts this one.
            EXPECT_EQ(visiveis(*d.DBGrid1, 1).first(), QStringLiteral("CIMENTO")) << "initial order";
            d.B_OK->click();
        },
        [&] {
            return d.Open(QStringLiteral("SELECT ROWID, Nome \"Descrição\" FROM ORVEK_MAT.Material"), 1, 2, 1,
                          pgWordSearch, QStringLiteral("Descrição"));
        });
    ASSERT_FALSE(rowid.isNull());
    // The value is the accepted row's address: it finds that row again.
    dbe::Query linha;
    // The returned value is written as a quoted literal, so it must survive being turned into text
    // on both backends.
    linha.setLines(
        {QStringLiteral("SELECT Nome FROM ORVEK_MAT.Material WHERE ROWID = '%1'").arg(rowid.toString())});
    linha.open();
    ASSERT_FALSE(linha.eof());
    EXPECT_EQ(linha.field(0).asString(), QStringLiteral("CIMENTO"));
    // A second row would mean that the value does not identify a single material.
    linha.next();
    EXPECT_TRUE(linha.eof());
}

// After a search, one row is accepted at once and closes the dialog, while two rows leave it open
// with the first one current. Both outcomes are reached in the same opening.
TEST_P(Dialogos, Dialogo5UmaLinhaAceitaDuasFicamNaPrimeira)
{
    TF_PesquisaGlobal5 d;
    const core::Variant codigo = responde(
        d,
        [&] {
            d.ComboBox2->setCurrentText(QStringLiteral("Contendo"));
            // The search button follows the text: disabled while it is empty, enabled after
            // typing.
            EXPECT_FALSE(d.B_Localiza->isEnabled());
            QTest::keyClicks(d.Word_Search, QStringLiteral("porca"));
            EXPECT_TRUE(d.B_Localiza->isEnabled());
            QTest::keyClick(d.Word_Search, Qt::Key_Return);
            EXPECT_EQ(d.DBGrid1->model()->rowCount(), 2);
            EXPECT_TRUE(d.isVisible());
            EXPECT_TRUE(d.Word_Search->hasFocus()) << "two rows end the action in the search text";
            EXPECT_EQ(d.Query.recNo(), 0);
            // digita clears "porca" first; the new text matches only CIMENTO, code 103, and no OK
            // is pressed.
            digita(d.Word_Search, QStringLiteral("cimen"));
            d.B_Localiza->click();  // one row: accepted at once
        },
        [&] { return d.Open(kMaterialSimples, 2, 1, 1, pgWordSearch, QString()); });
    EXPECT_EQ(codigo.toInt(), 103);
}

// ---- TF_PesquisaGlobal5Report ----

TEST_P(Dialogos, AlmoxarifadoAbreNoCodigoContendoSoAtivosEInativosEmVermelho)
{
    // Goes through the situation boxes in sequence, and each step depends on the one before:
    // active only, both, inactive only, neither, and inactive again with a search.
    TF_PesquisaGlobal5Report d;
    d.parametrosPesquisa.Sql = kAlmoxarifado;
    d.parametrosPesquisa.ResultField = 2;
    const std::optional<QStringList> lista = responde(
        d,
        [&] {
            EXPECT_EQ(d.Query.lines(),
                      (QStringList{"SELECT T.*  FROM (", kAlmoxarifado, ") T ", "/* Clausula WHERE */",
                                   "WHERE Upper(\"Código\") LIKE '%%' ", "/* Clausula ORDER BY */",
                                   " AND ATIVO = 1 "}))
                << "the statement of the first search";
            EXPECT_FALSE(d.pnlAtivo->isHidden());
            EXPECT_TRUE(d.pnlMultiplasSelecao->isHidden());
            EXPECT_EQ(entradas(d.ComboBox1), (QStringList{"Descrição", "Código"}));
            EXPECT_EQ(d.ComboBox1->currentText(), QStringLiteral("Código"));
            EXPECT_EQ(d.ComboBox2->currentText(), QStringLiteral("Contendo"));
            EXPECT_EQ(titulosVisiveis(*d.cxGrid1), (QStringList{"Descrição", "Código"}));
            // Column 2 is the code because the hidden mark column takes index 0. The codes are
            // sorted since the statement has no order.
            QStringList codigos = visiveis(*d.cxGrid1, 2);
            codigos.sort();
            EXPECT_EQ(codigos, (QStringList{"1", "2", "3"}));

            d.chkInativos->click();
            EXPECT_EQ(d.cxGrid1->model()->rowCount(), 5);
            for (int linha = 0; linha < 5; ++linha) {
                const QModelIndex i = d.cxGrid1->model()->index(linha, 1);
                // Warehouses 4 and 5 are the inactive ones in the fixture, so the expected colour
                // follows from the code in the same row.
                const bool inativo = i.siblingAtColumn(2).data().toInt() >= 4;
                EXPECT_EQ(i.data(Qt::ForegroundRole).value<QColor>(),
                          inativo ? QColor(Qt::red) : QColor(Qt::black));
            }
            // Leaves only the inactive box set, which gives warehouses 4 and 5. The next click
            // clears that box too, and the count of 2 shows that the refused search left this list
            // in place.
            d.chkAtivos->click();
            d.chkInativos->click();  // neither: a message, the list stays
            EXPECT_EQ(mensagens,
                      QStringList{QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !")});
            EXPECT_EQ(d.cxGrid1->model()->rowCount(), 2);
            EXPECT_FALSE(d.chkInativos->isChecked());

            // The box really was left unchecked after the message, so this click sets it and a
            // search is possible again.
            d.chkInativos->click();
            digita(d.Word_Search, QStringLiteral("5"));
            QTest::keyClick(d.Word_Search, Qt::Key_Return);  // one row from the open window: accepted
        },
        [&] { return d.Open(); });
    ASSERT_TRUE(lista.has_value());
    EXPECT_EQ(*lista, QStringList{"5"});
    EXPECT_EQ(d.parametrosPesquisa.Sql, QString()) << "the settings are reset after use";
}

TEST_P(Dialogos, MultiplaMarcasSomemNaNovaPesquisaEVoltamNaOrdemDoServidor)
{
    // SEL is the column for the marks and is not counted by ResultField, so 2 still means
    // "Código". The condition leaves warehouses 1 to 3, and the statement's own order is the one
    // the result must follow.
    const QString sql =
        QStringLiteral("SELECT 0 SEL, Nome \"Descrição\", CODIGO_Almoxarifado \"Código\" "
                       "FROM ORVEK_MAT.Almoxarifado WHERE CODIGO_Almoxarifado <= 3 ORDER BY 3");
    TF_PesquisaGlobal5Report d;
    // The settings are reset after each use, so they are filled in again before the second
    // opening.
    auto prepara = [&] {
        d.parametrosPesquisa.Sql = sql;
        d.parametrosPesquisa.ResultField = 2;
        d.parametrosPesquisa.utilizaMultiplasSelecao = true;
    };
    prepara();
    const std::optional<QStringList> lista = responde(
        d,
        [&] {
            EXPECT_TRUE(d.pnlAtivo->isHidden()) << "no ATIVO in the statement";
            EXPECT_FALSE(d.pnlMultiplasSelecao->isHidden());
            EXPECT_EQ(entradas(d.ComboBox1), (QStringList{"Descrição", "Código"}));
            QAbstractItemModel* m = d.cxGrid1->model();
            EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QString());
            d.b_SelecionarTodos->click();
            EXPECT_EQ(m->index(2, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
            // A new search reads the rows afresh, and the marks from the earlier list must not
            // carry over to it.
            d.Pesquisar1->trigger();
            for (int linha = 0; linha < 3; ++linha)
                EXPECT_EQ(m->index(linha, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);

            // Two of three marked, the grid sorted by the user descending: the server's order back.
            m->setData(m->index(0, 0), Qt::Checked, Qt::CheckStateRole);
            m->setData(m->index(2, 0), Qt::Checked, Qt::CheckStateRole);
            // Rows 0 and 2 are marked, so inverting marks only row 1, and inverting again brings
            // back 0 and 2.
            d.b_InverterSelecao->click();
            EXPECT_EQ(m->index(1, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
            d.b_InverterSelecao->click();
            // This sort happens in the grid and does not run the statement. The result is expected
            // as 1, 3 although the screen shows 3, 2, 1, so it must not be collected in display
            // order.
            d.cxGrid1->horizontalHeader()->setSortIndicator(2, Qt::DescendingOrder);
            EXPECT_EQ(visiveis(*d.cxGrid1, 2), (QStringList{"3", "2", "1"}));
            d.B_OK->click();
        },
        [&] { return d.Open(); });
    ASSERT_TRUE(lista.has_value());
    EXPECT_EQ(*lista, (QStringList{"1", "3"}));

    // One row and no mark: that row.
    prepara();
    // The filter leaves only warehouse 2, so the search itself accepts the row and closes the
    // dialog without OK. With no mark set, the row stands for the selection.
    const std::optional<QStringList> uma = responde(
        d,
        [&] {
            d.ComboBox1->setCurrentText(QStringLiteral("Código"));
            d.ComboBox2->setCurrentText(QStringLiteral("="));
            d.Word_Search->setText(QStringLiteral("2"));
            d.Pesquisar1->trigger();
        },
        [&] { return d.Open(); });
    ASSERT_TRUE(uma.has_value());
    EXPECT_EQ(*uma, QStringList{"2"});
}

// Each search of the multi-choice dialog runs its statement once, already filtered.
TEST_P(Dialogos, MultiplaUmaExecucaoPorPesquisaEColunasDaMarca)
{
    // Counts executions through the virtual hook that runs after the query opens.
    struct Contada : TF_PesquisaGlobal5Report {
        int aberturas = 0;
        void QueryAfterOpen() override { ++aberturas; }
    } d;
    d.parametrosPesquisa.Sql =
        QStringLiteral("SELECT 0 SEL, Nome \"Descrição\", CODIGO_Almoxarifado \"Código\" "
                       "FROM ORVEK_MAT.Almoxarifado");
    d.parametrosPesquisa.ResultField = 2;
    d.parametrosPesquisa.utilizaMultiplasSelecao = true;
    responde(
        d,
        [&] {
            EXPECT_EQ(d.cxGrid1->columnWidth(TF_PesquisaGlobal5Report::grdColunSelecionado), 41);
            EXPECT_GE(d.cxGrid1->columnWidth(1), 50);
            // Opening the dialog has already run the statement, so the count starts again here. A
            // result of 1 then also shows that changing the text or the column does not run a
            // search by itself.
            d.aberturas = 0;
            d.Word_Search->setText(QStringLiteral("obra"));
            d.ComboBox1->setCurrentText(QStringLiteral("Descrição"));
            d.Pesquisar1->trigger();
            EXPECT_EQ(d.aberturas, 1);
            // The small letters match both Obra and Obra Norte.
            EXPECT_EQ(d.cxGrid1->model()->rowCount(), 2);
            d.B_Cancela->click();
        },
        [&] { return d.Open(); });
}

// Cancelling must reset the settings as accepting does, or the next caller would inherit them.
TEST_P(Dialogos, CancelaNaoDaListaERestauraOsParametros)
{
    TF_PesquisaGlobal5Report d;
    d.parametrosPesquisa.Sql = kAlmoxarifado;
    d.parametrosPesquisa.ResultField = 2;
    // A value other than the default, so that the 2 checked after the cancel proves the reset.
    // ResultField likewise goes from 2 back to 1.
    d.parametrosPesquisa.DefaultField = 1;
    const std::optional<QStringList> lista = responde(
        d, [&] { QTest::keyClick(d.Word_Search, Qt::Key_Escape); }, [&] { return d.Open(); });
    EXPECT_FALSE(lista.has_value());
    EXPECT_EQ(d.parametrosPesquisa.DefaultField, 2);
    EXPECT_EQ(d.parametrosPesquisa.ResultField, 1);

    d.parametrosPesquisa.Sql = QStringLiteral("SELECT nada FROM tabela_inexistente");
    // The dialog does not show when the first search fails, so there is no modal loop to answer.
    // The caller sees the same empty result as after a cancel.
    EXPECT_FALSE(d.Open().has_value()) << "a failing statement gives no list and no message";
    EXPECT_TRUE(mensagens.isEmpty());
}

// Two properties of the opening: a single row waits for the user, unlike a single row found by a
// later search, and the situation panel depends on the statement's text.
TEST_P(Dialogos, UmaLinhaNaAberturaNaoFechaEColunaNarrativoFalhaNoServidor)
{
    TF_PesquisaGlobal5Report d;
    d.parametrosPesquisa.Sql = QStringLiteral("SELECT Nome \"Descrição\", CODIGO_Almoxarifado \"Código\" "
                                              "FROM ORVEK_MAT.Almoxarifado WHERE CODIGO_Almoxarifado = 1");
    d.parametrosPesquisa.ResultField = 2;
    const std::optional<QStringList> lista = responde(
        d,
        [&] {
            EXPECT_EQ(d.cxGrid1->model()->rowCount(), 1);
            EXPECT_TRUE(d.isVisible()) << "at show time one row does not close the window";
            d.B_OK->click();
        },
        [&] { return d.Open(); });
    ASSERT_TRUE(lista.has_value());
    EXPECT_EQ(*lista, QStringList{"1"});

    d.parametrosPesquisa.Sql =
        QStringLiteral("SELECT Nome NARRATIVO, CODIGO_Almoxarifado \"Código\" FROM ORVEK_MAT.Almoxarifado");
    responde(
        d,
        [&] {
            // The window still opens after the refused search, with the situation panel shown, so
            // the test has to cancel it.
            EXPECT_FALSE(d.pnlAtivo->isHidden());
            d.B_Cancela->click();
        },
        [&] { return d.Open(); });
    // The server's own words, the line of the condition shown by PostgreSQL.
    EXPECT_EQ(erros, QStringList{QLatin1String(GetParam()) == QLatin1String("sqlite")
                                     ? QStringLiteral("no such column: ATIVO")
                                     : QStringLiteral("ERROR:  column \"ativo\" does not exist\n"
                                                      "LINE 7:  AND ATIVO = 1 \n"
                                                      "             ^")})
        << "the condition on ATIVO is refused by the server";
}

}  // namespace

// The material lookup over a catalogue longer than a screen, on both backends: it opens
// with the first rows read, reads the rest as the grid asks, and the row chosen past the
// first ones is the row returned.

#include "BancoPesquisa.h"
#include "C_PesquisaGlobal.h"
#include "ModalHelper.h"

#include "widgets/DataGrid.h"

#include <QApplication>
#include <QTest>

namespace {

// Has to exceed what the lookup reads on opening, or the check on lidasAoAbrir proves nothing.
// With the five existing materials the full list has 455 rows.
constexpr int kLote = 450;  // materials added to the five of the catalogue

class SobDemanda : public BancoPesquisa {
protected:
    void SetUp() override
    {
        BancoPesquisa::SetUp();
        // A failed ASSERT in the base SetUp also returns from that function alone, so both
        // outcomes are checked before inserting.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The recursive part counts from 1 to 450, giving codes 1001 to 1450. Unit, family and
        // group are copied from material 100; if that row did not exist, the statement would
        // insert nothing and raise no error.
        const QString lote =
            QStringLiteral("INSERT INTO ORVEK_MAT.MATERIAL (codigo_material, nome, codigo_unidade_medida, "
                           "codigo_familia, codigo_grupo) "
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "SELECT 1000 + i, 'PARAFUSO LOTE ' || i, m.codigo_unidade_medida, "
                           "m.codigo_familia, m.codigo_grupo FROM n, ORVEK_MAT.MATERIAL m "
                           "WHERE m.codigo_material = 100")
                .arg(kLote);
        // The module's role only reads on PostgreSQL.
        if (QLatin1String(GetParam()) == QLatin1String("postgresql")) {
            carga(lote);
            return;
        }
        dbe::Query q;
        q.setText(lote);
        q.execSql();
    }
};
ORVEK_NOS_DOIS_BANCOS(SobDemanda);

TEST_P(SobDemanda, AbreComAsPrimeirasLinhasLeORestoQuandoAGradePedeEDevolveAEscolhida)
{
    TF_PesquisaGlobal d;
    d.Query.setLines({QStringLiteral("SELECT Nome \"Descrição\", CODIGO_material \"Código\""),
                      QStringLiteral("  FROM ORVEK_MAT.Material"),
                      QStringLiteral(" WHERE nome like :wordsearch ")});
    // Counts columns from 1, so 2 is the code. The grid model counts from 0, which is why the same
    // column is read below with index 1.
    d.ResultField = 2;
    d.WordSearch = true;
    int lidasAoAbrir = 0;
    int linhas = 0;
    QString escolhida;
    // Set up before Open(), which blocks until the dialog closes.
    support::ModalHelper helper(
        [&](QWidget*) {
            QApplication::setActiveWindow(&d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            // Taken before the loop below asks for more rows, since that raises the count.
            lidasAoAbrir = d.Query.recordCount();
            QAbstractItemModel* modelo = d.DBGrid1->model();
            // The same two calls a view makes while scrolling, repeated until the model has no
            // more to give.
            while (modelo->canFetchMore({}))
                modelo->fetchMore({});
            linhas = modelo->rowCount();
            // Row 454 of 0 to 454, well past the first read. The index is taken after the last
            // fetch, when the row count is final.
            const QModelIndex ultima = modelo->index(linhas - 1, 1);
            escolhida = modelo->data(ultima).toString();
            d.DBGrid1->setFocus();
            d.DBGrid1->setCurrentIndex(ultima);
            QTest::keyClick(d.DBGrid1, Qt::Key_Return);
            if (d.isVisible()) {
                ADD_FAILURE() << "the dialog is still open: " << erros.join(QLatin1Char('\n')).toStdString();
                d.reject();
            }
        },
        [&](QWidget* w) { return w == &d; });
    // Returns the code of the accepted row, to be compared with the text seen in the grid.
    const core::Variant codigo = d.Open();

    EXPECT_TRUE(helper.fired());
    EXPECT_LT(lidasAoAbrir, kLote) << "the lookup read every row on open";
    EXPECT_EQ(linhas, kLote + 5);
    EXPECT_FALSE(escolhida.isEmpty());
    EXPECT_EQ(codigo.toString(), escolhida);
    // The query is closed again once the dialog has returned.
    EXPECT_FALSE(d.Query.active());
}

}  // namespace

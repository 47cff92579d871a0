// The grid's columns fit their contents within its width, keep what the user drags, and
// a cell too narrow for its text shows the whole text as its tooltip.

#include "widgets/DataGrid.h"

#include "ModalHelper.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStandardItemModel>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

const QString kLongo = QStringLiteral("BOTINA DE SEGURANÇA COM BICO DE AÇO Nº 38");

class DataGridTest : public testing::Test {
protected:
    void SetUp() override
    {
        modelo.setHorizontalHeaderLabels(
            {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Un")});
        modelo.appendRow({new QStandardItem(QStringLiteral("105")), new QStandardItem(kLongo),
                          new QStandardItem(QStringLiteral("PR"))});
        modelo.appendRow({new QStandardItem(QStringLiteral("7")), new QStandardItem(QStringLiteral("LUVA")),
                          new QStandardItem(QStringLiteral("UN"))});
        grade.setModel(&modelo);
        grade.resize(600, 200);
        grade.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grade));
        grade.rowsReloaded();
    }
    void TearDown() override
    {
        grade.close();
        EXPECT_TRUE(support::openTopLevelWindows().isEmpty());
    }

    int larguras() const
    {
        int soma = 0;
        for (int c = 0; c < modelo.columnCount(); ++c)
            soma += grade.isColumnHidden(c) ? 0 : grade.columnWidth(c);
        return soma;
    }
    int texto(const QString& s) const { return grade.fontMetrics().horizontalAdvance(s); }

    // The tooltip a pause over the cell shows; empty when none.
    QString dica(int linha, int coluna)
    {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        const QPoint ponto = grade.visualRect(modelo.index(linha, coluna)).center();
        QHelpEvent evento(QEvent::ToolTip, ponto, grade.viewport()->mapToGlobal(ponto));
        QApplication::sendEvent(grade.viewport(), &evento);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    QStandardItemModel modelo;
    widgets::DataGrid grade;
};

TEST_F(DataGridTest, ColunasCabemNaGradeEAMaisLargaFicaComOResto)
{
    EXPECT_EQ(larguras(), grade.viewport()->width());
    EXPECT_GT(grade.columnWidth(1), texto(kLongo)) << "the widest column shows its text whole";
    EXPECT_GE(grade.columnWidth(0), texto(QStringLiteral("Código")));
    EXPECT_LT(grade.columnWidth(2), grade.columnWidth(1) / 3) << "short columns keep their own width";

    // A narrower window: the widest column gives up what is missing.
    grade.resize(300, 200);
    EXPECT_EQ(larguras(), grade.viewport()->width());
    EXPECT_LT(grade.columnWidth(1), texto(kLongo));

    // Off: every column the width of its contents, whatever the grid's width.
    grade.setAutoFit(false);
    EXPECT_GT(grade.columnWidth(1), texto(kLongo));
    EXPECT_GT(larguras(), grade.viewport()->width());
}

TEST_F(DataGridTest, LarguraFixaEMinima)
{
    grade.setFixedColumnWidth(0, 41);
    grade.setMinimumColumnWidth(2, 80);
    EXPECT_EQ(grade.columnWidth(0), 41);
    EXPECT_EQ(grade.columnWidth(2), 80);
    EXPECT_EQ(larguras(), grade.viewport()->width());
}

TEST_F(DataGridTest, UsuarioArrastaADivisoriaEAVeInteiraNaDica)
{
    EXPECT_EQ(grade.horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
    EXPECT_EQ(dica(0, 1), QString()) << "a whole text needs no tooltip";

    grade.horizontalHeader()->resizeSection(1, 60);  // as a drag of the divider does
    grade.resize(640, 200);
    EXPECT_EQ(grade.columnWidth(1), 60) << "the user's width stays when the window changes";
    EXPECT_EQ(dica(0, 1), kLongo);
    EXPECT_EQ(dica(1, 1), QString()) << "\"LUVA\" fits";

    grade.rowsReloaded();
    EXPECT_GT(grade.columnWidth(1), texto(kLongo)) << "new rows are fitted again";
}

}  // namespace

// The criteria window's lookups: a button or F3 opens the dialog, the chosen code lands
// in the field and is validated as when the user leaves it.

#include "BancoPesquisa.h"
#include "C_PesquisaGlobal.h"
#include "C_PesquisaGlobal5Report.h"
#include "ModalHelper.h"

#include "widgets/CodeEdit.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

// Fixture that owns one criteria window and the two lookup dialogs. The window finds the dialogs
// through the global pointers, which borrow from the unique_ptrs here and must be cleared before
// those are reset.
class JanelaPesquisa : public BancoPesquisa {
protected:
    void SetUp() override
    {
        BancoPesquisa::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked again
        // before any window is built.
        if (IsSkipped())
            return;
        pesquisa = std::make_unique<TF_PesquisaGlobal>();
        lista = std::make_unique<TF_PesquisaGlobal5Report>();
        F_PesquisaGlobal = pesquisa.get();
        F_PesquisaGlobal5Report = lista.get();
        // Created once both globals are set, so the window has its dialogs from the start.
        janela = novaJanela();
        QApplication::setActiveWindow(janela.get());
        // Key events and focus depend on an active window, so a window that does not activate ends
        // the set-up here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
    }
    void TearDown() override
    {
        // The window goes first, then the globals, then the dialogs, so no global is left pointing
        // at a deleted dialog. After a skipped SetUp the pointers are null and each reset does
        // nothing.
        janela.reset();
        F_PesquisaGlobal = nullptr;
        F_PesquisaGlobal5Report = nullptr;
        pesquisa.reset();
        lista.reset();
        BancoPesquisa::TearDown();
    }

    // Gives the focus to a field of the window, active again as after a closed dialog.
    void foca(QWidget* campo)
    {
        QApplication::setActiveWindow(janela.get());
        // A failed ASSERT returns from this helper but not from the test calling it; the failure
        // is recorded and the test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
        campo->setFocus();
    }

    // Acts on the lookup dialog that the trigger opens; acao must close it.
    void escolhe(QDialog* dialogo, const std::function<void()>& gatilho, const std::function<void()>& acao)
    {
        // Must exist before gatilho runs: the trigger blocks in the dialog's modal loop, and acao
        // is run from inside that loop. The second lambda makes the helper act on the expected
        // dialog and on no other window.
        support::ModalHelper helper(
            [&](QWidget*) {
                QApplication::setActiveWindow(dialogo);
                EXPECT_TRUE(QTest::qWaitForWindowActive(dialogo));
                acao();
                if (dialogo->isVisible()) {
                    ADD_FAILURE() << "the dialog is still open";
                    // Closes a dialog that acao left open; otherwise gatilho would not return and
                    // the test would hang instead of failing.
                    dialogo->reject();
                }
            },
            [dialogo](QWidget* w) { return w == dialogo; });
        gatilho();
        // Catches a trigger that opened nothing, in which case acao and the checks inside it did
        // not run.
        EXPECT_TRUE(helper.fired());
    }
    // Types in the classic dialog's search text, searches with Enter, accepts the first row.
    void procuraEAceita(const QString& texto)
    {
        QTest::keyClicks(pesquisa->Word_Search, texto);
        QTest::keyClick(pesquisa->Word_Search, Qt::Key_Return);
        QTest::keyClick(pesquisa->DBGrid1, Qt::Key_Return);
    }
    // Enter on the listed row with that code.
    void aceitaCodigo(const QString& codigo)
    {
        // The code is in column 1 and is compared as text. With no match the current row stays as
        // it was and Enter accepts that one, so the caller has to check the resulting field.
        QAbstractItemModel* m = pesquisa->DBGrid1->model();
        for (int linha = 0; linha < m->rowCount(); ++linha)
            if (m->index(linha, 1).data().toString() == codigo)
                pesquisa->DBGrid1->setCurrentIndex(m->index(linha, 0));
        pesquisa->DBGrid1->setFocus();
        QTest::keyClick(pesquisa->DBGrid1, Qt::Key_Return);
    }
    QStringList codigosListados() const
    {
        QStringList codigos;
        for (int linha = 0; linha < pesquisa->DBGrid1->model()->rowCount(); ++linha)
            codigos << pesquisa->DBGrid1->model()->index(linha, 1).data().toString();
        // Sorted so that expectations do not depend on the grid's order. The sort is by text,
        // which puts "11" before "2".
        codigos.sort();
        return codigos;
    }

    std::unique_ptr<TF_PesquisaGlobal> pesquisa;
    std::unique_ptr<TF_PesquisaGlobal5Report> lista;
    // Declared after the dialogs, so it is also destroyed before them if TearDown did not reset
    // it.
    std::unique_ptr<TF_Relatorio_Movimentacao> janela;
};
ORVEK_NOS_DOIS_BANCOS(JanelaPesquisa);

TEST_P(JanelaPesquisa, F3NoMaterialEscolheEValidaComFamilia)
{
    foca(janela->Edit_Material);
    escolhe(
        pesquisa.get(), [&] { QTest::keyClick(janela->Edit_Material, Qt::Key_F3); },
        [&] { procuraEAceita(QStringLiteral("ciment")); });
    // "ciment" in lower case finds CIMENTO, whose code 103 is written to the field.
    EXPECT_EQ(janela->Edit_Material->value(), 103);
    EXPECT_EQ(janela->Label_Material->text(), QStringLiteral("CIMENTO"));
    // The test enters no family: 1 and its name come from validating material 103, which also
    // disables the family button.
    EXPECT_EQ(janela->Edit_Familia->value(), 1);
    EXPECT_EQ(janela->Label_Familia->text(), QStringLiteral("Ferragens"));
    EXPECT_FALSE(janela->b_familia->isEnabled());
    EXPECT_TRUE(mensagens.isEmpty());

    // Cancel leaves the field as it was.
    escolhe(
        pesquisa.get(), [&] { janela->b_material->click(); }, [&] { pesquisa->B_Cancela->click(); });
    // Still 103 from the first lookup, so a cancelled dialog does not clear or rewrite the field.
    EXPECT_EQ(janela->Edit_Material->value(), 103);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

TEST_P(JanelaPesquisa, FamiliaEGruposPelaPesquisaSomandoLinhas)
{
    escolhe(
        pesquisa.get(), [&] { janela->b_familia->click(); },
        [&] {
            // With no family chosen yet, both families are offered.
            EXPECT_EQ(codigosListados(), (QStringList{"1", "2"}));
            aceitaCodigo(QStringLiteral("1"));
        });
    EXPECT_EQ(janela->Edit_Familia->value(), 1);
    EXPECT_EQ(janela->Label_Familia->text(), QStringLiteral("Ferragens"));
    // The group list is usable once a family is set. A disabled widget takes neither focus nor
    // keys, so the rest of the test would be meaningless without this.
    ASSERT_TRUE(janela->MemoGrupo->isEnabled());

    // F3 in the group list: groups of family 1 not chosen yet.
    foca(janela->MemoGrupo);
    escolhe(
        pesquisa.get(), [&] { QTest::keyClick(janela->MemoGrupo, Qt::Key_F3); },
        [&] {
            EXPECT_EQ(codigosListados(), (QStringList{"11", "12"}));
            aceitaCodigo(QStringLiteral("11"));
        });
    // The first group goes in without a line break; the next lookup adds its code on a new line,
    // giving "11\n12".
    EXPECT_EQ(janela->MemoGrupo->toPlainText(), QStringLiteral("11"));
    escolhe(
        pesquisa.get(), [&] { janela->b_grupo->click(); },
        [&] {
            EXPECT_EQ(codigosListados(), QStringList{"12"}) << "a chosen group is not offered again";
            // No row is picked first: 12 is the one row listed, and OK takes it.
            pesquisa->B_OK->click();
        });
    EXPECT_EQ(janela->MemoGrupo->toPlainText(), QStringLiteral("11\n12"));
    // The two lines come back as numbers, in the order they were chosen.
    EXPECT_EQ(chave1(), (std::vector<int>{11, 12}));
    EXPECT_EQ(janela->Label_Grupo->text(), QString());

    // Nothing left: OK on the empty list adds nothing.
    escolhe(
        pesquisa.get(), [&] { janela->b_grupo->click(); },
        [&] {
            EXPECT_EQ(codigosListados(), QStringList());
            // OK must close the dialog even with no row to return, or escolhe reports it as still
            // open.
            pesquisa->B_OK->click();
        });
    EXPECT_EQ(janela->MemoGrupo->toPlainText(), QStringLiteral("11\n12"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

TEST_P(JanelaPesquisa, AlmoxarifadoPelaListaDeAtivos)
{
    escolhe(
        lista.get(), [&] { janela->b_Almoxarifado->click(); },
        [&] {
            // isHidden() tells whether the panel itself was hidden, whatever the state of its
            // parents.
            EXPECT_FALSE(lista->pnlAtivo->isHidden());
            EXPECT_EQ(lista->cxGrid1->model()->rowCount(), 3) << "inactive warehouses are left out";
            // No OK click follows: escolhe's check that the dialog closed is what shows that a
            // single match is accepted by itself.
            QTest::keyClicks(lista->Word_Search, QStringLiteral("3"));
            QTest::keyClick(lista->Word_Search, Qt::Key_Return);  // one row: accepted
        });
    EXPECT_EQ(janela->Edit_Almoxarifado->value(), 3);
    EXPECT_EQ(janela->Label_Almoxarifado->text(), QStringLiteral("Obra Norte"));

    // F3 in the field, then the list confirmed while empty: the empty text is no number.
    foca(janela->Edit_Almoxarifado);
    escolhe(
        lista.get(), [&] { QTest::keyClick(janela->Edit_Almoxarifado, Qt::Key_F3); },
        [&] {
            // Searches the descriptions for a text that no warehouse has, through the action
            // instead of Enter, to reach an empty grid.
            lista->Word_Search->setText(QStringLiteral("nenhum"));
            lista->ComboBox1->setCurrentText(QStringLiteral("Descrição"));
            lista->Pesquisar1->trigger();
            EXPECT_EQ(lista->cxGrid1->model()->rowCount(), 0);
            lista->B_OK->click();
        });
    // The field keeps the 3 of the first lookup, and the failed conversion is reported exactly
    // once.
    EXPECT_EQ(janela->Edit_Almoxarifado->value(), 3);
    EXPECT_EQ(erros, QStringList{QStringLiteral("'' não é um valor numérico válido")});
}

}  // namespace

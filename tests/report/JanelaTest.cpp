// The criteria window driven offscreen as a user drives it: typing, Tab, Enter, clicks.

#include "BancoRelatorio.h"

#include "NumEdit.h"
#include "U_Preview.h"
#include "reporting/Viewer.h"

#include "widgets/CodeEdit.h"
#include "widgets/DateEdit.h"
#include "widgets/MessageBox.h"

#include "ModalHelper.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

namespace {

// Drives the criteria window with key presses and button clicks sent to its widgets, then checks
// the labels, enabled states, messages, focus and files that result. Each test gets a fresh window
// from the fixture, and digita() is the usual way in: it types a code and leaves with Tab, which
// sets off the field's exit check. Texts shown to the user are compared through mensagens, while
// erros is expected to stay empty. A click that opens a modal window does not return until that
// window closes, so those tests start a timer before the click and act on the modal window from
// its callback.
class Janela : public BancoRelatorio {
protected:
    void SetUp() override
    {
        // The base set-up runs before novaJanela() is called, and TearDown() goes the other way
        // round, so the window lives entirely within the base's set-up.
        BancoRelatorio::SetUp();
        janela = novaJanela();
        QApplication::setActiveWindow(janela.get());
        // hasFocus() is true only in an active window, so every focus check depends on this wait.
        // A fatal failure here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
    }
    void TearDown() override
    {
        // The window is destroyed before the base is torn down, not later with the fixture object.
        janela.reset();
        BancoRelatorio::TearDown();
    }

    // Types a code into the field and leaves it with Tab.
    void digita(widgets::CodeEdit* campo, const QString& codigo)
    {
        campo->setFocus();
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Delete);
        QTest::keyClicks(campo, codigo);
        QTest::keyClick(campo, Qt::Key_Tab);
    }

    std::unique_ptr<TF_Relatorio_Movimentacao> janela;
};
// Each TEST_P runs once per value listed here, and the value becomes the end of the test's name.
// Google Test accepts only letters, digits and underscores there, so a new value must keep to
// them.
INSTANTIATE_TEST_SUITE_P(Bancos, Janela, ::testing::Values("sqlite"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(Janela, CodigoInexistenteMostraMensagemDevolveOFocoENaoImprime)
{
    // Pointers to members let the table name a field without having a window; each case applies
    // them to the current janela.
    struct Caso {
        widgets::CodeEdit* TF_Relatorio_Movimentacao::*campo;
        const char* codigo;
        const char* mensagem;
    } const casos[] = {
        {&TF_Relatorio_Movimentacao::Edit_Material, "999", "Material Inválido"},
        {&TF_Relatorio_Movimentacao::Edit_Familia, "99", "Familia Inválido"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        widgets::CodeEdit* campo = janela.get()->*c.campo;
        // Counting starts again for each case. Otherwise the second one would find the two
        // messages of the first before its own.
        mensagens.clear();
        digita(campo, QString::fromLatin1(c.codigo));
        EXPECT_EQ(mensagens, QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_TRUE(campo->hasFocus());

        // Print first leaves the field: the same check stops the report.
        janela->B_Imprime->click();
        // Two equal entries: one from leaving with Tab, one from the click on Print.
        EXPECT_EQ(mensagens, QStringList(2, QString::fromUtf8(c.mensagem)));
        EXPECT_TRUE(campo->hasFocus());
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
        // The invalid code is removed before the next case. Left in place, it would be checked
        // again when the focus moves to the next field and would add its own message.
        digita(campo, QString());
    }
}

// With the real message box: once it is closed the window is active again with the focus
// in the field, and the field then left empty runs its exit handler as usual.
TEST_P(Janela, DepoisDaCaixaDeCodigoInvalidoOFocoVoltaAoCampo)
{
    struct Caso {
        widgets::CodeEdit* TF_Relatorio_Movimentacao::*campo;
        QLabel* TF_Relatorio_Movimentacao::*label;
        const char* codigo;
    } const casos[] = {
        {&TF_Relatorio_Movimentacao::Edit_Material, &TF_Relatorio_Movimentacao::Label_Material, "999"},
        {&TF_Relatorio_Movimentacao::Edit_Familia, &TF_Relatorio_Movimentacao::Label_Familia, "99"},
    };
    // With the hook emptied the message opens as a real QMessageBox, so the text is read from the
    // box and not from mensagens.
    widgets::setMessageHook({});
    for (const Caso& c : casos) {
        widgets::CodeEdit* campo = janela.get()->*c.campo;
        SCOPED_TRACE(campo->objectName().toStdString());
        QString texto;
        // The helper has to exist before digita() is called: the box is modal, and the Tab that
        // opens it does not return until something presses Return in it.
        support::ModalHelper fecha(
            [&texto](QWidget* caixa) {
                texto = static_cast<QMessageBox*>(caixa)->text();
                QTest::keyClick(caixa, Qt::Key_Return);
            },
            support::ModalHelper::ofClass("QMessageBox"));
        digita(campo, QString::fromLatin1(c.codigo));
        ASSERT_TRUE(fecha.fired());
        EXPECT_FALSE(texto.isEmpty());
        // The focus may come back only after some more events have been handled, so this waits for
        // it where a direct check could be too early.
        EXPECT_TRUE(QTest::qWaitFor([&] { return campo->hasFocus(); }));
        EXPECT_EQ(QApplication::activeWindow(), janela.get()) << "the window is active again";

        digita(campo, QString());
        EXPECT_EQ((janela.get()->*c.label)->text(), QStringLiteral("< todos >"));
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

// An impossible date typed in the period is refused where it is typed; Print does not run
// on the old date.
TEST_P(Janela, DataInvalidaNoPeriodoDizENaoImprime)
{
    janela->Edit_Data_Inicial->setFocus();
    janela->Edit_Data_Inicial->selectAll();
    QTest::keyClick(janela->Edit_Data_Inicial, Qt::Key_Delete);
    // Digits only, day, month and year: 31 February 2025, complete in form but not in the
    // calendar.
    QTest::keyClicks(janela->Edit_Data_Inicial, QStringLiteral("31022025"));
    QTest::keyClick(janela->Edit_Data_Inicial, Qt::Key_Tab);
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("Data inválida")});
    EXPECT_TRUE(janela->Edit_Data_Inicial->hasFocus());

    janela->B_Imprime->click();
    EXPECT_EQ(mensagens, QStringList(2, QStringLiteral("Data inválida")));
    EXPECT_TRUE(janela->Edit_Data_Inicial->hasFocus());
    EXPECT_FALSE(QFile::exists(pdf));
    // The field still holds 1 January 2024, so the refused text neither replaced the date nor
    // rolled over into March.
    EXPECT_EQ(janela->Edit_Data_Inicial->date(), core::DateTime::fromDate(2024, 1, 1));
}

// Follows the three states of the family and group fields: with no family the groups are locked,
// with a family they open, and with a material both are locked because the material decides the
// family.
TEST_P(Janela, FamiliaLiberaGruposEMaterialFixaAFamilia)
{
    EXPECT_FALSE(janela->MemoGrupo->isEnabled());
    EXPECT_FALSE(janela->b_grupo->isEnabled());

    digita(janela->Edit_Familia, QStringLiteral("1"));
    EXPECT_EQ(janela->Label_Familia->text(), QStringLiteral("Ferragens"));
    EXPECT_TRUE(janela->MemoGrupo->isEnabled());
    EXPECT_TRUE(janela->b_grupo->isEnabled());
    EXPECT_EQ(janela->Label_Grupo->text(), QString());

    janela->MemoGrupo->setPlainText(QStringLiteral("12"));
    // gruposSelecionados() is called before chave1() is read, and both must then show group 12.
    // Clearing the family below has to empty the memo and chave1() alike.
    EXPECT_EQ(janela->gruposSelecionados(), QStringLiteral("12"));
    EXPECT_EQ(chave1(), std::vector<int>{12});
    digita(janela->Edit_Familia, QString());
    EXPECT_EQ(janela->Label_Familia->text(), QStringLiteral("< todos >"));
    EXPECT_FALSE(janela->MemoGrupo->isEnabled());
    EXPECT_TRUE(janela->MemoGrupo->toPlainText().isEmpty());
    EXPECT_EQ(janela->Label_Grupo->text(), QStringLiteral("< todos >"));
    EXPECT_TRUE(chave1().empty());

    // A valid material brings its family and leaves no group to choose.
    digita(janela->Edit_Familia, QStringLiteral("2"));
    // Family 2 and group 21 are set first so that the material has something to override: 101 must
    // change the family to 1 and drop the group.
    janela->MemoGrupo->setPlainText(QStringLiteral("21"));
    digita(janela->Edit_Material, QStringLiteral("101"));
    EXPECT_EQ(janela->Label_Material->text(), QStringLiteral("PORCA"));
    EXPECT_EQ(janela->Edit_Familia->value(), 1);
    EXPECT_EQ(janela->Label_Familia->text(), QStringLiteral("Ferragens"));
    EXPECT_FALSE(janela->Edit_Familia->isEnabled());
    EXPECT_FALSE(janela->b_familia->isEnabled());
    EXPECT_FALSE(janela->MemoGrupo->isEnabled());
    EXPECT_FALSE(janela->b_grupo->isEnabled());
    EXPECT_TRUE(janela->MemoGrupo->toPlainText().isEmpty());
    EXPECT_EQ(janela->Label_Grupo->text(), QString());
    EXPECT_TRUE(chave1().empty());

    // Clearing the material unlocks the family but does not clear it, which is why the groups open
    // again at once.
    digita(janela->Edit_Material, QString());
    EXPECT_EQ(janela->Label_Material->text(), QStringLiteral("< todos >"));
    EXPECT_TRUE(janela->Edit_Familia->isEnabled());
    EXPECT_TRUE(janela->b_familia->isEnabled());
    EXPECT_TRUE(janela->MemoGrupo->isEnabled());  // family 1 is still set
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_TRUE(erros.isEmpty());
}

// Seven fields are listed and Enter is pressed in the first six; each press must put the focus on
// the next in the list. A break in the chain stops the loop at the field that was missed.
TEST_P(Janela, EnterPassaAoProximoCampoTambemNoMemo)
{
    // Setting the value from code is not leaving the field, so the exit handler is called by hand.
    // It enables the memo, which could not take the focus while disabled.
    janela->Edit_Familia->setValue(1);
    janela->Edit_FamiliaExit();
    const std::vector<QWidget*> ordem = {
        janela->Edit_Data_Inicial, janela->Edit_Data_Final, janela->Edit_Material, janela->Edit_Almoxarifado,
        janela->Edit_Familia,      janela->MemoGrupo,       janela->RB_Todos};
    ordem.front()->setFocus();
    for (size_t i = 0; i + 1 < ordem.size(); ++i) {
        ASSERT_TRUE(ordem[i]->hasFocus()) << ordem[i]->objectName().toStdString();
        QTest::keyClick(ordem[i], Qt::Key_Return);
    }
    EXPECT_TRUE(janela->RB_Todos->hasFocus());
    // A plain text editor would insert a line break on Return; an empty memo shows that the key
    // only moved the focus.
    EXPECT_TRUE(janela->MemoGrupo->toPlainText().isEmpty());
}

TEST_P(Janela, CliqueDuranteOutroNaoFazNada)
{
    // While the report is laid out, both buttons are clicked again.
    int execucoes = 0;
    // Page 1 marks the start of a run, so execucoes counts runs. The clicks come from inside the
    // running report: if either started another, page 1 would be reported again and the count
    // would pass 1.
    janela->progresso = [&](int pagina) {
        if (pagina != 1)
            return;
        ++execucoes;
        janela->B_Imprime->click();
        janela->B_Visualiza->click();
    };
    janela->B_Imprime->click();
    EXPECT_EQ(execucoes, 1);
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFile::exists(pdf));

    // The callback now only counts. The second print must bring the total to 2, which shows that
    // the buttons work again once the first run is over.
    janela->progresso = [&](int pagina) { execucoes += pagina == 1 ? 1 : 0; };
    janela->B_Imprime->click();
    EXPECT_EQ(execucoes, 2);
}

}  // namespace

namespace {

// Preview: the report's pages in the preview window; leaving it closes the statement.
TEST_P(Janela, VisualizaMostraAsPaginasEFechaAInstrucaoAoSair)
{
    int paginas = 0;
    int tentativas = 0;
    QTimer espera;
    // Runs every 20 ms, also inside the preview's own event loop, and does nothing until the
    // preview is the active modal window.
    QObject::connect(&espera, &QTimer::timeout, [&] {
        auto* previa = qobject_cast<TF_Preview*>(QApplication::activeModalWidget());
        if (!previa)
            return;
        paginas = previa->ppViewer1->pageCount();
        // Up to 250 ticks of 20 ms, about five seconds, are allowed for the first page. After that
        // the preview is closed with paginas still 0, so the test fails instead of hanging.
        if (paginas == 0 && ++tentativas < 250) {
            // Offscreen, the window may miss its activation: give the page box the focus.
            QApplication::setActiveWindow(previa);
            previa->NumEdit1->setFocus();
            return;
        }
        espera.stop();
        previa->B_Sair->click();
    });
    espera.start(20);
    // Returns only after the callback has clicked B_Sair, so paginas is final on the next line.
    janela->B_Visualiza->click();
    EXPECT_GT(paginas, 0);
    EXPECT_FALSE(janela->Q_Relatorio.active());
}

// "Salvar como..." in the preview: the pages as PDF, the rows as a spreadsheet and as CSV;
// a name without an extension takes the chosen type's.
TEST_P(Janela, SalvarComoNaVisualizacaoGravaPdfPlanilhaECsv)
{
    struct Pedido {
        QString nome;
        int tipo;  // index of the type in the dialog
        QString gravado;
    };
    // The second request has no extension and gets .xlsx from type 1. The third keeps its .csv
    // although type 0 is selected: an extension in the name outranks the type.
    std::vector<Pedido> pedidos = {
        {pasta.filePath(QStringLiteral("previa.pdf")), 0, pasta.filePath(QStringLiteral("previa.pdf"))},
        {pasta.filePath(QStringLiteral("previa")), 1, pasta.filePath(QStringLiteral("previa.xlsx"))},
        {pasta.filePath(QStringLiteral("previa.csv")), 0, pasta.filePath(QStringLiteral("previa.csv"))},
    };
    // The two counters keep requests in step. The first tick raises aguardado to 1 and queues a
    // click; later ticks wait until the dialog has raised proximo to 1 and previa.pdf exists, and
    // only then is the second request made.
    size_t proximo = 0;    // requests the file dialog answered
    size_t aguardado = 0;  // requests made
    QStringList sugeridos;
    QTimer espera;
    QObject::connect(&espera, &QTimer::timeout, [&] {
        auto* previa = qobject_cast<TF_Preview*>(QApplication::activeModalWidget());
        if (!previa)
            return;
        // The next file once the last request was answered, its file is in place and the
        // button is back (the preview lets events through while it waits for its pages).
        if (aguardado > 0
            && (proximo < aguardado || !QFile::exists(pedidos[aguardado - 1].gravado)
                || !previa->B_SalvaComo->isEnabled()))
            return;
        if (proximo < pedidos.size()) {
            ++aguardado;
            previa->RespondeArquivo = [&](QFileDialog& dialogo) {
                // The suggested name is noted before selectFile() replaces it; value(0) gives an
                // empty string if nothing is selected.
                sugeridos << QFileInfo(dialogo.selectedFiles().value(0)).fileName();
                dialogo.selectNameFilter(dialogo.nameFilters().at(pedidos[proximo].tipo));
                dialogo.selectFile(pedidos[proximo].nome);
                ++proximo;
                return true;
            };
            // Queued, so the click and the dialog it opens run after this callback has returned
            // and not inside it.
            QMetaObject::invokeMethod(previa->B_SalvaComo, &QToolButton::click, Qt::QueuedConnection);
            return;
        }
        espera.stop();
        previa->B_Sair->click();
    });
    espera.start(20);
    janela->B_Visualiza->click();
    ASSERT_EQ(proximo, pedidos.size());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    for (const Pedido& p : pedidos) {
        QFile arquivo(p.gravado);
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << p.gravado.toStdString();
        // Eight bytes cover the longest prefix compared below: three of the byte order mark plus
        // the four of "Almo". That literal is split in two because the A would otherwise be read
        // as another hex digit of \xBF.
        const QByteArray inicio = arquivo.read(8);
        if (p.gravado.endsWith(QLatin1String(".pdf")))
            EXPECT_TRUE(inicio.startsWith("%PDF"));
        else if (p.gravado.endsWith(QLatin1String(".xlsx")))
            EXPECT_TRUE(inicio.startsWith("PK"));
        else
            EXPECT_TRUE(inicio.startsWith("\xEF\xBB\xBF"
                                          "Almo"));
    }
    EXPECT_TRUE(textoDoPdf(pedidos[0].gravado).contains(QStringLiteral("PARAFUSO")));
    EXPECT_EQ(sugeridos.value(0), QStringLiteral("movimentacao-2024-01-01-a-2024-01-31.pdf"))
        << "the report and its period";
    EXPECT_FALSE(janela->Q_Relatorio.active());
}

TEST_P(Janela, NomeLongoCortadoComReticenciasEInteiroNaDica)
{
    const QString longo =
        QStringLiteral("PARAFUSO SEXTAVADO ROSCA INTEIRA ACO CARBONO ZINCADO M12 X 150 MM CLASSE 8.8");
    for (QLabel* label : {janela->Label_Material, janela->Label_Almoxarifado, janela->Label_Familia}) {
        SCOPED_TRACE(label->objectName().toStdString());
        label->setText(longo);
        EXPECT_EQ(label->text(), longo);  // the report header takes it whole
        // The tooltip event is sent directly, with no need for a pointer resting on the label.
        // sendEvent() does not take ownership, so the same object serves again for the short name.
        QHelpEvent dica(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(label, &dica);
        EXPECT_EQ(label->toolTip(), longo);
        EXPECT_EQ(QToolTip::text(), longo);
        // A name that fits must also clear the tooltip left by the long one.
        label->setText(QStringLiteral("CENTRAL"));
        QApplication::sendEvent(label, &dica);
        EXPECT_TRUE(label->toolTip().isEmpty());
    }
}

// The printer is chosen before anything runs: a cancel leaves no statement open and no
// group list written.
TEST_P(Janela, CancelarAImpressoraNaoRodaInstrucao)
{
    // With no PDF path set, Print asks for a printer instead of writing to the file.
    janela->arquivoPdf.clear();
    janela->Edit_Familia->setValue(1);
    janela->Edit_FamiliaExit();
    // A group is filled in so that an empty chave1() at the end means the list was not written,
    // not that there was none.
    janela->MemoGrupo->setPlainText(QStringLiteral("11"));
    bool perguntou = false;
    QTimer espera;
    QObject::connect(&espera, &QTimer::timeout, [&] {
        if (auto* dialogo = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            perguntou = true;
            // The timer is stopped before the dialog is rejected, so the callback answers just
            // once.
            espera.stop();
            dialogo->reject();
        }
    });
    espera.start(20);
    janela->B_Imprime->click();
    EXPECT_TRUE(perguntou);
    EXPECT_FALSE(janela->Q_Relatorio.active());
    EXPECT_TRUE(chave1().empty());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

// "Cancelar" in the progress box of Print and Preview, as the user presses it while the
// statement runs and while the pages are made: nothing printed or shown, no message, and
// the window runs the full report next time.

#include "BancoRelatorio.h"

#include "NumEdit.h"
#include "U_Preview.h"
#include "reporting/Viewer.h"
#include "widgets/Progress.h"

#include <QApplication>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Presses "Cancelar" in a progress box as soon as it shows a text that starts so.
class CancelaAoMostrar : public QObject {
public:
    explicit CancelaAoMostrar(QString texto) : texto_(std::move(texto)) { qApp->installEventFilter(this); }
    ~CancelaAoMostrar() override { qApp->removeEventFilter(this); }

    int vezes = 0;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        auto* caixa = qobject_cast<QProgressDialog*>(alvo);
        if (caixa && evento->type() == QEvent::Show && caixa->labelText().startsWith(texto_)) {
            ++vezes;
            QMetaObject::invokeMethod(
                caixa, [caixa] { caixa->findChild<QPushButton*>()->click(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QString texto_;
};

// Clicks "Cancelar" in the progress box that is up as soon as the preview shows: the box
// of the statement stays up over the preview until its first page.
class CancelaAoAbrirAPrevia : public QObject {
public:
    CancelaAoAbrirAPrevia() { qApp->installEventFilter(this); }
    ~CancelaAoAbrirAPrevia() override { qApp->removeEventFilter(this); }

    int vezes = 0;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        if (qobject_cast<TF_Preview*>(alvo) && evento->type() == QEvent::Show) {
            auto* caixa = alvo->parent()->findChild<QProgressDialog*>();
            if (caixa && caixa->isVisible()) {
                ++vezes;
                QMetaObject::invokeMethod(
                    caixa, [caixa] { QTest::mouseClick(caixa->findChild<QPushButton*>(), Qt::LeftButton); },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }
};

// Presses "Cancelar" in the progress box that is up.
void cancelaAgora()
{
    auto* caixa = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(caixa, nullptr);
    caixa->findChild<QPushButton*>()->click();
}

class Cancelamento : public JanelaComCaixaImediata {
protected:
    void semMensagens()
    {
        EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    }

    // Presses Preview; returns the page count of the preview once made, closing it, and
    // tells in abriuPrevia whether a preview window was made at all.
    int visualiza()
    {
        int paginas = 0;
        QTimer espera;
        QObject::connect(&espera, &QTimer::timeout, [&] {
            auto* previa = qobject_cast<TF_Preview*>(QApplication::activeModalWidget());
            if (!previa)
                return;
            if (previa->ppViewer1->pageCount() == 0) {
                QApplication::setActiveWindow(previa);
                previa->NumEdit1->setFocus();
                return;
            }
            paginas = previa->ppViewer1->pageCount();
            previa->B_Sair->click();
        });
        espera.start(10);
        // A released preview is gone before the click; one made by it waits for deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        janela->B_Visualiza->click();
        abriuPrevia = F_Preview != nullptr;
        return paginas;
    }

    bool abriuPrevia = false;
};
ORVEK_NOS_DOIS_BANCOS(Cancelamento);

TEST_P(Cancelamento, ImprimirCanceladoNaoGravaNadaEAProximaImprimeTudo)
{
    imprime(*janela);
    const QString completo = textoDoPdf(pdf);
    ASSERT_TRUE(QFile::remove(pdf));

    {
        CancelaAoMostrar cancela(QStringLiteral("Executando a consulta..."));
        janela->B_Imprime->click();
        EXPECT_EQ(cancela.vezes, 1);
    }
    EXPECT_FALSE(QFile::exists(pdf));
    semMensagens();

    QStringList vistos;
    janela->progresso = [&](int pagina) {
        vistos << qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())->labelText();
        if (pagina == 1)
            cancelaAgora();
    };
    janela->B_Imprime->click();
    EXPECT_EQ(vistos, QStringList{QStringLiteral("Gerando página 1...")});
    EXPECT_FALSE(QFile::exists(pdf));
    semMensagens();

    janela->progresso = {};
    imprime(*janela);
    EXPECT_EQ(textoDoPdf(pdf), completo);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_P(Cancelamento, VisualizarCanceladoVoltaAJanelaEAProximaMostraTudo)
{
    const int completo = visualiza();
    ASSERT_GT(completo, 0);

    {
        CancelaAoMostrar cancela(QStringLiteral("Executando a consulta..."));
        EXPECT_EQ(visualiza(), 0);
        EXPECT_EQ(cancela.vezes, 1);
    }
    EXPECT_FALSE(abriuPrevia) << "the preview opened after Cancelar";
    semMensagens();

    {
        CancelaAoAbrirAPrevia cancela;
        EXPECT_EQ(visualiza(), 0);
        EXPECT_EQ(cancela.vezes, 1);
    }
    EXPECT_TRUE(abriuPrevia);
    EXPECT_FALSE(janela->Q_Relatorio.active());
    semMensagens();

    EXPECT_EQ(visualiza(), completo);
    semMensagens();
}

}  // namespace

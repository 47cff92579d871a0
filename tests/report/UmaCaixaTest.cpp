// Preview of the movement report: one progress box from the click on Preview until the
// first page shows, the same box in the same place, in front of the preview.

#include "BancoRelatorio.h"

#include "NumEdit.h"
#include "U_Preview.h"
#include "reporting/Viewer.h"
#include "widgets/Progress.h"

#include <QApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QToolButton>

namespace {

// Every progress box shown, and how things stand when the preview shows its first page.
class Observa : public QObject {
public:
    Observa() { qApp->installEventFilter(this); }
    ~Observa() override { qApp->removeEventFilter(this); }

    QList<QPointer<QProgressDialog>> caixas;  // in the order first shown
    QPoint ondeApareceu;                      // as the preview opened
    bool aPrimeiraPagina = false;             // the first page showed
    QPointer<QProgressDialog> caixaNaPrimeiraPagina;
    QPoint ondeNaPrimeiraPagina;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        if (evento->type() != QEvent::Show)
            return false;
        if (auto* caixa = qobject_cast<QProgressDialog*>(alvo); caixa && !caixas.contains(caixa)) {
            caixas << caixa;
        } else if (auto* previa = qobject_cast<TF_Preview*>(alvo)) {
            if (!caixas.isEmpty() && caixas.first())
                ondeApareceu = caixas.first()->pos();  // placed by then
            connect(previa->ppViewer1, &reporting::Viewer::pageChanged, this, [this, previa] {
                if (aPrimeiraPagina)
                    return;
                aPrimeiraPagina = true;
                for (QProgressDialog* caixa : previa->parent()->findChildren<QProgressDialog*>())
                    if (caixa->isVisible())
                        caixaNaPrimeiraPagina = caixa;
                if (caixaNaPrimeiraPagina)
                    ondeNaPrimeiraPagina = caixaNaPrimeiraPagina->pos();
            });
        }
        return false;
    }
};

class UmaCaixa : public JanelaComCaixaImediata {};

ORVEK_NOS_DOIS_BANCOS(UmaCaixa);

TEST_P(UmaCaixa, DoCliqueAPrimeiraPaginaUmaSoCaixaNoMesmoLugar)
{
    Observa observa;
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
    janela->B_Visualiza->click();

    EXPECT_GT(paginas, 0);
    ASSERT_TRUE(observa.aPrimeiraPagina);
    ASSERT_EQ(observa.caixas.size(), 1) << "more than one box from the click to the first page";
    EXPECT_EQ(observa.caixaNaPrimeiraPagina.data(), observa.caixas.first().data())
        << "the box was gone before the first page";
    EXPECT_EQ(observa.ondeNaPrimeiraPagina, observa.ondeApareceu);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

/*
 * Provides the hidden window that owns the module's windows, creating a QApplication first if the
 * process has none. Repeated calls reuse what exists. An application created by the host is never
 * stored here, so it is not freed here either.
 */
#include "JanelaAplicacao.h"

#include "core/Errors.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QWidget>
#include <memory>

namespace modulo {

namespace {

std::unique_ptr<QApplication> aplicacaoPropria;
std::unique_ptr<QWidget> janela;

void garanteAplicacao()
{
    if (aplicacaoComJanelas())
        return;
    if (QCoreApplication::instance())
        throw core::Error(QStringLiteral("A aplicação hospedeira não permite janelas."));
    // QApplication keeps references to argc and argv, so they must outlive this call.
    static int argc = 1;
    static char nome[] = "orvek";
    static char* argv[] = {nome, nullptr};
    aplicacaoPropria = std::make_unique<QApplication>(argc, argv);
}

}  // namespace

bool aplicacaoComJanelas()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

void garanteJanelaAplicacao()
{
    garanteAplicacao();
    widgets::installQtTranslations();  // Qt's dialogs speak the user's language
    if (!janela) {
        janela = std::make_unique<QWidget>();
        janela->setObjectName(QStringLiteral("Application"));
    }
}

QWidget* janelaAplicacao()
{
    return janela.get();
}

void liberaJanelaAplicacao()
{
    // Widgets must be gone before their QApplication, hence this order.
    janela.reset();
    aplicacaoPropria.reset();
}

}  // namespace modulo

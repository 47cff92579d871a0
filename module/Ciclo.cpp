#include "Ciclo.h"

#include "GradeSuite.h"
#include "JanelaAplicacao.h"
#include "ObjetosModulo.h"

#include "core/Application.h"
#include "core/Format.h"

namespace modulo {

void inicia()
{
    inicializaSuite();
    criaObjetos();
    core::formatSettings().shortDateFormat = QStringLiteral("dd/mm/yyyy");
}

void encerra()
{
    // The error window goes with the other objects; its handler goes first.
    core::Application::instance().setErrorHandler({});
    liberaObjetos();
    liberaJanelaAplicacao();
    dxFinalize();
}

}  // namespace modulo

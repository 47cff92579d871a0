#include "Ciclo.h"

#include "GradeSuite.h"
#include "JanelaAplicacao.h"
#include "ObjetosModulo.h"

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
    liberaObjetos();
    liberaJanelaAplicacao();
    dxFinalize();
}

}  // namespace modulo

/*
 * Passes the C call to executaRelatorio under the application's guard; any non-zero modal means
 * modal.
 */
#include "orvek_module/Exports.h"

#include "Lancador.h"

#include "core/Application.h"

extern "C" void executa_relatorio_movimentacao(void* /*ignorado*/, unsigned char modal)
{
    core::Application::instance().guard(nullptr, [modal] { modulo::executaRelatorio(modal != 0); });
}

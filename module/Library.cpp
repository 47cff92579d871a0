// The library's exports and its start-up block. No exception leaves through a C export:
// an error is handed to the module's application object, which shows it.

#include "orvek_module/Exports.h"

#include "Ciclo.h"
#include "Eventos.h"
#include "Sincronizacao.h"

#include "core/Application.h"

namespace {

__attribute__((constructor)) void aoCarregar()
{
    core::Application::instance().guard(nullptr, [] { modulo::inicia(); });
}

}  // namespace

extern "C" {

void DBSync(void* /*ignorado1*/, void* handle, void* /*ignorado2*/)
{
    core::Application::instance().guard(
        nullptr, [handle] { modulo::sincroniza(static_cast<dbe::Handle*>(handle)); });
}

void LibExit()
{
    core::Application::instance().guard(nullptr, [] { modulo::encerra(); });
}

const char* orvek_module_eventos()
{
    return modulo::eventos().constData();
}

}  // extern "C"

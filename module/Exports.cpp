// The library's exports and its start-up block. No exception leaves through a C export:
// an error is handed to the module's application object, which shows it; a failure of
// DBSync is the host's to show, so it is kept for the host to read.

#include "orvek_module/Exports.h"

#include "Ciclo.h"
#include "Lancador.h"
#include "Sincronizacao.h"

#include "core/Application.h"

#include <QByteArray>
#include <optional>

namespace {

std::optional<QByteArray> falhaDBSync;

__attribute__((constructor)) void aoCarregar()
{
    core::Application::instance().guard(nullptr, [] { modulo::inicia(); });
}

}  // namespace

extern "C" {

void DBSync(void* /*ignorado1*/, void* handle, void* /*ignorado2*/)
{
    falhaDBSync.reset();
    try {
        modulo::sincroniza(static_cast<dbe::Handle*>(handle));
    } catch (const std::exception& erro) {
        falhaDBSync = QByteArray(erro.what());
    } catch (...) {
        falhaDBSync = QByteArrayLiteral("Erro desconhecido");
    }
}

const char* orvek_module_falha_dbsync()
{
    return falhaDBSync ? falhaDBSync->constData() : nullptr;
}

void executa_relatorio_movimentacao(void* /*ignorado*/, unsigned char modal)
{
    core::Application::instance().guard(nullptr, [modal] { modulo::executaRelatorio(modal != 0); });
}

void LibExit()
{
    core::Application::instance().guard(nullptr, [] { modulo::encerra(); });
}

}  // extern "C"

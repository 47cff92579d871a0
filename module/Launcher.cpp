#include "orvek_module/Exports.h"

// The movement report window is not part of the library yet: the call opens nothing.
extern "C" void executa_relatorio_movimentacao(void* /*ignorado*/, unsigned char /*modal*/)
{
}

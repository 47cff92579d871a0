#include "GradeSuite.h"

#include "Eventos.h"

#include <cstdio>

namespace modulo {

namespace {

bool pendente = false;

// Checks, when the library is unloaded, that the host went through LibExit.
struct VerificaDescarga {
    ~VerificaDescarga()
    {
        if (pendente)
            std::fputs("Need call dxFinalize before free library!\n", stderr);
    }
} verificaDescarga;

}  // namespace

void inicializaSuite()
{
    pendente = true;
    registraEvento(QStringLiteral("suite:inicializa"));
}

void dxFinalize()
{
    if (!pendente)
        return;
    pendente = false;
    registraEvento(QStringLiteral("suite:dxFinalize"));
}

bool finalizacaoPendente()
{
    return pendente;
}

}  // namespace modulo

#pragma once

namespace modulo {

// Unit initialisation and finalisation of the grid and editor suite. Its controls are Qt
// widgets with nothing to set up, so what remains is the pairing: initialising leaves a
// finalisation pending, dxFinalize() runs it once, and unloading the library while it is
// still pending is reported the way the suite reports it.
void inicializaSuite();
void dxFinalize();
bool finalizacaoPendente();

}  // namespace modulo

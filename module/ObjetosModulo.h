#pragma once

namespace modulo {

// The module-wide objects, each owned by the module's application object and referenced
// by its module-wide variable. Their order is their creation order and their freeing order.

// Creates those not yet alive, in order. Windows are created only when the process can
// show them; without a QApplication at load they wait for DBSync.
void criaObjetos();
// Frees them in order, clearing each variable before destroying its object.
void liberaObjetos();

}  // namespace modulo

#pragma once

namespace modulo {

// Start-up block, run when the library is loaded: the suite's initialisation, the
// module-wide objects, the short date format "dd/mm/yyyy".
void inicia();
// LibExit: frees the module-wide objects in creation order and the application window,
// then runs the suite's finalisation once, after the last of them.
void encerra();

}  // namespace modulo

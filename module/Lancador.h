#pragma once

namespace modulo {

// Tolerance between the server clock and the local clock for a modal report: 3 hours.
constexpr double kToleranciaRelogio = 0.125;

// Whether two clocks (day counts with the time as fraction) are close enough; a
// difference of exactly the tolerance still is.
bool relogiosCompativeis(double servidor, double local);

// Creates a movement report window owned by the application window and shows it:
// non-modal at once; modal only when the clocks agree, freeing it when it closes.
void executaRelatorio(bool modal);

}  // namespace modulo

// The test build's one export beyond the product's: the module's lifecycle events so far,
// one per line (creation, destruction, suite), read from inside the loaded library.

#include "orvek_module/Exports.h"

#include "Eventos.h"

extern "C" ORVEK_MODULE_EXPORT const char* orvek_module_eventos()
{
    return modulo::eventos().constData();
}

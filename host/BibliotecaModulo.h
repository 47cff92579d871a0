#pragma once

#include "orvek_module/Exports.h"

#include <QString>

namespace dbe {
class Handle;
}

namespace host {

// The module library loaded with dlopen. Destroying it calls LibExit, then unloads it.
class BibliotecaModulo {
public:
    // Raises core::Error when the library or one of its exports cannot be found.
    explicit BibliotecaModulo(const QString& caminho);
    ~BibliotecaModulo();
    BibliotecaModulo(const BibliotecaModulo&) = delete;
    BibliotecaModulo& operator=(const BibliotecaModulo&) = delete;

    // Raises core::Error with the module's message when DBSync failed.
    void dbSync(dbe::Handle* handle);
    void executaRelatorio(bool modal);
    // An export by name; null when the library has none.
    void* simbolo(const char* nome) const;

private:
    void* exigeSimbolo(const char* nome) const;

    void* biblioteca_;
    DBSyncFn dbSync_;
    FalhaDBSyncFn falhaDbSync_;
    ExecutaRelatorioFn executaRelatorio_;
    LibExitFn libExit_;
};

}  // namespace host

#pragma once

// The module library's exports, as the host finds them with dlsym.

#define ORVEK_MODULE_EXPORT __attribute__((visibility("default")))

extern "C" {

// Adopts the host's open database handle (a dbe::Handle*); the other two are ignored.
// A failure ends it at the failing step and is left for the host: see below.
ORVEK_MODULE_EXPORT void DBSync(void* ignorado1, void* handle, void* ignorado2);
// Null when the last DBSync succeeded; else the message (UTF-8) of the error that ended it.
ORVEK_MODULE_EXPORT const char* orvek_module_falha_dbsync();
// Opens the movement report window; modal when non-zero.
ORVEK_MODULE_EXPORT void executa_relatorio_movimentacao(void* ignorado, unsigned char modal);
// Frees the module-wide objects; the last call before the library is unloaded.
ORVEK_MODULE_EXPORT void LibExit();
}

using DBSyncFn = void (*)(void*, void*, void*);
using ExecutaRelatorioFn = void (*)(void*, unsigned char);
using LibExitFn = void (*)();
using FalhaDBSyncFn = const char* (*)();

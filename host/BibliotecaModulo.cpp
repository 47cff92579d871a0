/*
 * Binds the module's C exports to a C++ object. The constructor loads the library and looks up
 * every function the class calls, so a constructed object has no null pointer among them. The
 * other methods call through those pointers, and DBSync's failure, kept by the module as a text,
 * becomes a core::Error.
 */
#include "BibliotecaModulo.h"

#include "core/Errors.h"

#include <dlfcn.h>

namespace host {

namespace {

QString ultimoErro()
{
    const char* erro = dlerror();
    return erro ? QString::fromLocal8Bit(erro) : QString();
}

}  // namespace

BibliotecaModulo::BibliotecaModulo(const QString& caminho)
    : biblioteca_(dlopen(caminho.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL))
{
    if (!biblioteca_)
        throw core::Error(QStringLiteral("Não foi possível carregar o módulo: %1").arg(ultimoErro()));
    try {
        dbSync_ = reinterpret_cast<DBSyncFn>(exigeSimbolo("DBSync"));
        falhaDbSync_ = reinterpret_cast<FalhaDBSyncFn>(exigeSimbolo("orvek_module_falha_dbsync"));
        executaRelatorio_ =
            reinterpret_cast<ExecutaRelatorioFn>(exigeSimbolo("executa_relatorio_movimentacao"));
        libExit_ = reinterpret_cast<LibExitFn>(exigeSimbolo("LibExit"));
    } catch (...) {
        // The destructor does not run when a constructor throws, so the library is closed here.
        // LibExit is not called, as it may be the export that was not found.
        dlclose(biblioteca_);
        throw;
    }
}

BibliotecaModulo::~BibliotecaModulo()
{
    libExit_();
    dlclose(biblioteca_);
}

void BibliotecaModulo::dbSync(dbe::Handle* handle)
{
    dbSync_(nullptr, handle, nullptr);
    // Null means that DBSync succeeded.
    if (const char* falha = falhaDbSync_())
        throw core::Error(QString::fromUtf8(falha));
}

void BibliotecaModulo::executaRelatorio(bool modal)
{
    executaRelatorio_(nullptr, modal ? 1 : 0);
}

void* BibliotecaModulo::simbolo(const char* nome) const
{
    return dlsym(biblioteca_, nome);
}

void* BibliotecaModulo::exigeSimbolo(const char* nome) const
{
    void* endereco = simbolo(nome);
    if (!endereco)
        throw core::Error(QStringLiteral("O módulo não exporta %1.").arg(QLatin1String(nome)));
    return endereco;
}

}  // namespace host

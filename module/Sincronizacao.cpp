#include "Sincronizacao.h"

#include "JanelaAplicacao.h"
#include "ObjetosModulo.h"

#include "U_Datamodule_Library.h"
#include "U_Erro.h"
#include "U_ORVEK.h"
#include "core/Application.h"
#include "core/Format.h"
#include "dbe/Database.h"
#include "widgets/ErrorBox.h"

namespace modulo {

void sincroniza(dbe::Handle* handle)
{
    // The application window, and the windows that waited for it.
    garanteJanelaAplicacao();
    criaObjetos();
    // Errors that reach the module's message loop are shown by the error window; the
    // platform's box shows what is no error of the system and what the window cannot.
    widgets::installDefaultErrorBox();
    core::Application::instance().setErrorHandler(
        [](QObject* sender, const core::Error& erro) { F_Erro->Translate(sender, erro); });

    // The host leaves the session's parameters on its own connection, so the handle is
    // adopted to read them; it is released while they are set, as a database's parameters
    // describe the connection it holds and never change under it, then adopted again.
    dbe::Database& database = DataModule_Library->Database1;
    database.closeDataSets();
    database.close();
    database.setHandle(handle);
    const QString parametros = GetParametrosSessao();
    database.setHandle(nullptr);
    database.setParams(dbe::ParamList::fromText(parametros));
    database.setHandle(handle);
    const int idioma = core::strToIntDef(database.params().value(QStringLiteral("LANGUAGE")), 1);
    DataModule_Library->siLangDispatcher_Main.setActiveLanguage(idioma);
}

}  // namespace modulo

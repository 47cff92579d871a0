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
    // 1. The application window, and the windows that waited for it.
    garanteJanelaAplicacao();
    criaObjetos();
    // 2. Errors that reach the module's message loop are shown by the error window; the
    //    platform's box shows what is no error of the system and what the window cannot.
    widgets::installDefaultErrorBox();
    core::Application::instance().setErrorHandler(
        [](QObject* sender, const core::Error& erro) { F_Erro->Translate(sender, erro); });

    dbe::Database& database = DataModule_Library->Database1;
    database.closeDataSets();                                        // 3
    database.close();                                                // 4
    database.setHandle(handle);                                      // 5
    const QString parametros = GetParametrosSessao();                // 6
    database.setHandle(nullptr);                                     // 7
    database.setParams(dbe::ParamList::fromText(parametros));        // 8
    database.setHandle(handle);                                      // 9
    const int idioma = core::strToIntDef(database.params().value(QStringLiteral("LANGUAGE")), 1);
    DataModule_Library->siLangDispatcher_Main.setActiveLanguage(idioma);  // 10
}

}  // namespace modulo

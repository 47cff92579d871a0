#pragma once

#include <QString>

namespace host {

// Where the demo keeps its database and its settings: var/ of the project for a program run
// from the build tree it was built in (scripts/run.sh makes them there), the user's XDG
// folders (~/.local/share/orvek, ~/.config/orvek) for an installed one.
struct LugaresDaDemo {
    QString banco;
    QString configuracao;
};
LugaresDaDemo lugaresDaDemo();

// When no settings file is named (ORVEK_CONFIG) and the user has none of their own, the
// programs use the demo's settings, so the commands a newcomer reads work as written.
void usaConfiguracaoDaDemo();

// The database the programs open when none is given: database/server of the settings,
// else the demo database (ORVEK_DEMO_DB names another).
QString bancoPadrao();

// The file of a "sqlite:FILE" target; empty for another kind of target.
QString arquivoSqlite(const QString& alvo);

// An installed program run with no settings at all tells the user how to start; empty
// when there is nothing to say.
QString comoComecar();

// Qt looks for the session's runtime folder as it starts and warns when the session has
// none (a root shell, a CI job); such a run gets a private one, removed at exit. Call
// before the application object is made.
void usaPastaDeExecucaoPrivada();

}  // namespace host

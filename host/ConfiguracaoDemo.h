#pragma once

#include <QString>

namespace host {

// When no settings file is named (ORVEK_CONFIG) and the user has none of their own, the
// programs use the demo's settings that scripts/run.sh writes in the project, so the
// commands a newcomer reads work as written.
void usaConfiguracaoDaDemo(const QString& arquivoDemo);

// The database the programs open when none is given: database/server of the settings,
// else the demo database.
QString bancoPadrao(const QString& demoPadrao);

// The file of a "sqlite:FILE" target; empty for another kind of target.
QString arquivoSqlite(const QString& alvo);

}  // namespace host

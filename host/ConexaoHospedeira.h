#pragma once

#include "dbe/Database.h"
#include "dbe/Session.h"

#include <QString>

namespace core {
class Settings;
}

namespace host {

// The host's own database connection, opened through the engine when constructed.
// alvo: "sqlite:FILE" or "postgresql:CONNINFO"; the account comes from the settings.
class ConexaoHospedeira {
public:
    ConexaoHospedeira(const QString& alvo, const core::Settings& config,
                      dbe::Session& sessao = dbe::Session::defaultSession());

    dbe::Database& database() { return database_; }
    dbe::Handle* handle() const { return database_.handle(); }

    // Sets the session up as the module expects of the application that loads it: the
    // system's role enabled (its password from the settings), the language settings, the
    // current company (host/default_company, 1 by default).
    void preparaSessao(const core::Settings& config);

    // Leaves the parameters for the module in orvek.orvek_session: one "*BDE*" row per
    // line, n_value numbering them in list order.
    void deixaParametros(const dbe::ParamList& parametros);

private:
    dbe::Database database_;
};

// What the host hands over to the module: its language and company, its server and
// account name. The password is never written to the server.
dbe::ParamList parametrosEntregues(const QString& alvo, const core::Settings& config);

}  // namespace host

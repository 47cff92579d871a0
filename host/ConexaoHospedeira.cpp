/*
 * Opens the host's connection and readies its server session for the module. The constructor
 * connects and checks the server's version, so an object that exists has passed both. The session
 * set-up and the parameter rows are then written through queries on that same database. The
 * company number comes from one helper, so the session and the list handed to the module agree on
 * it.
 */
#include "ConexaoHospedeira.h"

#include "core/Format.h"
#include "core/Settings.h"
#include "dbe/Query.h"
#include "server_versao/VersaoServidor.h"

namespace host {

namespace {

// The host's company: host/default_company, 1 when unset or not a whole number.
int empresaPadrao(const core::Settings& config)
{
    return core::strToIntDef(config.value(QStringLiteral("host/default_company")), 1);
}

}  // namespace

ConexaoHospedeira::ConexaoHospedeira(const QString& alvo, const core::Settings& config, dbe::Session& sessao)
    : database_(sessao)
{
    database_.setDatabaseName(QStringLiteral("Host_Base"));
    database_.setParams(dbe::ParamList({
        QStringLiteral("SERVER NAME=") + alvo,
        QStringLiteral("USER NAME=") + config.value(QStringLiteral("database/user")),
        QStringLiteral("PASSWORD=") + config.value(QStringLiteral("database/password")),
    }));
    database_.open();
    // An error here leaves the constructor, so no caller gets a connection to a server that failed
    // the check.
    orvek::server::exigeVersaoAtual(database_.connection());
}

void ConexaoHospedeira::preparaSessao(const core::Settings& config)
{
    dbe::Query q(database_.session(), database_.databaseName());
    // The password travels as a bound value, so it is in no statement text or message.
    q.setText(QStringLiteral("SET ROLE ORVEK_USER IDENTIFIED BY :senha"));
    q.paramByName(QStringLiteral("senha")).setString(config.value(QStringLiteral("database/role_password")));
    q.execSql();
    q.setText(QStringLiteral("BEGIN ORVEK.SET_NLS_PARAMETERS; END;"));
    q.execSql();
    q.setText(QStringLiteral("BEGIN ORVEK.PKG_ORVEK.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setInteger(empresaPadrao(config));
    q.execSql();
}

void ConexaoHospedeira::deixaParametros(const dbe::ParamList& parametros)
{
    dbe::Query q(database_.session(), database_.databaseName());
    // The statement is set once and run for every line with new values.
    q.setText(QStringLiteral("insert into orvek.orvek_session (name, c_value, n_value) "
                             "values (:nome, :valor, :ordem)"));
    int ordem = 0;
    for (const QString& linha : parametros.lines()) {
        // Only the first '=' separates: "USER NAME=a=b" gives the name "*BDE*USER NAME" and the
        // value "a=b". Without one, left(-1) gives the whole line as the name and the value is a
        // null string.
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        q.paramByName(QStringLiteral("nome")).setString(QStringLiteral("*BDE*") + linha.left(igual));
        q.paramByName(QStringLiteral("valor")).setString(igual < 0 ? QString() : linha.mid(igual + 1));
        // Numbering starts at 1.
        q.paramByName(QStringLiteral("ordem")).setInteger(++ordem);
        q.execSql();
    }
}

dbe::ParamList parametrosEntregues(const QString& alvo, const core::Settings& config)
{
    return dbe::ParamList({
        QStringLiteral("LANGUAGE=") + config.value(QStringLiteral("host/language"), QStringLiteral("1")),
        QStringLiteral("DEFAULT COMPANY=") + QString::number(empresaPadrao(config)),
        QStringLiteral("SERVER NAME=") + alvo,
        QStringLiteral("USER NAME=") + config.value(QStringLiteral("database/user")),
    });
}

}  // namespace host

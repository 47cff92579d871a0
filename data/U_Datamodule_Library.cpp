#include "U_Datamodule_Library.h"

#include "core/Application.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "core/Settings.h"
#include "dbe/Query.h"
#include "server_versao/VersaoServidor.h"

#include <QDir>
#include <QFileInfo>

TDataModule_Library* DataModule_Library = nullptr;

namespace {

// Constant-initialised: the library's start-up block may run before dynamic initialisers.
constexpr QLatin1String Aplicacao("orvek");

// The design-time parameter list; the server and the account of an own connection come
// from the settings, never from the code.
dbe::ParamList parametrosIniciais()
{
    const core::Settings config(Aplicacao);
    return dbe::ParamList({
        QStringLiteral("SERVER NAME=") + config.value(QStringLiteral("database/server")),
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + config.value(QStringLiteral("database/user")),
        QStringLiteral("PASSWORD=") + config.value(QStringLiteral("database/password")),
        QStringLiteral("DEFAULT COMPANY=1"),
    });
}

// DEFAULT COMPANY of the list in the module's number format; 1 when absent or not a number.
double empresaPadrao(const dbe::ParamList& parametros)
{
    try {
        return core::strToFloat(parametros.value(QStringLiteral("DEFAULT COMPANY")));
    } catch (const core::ConvertError&) {
        return 1;
    }
}

void executaSetEmpresa(dbe::Query& q, double codigo)
{
    q.setText(QStringLiteral("BEGIN ORVEK.PKG_ORVEK.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setFloat(codigo);
    q.execSql();
}

}  // namespace

TDataModule_Library::TDataModule_Library(QString pastaTraducao) : pastaTraducao_(std::move(pastaTraducao))
{
    setObjectName(QStringLiteral("DataModule_Library"));
    Database1.setDatabaseName(QStringLiteral("Data_Base"));
    Database1.setDriverName(QStringLiteral("ORACLE"));
    Database1.setParams(parametrosIniciais());
    Database1.afterConnect = [this](dbe::Database& sender) { Database1AfterConnect(sender); };
    DataModuleCreate();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    dbe::Query q;
    executaSetEmpresa(q, codigo_empresa);
}

void TDataModule_Library::Database1AfterConnect(dbe::Database& Sender)
{
    // A database of another version would fail later, in words the user cannot act on.
    orvek::server::exigeVersaoAtual(Sender.connection());
    dbe::Query q(Sender.session(), Sender.databaseName());
    // The password travels as a bound value, so it is in no statement text or message.
    q.setText(QStringLiteral("SET ROLE ORVEK_USER IDENTIFIED BY :senha"));
    q.paramByName(QStringLiteral("senha"))
        .setString(core::Settings(Aplicacao).value(QStringLiteral("database/role_password")));
    q.execSql();
    q.setText(QStringLiteral("BEGIN ORVEK.SET_NLS_PARAMETERS; END;"));
    q.execSql();
    executaSetEmpresa(q, empresaPadrao(Sender.params()));
}

void TDataModule_Library::DataModuleCreate()
{
    const QString caminho = QDir(pastaTraducao_).filePath(QStringLiteral("traducaodevexpress.ini"));
    if (!QFileInfo::exists(caminho))
        return;
    // A broken file is reported; the data module is created all the same.
    core::Application::instance().guard(this, [&] {
        cxLocalizer.loadFromFile(caminho);
        cxLocalizer.setLanguageIndex(1);
        cxLocalizer.activate();
    });
}

QString TDataModule_Library::pastaDoExecutavel()
{
    const QFileInfo executavel(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    return executavel.absolutePath();
}

// Loads the built module library with dlopen, as the host program does.

#include "BibliotecaModulo.h"
#include "ModuloTeste.h"

#include "core/Application.h"
#include "core/Errors.h"

#include "JanelaPrincipal.h"

#include "dbe/Query.h"

#include <QAction>
#include <QApplication>
#include <QLabel>

namespace {

// The host's side: its connection and a QApplication, as the host program runs them.
class CarregaModulo : public BancoHospedeiro {
protected:
    // The variables are set before the base SetUp so that the connection and settings it prepares
    // can already use them.
    void SetUp() override
    {
        qputenv("ORVEK_HOST_LANGUAGE", "2");
        qputenv("ORVEK_DATABASE_USER", "estoque");
        qputenv("ORVEK_DATABASE_PASSWORD", "senha12");
        BancoHospedeiro::SetUp();
    }

    // Read through the test build's own export.
    static QString eventos(const host::BibliotecaModulo& modulo)
    {
        using EventosFn = const char* (*)();
        // The library is loaded at run time, so the function is found by name and cast to its real
        // signature; a change to the export must be repeated here.
        const auto lidos = reinterpret_cast<EventosFn>(modulo.simbolo("orvek_module_eventos"));
        return QString::fromUtf8(lidos());
    }
    // Looks in the default session, which the test shares with the module. Gives nullptr before
    // the module has created its database object and after LibExit.
    static dbe::Database* dataBase()
    {
        return dbe::Session::defaultSession().findDatabase(QStringLiteral("Data_Base"));
    }

    // QApplication keeps a reference to argc and uses argv for its whole life. These members are
    // declared before it so that they are built earlier and destroyed later.
    int argc = 1;
    char nome[5] = "host";
    char* argv[2] = {nome, nullptr};
    QApplication aplicacao{argc, argv};
};

// Compares the complete list, so any additional line, such as a password, would fail the test.
TEST_F(CarregaModulo, ParametrosEntreguesNuncaLevamASenha)
{
    EXPECT_EQ(host::parametrosEntregues(alvo, config).lines(),
              (QStringList{QStringLiteral("LANGUAGE=2"), QStringLiteral("DEFAULT COMPANY=1"),
                           QStringLiteral("SERVER NAME=") + alvo, QStringLiteral("USER NAME=estoque")}));
}

TEST_F(CarregaModulo, CicloCompletoNoHandleDoHospedeiro)
{
    const dbe::ParamList entregues = host::parametrosEntregues(alvo, config);
    // The parameters are left on the host's connection before DBSync, because that call is where
    // the module reads and deletes them.
    conexao->deixaParametros(entregues);
    host::BibliotecaModulo modulo(QStringLiteral(ORVEK_MODULE_PATH));
    const QString criados =
        QStringLiteral("suite:inicializa\ncria:F_PesquisaGlobal\ncria:F_PesquisaGlobal2\n"
                       "cria:F_PesquisaGlobal5\ncria:F_PesquisaGlobal5Report\ncria:F_Erro\n"
                       "cria:DataModule_Library\n");
    // Loading alone creates these objects, before any DBSync.
    EXPECT_EQ(eventos(modulo), criados);

    modulo.dbSync(conexao->handle());

    ASSERT_NE(dataBase(), nullptr);
    // The module works on the host's own handle and does not open a second connection.
    EXPECT_EQ(dataBase()->handle(), conexao->handle());
    EXPECT_EQ(dataBase()->params().lines(), entregues.lines());
    EXPECT_EQ(linhasDeixadas(*conexao), 0) << "the module read and deleted them on the host's connection";

    const auto libExit = reinterpret_cast<LibExitFn>(modulo.simbolo("LibExit"));
    libExit();
    // The second call must do nothing: the events below contain each destruction and the
    // finalizing step only once.
    libExit();
    EXPECT_EQ(
        eventos(modulo),
        criados
            + QStringLiteral("destroi:F_PesquisaGlobal\ndestroi:F_PesquisaGlobal2\n"
                             "destroi:F_PesquisaGlobal5\ndestroi:F_PesquisaGlobal5Report\ndestroi:F_Erro\n"
                             "destroi:DataModule_Library\nsuite:dxFinalize\n"));
    EXPECT_EQ(dataBase(), nullptr);
    // Counting runs a query on the host's connection, so the result also shows that LibExit did
    // not close it.
    EXPECT_EQ(linhasDeixadas(*conexao), 0) << "the host's connection stays open";
}

// A DBSync that fails is the host's to show: it reaches the host as an error, not the
// module's error handling, and the host does not offer the report.
TEST_F(CarregaModulo, DBSyncQueFalhaChegaAoHospedeiro)
{
    // A connection in another session gives a handle that the module, working in the default
    // session, has to refuse.
    dbe::Session outra(QStringLiteral("Outra"));
    host::ConexaoHospedeira alheia(alvo, config, outra);
    alheia.deixaParametros(host::parametrosEntregues(alvo, config));
    QStringList tratados;
    // Records errors that would be shown on the module's side; the list has to stay empty.
    core::Application::instance().setDefaultErrorHandler(
        [&tratados](QObject*, const core::Error& erro) { tratados << erro.message(); });

    {
        host::BibliotecaModulo modulo(QStringLiteral(ORVEK_MODULE_PATH));
        // Caught by hand rather than with EXPECT_THROW because the message is checked too.
        try {
            modulo.dbSync(alheia.handle());
            ADD_FAILURE() << "the failure did not reach the host";
        } catch (const core::Error& erro) {
            EXPECT_EQ(erro.message(), QStringLiteral("Database handle owned by a different session"));
        }
        // The refused handle leaves the database object in place but not connected, so a later
        // DBSync can still use it.
        ASSERT_NE(dataBase(), nullptr);
        EXPECT_FALSE(dataBase()->connected());

        conexao->deixaParametros(host::parametrosEntregues(alvo, config));
        EXPECT_NO_THROW(modulo.dbSync(conexao->handle())) << "a later DBSync that succeeds clears it";
    }
    core::Application::instance().setDefaultErrorHandler({});

    EXPECT_TRUE(tratados.isEmpty()) << "not shown by the module";
    // All four delivered parameters are still there, so the module neither read nor deleted
    // anything through the refused handle.
    EXPECT_EQ(linhasDeixadas(alheia), 4) << "nothing ran on the foreign handle";

    // The callback would open the report; here it fails the test if it is ever called.
    host::JanelaPrincipal janela([](bool) { ADD_FAILURE() << "report offered"; });
    janela.moduloIndisponivel(QStringLiteral("Database handle owned by a different session"));
    EXPECT_FALSE(janela.relatorioModal->isEnabled());
    EXPECT_FALSE(janela.relatorioNaoModal->isEnabled());
    const auto* aviso = qobject_cast<QLabel*>(janela.centralWidget());
    ASSERT_NE(aviso, nullptr);
    EXPECT_TRUE(aviso->text().contains(QStringLiteral("indisponível")));
    EXPECT_TRUE(aviso->text().endsWith(QStringLiteral("Database handle owned by a different session")));
}

// The host's session as the module expects it: role enabled, company current.
TEST_F(CarregaModulo, SessaoDoHospedeiroPreparada)
{
    // Needed only while the session is prepared, and removed straight afterwards so that later
    // tests do not inherit company 7.
    qputenv("ORVEK_HOST_DEFAULT_COMPANY", "7");
    conexao->preparaSessao(config);
    qunsetenv("ORVEK_HOST_DEFAULT_COMPANY");

    dbe::Query q(conexao->database().session(), conexao->database().databaseName());
    // Asks the database itself for the current company. The 7 differs from the usual default of 1,
    // so an ignored setting would show.
    q.setText(QStringLiteral("select orvek.pkg_orvek.get_empresa from dual"));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 7);
}

TEST_F(CarregaModulo, SenhaDoPapelErradaFalha)
{
    qputenv("ORVEK_DATABASE_ROLE_PASSWORD", "errada");
    // The refused role has to surface as a database error instead of leaving a session without its
    // rights.
    EXPECT_THROW(conexao->preparaSessao(config), core::DatabaseError);
}

// Uses no fixture, since loading fails before a database or an application object is needed.
TEST(BibliotecaModulo, CaminhoInvalidoFalhaComMensagem)
{
    try {
        host::BibliotecaModulo modulo(QStringLiteral("/nao/existe/libOrvekMovimentacao.so"));
        ADD_FAILURE() << "loaded";
    } catch (const core::Error& erro) {
        // Only the fixed start is compared, because the rest is the reason given by the system's
        // loader.
        EXPECT_TRUE(erro.message().startsWith(QStringLiteral("Não foi possível carregar o módulo: ")));
    }
}

}  // namespace

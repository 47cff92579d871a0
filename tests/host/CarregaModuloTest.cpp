// Loads the built module library with dlopen, as the host program does.

#include "BibliotecaModulo.h"
#include "ModuloTeste.h"

#include "core/Application.h"
#include "core/Errors.h"

#include <QApplication>

namespace {

// The host's side: its connection and a QApplication, as the host program runs them.
class CarregaModulo : public BancoHospedeiro {
protected:
    void SetUp() override
    {
        qputenv("ORVEK_HOST_LANGUAGE", "2");
        qputenv("ORVEK_DATABASE_USER", "estoque");
        qputenv("ORVEK_DATABASE_PASSWORD", "senha12");
        BancoHospedeiro::SetUp();
    }

    static QString eventos(const host::BibliotecaModulo& modulo)
    {
        const auto lidos = reinterpret_cast<EventosFn>(modulo.simbolo("orvek_module_eventos"));
        return QString::fromUtf8(lidos());
    }
    static dbe::Database* dataBase() { return dbe::Session::defaultSession().findDatabase(QStringLiteral("Data_Base")); }

    int argc = 1;
    char nome[5] = "host";
    char* argv[2] = {nome, nullptr};
    QApplication aplicacao{argc, argv};
};

TEST_F(CarregaModulo, ParametrosEntreguesNuncaLevamASenha)
{
    EXPECT_EQ(host::parametrosEntregues(alvo, config).lines(),
              (QStringList{QStringLiteral("LANGUAGE=2"), QStringLiteral("DEFAULT COMPANY=1"),
                           QStringLiteral("SERVER NAME=") + alvo, QStringLiteral("USER NAME=estoque")}));
}

TEST_F(CarregaModulo, CicloCompletoNoHandleDoHospedeiro)
{
    const dbe::ParamList entregues = host::parametrosEntregues(alvo, config);
    conexao->deixaParametros(entregues);
    host::BibliotecaModulo modulo(QStringLiteral(ORVEK_MODULE_PATH));
    const QString criados = QStringLiteral("suite:inicializa\ncria:F_PesquisaGlobal\ncria:F_PesquisaGlobal2\n"
                                           "cria:F_PesquisaGlobal5\ncria:F_PesquisaGlobal5Report\n"
                                           "cria:DataModule_Library\n");
    EXPECT_EQ(eventos(modulo), criados);

    modulo.dbSync(conexao->handle());

    ASSERT_NE(dataBase(), nullptr);
    EXPECT_EQ(dataBase()->handle(), conexao->handle());
    EXPECT_EQ(dataBase()->params().lines(), entregues.lines());
    EXPECT_EQ(linhasDeixadas(*conexao), 0) << "the module read and deleted them on the host's connection";

    const auto libExit = reinterpret_cast<LibExitFn>(modulo.simbolo("LibExit"));
    libExit();
    libExit();
    EXPECT_EQ(eventos(modulo), criados
                                   + QStringLiteral("destroi:F_PesquisaGlobal\ndestroi:F_PesquisaGlobal2\n"
                                                    "destroi:F_PesquisaGlobal5\ndestroi:F_PesquisaGlobal5Report\n"
                                                    "destroi:DataModule_Library\nsuite:dxFinalize\n"));
    EXPECT_EQ(dataBase(), nullptr);
    EXPECT_EQ(linhasDeixadas(*conexao), 0) << "the host's connection stays open";
}

TEST_F(CarregaModulo, HandleDeOutraSessaoVaiAoTratamentoDeErros)
{
    dbe::Session outra(QStringLiteral("Outra"));
    host::ConexaoHospedeira alheia(alvo, config, outra);
    alheia.deixaParametros(host::parametrosEntregues(alvo, config));
    QStringList erros;
    core::Application::instance().setErrorHandler(
        [&erros](QObject*, const core::Error& erro) { erros << erro.message(); });

    {
        host::BibliotecaModulo modulo(QStringLiteral(ORVEK_MODULE_PATH));
        modulo.dbSync(alheia.handle());

        ASSERT_NE(dataBase(), nullptr);
        EXPECT_FALSE(dataBase()->connected());
    }
    core::Application::instance().setErrorHandler({});

    EXPECT_EQ(erros, QStringList{QStringLiteral("Database handle owned by a different session")});
    EXPECT_EQ(linhasDeixadas(alheia), 4) << "nothing ran on the foreign handle";
}

TEST(BibliotecaModulo, CaminhoInvalidoFalhaComMensagem)
{
    try {
        host::BibliotecaModulo modulo(QStringLiteral("/nao/existe/libOrvekMovimentacao.so"));
        ADD_FAILURE() << "loaded";
    } catch (const core::Error& erro) {
        EXPECT_TRUE(erro.message().startsWith(QStringLiteral("Não foi possível carregar o módulo: ")));
    }
}

}  // namespace

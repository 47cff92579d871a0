/*
 * Checks the data module: its language choice, the connection component it sets up from the
 * settings, the company it makes current on connecting, and the translation file it loads when
 * created. Creating the module does not connect; the first query does, and it then sets the role
 * and after that the default company. The translation tests use a fixture of their own without a
 * database, because building the module needs just a folder.
 */
#include "BancoTeste.h"

#include "U_ORVEK.h"
#include "core/Application.h"
#include "core/Errors.h"
#include "dbe/Session.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using core::Variant;

TEST(LangDispatcher, NumerosConhecidosENomes)
{
    LangDispatcher idioma;
    EXPECT_EQ(idioma.activeLanguage(), 1);
    // 0 and 4 are not languages of their own and end up as English, number 3.
    const struct {
        int numero, ativo;
        const char* nome;
    } casos[] = {
        {2, 2, "Spanish"}, {3, 3, "English"}, {0, 3, "English"}, {4, 3, "English"}, {1, 1, "Portuguese"},
    };
    for (const auto& c : casos) {
        idioma.setActiveLanguage(c.numero);
        EXPECT_EQ(idioma.activeLanguage(), c.ativo) << c.numero;
        EXPECT_EQ(idioma.languageName(), QString::fromLatin1(c.nome)) << c.numero;
    }
}

class DataModule : public BancoTeste {};

TEST_F(DataModule, ComponenteComParametrosDasConfiguracoes)
{
    dataModule.reset();  // one "Data_Base" per session
    // The variables must be set before the module is created, since it reads the settings then.
    // They are removed right after, so that later tests do not inherit them.
    qputenv("ORVEK_DATABASE_USER", "estoque");
    qputenv("ORVEK_DATABASE_PASSWORD", "abc1234");
    const TDataModule_Library modulo(pasta.path());
    qunsetenv("ORVEK_DATABASE_USER");
    qunsetenv("ORVEK_DATABASE_PASSWORD");

    const dbe::Database& db = modulo.Database1;
    EXPECT_EQ(db.databaseName(), QStringLiteral("Data_Base"));
    EXPECT_EQ(db.driverName(), QStringLiteral("ORACLE"));
    EXPECT_FALSE(db.connected());
    EXPECT_EQ(&db.session(), &dbe::Session::defaultSession());
    const QStringList& linhas = db.params().lines();
    // The order of the lines matters to this test: the server is at index 0, user and password at
    // 18 and 19, and the default company at 20, the last.
    ASSERT_EQ(linhas.size(), 21);
    EXPECT_EQ(linhas.front(), QStringLiteral("SERVER NAME=sqlite:") + arquivo);
    EXPECT_EQ(linhas[18], QStringLiteral("USER NAME=estoque"));
    EXPECT_EQ(linhas[19], QStringLiteral("PASSWORD=abc1234"));
    EXPECT_EQ(linhas.back(), QStringLiteral("DEFAULT COMPANY=1"));
}

TEST_F(DataModule, ConexaoPropriaTornaAtualAEmpresaPadrao)
{
    // A missing line, an empty value and a value that is no number all fall back to company 1.
    const struct {
        const char* linha;  // null: no DEFAULT COMPANY line
        int empresa;
    } casos[] = {{"DEFAULT COMPANY=5", 5}, {nullptr, 1}, {"DEFAULT COMPANY=", 1}, {"DEFAULT COMPANY=abc", 1}};
    for (const auto& c : casos) {
        dbe::Database& db = dataModule->Database1;
        // Closing makes the query below connect again with the new parameters. Otherwise, from the
        // second round on, it would use the open connection and see the company of the round
        // before.
        db.close();
        QStringList linhas = {QStringLiteral("SERVER NAME=sqlite:") + arquivo};
        if (c.linha)
            linhas << QString::fromLatin1(c.linha);
        db.setParams(dbe::ParamList(linhas));

        EXPECT_EQ(GetEmpresaAtual(), Variant::fromInteger(c.empresa)) << (c.linha ? c.linha : "-");
        EXPECT_TRUE(db.ownsConnection());
    }
}

TEST_F(DataModule, SetEmpresaMudaAEmpresaDaSessao)
{
    // The 7 must outlast the default company 1 that connecting makes current.
    dataModule->SetEmpresa(7);
    EXPECT_EQ(GetEmpresaAtual(), Variant::fromInteger(7));
}

TEST_F(DataModule, SenhaDoPapelErradaFalhaSemMostrarASenha)
{
    const QByteArray senhaErrada = "SENHAERRADA0000000000000000000";
    // The module exists already but has not connected, so this works because the role password is
    // read on connecting, not on creation.
    qputenv("ORVEK_DATABASE_ROLE_PASSWORD", senhaErrada);
    try {
        GetEmpresaAtual();
        ADD_FAILURE() << "connected with a wrong role password";
    } catch (const core::Error& erro) {
        // Both texts are checked, as either may end up in a log or on screen.
        EXPECT_FALSE(erro.message().contains(QString::fromLatin1(senhaErrada)));
        EXPECT_FALSE(QString::fromUtf8(erro.what()).contains(QString::fromLatin1(senhaErrada)));
    }
    // Restoring the password does not repeat the set-up: the next call uses the connection that is
    // already open, where no company was set, hence 0.
    qputenv("ORVEK_DATABASE_ROLE_PASSWORD", SenhaPapel);
    // The connection stays open; the role came first and its failure stopped the rest.
    EXPECT_EQ(GetEmpresaAtual(), Variant::fromInteger(0));
}

class Traducao : public ::testing::Test {
protected:
    // Replaces the whole translation file. The file is closed when the function returns, so the
    // module created next sees all of it. A failed ASSERT leaves this function but not the test
    // that called it.
    void escreve(const QByteArray& conteudo)
    {
        QFile arquivo(pasta.filePath(QStringLiteral("traducaodevexpress.ini")));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(conteudo);
    }
    QTemporaryDir pasta;
};

TEST_F(Traducao, SemArquivoNadaMuda)
{
    const TDataModule_Library modulo(pasta.path());
    // Without a file the localizer is inactive and text() returns the default passed to it.
    EXPECT_FALSE(modulo.cxLocalizer.active());
    EXPECT_EQ(modulo.cxLocalizer.text(QStringLiteral("cxSFind"), QStringLiteral("Find")),
              QStringLiteral("Find"));
}

TEST_F(Traducao, SegundoIdiomaOuOUltimo)
{
    // With three sections the second wins, so "Localizar" is expected and not "Buscar"; with a
    // single section that one is used. The first case also has a comment line, blank lines and
    // spaces around the equals sign, which the reader must accept.
    const struct {
        QByteArray conteudo;
        const char* esperado;
    } casos[] = {
        {"; traducoes\n[English]\ncxSFind=Find\n\n[Portugu\xC3\xAAs]\ncxSFind = "
         "Localizar\n[Espa\xC3\xB1ol]\ncxSFind=Buscar\n",
         "Localizar"},
        {"[Portugu\xC3\xAAs]\ncxSFind=Procurar\n", "Procurar"},
    };
    for (const auto& c : casos) {
        escreve(c.conteudo);
        const TDataModule_Library modulo(pasta.path());
        EXPECT_TRUE(modulo.cxLocalizer.active());
        EXPECT_EQ(modulo.cxLocalizer.text(QStringLiteral("cxSFind"), QStringLiteral("Find")),
                  QString::fromUtf8(c.esperado));
    }
}

TEST_F(Traducao, ArquivoComErroVaiAoTratamentoEOModuloECriado)
{
    escreve("[English]\nlinha sem igual\n");
    QStringList erros;
    core::Application::instance().setErrorHandler(
        [&erros](QObject*, const core::Error& erro) { erros << erro.message(); });

    const TDataModule_Library modulo(pasta.path());

    // The handler holds a reference to the local list, so it must be removed before the test ends.
    // It is done ahead of the ASSERT, which may return early and would leave the handler behind.
    core::Application::instance().setErrorHandler({});
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros.front().contains(QStringLiteral("linha 2"))) << erros.front().toStdString();
    EXPECT_FALSE(modulo.cxLocalizer.active());
}

}  // namespace

/*
 * Starts and ends the module inside the test process and checks the order in which its global
 * objects are created and destroyed. modulo::inicia() creates them and modulo::encerra() releases
 * them, while each step adds a line to the log in modulo::eventos(). A test notes the log's size
 * first and then compares the text added since. If a QApplication exists at start, the dialogs are
 * created along with the data module; if not, they wait for modulo::sincroniza(), which brings up
 * an application of its own.
 */
#include "ModuloTeste.h"

#include "Ciclo.h"
#include "Eventos.h"
#include "GradeSuite.h"
#include "JanelaAplicacao.h"
#include "Sincronizacao.h"

#include "C_PesquisaGlobal.h"
#include "C_PesquisaGlobal2.h"
#include "C_PesquisaGlobal5.h"
#include "C_PesquisaGlobal5Report.h"
#include "U_Datamodule_Library.h"
#include "U_Erro.h"
#include "core/Application.h"
#include "core/Format.h"

#include <QApplication>
#include <QWidget>

#include <utility>
#include <vector>

namespace {

// marca is an earlier size of the log, so the result is exactly what was appended after it, and
// empty if nothing was.
QByteArray eventosDesde(qsizetype marca)
{
    return modulo::eventos().mid(marca);
}

class Ciclo : public BancoHospedeiro {};

TEST_F(Ciclo, CriaLiberaEmOrdemEFinalizaUmaVezDepoisDoUltimo)
{
    // Set to a different format first, so that the dd/mm/yyyy found afterwards can be credited to
    // inicia().
    core::formatSettings().shortDateFormat = QStringLiteral("yyyy-mm-dd");
    const qsizetype marca = modulo::eventos().size();

    modulo::inicia();
    EXPECT_EQ(core::formatSettings().shortDateFormat, QStringLiteral("dd/mm/yyyy"));
    ASSERT_NE(DataModule_Library, nullptr);
    // The most recently created object is at the end of the owned list.
    EXPECT_EQ(core::Application::instance().owned().back(), DataModule_Library);
    EXPECT_TRUE(modulo::finalizacaoPendente());

    modulo::encerra();
    // The second call must do nothing: the expected log below has a single destroi line and a
    // single dxFinalize.
    modulo::encerra();

    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_FALSE(modulo::finalizacaoPendente());
    EXPECT_EQ(eventosDesde(marca), QByteArray("suite:inicializa\n"
                                              "cria:DataModule_Library\n"
                                              "destroi:DataModule_Library\n"
                                              "suite:dxFinalize\n"));
}

// Creation order with an application present: dialogs first, data module last.
const QByteArray kCriaTodos("cria:F_PesquisaGlobal\n"
                            "cria:F_PesquisaGlobal2\n"
                            "cria:F_PesquisaGlobal5\n"
                            "cria:F_PesquisaGlobal5Report\n"
                            "cria:F_Erro\n"
                            "cria:DataModule_Library\n");
// Release follows the order of creation, not its reverse, and the suite is finalized after the
// last object is gone.
const QByteArray kDestroiTodos("destroi:F_PesquisaGlobal\n"
                               "destroi:F_PesquisaGlobal2\n"
                               "destroi:F_PesquisaGlobal5\n"
                               "destroi:F_PesquisaGlobal5Report\n"
                               "destroi:F_Erro\n"
                               "destroi:DataModule_Library\n"
                               "suite:dxFinalize\n");

TEST_F(Ciclo, ComJanelasNaCargaOsDialogosDePesquisaVemAntesDoDataModule)
{
    // QApplication keeps a reference to argc and the argv pointers for its whole life, so they are
    // static.
    static int argc = 1;
    static char nome[] = "hospedeiro";
    static char* argv[] = {nome, nullptr};
    // Must exist before inicia(), which decides by it whether to create the windows now.
    auto hospedeiro = std::make_unique<QApplication>(argc, argv);
    const qsizetype marca = modulo::eventos().size();

    modulo::inicia();
    ASSERT_NE(F_PesquisaGlobal, nullptr);
    ASSERT_NE(F_PesquisaGlobal2, nullptr);
    ASSERT_NE(F_PesquisaGlobal5, nullptr);
    ASSERT_NE(F_PesquisaGlobal5Report, nullptr);
    EXPECT_FALSE(F_PesquisaGlobal->isVisible()) << "created hidden";
    const auto& donos = core::Application::instance().owned();
    // Guards the unsigned subtractions below. Counting from the end, position 6 is the first
    // dialog, 2 is F_Erro and 1 is the data module, whatever the list held before.
    ASSERT_GE(donos.size(), 6u);
    EXPECT_EQ(donos[donos.size() - 6], F_PesquisaGlobal);
    EXPECT_EQ(donos[donos.size() - 2], F_Erro);
    EXPECT_EQ(donos.back(), DataModule_Library);

    // Each variable is already clear while its object is being destroyed, so nothing that
    // runs during the destruction reaches a half-freed object through it.
    std::vector<std::pair<QString, bool>> limpas;
    // Takes the global by reference, so the lambda reads its value at the moment of destruction. A
    // copied pointer would still hold the old address and the check would fail.
    const auto vigia = [&limpas](auto*& variavel, const char* nome) {
        QObject::connect(variavel, &QObject::destroyed, [&limpas, nome, &variavel] {
            limpas.emplace_back(QString::fromLatin1(nome), variavel == nullptr);
        });
    };
    vigia(F_PesquisaGlobal, "F_PesquisaGlobal");
    vigia(F_PesquisaGlobal2, "F_PesquisaGlobal2");
    vigia(F_PesquisaGlobal5, "F_PesquisaGlobal5");
    vigia(F_PesquisaGlobal5Report, "F_PesquisaGlobal5Report");
    vigia(F_Erro, "F_Erro");
    vigia(DataModule_Library, "DataModule_Library");

    modulo::encerra();
    const std::vector<std::pair<QString, bool>> esperadas = {{"F_PesquisaGlobal", true},
                                                             {"F_PesquisaGlobal2", true},
                                                             {"F_PesquisaGlobal5", true},
                                                             {"F_PesquisaGlobal5Report", true},
                                                             {"F_Erro", true},
                                                             {"DataModule_Library", true}};
    // Compares the order of destruction as well as the cleared variables.
    EXPECT_EQ(limpas, esperadas);
    EXPECT_EQ(F_PesquisaGlobal, nullptr);
    EXPECT_EQ(F_PesquisaGlobal2, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5Report, nullptr);
    EXPECT_EQ(eventosDesde(marca), QByteArray("suite:inicializa\n") + kCriaTodos + kDestroiTodos);
    // The application belongs to the test, not to the module. It goes after the module's windows,
    // because widgets must not outlive it.
    hospedeiro.reset();
}

TEST_F(Ciclo, SemAplicacaoNaCargaAJanelaVemNoDBSync)
{
    // An application left over from another test would make inicia() create the dialogs at once
    // and bypass the case tested here.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    modulo::inicia();
    EXPECT_NE(DataModule_Library, nullptr) << "non-window objects need no application";
    EXPECT_EQ(modulo::janelaAplicacao(), nullptr);

    // Marked after inicia(), so the data module's creation is not part of the text compared below.
    const qsizetype marca = modulo::eventos().size();
    // Creates the application and then the five windows, in the same order as when they are
    // created at start.
    modulo::sincroniza(conexao->handle());
    EXPECT_TRUE(modulo::aplicacaoComJanelas());
    EXPECT_NE(F_PesquisaGlobal5Report, nullptr) << "the lookup dialogs come with the application";
    EXPECT_EQ(eventosDesde(marca),
              QByteArray("cria:F_PesquisaGlobal\ncria:F_PesquisaGlobal2\n"
                         "cria:F_PesquisaGlobal5\ncria:F_PesquisaGlobal5Report\ncria:F_Erro\n"));
    ASSERT_NE(modulo::janelaAplicacao(), nullptr);
    // The application window exists but stays hidden.
    EXPECT_FALSE(modulo::janelaAplicacao()->isVisible());

    modulo::encerra();
    EXPECT_EQ(F_PesquisaGlobal, nullptr);
    EXPECT_EQ(modulo::janelaAplicacao(), nullptr);
    EXPECT_EQ(QCoreApplication::instance(), nullptr) << "the application it created goes with it";
}

}  // namespace

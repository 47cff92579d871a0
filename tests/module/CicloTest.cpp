#include "ModuloTeste.h"

#include "Ciclo.h"
#include "Eventos.h"
#include "GradeSuite.h"
#include "JanelaAplicacao.h"
#include "Sincronizacao.h"

#include "U_Datamodule_Library.h"
#include "core/Application.h"
#include "core/Format.h"

#include <QApplication>
#include <QWidget>

namespace {

QByteArray eventosDesde(qsizetype marca)
{
    return modulo::eventos().mid(marca);
}

class Ciclo : public BancoHospedeiro {};

TEST_F(Ciclo, CriaLiberaEmOrdemEFinalizaUmaVezDepoisDoUltimo)
{
    core::formatSettings().shortDateFormat = QStringLiteral("yyyy-mm-dd");
    const qsizetype marca = modulo::eventos().size();

    modulo::inicia();
    EXPECT_EQ(core::formatSettings().shortDateFormat, QStringLiteral("dd/mm/yyyy"));
    ASSERT_NE(DataModule_Library, nullptr);
    EXPECT_EQ(core::Application::instance().owned().back(), DataModule_Library);
    EXPECT_TRUE(modulo::finalizacaoPendente());

    modulo::encerra();
    modulo::encerra();

    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_FALSE(modulo::finalizacaoPendente());
    EXPECT_EQ(eventosDesde(marca), QByteArray("suite:inicializa\n"
                                              "cria:DataModule_Library\n"
                                              "destroi:DataModule_Library\n"
                                              "suite:dxFinalize\n"));
}

TEST_F(Ciclo, SemAplicacaoNaCargaAJanelaVemNoDBSync)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    modulo::inicia();
    EXPECT_NE(DataModule_Library, nullptr) << "non-window objects need no application";
    EXPECT_EQ(modulo::janelaAplicacao(), nullptr);

    modulo::sincroniza(conexao->handle());
    EXPECT_TRUE(modulo::aplicacaoComJanelas());
    ASSERT_NE(modulo::janelaAplicacao(), nullptr);
    EXPECT_FALSE(modulo::janelaAplicacao()->isVisible());

    modulo::encerra();
    EXPECT_EQ(modulo::janelaAplicacao(), nullptr);
    EXPECT_EQ(QCoreApplication::instance(), nullptr) << "the application it created goes with it";
}

}  // namespace

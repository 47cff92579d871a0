/*
 * Exercises modulo::sincroniza, which hands the host's open database handle and parameter list to
 * the module's global DataModule_Library. A test may leave parameters through conexao, then calls
 * sincroniza with a handle and inspects Database1, the active language or the error window.
 * Failures are covered too: a step that throws part way, and a handle that belongs to another
 * session.
 */
#include "ModuloCarregado.h"

#include "Ciclo.h"
#include "Sincronizacao.h"

#include "U_Datamodule_Library.h"
#include "U_Erro.h"
#include "U_ORVEK.h"
#include "core/Application.h"
#include "core/Errors.h"
#include "dbe/Query.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

// The module loaded into a host that runs a QApplication.
class Sincronizacao : public ModuloCarregado {
protected:
    void SetUp() override
    {
        ModuloCarregado::SetUp();
        // The expected languages after a full call are 1 and 2, so a language that was never set
        // stays visible as 3.
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(3);
    }
    dbe::Database& database1() { return DataModule_Library->Database1; }
    int idioma() { return DataModule_Library->siLangDispatcher_Main.activeLanguage(); }
};

TEST_F(Sincronizacao, ListaDeParametrosEIdiomaSaoOsDoHospedeiro)
{
    // A whole number after LANGUAGE= is taken; a missing, empty or non-numeric value gives
    // language 1.
    const struct {
        QStringList linhas;
        int idioma;
    } casos[] = {
        {{QStringLiteral("LANGUAGE=2"), QStringLiteral("DEFAULT COMPANY=5")}, 2},
        {{QStringLiteral("DEFAULT COMPANY=5")}, 1},
        {{QStringLiteral("LANGUAGE=")}, 1},
        {{QStringLiteral("LANGUAGE=dois")}, 1},
        {{}, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linhas.join(QLatin1Char(';')).toStdString());
        // The previous case left 1 or 2 behind; without this reset a case expecting 1 could pass
        // on the old value.
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(3);
        conexao->deixaParametros(dbe::ParamList(c.linhas));

        modulo::sincroniza(conexao->handle());

        EXPECT_EQ(database1().params().lines(), c.linhas) << "no design-time entry survives";
        EXPECT_EQ(idioma(), c.idioma);
        EXPECT_EQ(linhasDeixadas(*conexao), 0);
    }
}

TEST_F(Sincronizacao, AdotaOHandleSemPrepararASessao)
{
    modulo::sincroniza(conexao->handle());

    EXPECT_EQ(database1().handle(), conexao->handle());
    EXPECT_FALSE(database1().ownsConnection());
    // The set-up of an own connection would have made company 1 current.
    EXPECT_EQ(GetEmpresaAtual(), core::Variant::fromInteger(0));
}

TEST_F(Sincronizacao, ErrosDasJanelasVaoAJanelaDeErroAteOLibExit)
{
    modulo::sincroniza(conexao->handle());
    ASSERT_NE(F_Erro, nullptr);
    QString mostrado;
    // Queued before guard() and run by the event loop that turns while the error window is open.
    // It has to close the window for guard() to return; if the window is not visible, mostrado
    // stays empty and the comparison fails.
    QTimer::singleShot(0, [&mostrado] {
        if (F_Erro->isVisible())
            mostrado = F_Erro->Memo1->toPlainText();
        F_Erro->close();
    });
    QObject janela;
    core::Application::instance().guard(
        &janela, [] { throw core::DatabaseError(QStringLiteral("no such table: x")); });
    EXPECT_EQ(mostrado, QStringLiteral("Objeto do banco de dados não encontrado."));

    modulo::encerra();
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_FALSE(core::Application::instance().hasErrorHandler());
    modulo::inicia();  // the fixture ends the module again
}

// The dialogs Qt draws in the module's windows (print, files, edit menus) speak Portuguese.
TEST_F(Sincronizacao, DialogosDoQtEmPortugues)
{
    modulo::sincroniza(conexao->handle());
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print to File (PDF)"),
              QStringLiteral("Imprimir para arquivo (PDF)"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    EXPECT_EQ(QCoreApplication::translate("QWidgetTextControl", "Select All"),
              QStringLiteral("Selecionar tudo"));
}

TEST_F(Sincronizacao, UmPassoQueFalhaEncerraAChamadaAli)
{
    const QStringList projeto = database1().params().lines();
    conexao->deixaParametros(dbe::ParamList({QStringLiteral("LANGUAGE=2")}));
    // The table is dropped on the host's own connection after the parameters were left there, so
    // sincroniza adopts the handle and then fails on reading the rows.
    dbe::Query q(conexao->database().session(), conexao->database().databaseName());
    q.setText(QStringLiteral("drop table orvek.orvek_session"));
    q.execSql();

    EXPECT_THROW(modulo::sincroniza(conexao->handle()), core::DatabaseError);

    EXPECT_EQ(database1().handle(), conexao->handle()) << "step 5 stays done";
    EXPECT_EQ(database1().params().lines(), projeto);
    // Still the value from SetUp: the exception came before the language was applied.
    EXPECT_EQ(idioma(), 3);
}

TEST_F(Sincronizacao, HandleDeOutraSessaoDeixaOComponenteDesconectado)
{
    // Declared before alheia, so the session outlives the connection that uses it.
    dbe::Session outra(QStringLiteral("Outra"));
    host::ConexaoHospedeira alheia(alvo, config, outra);

    try {
        modulo::sincroniza(alheia.handle());
        ADD_FAILURE() << "adopted a handle of another session";
    } catch (const core::DatabaseError& erro) {
        EXPECT_EQ(erro.message(), QStringLiteral("Database handle owned by a different session"));
    }
    EXPECT_FALSE(database1().connected());
}

}  // namespace

/*
 * Opens the report window through modulo::executaRelatorio() and checks how long it lives and when
 * it is shown. With false, each call leaves another window alive; with true, the clocks of server
 * and computer are compared first, and the window is shown modally and freed on return. The
 * fixture calls modulo::sincroniza() beforehand, because the windows are children of the
 * application window, and a message hook collects texts that would otherwise open a blocking box.
 */
#include "ModuloCarregado.h"

#include "JanelaAplicacao.h"
#include "Lancador.h"
#include "Sincronizacao.h"

#include "U_Relatorio_Movimentacao.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QTimer>
#include <sqlite3.h>

namespace {

TEST(Lancador, ToleranciaDeTresHorasNosDoisSentidos)
{
    const double local = 46000.5;  // values the offsets add to exactly
    // Differences are in days: 0.125 is exactly 3 hours and still accepted, while 0.126 is 86.4
    // seconds more and refused, in either direction.
    struct Caso {
        double diferenca;
        bool abre;
    } casos[] = {{0, true}, {0.125, true}, {-0.125, true}, {0.126, false}, {-0.126, false}, {2, false}};
    for (const Caso& c : casos)
        EXPECT_EQ(modulo::relogiosCompativeis(local + c.diferenca, local), c.abre) << c.diferenca;
}

class Lancamento : public ModuloCarregado {
protected:
    void SetUp() override
    {
        ModuloCarregado::SetUp();
        modulo::sincroniza(conexao->handle());
        // The hook captures this fixture, so TearDown removes it before the fixture is destroyed.
        widgets::setMessageHook([this](widgets::MessageKind, const QString&, const QString& texto) {
            mensagens << texto;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        widgets::setMessageHook({});
        ModuloCarregado::TearDown();
    }
    int janelasVivas() const
    {
        // Searches all descendants and includes hidden windows, so a closed window still counts
        // until it is deleted.
        return modulo::janelaAplicacao()->findChildren<TF_Relatorio_Movimentacao*>().size();
    }

    QStringList mensagens;
};

TEST_F(Lancamento, NaoModalDeixaCadaJanelaVivaEAVariavelNaUltima)
{
    modulo::executaRelatorio(false);
    TF_Relatorio_Movimentacao* primeira = F_Relatorio_Movimentacao;
    modulo::executaRelatorio(false);
    EXPECT_EQ(janelasVivas(), 2);
    // The count of 2 shows that the first window is still alive, so its address cannot have been
    // reused and the comparison is meaningful.
    EXPECT_NE(F_Relatorio_Movimentacao, primeira);
    EXPECT_TRUE(F_Relatorio_Movimentacao->isVisible());
    F_Relatorio_Movimentacao->close();  // closing only hides
    EXPECT_EQ(janelasVivas(), 2);
    EXPECT_TRUE(mensagens.isEmpty());
}

TEST_F(Lancamento, ModalComRelogiosIguaisMostraEDepoisLiberaAJanela)
{
    // The window's creation processes pending events, so wait for the modal window itself.
    bool mostrada = false;
    // executaRelatorio(true) blocks until the window closes, so the closing has to come from a
    // timer served by the modal loop.
    QTimer espera;
    QObject::connect(&espera, &QTimer::timeout, [&] {
        auto* janela = qobject_cast<TF_Relatorio_Movimentacao*>(QApplication::activeModalWidget());
        if (!janela)
            return;
        // Compared before closing, since the global is null once the call returns.
        mostrada = janela == F_Relatorio_Movimentacao;
        // Stopped before close(), so that no later tick acts on the same window.
        espera.stop();
        janela->close();
    });
    espera.start(10);
    modulo::executaRelatorio(true);
    EXPECT_TRUE(mostrada);
    EXPECT_EQ(F_Relatorio_Movimentacao, nullptr);
    EXPECT_EQ(janelasVivas(), 0);
    EXPECT_TRUE(mensagens.isEmpty());
}

// The server's clock as SYSDATE reads it on SQLite, moved to a fixed day far from now.
void atrasaRelogioDoServidor(dbe::Handle* handle)
{
    // The cast is valid for a SQLite connection and no other.
    auto* db = static_cast<sqlite3*>(handle->connection().nativeHandle());
    // Captures nothing, so it converts to the plain function pointer SQLite expects. SQLITE_STATIC
    // is correct because the literal outlives the call.
    const auto fixo = [](sqlite3_context* contexto, int, sqlite3_value**) {
        sqlite3_result_text(contexto, "2001-01-01 00:00:00", -1, SQLITE_STATIC);
    };
    // Replaces the built-in datetime for calls with two arguments on this connection; other
    // connections keep theirs.
    ASSERT_EQ(
        sqlite3_create_function_v2(db, "datetime", 2, SQLITE_UTF8, nullptr, fixo, nullptr, nullptr, nullptr),
        SQLITE_OK);
}

// Counts the report windows that were ever shown.
class Exibicoes : public QObject {
public:
    int vezes = 0;
    // Installed on the application, it sees the events of all objects. It returns false so that
    // each event still reaches its target.
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        if (evento->type() == QEvent::Show && qobject_cast<TF_Relatorio_Movimentacao*>(alvo))
            ++vezes;
        return false;
    }
};

TEST_F(Lancamento, ModalComRelogiosDistantesAvisaELiberaAJanelaSemMostrala)
{
    atrasaRelogioDoServidor(conexao->handle());
    Exibicoes exibicoes;
    aplicacao->installEventFilter(&exibicoes);
    // Returns without a timer to close anything, because the modal loop is not entered.
    modulo::executaRelatorio(true);
    aplicacao->removeEventFilter(&exibicoes);
    EXPECT_EQ(mensagens,
              QStringList{QStringLiteral("Data/hora do servidor é muito diferente do computador local.")});
    // A window shown briefly and then freed would also leave no live window, so showings are
    // counted separately.
    EXPECT_EQ(exibicoes.vezes, 0);
    EXPECT_EQ(janelasVivas(), 0);
    EXPECT_EQ(F_Relatorio_Movimentacao, nullptr);
}

TEST_F(Lancamento, NaoModalNuncaComparaOsRelogios)
{
    // With the same distant clock as above, a comparison would leave its warning in mensagens.
    atrasaRelogioDoServidor(conexao->handle());
    modulo::executaRelatorio(false);
    EXPECT_TRUE(F_Relatorio_Movimentacao->isVisible());
    EXPECT_TRUE(mensagens.isEmpty());
}

}  // namespace

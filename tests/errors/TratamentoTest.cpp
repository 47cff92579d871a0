// The application's handling of unhandled errors around the error window: errors that
// arrive while it runs, and failures of the window itself.

#include "core/Application.h"
#include "core/Errors.h"

#include <QObject>
#include <gtest/gtest.h>

namespace {

// Records in caixa what reaches the default handler, the last resort when no error handler is set
// or the handler itself fails.
class Tratamento : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::Application::instance().setDefaultErrorHandler(
            [this](QObject*, const core::Error& e) { caixa << e.message(); });
    }
    // The application object outlives each test while the handlers capture the fixture or a test's
    // local variables, so both must be cleared here.
    void TearDown() override
    {
        core::Application::instance().setErrorHandler({});
        core::Application::instance().setDefaultErrorHandler({});
    }
    // Throws inside guard, which catches the error and passes it to the handlers; the caller
    // simply continues afterwards.
    static void falha(const QString& texto)
    {
        core::Application::instance().guard(nullptr, [&texto] { throw core::Error(texto); });
    }

    QStringList caixa;
};

// B and C are raised while A is being handled. They must wait until "fim A" and then run one after
// the other, all before the outer call returns.
TEST_F(Tratamento, ErrosDuranteOTratamentoEsperamEmOrdem)
{
    QStringList tratados;
    core::Application::instance().setErrorHandler([&tratados](QObject*, const core::Error& e) {
        tratados << QStringLiteral("inicio ") + e.message();
        if (e.message() == QLatin1String("A")) {
            falha(QStringLiteral("B"));  // e.g. a timer of a window behind the error window
            falha(QStringLiteral("C"));
        }
        tratados << QStringLiteral("fim ") + e.message();
    });

    falha(QStringLiteral("A"));

    EXPECT_EQ(tratados,
              (QStringList{QStringLiteral("inicio A"), QStringLiteral("fim A"), QStringLiteral("inicio B"),
                           QStringLiteral("fim B"), QStringLiteral("inicio C"), QStringLiteral("fim C")}));
    EXPECT_TRUE(caixa.isEmpty());
}

// When the handler fails, the box shows the original text, a line break and the failure's text. In
// the second call both texts are equal, so it appears only once.
TEST_F(Tratamento, FalhaDoTratamentoVaiACaixaComOTextoBruto)
{
    core::Application::instance().setErrorHandler([](QObject*, const core::Error&) {
        throw core::DatabaseError(QStringLiteral("server closed the connection"));
    });

    falha(QStringLiteral("ORA-00001: bruto"));
    falha(QStringLiteral("server closed the connection"));

    EXPECT_EQ(caixa, (QStringList{QStringLiteral("ORA-00001: bruto\nserver closed the connection"),
                                  QStringLiteral("server closed the connection")}));
    // Still handling errors afterwards.
    QStringList tratados;
    core::Application::instance().setErrorHandler(
        [&tratados](QObject*, const core::Error& e) { tratados << e.message(); });
    // If the failed handling had left the application marked as busy, this error would wait and
    // never reach the new handler.
    falha(QStringLiteral("depois"));
    EXPECT_EQ(tratados, QStringList{QStringLiteral("depois")});
}

// A quiet abort inside the handler drops both errors: neither the abort nor the original "x"
// reaches the box.
TEST_F(Tratamento, AbortoSilenciosoDoTratamentoNaoMostraNada)
{
    core::Application::instance().setErrorHandler([](QObject*, const core::Error&) { core::quietAbort(); });
    falha(QStringLiteral("x"));
    EXPECT_TRUE(caixa.isEmpty());
}

}  // namespace

// The error window: the server's wording, the technical copy, the accounting branch.

#include "BancoErros.h"

#include "ModalHelper.h"
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "core/Errors.h"
#include "widgets/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

namespace {

using support::ModalHelper;

class Erro : public BancoErros {
protected:
    // Raises the error in a window event and, when the error window shows it, reads what
    // it shows, copies its technical information and closes it with Enter.
    void mostra(const QString& texto)
    {
        ModalHelper fecha(
            [this](QWidget* janela) {
                exibido = F_Erro->Memo1->toPlainText();
                F_Erro->Copiarinformaestcnicas1->trigger();
                janela->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(janela));
                QTest::keyClick(janela, Qt::Key_Return);
            },
            ModalHelper::ofClass("TF_Erro"));
        erroNoEvento(texto);
        ASSERT_TRUE(fecha.fired()) << "the error window was not shown";
        EXPECT_FALSE(F_Erro->isVisible()) << "Enter closes it";
    }

    QString exibido;
};

TEST_P(Erro, MensagemDoServidorEmDuasLinhasECopiaTecnica)
{
    const QString bruto = QStringLiteral("ORA-99999: falha inesperada\nlinha técnica");
    mostra(bruto);

    EXPECT_EQ(exibido, QStringLiteral("Ocorreu um erro no banco de dados.\nORA-99999: falha inesperada"));
    EXPECT_EQ(F_Erro->Memo1->document()->blockCount(), 2);
    EXPECT_EQ(widgets::clipboardText(),
              QStringLiteral("****** Mensagem Exibida ******\r\n"
                             "Ocorreu um erro no banco de dados.\r\nORA-99999: falha inesperada\r\n"
                             "\r\n"
                             "****** Mensagem Técnica ******\r\n")
                  + bruto + QStringLiteral("\r\n"));
    EXPECT_TRUE(caixas.isEmpty());
}

TEST_P(Erro, MensagemNulaDoServidorDaCabecalhosEDuasLinhasVazias)
{
    // A known text whose message is null on the server.
    if (QLatin1String(GetParam()) == QLatin1String("postgresql")) {
        carga(QStringLiteral(
            "CREATE OR REPLACE FUNCTION orvek.pkg_erro__mensagem_erro(p_erro text) RETURNS text"
            " LANGUAGE sql AS 'SELECT NULL::text'"));
    } else {
        carga(QStringLiteral("DROP TABLE orvek.erro_padrao"));
        carga(QStringLiteral("CREATE TABLE orvek.erro_padrao (ordem integer, padrao text, mensagem text)"));
        carga(QStringLiteral("INSERT INTO orvek.erro_padrao VALUES (1, 'sem mensagem', NULL)"));
    }
    mostra(QStringLiteral("erro sem mensagem"));

    EXPECT_EQ(exibido, QString());
    EXPECT_EQ(widgets::clipboardText(),
              QStringLiteral("****** Mensagem Exibida ******\r\n\r\n\r\n"
                             "****** Mensagem Técnica ******\r\nerro sem mensagem\r\n"));
}

TEST_P(Erro, ConhecidoPeloServidorNasPalavrasDoUsuario)
{
    mostra(QStringLiteral("ERROR: role not enabled: invalid password for role 'ORVEK_USER'"));
    EXPECT_EQ(exibido, QStringLiteral("Não foi possível habilitar a função de acesso do sistema."));
}

TEST_P(Erro, MarcaContabilSoEmMaiusculas)
{
    // In lower case it is an ordinary error: the error window shows it.
    mostra(QStringLiteral("ORA-20001: ctb_online falhou"));

    // Anywhere in the text, the accounting branch: no error window, no inconsistency
    // recorded, so no list either.
    bool algumaJanela = false;
    ModalHelper nenhuma([&algumaJanela](QWidget* janela) {
        algumaJanela = true;
        janela->close();
    });
    erroNoEvento(QStringLiteral("ORA-20001: falha na contabilização CTB_ONLINE\nmais"));
    QTest::qWait(50);
    EXPECT_FALSE(algumaJanela);
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(QLatin1Char('|')).toStdString();
}

// Another error while the error window is shown waits for it and is shown after it,
// without entering the window again.
TEST_P(Erro, SegundoErroEsperaAJanelaFechar)
{
    QStringList mostrados;
    int abertas = 0;
    ModalHelper primeira(
        [&](QWidget* janela) {
            ++abertas;
            mostrados << F_Erro->Memo1->toPlainText();
            erroNoEvento(QStringLiteral("ERROR: role not enabled"));
            EXPECT_EQ(F_Erro->Memo1->toPlainText(), mostrados.last()) << "not entered again";
            ModalHelper* segunda = new ModalHelper(
                [&](QWidget* outra) {
                    ++abertas;
                    mostrados << F_Erro->Memo1->toPlainText();
                    outra->close();
                },
                ModalHelper::ofClass("TF_Erro"));
            segunda->setParent(F_Erro);
            janela->close();
        },
        ModalHelper::ofClass("TF_Erro"));
    erroNoEvento(QStringLiteral("primeiro"));

    EXPECT_EQ(abertas, 2);
    EXPECT_EQ(mostrados,
              (QStringList{QStringLiteral("Ocorreu um erro no banco de dados.\nprimeiro"),
                           QStringLiteral("Não foi possível habilitar a função de acesso do sistema.")}));
}

// When the translation itself fails the user still sees the raw text, in the platform's
// box, and the application carries on.
TEST_P(Erro, TraducaoQueFalhaMostraOTextoBrutoNaCaixa)
{
    carga(QStringLiteral("DROP TABLE orvek.erro_padrao"));
    bool janela = false;
    ModalHelper nenhuma([&janela](QWidget* w) {
        janela = true;
        w->close();
    });

    erroNoEvento(QStringLiteral("ORA-00942: a tabela não existe"));
    QTest::qWait(50);

    EXPECT_FALSE(janela);
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas[0].startsWith(QStringLiteral("ORA-00942: a tabela não existe\n")))
        << caixas[0].toStdString();
    EXPECT_GT(caixas[0].size(), QStringLiteral("ORA-00942: a tabela não existe\n").size())
        << "followed by the failure of the translation";
}

ORVEK_NOS_DOIS_BANCOS(Erro);

}  // namespace

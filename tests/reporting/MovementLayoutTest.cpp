// The movement report laid out over the demo database: with the names the demo makes,
// and again with every name three times as long, no text leaves its box or the margins
// and none covers another.

#include "Model.h"
#include "SqliteWriter.h"
#include "U_Datamodule_Library.h"
#include "U_Relatorio_Movimentacao.h"

#include "core/Application.h"
#include "core/Format.h"
#include "dbe/Database.h"
#include "dbe/Query.h"
#include "dbe/Session.h"
#include "reporting/LayoutCheck.h"
#include "server_sqlite/SqliteServer.h"
#include "widgets/DateEdit.h"
#include "widgets/MessageBox.h"

#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Both createSqliteDatabase and the ORVEK_DATABASE_ROLE_PASSWORD variable get this value; the two
// must agree, since the data module opens the database made with it.
constexpr const char* kSenhaPapel = "PAPELDOLEIAUTE0123456789ABCDEF";

// Each test gets its own folder, database and data module. Message boxes and errors that reach the
// application end up in problemas, which imprimeEConfere expects to stay empty.
class LeiauteDoRelatorio : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        const QString arquivo = pasta.filePath(QStringLiteral("demo.db"));
        orvek::server::registerSqliteServer();
        orvek::server::createSqliteDatabase(arquivo, QString::fromLatin1(kSenhaPapel));
        {
            // The block destroys the writer before the data module is made over the same file.
            orvek::demo::SqliteWriter escritor(arquivo);
            orvek::demo::Model({.seed = 3, .movements = 4000}).write(escritor);
        }
        banco = QStringLiteral("sqlite:") + arquivo;
        // Nothing here creates this file, which leaves the two variables below to name the server
        // and the role password.
        qputenv("ORVEK_CONFIG", pasta.filePath(QStringLiteral("ausente.conf")).toUtf8());
        qputenv("ORVEK_DATABASE_SERVER", banco.toUtf8());
        qputenv("ORVEK_DATABASE_ROLE_PASSWORD", kSenhaPapel);
        // The whole settings object is replaced first, so the date format has to be set after it
        // or it would be overwritten.
        core::formatSettings() = core::FormatSettings::brazilian();
        core::formatSettings().shortDateFormat = QStringLiteral("dd/mm/yyyy");
        dataModule = std::make_unique<TDataModule_Library>(pasta.path());
        DataModule_Library = dataModule.get();
        // A real box would wait for a click that never comes. The hook records its text and
        // answers Ok, so the run goes on and the test can report it.
        widgets::setMessageHook([this](widgets::MessageKind, const QString&, const QString& texto) {
            problemas << texto;
            return QMessageBox::Ok;
        });
        core::Application::instance().setErrorHandler(
            [this](QObject*, const core::Error& erro) { problemas << erro.message(); });
    }

    void TearDown() override
    {
        // Both handlers capture this fixture, so they are cleared before it goes; a later message
        // would otherwise write to a destroyed list. The global pointer is nulled before its
        // object is destroyed for the same reason.
        widgets::setMessageHook({});
        core::Application::instance().setErrorHandler({});
        DataModule_Library = nullptr;
        dataModule.reset();
    }

    // Every name the report prints, three times over.
    void alongaNomes()
    {
        // Uses a session and connection of its own, under the name Nomes, to the same file the
        // data module reads.
        dbe::Session sessao(QStringLiteral("nomes"));
        dbe::Database conexao(sessao);
        conexao.setDatabaseName(QStringLiteral("Nomes"));
        conexao.setParams(dbe::ParamList({QStringLiteral("SERVER NAME=") + banco}));
        // SQL evaluates the right side with the old values, so "AB" becomes "AB AB AB": a name of
        // n characters grows to 3n + 2. A NULL stays NULL, and a second call would lengthen the
        // names again.
        const char* const comandos[] = {
            "UPDATE ORVEK_MAT.MATERIAL SET NOME = NOME || ' ' || NOME || ' ' || NOME",
            "UPDATE ORVEK_MAT.ALMOXARIFADO SET NOME = NOME || ' ' || NOME || ' ' || NOME,"
            " DESCRICAO = DESCRICAO || ' ' || DESCRICAO || ' ' || DESCRICAO",
            "UPDATE ORVEK_MAT.FORNECEDOR SET RAZAO_SOCIAL = RAZAO_SOCIAL || ' ' || RAZAO_SOCIAL || ' ' || "
            "RAZAO_SOCIAL",
            "UPDATE ORVEK_FIN.CLIENTE SET RAZAO_SOCIAL = RAZAO_SOCIAL || ' ' || RAZAO_SOCIAL || ' ' || "
            "RAZAO_SOCIAL",
            "UPDATE ORVEK_GER.OBJETO_CUSTO SET DESCRICAO = DESCRICAO || ' ' || DESCRICAO || ' ' || DESCRICAO",
            "UPDATE ORVEK_MAT.TIPO_MOVIMENTACAO SET DESCRICAO = DESCRICAO || ' ' || DESCRICAO || ' ' || "
            "DESCRICAO",
        };
        for (const char* sql : comandos) {
            dbe::Query q(sessao, QStringLiteral("Nomes"));
            q.setText(QString::fromUtf8(sql));
            q.execSql();
        }
    }

    struct Conferencia {
        int paginas = 0;
        QStringList falhas;    // of every page
        bool cortado = false;  // some name had to be cut
    };

    // The report of the whole demo period, printed as the user prints it, its pages checked.
    Conferencia imprimeEConfere()
    {
        // The window is new on each call. The PDF from the click is not read back: the checks run
        // on a document generated from the window's report after the click.
        TF_Relatorio_Movimentacao janela;
        janela.show();
        janela.Edit_Data_Inicial->setDate(core::DateTime::fromDate(2024, 1, 1));
        janela.Edit_Data_Final->setDate(core::DateTime::fromDate(2025, 12, 31));
        janela.arquivoPdf = pasta.filePath(QStringLiteral("relatorio.pdf"));
        janela.B_Imprime->click();
        // problemas is not emptied between calls, so a message from the first run would fail the
        // second as well.
        EXPECT_EQ(problemas, QStringList());
        const reporting::Document documento = reporting::generate(janela.ppReport1);
        Conferencia c{documento.pageCount(), reporting::layoutFaults(documento, janela.ppReport1.margins)};
        // A text ending in an ellipsis counts as cut, and one such text on any page is enough.
        for (int i = 0; i < documento.pageCount(); ++i)
            for (const reporting::Primitive& p : documento.page(i).items)
                if (const auto* t = std::get_if<reporting::TextItem>(&p))
                    c.cortado = c.cortado || t->text.endsWith(QStringLiteral("…"));
        return c;
    }

    // Members are destroyed in reverse order, so the folder outlives the data module whose
    // database it holds.
    QTemporaryDir pasta;
    QString banco;
    QStringList problemas;
    std::unique_ptr<TDataModule_Library> dataModule;
};

TEST_F(LeiauteDoRelatorio, NenhumTextoSaiDaSuaCaixaNemDaMargemNemCobreOutro)
{
    const Conferencia comoGerado = imprimeEConfere();
    EXPECT_GT(comoGerado.paginas, 9);  // page numbers of two digits
    EXPECT_EQ(comoGerado.falhas, QStringList());
    EXPECT_FALSE(comoGerado.cortado);  // the demo's own names fit their boxes

    // The longer names must really overflow: without the check that some were cut, an empty list
    // of faults could come from names that still fitted.
    alongaNomes();
    const Conferencia longos = imprimeEConfere();
    EXPECT_EQ(longos.falhas, QStringList());
    EXPECT_TRUE(longos.cortado);
}

}  // namespace

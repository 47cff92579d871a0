#pragma once

#include "PgTestDatabase.h"
#include "U_Datamodule_Library.h"
#include "U_Relatorio_Movimentacao.h"

#include "reporting/Page.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

// Readable texts in assertion messages.
inline void PrintTo(const QString& texto, std::ostream* os)
{
    *os << '"' << texto.toStdString() << '"';
}

// The movement report over a small stock ledger whose figures were worked out by hand
// (see BancoRelatorio.cpp), on the backend the test is given: "sqlite" or "postgresql".
// The module reaches it through the data module's "Data_Base", configured by the
// settings as in production.
class BancoRelatorio : public ::testing::TestWithParam<const char*> {
protected:
    static constexpr const char* SenhaPapel = "PAPELDORELATORIO0123456789ABC";

    void SetUp() override;
    void TearDown() override;

    // A shown report window with the period 01/01/2024 to 31/01/2024.
    std::unique_ptr<TF_Relatorio_Movimentacao> novaJanela();
    // Presses Print as the user does; the report goes to a PDF in the test's folder and
    // Q_Relatorio stays open. Fails the test when the run showed a message or an error.
    void imprime(TF_Relatorio_Movimentacao& janela);
    // Lays the open report out again, as the print did, for the page model.
    static reporting::Document paginas(TF_Relatorio_Movimentacao& janela);
    // Runs Q_Relatorio again, positioned on its first row (the printing read it to the end).
    static dbe::Query& releQuery(TF_Relatorio_Movimentacao& janela);
    // SEQUENCIAL_MATERIAL of the listed rows, in order.
    static std::vector<int> sequenciais(TF_Relatorio_Movimentacao& janela);
    // The numbers stored under value-list key 1.
    static std::vector<int> chave1();

    QTemporaryDir pasta;
    QString pdf;
    QStringList mensagens;
    QStringList erros;

private:
    void criaBanco(const QString& alvo);

    std::unique_ptr<orvek::pgtest::PgTestDatabase> pg;
    std::unique_ptr<TDataModule_Library> dataModule;
};

// The text pdftotext reads from a PDF, its layout kept; the print date and time masked,
// as two runs differ in them.
QString textoDoPdf(const QString& arquivo);

// The texts of a page, in display-list order.
std::vector<const reporting::TextItem*> textos(const reporting::Page& pagina);
// Every page of the document, read back.
std::vector<reporting::Page> paginasDe(const reporting::Document& documento);

// Both backends; PostgreSQL runs only with a test cluster (ORVEK_TEST_PG).
#define ORVEK_NOS_DOIS_BANCOS(Suite) \
    INSTANTIATE_TEST_SUITE_P(Bancos, Suite, ::testing::Values("sqlite", "postgresql"), \
                             [](const auto& info) { return std::string(info.param); })

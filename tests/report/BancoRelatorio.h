#pragma once

#include "BancoEstoque.h"
#include "U_Relatorio_Movimentacao.h"

#include "reporting/Page.h"
#include "widgets/Progress.h"

#include <QStringList>
#include <memory>
#include <vector>

// The movement report over a small stock ledger whose figures were worked out by hand
// (see BancoRelatorio.cpp), on the backend the test is given: "sqlite" or "postgresql".
class BancoRelatorio : public BancoEstoque {
protected:
    BancoRelatorio();

    void SetUp() override;
    void TearDown() override;

    // A shown report window with the period 01/01/2024 to 31/01/2024.
    std::unique_ptr<TF_Relatorio_Movimentacao> novaJanela();
    // Presses Print as the user does; the report goes to a PDF in the test's folder and
    // Q_Relatorio stays open. Fails the test when the run showed a message or an error.
    void imprime(TF_Relatorio_Movimentacao& janela);
    // Lays the open report out again, as the print did, for the page model.
    static reporting::Document paginas(TF_Relatorio_Movimentacao& janela);
    // The report's rows again, with their computed figures, from the first (the printing
    // read them to the end).
    static LinhasMovimentacao& releLinhas(TF_Relatorio_Movimentacao& janela);
    // SEQUENCIAL_MATERIAL of the listed rows, in order.
    static std::vector<int> sequenciais(TF_Relatorio_Movimentacao& janela);
    // The numbers stored under value-list key 1.
    static std::vector<int> chave1();

    QString pdf;
    QStringList mensagens;
    QStringList erros;
};

// A shown report window (novaJanela) whose progress boxes show at once, for tests that
// act on them; the delay is restored afterwards.
class JanelaComCaixaImediata : public BancoRelatorio {
protected:
    void SetUp() override
    {
        BancoRelatorio::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        widgets::Progress::setDelay(std::chrono::milliseconds(0));
        janela = novaJanela();
    }
    void TearDown() override
    {
        widgets::Progress::setDelay(atraso);
        janela.reset();
        BancoRelatorio::TearDown();
    }

    const std::chrono::milliseconds atraso = widgets::Progress::delay();
    std::unique_ptr<TF_Relatorio_Movimentacao> janela;
};

// The text pdftotext reads from a PDF, its layout kept; the print date and time masked,
// as two runs differ in them.
QString textoDoPdf(const QString& arquivo);

// The texts of a page, in display-list order.
std::vector<const reporting::TextItem*> textos(const reporting::Page& pagina);
// Every page of the document, read back.
std::vector<reporting::Page> paginasDe(const reporting::Document& documento);

#pragma once

#include "C_Form5.h"

#include "dbe/Query.h"
#include "reporting/QueryCursor.h"
#include "reporting/Report.h"

#include <QString>

class QFrame;
class QLabel;
class QToolButton;

namespace widgets {
class DataGrid;
class QueryModel;
}  // namespace widgets

namespace reporting {
class Label;
}

// "Inconsistências Contábeis": the accounting inconsistencies the server has just
// recorded, in a grid with their count, printable as a one-level list. Nothing here
// writes to the database.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    // Opens the list; a failure to open it fails the creation.
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    // The list, ordered by date and then kind; the grid and the report read it.
    dbe::Query Q_Inconsistencia;
    QFrame* ToolButton1 = nullptr;  // the divider after "&Sair"
    QToolButton* B_Imprime = nullptr;
    reporting::QueryCursor Q_Relatorio{Q_Inconsistencia};
    reporting::Report Relatorio;
    reporting::Label* pplbEmpresa = nullptr;
    reporting::Label* pplbPeriodo = nullptr;
    widgets::DataGrid* cxGrid1 = nullptr;

    // Printed in the report header: the current company's name and the period.
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    // Fills the two header texts from the server. A failure goes to the application's
    // error handling; the window is created all the same.
    void FormCreate(QObject* sender);
    void B_ImprimeClick(QObject* sender);
    void RelatorioBeforePrint();

    // The grid's footer under its first column: "Total:" and the row count.
    QString rodape() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void criaGrade();
    void montaRelatorio();
    void mostraLista();

    widgets::QueryModel* modelo_ = nullptr;
    QLabel* rodape_ = nullptr;
};

#pragma once

#include "C_Print_Form.h"

#include "dbe/Query.h"
#include "reporting/QueryCursor.h"
#include "reporting/Report.h"

#include <QString>
#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;

namespace widgets {
class CodeEdit;
class DateEdit;
}

namespace reporting {
class Image;
class Label;
class Shape;
}

// The "Relatório de Movimentação": the criteria window, its report statement and the
// report design. Codes are validated as the user leaves them; the chosen groups travel to
// the server under value-list key 1.
class TF_Relatorio_Movimentacao : public TF_Print_Form {
    Q_OBJECT
public:
    explicit TF_Relatorio_Movimentacao(QWidget* parent = nullptr);
    ~TF_Relatorio_Movimentacao() override;

    // Criteria.
    QLabel* Label1 = nullptr;
    widgets::DateEdit* Edit_Data_Inicial = nullptr;
    QLabel* Label2 = nullptr;
    widgets::DateEdit* Edit_Data_Final = nullptr;
    QLabel* Label3 = nullptr;
    widgets::CodeEdit* Edit_Material = nullptr;
    QToolButton* b_material = nullptr;
    QLabel* Label_Material = nullptr;
    QLabel* Label5 = nullptr;
    widgets::CodeEdit* Edit_Almoxarifado = nullptr;
    QToolButton* b_Almoxarifado = nullptr;
    QLabel* Label_Almoxarifado = nullptr;
    QLabel* Label8 = nullptr;
    widgets::CodeEdit* Edit_Familia = nullptr;
    QToolButton* b_familia = nullptr;
    QLabel* Label_Familia = nullptr;
    QLabel* Label6 = nullptr;
    QPlainTextEdit* MemoGrupo = nullptr;
    QToolButton* b_grupo = nullptr;
    QLabel* Label_Grupo = nullptr;
    QLabel* Label7 = nullptr;
    QRadioButton* RB_Todos = nullptr;
    QRadioButton* RB_Entradas = nullptr;
    QRadioButton* RB_Saidas = nullptr;
    QCheckBox* ckbCustoMedio = nullptr;

    // 1 while no group is chosen, 0 once at least one is (set by gruposSelecionados).
    int vlistarTodosGrupos = 1;
    // Shading phase of the detail rows: every second row is shaded.
    int x = 1;

    // The report statement and the report that walks it.
    dbe::Query Q_Relatorio;
    reporting::QueryCursor ppBDEPipeline1{Q_Relatorio};
    reporting::Report ppReport1;
    // The per-material summary's statements, kept prepared between groups.
    dbe::Query Q_Saldo_Anterior;
    dbe::Query Q_Saldo_Atual;
    dbe::Query Q_Entradas;
    dbe::Query Q_Saidas;

    // Report elements the window's handlers change.
    reporting::Image* ppImage2 = nullptr;
    int ppImage2Tag = 0;  // 1 once the logo has been loaded
    reporting::Label* ppLabelPeriodo = nullptr;
    reporting::Label* ppLabelMaterial = nullptr;
    reporting::Label* ppLabelAlmox = nullptr;
    reporting::Label* ppLabelFamilia = nullptr;
    reporting::Label* ppLabelGrupo = nullptr;
    reporting::Shape* ppShape1 = nullptr;
    reporting::Shape* ppShape2 = nullptr;
    reporting::Label* ppLabel23 = nullptr;  // previous balance, quantity
    reporting::Label* ppLabel24 = nullptr;  // entries, quantity
    reporting::Label* ppLabel25 = nullptr;  // exits, quantity
    reporting::Label* ppLabel26 = nullptr;  // current balance, quantity
    reporting::Label* ppLabel27 = nullptr;  // previous balance, value
    reporting::Label* ppLabel28 = nullptr;  // entries, value
    reporting::Label* ppLabel29 = nullptr;  // exits, value
    reporting::Label* ppLabel30 = nullptr;  // current balance, value

    // Where Print sends the report: the printer (with its dialog) unless a PDF file is
    // named, as the command line does.
    QString arquivoPdf;
    // Told the page number as each page is laid out.
    std::function<void(int pagina)> progresso;

    void FormShow(QObject* sender) override;
    void Edit_MaterialExit();
    void Edit_FamiliaExit();
    void Edit_AlmoxarifadoExit();
    void MemoGrupoExit();
    QString gruposSelecionados();
    void Imprime_Visualiza(QObject* sender);
    void B_VisualizaClick(QObject* sender) override;
    void B_ImprimeClick(QObject* sender) override;

    void Q_RelatorioBeforeOpen(dbe::Query& sender);
    void ppReport1BeforePrint();
    void ppDetailBand1BeforePrint();
    void ppDetailBand1AfterPrint();
    void ppGroupFooterBand2BeforePrint();

private:
    void criaControles();
    void montaRelatorio();
    void preparaResumo();
    void periodoDoResumo();
    void visualiza();
    void imprime();
};

extern TF_Relatorio_Movimentacao* F_Relatorio_Movimentacao;

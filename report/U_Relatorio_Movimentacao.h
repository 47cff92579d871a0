#pragma once

#include "C_Print_Form.h"

#include "Relatorio_Movimentacao.h"

#include <QString>
#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPrinter;
class QRadioButton;
class QToolButton;

namespace widgets {
class CodeEdit;
class DateEdit;
class Progress;
}  // namespace widgets

// The "Relatório de Movimentação" criteria window: codes are validated as the user leaves
// them, the chosen groups travel to the server under value-list key 1, and Preview or
// Print run the report with the criteria the controls hold.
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

    // The report the window fills and shows; it runs without the window as well.
    RelatorioMovimentacao Relatorio;
    // The report's state under the window's names.
    int& vlistarTodosGrupos = Relatorio.vlistarTodosGrupos;  // set by gruposSelecionados
    int& x = Relatorio.x;                                    // shading phase of the rows
    dbe::Query& Q_Relatorio = Relatorio.Q_Relatorio;
    reporting::Report& ppReport1 = Relatorio.ppReport1;

    // Where Print sends the report: the printer (its dialog first) unless a file is named.
    QString arquivoPdf;
    // Told the page number as each page is laid out.
    std::function<void(int pagina)> progresso;

    // The criteria as the controls hold them.
    CriteriosMovimentacao criterios() const;

    void FormShow(QObject* sender) override;
    // Lookups: each fills its field from a lookup dialog and validates it as on exit.
    void b_materialClick();
    void b_familiaClick();
    void b_AlmoxarifadoClick();
    void b_grupoClick();
    // F3 (key code 114) in a code field or the group list clicks its lookup button.
    void Edit_MaterialKeyDown(QObject* sender, int& key);
    void Edit_FamiliaKeyDown(QObject* sender, int& key);
    void Edit_AlmoxarifadoKeyDown(QObject* sender, int& key);
    void MemoGrupoKeyDown(QObject* sender, int& key);
    void Edit_MaterialExit();
    void Edit_FamiliaExit();
    void Edit_AlmoxarifadoExit();
    void MemoGrupoExit();
    QString gruposSelecionados();
    void Imprime_Visualiza(QObject* sender);
    void B_VisualizaClick(QObject* sender) override;
    void B_ImprimeClick(QObject* sender) override;

private:
    void criaControles();
    // Empties the name label, shows the refusal and ends the user's action.
    [[noreturn]] void recusa(QLabel* label, const CriterioInvalido& erro);
    void ligaPesquisas();
    void visualiza(widgets::Progress& andamento);
    void imprime(QPrinter* impressora, widgets::Progress& andamento);
};

extern TF_Relatorio_Movimentacao* F_Relatorio_Movimentacao;

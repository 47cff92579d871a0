#pragma once

#include "C_PesquisaMarcada.h"

#include <optional>

class QCheckBox;

// The search settings of TF_PesquisaGlobal5Report; LimparParametros resets them to the
// values given here, so every caller starts from them and sets only what differs.
struct TParametrosPesquisa {
    QString Sql;                   // the caller's complete SELECT
    int ResultField = 1;           // 1-based among the columns other than SEL
    int DefaultField = 2;          // 1-based entry of the column box at opening
    int DefaultOperator = 3;       // 1-based entry of the operator box ("Contendo")
    QString nomeCampoAtivo;        // the active-flag column, upper case; empty: look for ATIVO
    pgStyle Style = pgWordSearch;  // not read: the search panel is always shown
    bool utilizaMultiplasSelecao = false;
};

// The lookup that returns a list: single choice, or marks in a check-box column bound to
// the statement's first column SEL. With an active-flag column, the boxes "Ativos" and
// "Inativos" restrict the list and inactive rows are drawn in red. Marks live in the
// statement's client-side rows only and go with every new search.
class TF_PesquisaGlobal5Report : public TF_PesquisaMarcada {
    Q_OBJECT
public:
    static constexpr int grdColunSelecionado = 0;  // grid column of the check box
    static constexpr int grdAtivo = 10;            // hidden grid column of the active flag
    static constexpr int kColunasGrade = 11;

    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);

    TParametrosPesquisa parametrosPesquisa;
    widgets::DataGrid* cxGrid1 = nullptr;  // the grid (DBGrid1)

    QToolButton* B_Localiza = nullptr;
    QFrame* pnlAtivo = nullptr;
    QCheckBox* chkAtivos = nullptr;
    QCheckBox* chkInativos = nullptr;
    QFrame* pnlMultiplasSelecao = nullptr;
    QToolButton* b_SelecionarTodos = nullptr;
    QToolButton* b_DesmarcarTodos = nullptr;
    QToolButton* b_InverterSelecao = nullptr;

    // The chosen texts; none when the user cancels or the statement fails before the
    // window is shown.
    std::optional<QStringList> Open();
    void LimparParametros();
    void MontarConsulta();

    void FormShow();
    void B_LocalizaClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void pesquisa() override { B_LocalizaClick(); }

    void done(int result) override;  // FormCloseQuery: any result but OK resets the settings

protected:
    void showEvent(QShowEvent* event) override;
    void DBGrid1DblClick() override;

private:
    void preparaGrade();
    QStringList resultado();
    QColor corDaLinha(int registro) const;
    int campoSel() const;
    // Sets SEL of every row, in the grid's order, to what novo gives for its mark.
    void marcaTodos(const std::function<int(int marca)>& novo);
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;

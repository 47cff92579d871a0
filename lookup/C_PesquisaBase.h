#pragma once

#include "C_Global_Form5.h"

#include "core/Variant.h"
#include "dbe/Query.h"

class QAction;
class QFrame;
class QLineEdit;
class QMenu;
class QToolButton;

namespace widgets {
class DataGrid;
class QueryModel;
}  // namespace widgets

// What the lookup dialogs share: the caption "Pesquisa ", the white toolbar with OK,
// Cancel and the hidden table button, the search panel above a read-only grid over the
// dialog's statement, and the pop-up menus whose keys form the keyboard interface. The
// grid's current row is the statement's current row.
class TF_PesquisaBase : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_PesquisaBase(QWidget* parent = nullptr);
    ~TF_PesquisaBase() override;

    dbe::Query Query;  // on "Data_Base"
    widgets::QueryModel* modelo = nullptr;
    widgets::DataGrid* DBGrid1 = nullptr;

    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QToolButton* B_Tabela = nullptr;  // hidden, no action
    QFrame* Panel1 = nullptr;         // the search panel
    QLineEdit* Word_Search = nullptr;

    QMenu* PopupMenu1 = nullptr;
    QAction* Pesquisar1 = nullptr;  // F3
    QAction* OK1 = nullptr;         // Enter
    QAction* Cancela1 = nullptr;    // Esc
    QMenu* PopupMenu2 = nullptr;    // one item, Enter: the search, then the grid

    // 1-based column whose value Open returns; the search panel in use or not.
    int ResultField = 1;
    bool WordSearch = false;
    QWidget* TableForm = nullptr;  // not used by this module

    void B_OKClick();
    void B_CancelaClick();

    // The search this dialog runs (button, F3, Enter in the search text).
    virtual void pesquisa() = 0;

protected:
    // Places the panel (when shown) and the grid under the toolbar.
    void resizeEvent(QResizeEvent* event) override;
    // Esc and Enter go through the keyboard table only.
    void keyPressEvent(QKeyEvent* event) override;
    // The keyboard table: a key pressed on a control of the window; true when taken.
    virtual bool tecla(QWidget* alvo, int key) = 0;

    // The panel (when shown) and the grid under the toolbar, after a size or panel change.
    void posicionaPainel();
    // Closes and opens the statement (with the hourglass) and shows its rows from the first.
    void reabre();
    // The grid after the statement opened or closed.
    void mostraLinhas();
    // Runs after every opening of the statement, once the grid has its columns.
    virtual void QueryAfterOpen() {}
    // The value of the 1-based column of the current row; an index error when outside.
    core::Variant valorAtual(int coluna) const;
    // Runs the search and then moves to the grid, unless the search ended the action.
    void pesquisaEVaiParaGrade();
    bool naGrade(const QWidget* alvo) const;
    bool noPainel(const QWidget* alvo) const;
    static bool eEnter(int key);

    // A double click on the grid: accept.
    virtual void DBGrid1DblClick() { B_OKClick(); }

    int alturaPainel = 64;
    QWidget* rodape = nullptr;  // a panel under the grid, when the dialog has one
};

// Closes the statement however the scope is left.
struct FechaConsulta {
    dbe::Query& query;
    ~FechaConsulta() { query.close(); }
};

// The hourglass while it lives.
class CursorEspera {
public:
    CursorEspera();
    ~CursorEspera();
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

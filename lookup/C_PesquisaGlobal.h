#pragma once

#include "C_PesquisaBase.h"
#include "ConsultaPesquisa.h"

#include <vector>

class QLabel;
class QRadioButton;

// The classic lookup: the caller writes the whole statement, filtered on the parameter
// ":wordsearch", which the dialog fills from the typed word and the search mode. Title
// clicks re-sort the list by cutting the statement (OrdenarPelaColuna). Open returns the
// value of column ResultField of the accepted row, or Null; GetResults gives any column
// of the last accepted row.
class TF_PesquisaGlobal : public TF_PesquisaBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;              // "Modo de Pesquisa:"
    QRadioButton* RadioButton1 = nullptr;  // "Conteúdo"
    QRadioButton* RadioButton2 = nullptr;  // "Iniciado por"
    QRadioButton* RadioButton3 = nullptr;  // "Finalizado por"
    QToolButton* B_Pesquisa = nullptr;
    QAction* Pesquisar2 = nullptr;  // Enter in the search panel

    // Every column of the last accepted row, first column first.
    std::vector<core::Variant> Results;

    core::Variant Open();
    core::Variant GetResults(int index) const;  // 1-based

    void FormShow();
    void B_PesquisaClick();
    void DBGrid1TitleClick(int column);
    void OrdenarPelaColuna(widgets::DataGrid& grid, int column);
    void pesquisa() override { B_PesquisaClick(); }

protected:
    void showEvent(QShowEvent* event) override;
    bool tecla(QWidget* alvo, int key) override;

private:
    pesquisa::ModoPalavra modo() const;
    void preenchePalavra(const QString& texto);
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;

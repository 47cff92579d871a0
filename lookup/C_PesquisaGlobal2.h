#pragma once

#include "C_PesquisaMarcada.h"

// Lookup over a plain SELECT of the caller, wrapped between marker lines: the user picks
// a column, an operator, a case option and a value. Open returns the value of column
// ResultField of the accepted row, or Null.
class TF_PesquisaGlobal2 : public TF_PesquisaMarcada {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

    QToolButton* B_Pesquisa = nullptr;

    // Raises to the caller when the statement fails before the window is shown.
    core::Variant Open(const QString& sql, int resultField, int defaultField, int defaultOperator,
                       pgStyle style);

    void FormShow();
    void B_PesquisaClick();
    void DBGrid1TitleClick(int column);
    void pesquisa() override { B_PesquisaClick(); }

protected:
    void showEvent(QShowEvent* event) override;
    bool enterPesquisa(const QWidget* alvo) const override { return noPainel(alvo); }
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;

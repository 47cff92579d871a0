#pragma once

#include "C_PesquisaMarcada.h"

// As TF_PesquisaGlobal2, with an initial order column, a hidden ROWID column, and a
// search that finds exactly one row accepting it at once.
class TF_PesquisaGlobal5 : public TF_PesquisaMarcada {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    QToolButton* B_Localiza = nullptr;

    // Raises to the caller when the statement fails before the window is shown.
    core::Variant Open(const QString& sql, int resultField, int defaultField, int defaultOperator,
                       pgStyle style, const QString& orderField);

    void FormShow();
    void B_LocalizaClick();
    void DBGrid1TitleClick(int column);
    void pesquisa() override { B_LocalizaClick(); }

protected:
    void showEvent(QShowEvent* event) override;
    void QueryAfterOpen() override;

private:
    bool painelEmUso = false;
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;

#pragma once

#include "C_PesquisaBase.h"
#include "ConsultaPesquisa.h"

class QComboBox;
class QRadioButton;

// The dialogs whose statement is the caller's SELECT wrapped between marker lines: a
// search writes one WHERE line on the chosen column, operator and case option; a title
// click writes the ORDER BY line.
class TF_PesquisaMarcada : public TF_PesquisaBase {
    Q_OBJECT
public:
    // operadores: the entries of the operator box, in the dialog's own order.
    TF_PesquisaMarcada(const QStringList& operadores, QWidget* parent = nullptr);

    QComboBox* ComboBox1 = nullptr;  // column
    QComboBox* ComboBox2 = nullptr;  // operator
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    QAction* Localizar1 = nullptr;  // PopupMenu2, Enter: the search, then the grid

    QString Predicado(const QString& operador, const QString& valor) const;

protected:
    // Enter where the search is typed searches; elsewhere it accepts, Esc cancels and F3
    // searches while the panel is in use.
    bool tecla(QWidget* alvo, int key) override;
    virtual bool enterPesquisa(const QWidget* alvo) const;

    pesquisa::Caixa caixa() const;
    // The filter step on the statement's lines; extra, when given, is appended after it.
    void filtra(const std::optional<QString>& extra = std::nullopt);
    // The order step on the field of the clicked grid column.
    void ordenaPelaColuna(int coluna);
    // The column box lists the fields of the opened result, in order.
    void preencheColunas();
    // Selects the 1-based entry of a box (none when outside).
    static void escolhe(QComboBox* caixa, int entrada);
    // Places the controls of the search panel.
    void montaPainel(int larguraTexto);
    // Shows the window modally and, on OK, gives the value of the 1-based column of the
    // current row (Null on any other result); the statement is closed afterwards.
    core::Variant mostraEDevolve(int resultField);
    // The toolbar's search button "&Localizar", enabled while the search text is not empty.
    QToolButton* criaLocaliza();
    // After a search: two or more rows leave the list on the first and end the action
    // quietly; exactly one is accepted at once, except while the window is being shown.
    void regraDeUmaLinha();

    bool mostrando = false;  // FormShow is running
};

// Whether the search panel is shown (declared here for both single-choice dialogs).
enum pgStyle { pgSingle, pgWordSearch };

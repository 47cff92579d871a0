#pragma once

#include <QString>
#include <functional>

namespace dbe {
class Query;
}  // namespace dbe

// The report's movements in report order, as one stream. A server that sorts the period
// before its first row (a remote one) gives the first groups from a statement run group
// by group, which gives its first rows at once but costs more per row, and the rest from
// the sorted statement (see RelatorioMovimentacao).
class MovimentosEmOrdem {
public:
    // Once aposLinhas rows are read, at the next group, abre opens the groups after the
    // last one read (its warehouse, name and material) and the rows go on from the statement
    // it returns, whose columns are the first one's. Off while abre is empty.
    struct Continuacao {
        int aposLinhas = 0;
        std::function<dbe::Query&(int almoxarifado, const QString& nome, int material)> abre;
    };

    explicit MovimentosEmOrdem(dbe::Query& inicio) : inicio_(inicio), atual_(&inicio) {}

    // For the runs from now on.
    void continuaEm(Continuacao continuacao) { continuacao_ = std::move(continuacao); }

    // To the first row. A stream cannot go back: one that has moved, or gone on from
    // another statement, runs again.
    void primeira();
    bool eof() const;
    void proxima();
    // The statement the current row comes from.
    dbe::Query& atual() const { return *atual_; }

private:
    dbe::Query& inicio_;
    dbe::Query* atual_;
    Continuacao continuacao_;
    int lidas_ = 0;
    int colunaAlmoxarifado_ = -1, colunaNome_ = -1, colunaMaterial_ = -1;
};

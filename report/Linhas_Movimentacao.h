#pragma once

#include "Movimentos_Em_Ordem.h"

#include "core/Decimal.h"
#include "reporting/DataCursor.h"

#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace dbe {
class Field;
class Query;
}  // namespace dbe

// A field as exactly as its server gave it: PostgreSQL's numeric text, or the shortest text
// of the double SQLite keeps.
core::Decimal decimalDoCampo(const dbe::Field& campo);

// What a warehouse and material bring to every row of its group: the balance before the
// period, and the stock at the last day with the average cost of that day, ROUND(CUSTO_MEDIO,
// 6) (none when the stock's value is unknown).
struct SaldosDoGrupo {
    core::Decimal estoqueAnterior;
    core::Decimal estoqueFinal;
    std::optional<core::Decimal> custoFinal;
};

// The group's stock value, the cost times the stock, as the exact decimal product: SQLite
// multiplies in binary, so 1,338390 x 500 comes back as 669,19499..., which would print a
// cent less than PostgreSQL's 669,195.
std::optional<core::Decimal> valorDoEstoque(const SaldosDoGrupo& saldos);

// The rows of the movement report: the movements of the open statement, in report order,
// with the figures the reference statement (sql/Q_Relatorio.sql) computes per row and in
// windows added as they stream, in exact decimals, so every cent is the server's:
//   TOTAL                ROUND(DECODE(QUANTIDADE, 0, 1, QUANTIDADE) * VALOR_UNITARIO, 2)
//   ESTOQUE_ANTERIOR     the group's balance before the period
//   ESTOQUE_ATUAL        that balance plus the entries less the exits so far
//   TOTAL_QUANTIDADE     quantities of the warehouse so far
//   TOTAL_NOTAS          TOTAL of the warehouse so far
//   VALOR_ESTOQUE        the group's stock value, on its first row
//   VALOR_TOTAL_ESTOQUE  the stock values so far, to the cent
// The running totals are the whole warehouse's on its last row, and the whole report's on
// the last row, which is where the warehouse footer and the summary print them. Sorting
// once and walking the rows costs a fraction of the windows' four sorts of every row.
class LinhasMovimentacao : public reporting::DataCursor {
public:
    using Saldos = std::function<SaldosDoGrupo(int almoxarifado, int material, double empresa)>;

    // saldos is asked once per group, on its first row, with that row's company: the
    // windows value the stock with the company of whichever row they number first.
    LinhasMovimentacao(MovimentosEmOrdem& movimentos, Saldos saldos);
    ~LinhasMovimentacao() override;
    LinhasMovimentacao(const LinhasMovimentacao&) = delete;
    LinhasMovimentacao& operator=(const LinhasMovimentacao&) = delete;

    void first() override;
    bool eof() const override;
    void next() override;
    QStringList fieldNames() const override;
    core::Variant value(int column) const override;

    // The position of a column, its name in any case (PostgreSQL names them in lower case).
    int coluna(const QString& nome) const;
    // The value of the named column of the current row.
    core::Variant value(const QString& nome) const { return value(coluna(nome)); }

private:
    void calcula();

    MovimentosEmOrdem& movimentos_;
    Saldos saldos_;
    struct Somas;
    std::unique_ptr<Somas> somas_;
    std::array<core::Variant, 7> calculados_;
};

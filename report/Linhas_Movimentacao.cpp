/*
 * Appends the computed columns to the report's movements as they stream by. first() clears the
 * sums and finds the statement's columns; then it and next() each run calcula() once for the row
 * they land on. calcula() adds that row to the sums and stores the results, and value() only hands
 * them out, so reading a column twice counts nothing twice. The rows must arrive with each
 * warehouse together and, within it, each material: a group that came back later would be taken
 * for a new one and its stock value added again.
 */
#include "Linhas_Movimentacao.h"

#include "core/Errors.h"
#include "dbe/Query.h"

namespace {

const char* const kCalculadas[] = {
    "TOTAL",       "ESTOQUE_ANTERIOR", "ESTOQUE_ATUAL",      "TOTAL_QUANTIDADE",
    "TOTAL_NOTAS", "VALOR_ESTOQUE",    "VALOR_TOTAL_ESTOQUE"};
// Positions in calculados_ and in kCalculadas: the three keep one order, and a new figure also
// needs a larger array in the header.
enum Calculada {
    Total,
    EstoqueAnterior,
    EstoqueAtual,
    TotalQuantidade,
    TotalNotas,
    ValorEstoque,
    ValorTotalEstoque
};

// A sum that stays null until its first term, as SQL's.
struct Soma {
    std::optional<core::Decimal> valor;

    // The first term replaces the null, even when it is zero; from then on the sum is a number.
    void soma(const core::Decimal& d) { valor = valor ? *valor + d : d; }
    core::Variant variante() const
    {
        return valor ? core::Variant::fromDouble(valor->toDouble()) : core::Variant::null();
    }
    // At the cent it prints with: the unrounded sum's nearest double may lie on the other
    // side of a tie once it passes 15 digits.
    core::Variant centavos() const
    {
        return valor ? core::Variant::fromDouble(valor->rounded(2).toDouble()) : core::Variant::null();
    }
};

}  // namespace

core::Decimal decimalDoCampo(const dbe::Field& campo)
{
    const QByteArray& texto = campo.value().decimalText();
    return texto.isEmpty() ? core::Decimal::fromDouble(campo.asFloat())
                           : core::Decimal::fromText({texto.constData(), static_cast<size_t>(texto.size())});
}

std::optional<core::Decimal> valorDoEstoque(const SaldosDoGrupo& saldos)
{
    return saldos.custoFinal ? std::optional(*saldos.custoFinal * saldos.estoqueFinal) : std::nullopt;
}

// The state carried from row to row: saldo restarts with each group, totalQuantidade and
// totalNotas with each warehouse, and valorTotalEstoque runs through the whole report.
struct LinhasMovimentacao::Somas {
    int colunas = 0;  // of the statement; the computed ones follow
    int almoxarifado = -1, material = -1, empresa = -1, operacao = -1, quantidade = -1, valorUnitario = -1;
    bool primeira = true;
    int almoxarifadoAtual = 0, materialAtual = 0;
    core::Decimal saldo;
    core::Decimal totalQuantidade;
    Soma totalNotas;
    Soma valorTotalEstoque;
};

LinhasMovimentacao::LinhasMovimentacao(MovimentosEmOrdem& movimentos, Saldos saldos)
    : movimentos_(movimentos), saldos_(std::move(saldos)), somas_(std::make_unique<Somas>())
{}

// Defined here because unique_ptr can only delete Somas where the struct is complete.
LinhasMovimentacao::~LinhasMovimentacao() = default;

void LinhasMovimentacao::first()
{
    // Goes before atual() is asked for, as it may switch back to the first statement. The
    // positions found below also serve the continuation, whose columns are the same.
    movimentos_.primeira();
    Somas& s = *somas_;
    s = Somas{};
    dbe::Query& movimentos = movimentos_.atual();
    s.colunas = static_cast<int>(movimentos.fieldNames().size());
    const auto indice = [&movimentos](const char* nome) {
        return movimentos.fieldByName(QLatin1String(nome)).index();
    };
    s.almoxarifado = indice("CODIGO_ALMOXARIFADO");
    s.material = indice("CODIGO_MATERIAL");
    s.empresa = indice("CODIGO_EMPRESA");
    s.operacao = indice("OPERACAO");
    s.quantidade = indice("QUANTIDADE");
    s.valorUnitario = indice("VALOR_UNITARIO");
    calcula();
}

bool LinhasMovimentacao::eof() const
{
    return movimentos_.eof();
}

void LinhasMovimentacao::next()
{
    movimentos_.proxima();
    calcula();
}

QStringList LinhasMovimentacao::fieldNames() const
{
    QStringList nomes = movimentos_.atual().fieldNames();
    // The computed names follow the statement's, as value() expects: after 12 columns, TOTAL is
    // column 12.
    for (const char* nome : kCalculadas)
        nomes << QLatin1String(nome);
    return nomes;
}

core::Variant LinhasMovimentacao::value(int column) const
{
    return column < somas_->colunas ? movimentos_.atual().field(column).asVariant()
                                    : calculados_[static_cast<size_t>(column - somas_->colunas)];
}

int LinhasMovimentacao::coluna(const QString& nome) const
{
    const QStringList nomes = fieldNames();
    for (int i = 0; i < nomes.size(); ++i)
        if (nomes[i].compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    throw core::DatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(nome));
}

void LinhasMovimentacao::calcula()
{
    // Past the last row the computed figures keep that row's values.
    if (movimentos_.eof())
        return;
    dbe::Query& movimentos = movimentos_.atual();
    Somas& s = *somas_;
    const int almoxarifado = movimentos.field(s.almoxarifado).asInteger();
    const int material = movimentos.field(s.material).asInteger();
    // primeira makes the first row open a group even when its codes are 0, the initial ones.
    // Material 7 of warehouse 1 followed by material 7 of warehouse 2 is a new group too.
    const bool novoAlmoxarifado = s.primeira || almoxarifado != s.almoxarifadoAtual;
    const bool novoGrupo = novoAlmoxarifado || material != s.materialAtual;
    s.primeira = false;
    s.almoxarifadoAtual = almoxarifado;
    s.materialAtual = material;
    if (novoAlmoxarifado) {
        s.totalQuantidade = core::Decimal{};
        s.totalNotas = Soma{};
    }
    // 0 on a group's later rows; on its first the stock value replaces it, or null when the cost
    // is unknown.
    calculados_[ValorEstoque] = core::Variant::fromDouble(0);
    if (novoGrupo) {
        const SaldosDoGrupo saldos = saldos_(almoxarifado, material, movimentos.field(s.empresa).asFloat());
        s.saldo = saldos.estoqueAnterior;
        calculados_[EstoqueAnterior] = core::Variant::fromDouble(saldos.estoqueAnterior.toDouble());
        const std::optional<core::Decimal> valor = valorDoEstoque(saldos);
        calculados_[ValorEstoque] =
            valor ? core::Variant::fromDouble(valor->toDouble()) : core::Variant::null();
        if (valor)
            s.valorTotalEstoque.soma(*valor);
    } else {
        // The zero turns a null total into a number: if the first group has no stock value, the
        // total is null on its first row and 0 from its second.
        s.valorTotalEstoque.soma(core::Decimal{});
    }

    const core::Decimal quantidade = decimalDoCampo(movimentos.field(s.quantidade));
    // Whatever is not exactly "E" is subtracted: from a balance of 100, an entry of 30 and an exit
    // of 50 give 130, then 80.
    s.saldo =
        s.saldo + (movimentos.field(s.operacao).asString() == QLatin1String("E") ? quantidade : -quantidade);
    // Entries and exits both add here: 30 in and 50 out make 80.
    s.totalQuantidade = s.totalQuantidade + quantidade;
    const dbe::Field& valorUnitario = movimentos.field(s.valorUnitario);
    calculados_[Total] = core::Variant::null();
    if (!valorUnitario.isNull()) {
        // A movement of quantity 0 counts its unit value once: 0 at 12,50 gives 12,50.
        const core::Decimal fator = quantidade.isZero() ? core::Decimal{1, 0} : quantidade;
        // Rounded before it is summed, so the total matches the printed rows: two rows of 3 x
        // 1,111 give 3,33 each and 6,66 together, not 6,67.
        const core::Decimal total = (fator * decimalDoCampo(valorUnitario)).rounded(2);
        calculados_[Total] = core::Variant::fromDouble(total.toDouble());
        s.totalNotas.soma(total);
    }

    calculados_[EstoqueAtual] = core::Variant::fromDouble(s.saldo.toDouble());
    calculados_[TotalQuantidade] = core::Variant::fromDouble(s.totalQuantidade.toDouble());
    calculados_[TotalNotas] = s.totalNotas.variante();
    calculados_[ValorTotalEstoque] = s.valorTotalEstoque.centavos();
}

#include "Linhas_Movimentacao.h"

#include "core/Errors.h"
#include "dbe/Query.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

const char* const kCalculadas[] = {
    "TOTAL",       "ESTOQUE_ANTERIOR", "ESTOQUE_ATUAL",      "TOTAL_QUANTIDADE",
    "TOTAL_NOTAS", "VALOR_ESTOQUE",    "VALOR_TOTAL_ESTOQUE"};
enum Calculada {
    Total,
    EstoqueAnterior,
    EstoqueAtual,
    TotalQuantidade,
    TotalNotas,
    ValorEstoque,
    ValorTotalEstoque
};

__int128 potencia(int casas)
{
    __int128 p = 1;
    for (int i = 0; i < casas; ++i)
        p *= 10;
    return p;
}

// A decimal as the servers hold it: digits and places. Both servers hand figures over as
// the nearest double, whose shortest text is the decimal again; sums and products are
// then exact, and read back as the nearest double, as the servers' own would be.
struct Decimal {
    __int128 digitos = 0;
    int casas = 0;

    static Decimal de(double valor)
    {
        char texto[40];
        const auto fim = std::to_chars(texto, texto + sizeof texto, valor).ptr;
        Decimal d;
        bool negativo = false, aposPonto = false;
        int expoente = 0;
        for (const char* c = texto; c < fim; ++c) {
            if (*c == '-')
                negativo = true;
            else if (*c == '.')
                aposPonto = true;
            else if (*c == 'e') {
                expoente = std::atoi(c + 1);
                break;
            } else {
                d.digitos = d.digitos * 10 + (*c - '0');
                d.casas += aposPonto ? 1 : 0;
            }
        }
        d.casas -= expoente;
        if (d.casas < 0) {
            d.digitos *= potencia(-d.casas);
            d.casas = 0;
        }
        if (negativo)
            d.digitos = -d.digitos;
        return d;
    }

    Decimal naEscala(int outras) const { return {digitos * potencia(outras - casas), outras}; }

    Decimal operator+(const Decimal& b) const
    {
        const int c = std::max(casas, b.casas);
        return {naEscala(c).digitos + b.naEscala(c).digitos, c};
    }
    Decimal operator-() const { return {-digitos, casas}; }
    Decimal operator*(const Decimal& b) const { return {digitos * b.digitos, casas + b.casas}; }

    // Half away from zero, as both servers' ROUND of a decimal.
    Decimal arredondado(int para) const
    {
        if (casas <= para)
            return *this;
        const __int128 p = potencia(casas - para);
        const __int128 resto = digitos % p;
        __int128 q = digitos / p;
        if (2 * (resto < 0 ? -resto : resto) >= p)
            q += digitos < 0 ? -1 : 1;
        return {q, para};
    }

    double emDouble() const
    {
        constexpr __int128 kExato = __int128(1) << 53;
        if (casas <= 22 && digitos < kExato && -digitos < kExato)  // one rounding: the quotient's
            return static_cast<double>(digitos) / static_cast<double>(potencia(casas));
        std::string texto;
        for (__int128 resto = digitos < 0 ? -digitos : digitos; resto > 0 || texto.empty(); resto /= 10)
            texto.insert(texto.begin(), static_cast<char>('0' + static_cast<int>(resto % 10)));
        texto += "e-" + std::to_string(casas);
        return (digitos < 0 ? -1 : 1) * std::strtod(texto.c_str(), nullptr);
    }
};

// A sum that stays null until its first term, as SQL's.
struct Soma {
    std::optional<Decimal> valor;

    void soma(const Decimal& d) { valor = valor ? *valor + d : d; }
    core::Variant variante() const
    {
        return valor ? core::Variant::fromDouble(valor->emDouble()) : core::Variant::null();
    }
};

// ROUND(CUSTO_MEDIO, 6) times the stock, from the product the server gave as a double:
// the cost has six places, so the quotient read to six places is the cost itself.
std::optional<Decimal> decimalDoEstoque(const SaldosDoGrupo& s)
{
    if (!s.valorEstoque)
        return std::nullopt;
    if (s.estoqueFinal == 0)
        return Decimal{};
    const Decimal custo{static_cast<__int128>(std::llround(*s.valorEstoque / s.estoqueFinal * 1e6)), 6};
    return custo * Decimal::de(s.estoqueFinal);
}

}  // namespace

std::optional<double> valorDoEstoque(const SaldosDoGrupo& saldos)
{
    const std::optional<Decimal> valor = decimalDoEstoque(saldos);
    return valor ? std::optional<double>(valor->emDouble()) : std::nullopt;
}

struct LinhasMovimentacao::Somas {
    int colunas = 0;  // of the statement; the computed ones follow
    int almoxarifado = -1, material = -1, empresa = -1, operacao = -1, quantidade = -1, valorUnitario = -1;
    bool primeira = true;
    int almoxarifadoAtual = 0, materialAtual = 0;
    Decimal saldo;
    Decimal totalQuantidade;
    Soma totalNotas;
    Soma valorTotalEstoque;
};

LinhasMovimentacao::LinhasMovimentacao(dbe::Query& movimentos, Saldos saldos)
    : movimentos_(movimentos), saldos_(std::move(saldos)), somas_(std::make_unique<Somas>())
{}

LinhasMovimentacao::~LinhasMovimentacao() = default;

void LinhasMovimentacao::first()
{
    // A stream cannot go back: one that has moved is run again to start over.
    if (movimentos_.active() && !movimentos_.bof()) {
        movimentos_.close();
        movimentos_.open();
    }
    Somas& s = *somas_;
    s = Somas{};
    s.colunas = static_cast<int>(movimentos_.fieldNames().size());
    const auto indice = [this](const char* nome) {
        return movimentos_.fieldByName(QLatin1String(nome)).index();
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
    movimentos_.next();
    calcula();
}

QStringList LinhasMovimentacao::fieldNames() const
{
    QStringList nomes = movimentos_.fieldNames();
    for (const char* nome : kCalculadas)
        nomes << QLatin1String(nome);
    return nomes;
}

core::Variant LinhasMovimentacao::value(int column) const
{
    return column < somas_->colunas ? movimentos_.field(column).asVariant()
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
    if (movimentos_.eof())
        return;
    Somas& s = *somas_;
    const int almoxarifado = movimentos_.field(s.almoxarifado).asInteger();
    const int material = movimentos_.field(s.material).asInteger();
    const bool novoAlmoxarifado = s.primeira || almoxarifado != s.almoxarifadoAtual;
    const bool novoGrupo = novoAlmoxarifado || material != s.materialAtual;
    s.primeira = false;
    s.almoxarifadoAtual = almoxarifado;
    s.materialAtual = material;
    if (novoAlmoxarifado) {
        s.totalQuantidade = Decimal{};
        s.totalNotas = Soma{};
    }
    calculados_[ValorEstoque] = core::Variant::fromDouble(0);
    if (novoGrupo) {
        const SaldosDoGrupo saldos = saldos_(almoxarifado, material, movimentos_.field(s.empresa).asFloat());
        s.saldo = Decimal::de(saldos.estoqueAnterior);
        calculados_[EstoqueAnterior] = core::Variant::fromDouble(saldos.estoqueAnterior);
        const std::optional<Decimal> valor = decimalDoEstoque(saldos);
        calculados_[ValorEstoque] =
            valor ? core::Variant::fromDouble(valor->emDouble()) : core::Variant::null();
        if (valor)
            s.valorTotalEstoque.soma(*valor);
    } else {
        s.valorTotalEstoque.soma(Decimal{});
    }

    const Decimal quantidade = Decimal::de(movimentos_.field(s.quantidade).asFloat());
    s.saldo =
        s.saldo + (movimentos_.field(s.operacao).asString() == QLatin1String("E") ? quantidade : -quantidade);
    s.totalQuantidade = s.totalQuantidade + quantidade;
    const dbe::Field& valorUnitario = movimentos_.field(s.valorUnitario);
    calculados_[Total] = core::Variant::null();
    if (!valorUnitario.isNull()) {
        const Decimal fator = quantidade.digitos == 0 ? Decimal{1, 0} : quantidade;
        const Decimal total = (fator * Decimal::de(valorUnitario.asFloat())).arredondado(2);
        calculados_[Total] = core::Variant::fromDouble(total.emDouble());
        s.totalNotas.soma(total);
    }

    calculados_[EstoqueAtual] = core::Variant::fromDouble(s.saldo.emDouble());
    calculados_[TotalQuantidade] = core::Variant::fromDouble(s.totalQuantidade.emDouble());
    calculados_[TotalNotas] = s.totalNotas.variante();
    calculados_[ValorTotalEstoque] = s.valorTotalEstoque.variante();
}

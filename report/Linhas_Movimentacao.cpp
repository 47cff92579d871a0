#include "Linhas_Movimentacao.h"

#include "core/Errors.h"
#include "dbe/Query.h"

#include <gmpxx.h>

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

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

mpz_class potencia(int casas)
{
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(casas));
    return p;
}

[[noreturn]] void naoNumerico(const QString& valor)
{
    throw core::ConvertError(
        QStringLiteral("O valor %1 não é um número que o relatório possa somar ou multiplicar").arg(valor));
}

// A decimal as the servers hold it: digits and places. The digits have no bound, so sums and
// products of any scale stay exact (18 places times 18 places is 36), and read back as the
// nearest double, as the servers' own would be.
struct Decimal {
    mpz_class digitos;
    int casas = 0;

    // The text a server gives for a number: "-1541.000000", "1.5e-07". NaN and infinities,
    // which no sum of the report can carry, are refused.
    static Decimal deTexto(std::string_view texto)
    {
        std::string numeros;
        Decimal d;
        bool negativo = false, aposPonto = false;
        size_t i = 0;
        if (i < texto.size() && (texto[i] == '-' || texto[i] == '+'))
            negativo = texto[i++] == '-';
        for (; i < texto.size() && texto[i] != 'e' && texto[i] != 'E'; ++i) {
            if (texto[i] == '.' && !aposPonto) {
                aposPonto = true;
            } else if (texto[i] >= '0' && texto[i] <= '9') {
                numeros += texto[i];
                d.casas += aposPonto ? 1 : 0;
            } else {
                naoNumerico(QString::fromLatin1(texto.data(), static_cast<qsizetype>(texto.size())));
            }
        }
        int expoente = 0;
        if (i < texto.size()) {
            const char* fim = texto.data() + texto.size();
            const char* inicio = texto.data() + i + 1 + (i + 1 < texto.size() && texto[i + 1] == '+' ? 1 : 0);
            if (std::from_chars(inicio, fim, expoente).ptr != fim)
                naoNumerico(QString::fromLatin1(texto.data(), static_cast<qsizetype>(texto.size())));
        }
        if (numeros.empty())
            naoNumerico(QString::fromLatin1(texto.data(), static_cast<qsizetype>(texto.size())));
        d.digitos.set_str(numeros, 10);
        d.casas -= expoente;
        if (d.casas < 0) {
            d.digitos *= potencia(-d.casas);
            d.casas = 0;
        }
        if (negativo)
            d.digitos = -d.digitos;
        return d;
    }

    // The shortest text of a double is the decimal it was read from.
    static Decimal de(double valor)
    {
        if (!std::isfinite(valor))
            naoNumerico(QString::number(valor));
        char texto[40];
        return deTexto(
            {texto, static_cast<size_t>(std::to_chars(texto, texto + sizeof texto, valor).ptr - texto)});
    }

    // A field as exactly as its server gave it.
    static Decimal de(const dbe::Field& campo)
    {
        const QByteArray& texto = campo.value().decimalText();
        return texto.isEmpty() ? de(campo.asFloat())
                               : deTexto({texto.constData(), static_cast<size_t>(texto.size())});
    }

    Decimal naEscala(int outras) const { return {digitos * potencia(outras - casas), outras}; }

    Decimal operator+(const Decimal& b) const
    {
        const int c = std::max(casas, b.casas);
        return {naEscala(c).digitos + b.naEscala(c).digitos, c};
    }
    Decimal operator-() const { return {-digitos, casas}; }
    Decimal operator*(const Decimal& b) const { return {digitos * b.digitos, casas + b.casas}; }
    bool zero() const { return sgn(digitos) == 0; }

    // Half away from zero, as both servers' ROUND of a decimal.
    Decimal arredondado(int para) const
    {
        if (casas <= para)
            return *this;
        const mpz_class p = potencia(casas - para);
        mpz_class q, resto;
        mpz_tdiv_qr(q.get_mpz_t(), resto.get_mpz_t(), digitos.get_mpz_t(), p.get_mpz_t());
        if (2 * abs(resto) >= p)
            q += sgn(digitos);
        return {q, para};
    }

    // The nearest double, rounded once.
    double emDouble() const
    {
        const std::string texto = mpz_class(abs(digitos)).get_str() + "e-" + std::to_string(casas);
        double valor = 0;
        std::from_chars(texto.data(), texto.data() + texto.size(), valor);
        return sgn(digitos) < 0 ? -valor : valor;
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
    const Decimal custo{mpz_class(static_cast<long>(std::llround(*s.valorEstoque / s.estoqueFinal * 1e6))),
                        6};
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

    const Decimal quantidade = Decimal::de(movimentos_.field(s.quantidade));
    s.saldo =
        s.saldo + (movimentos_.field(s.operacao).asString() == QLatin1String("E") ? quantidade : -quantidade);
    s.totalQuantidade = s.totalQuantidade + quantidade;
    const dbe::Field& valorUnitario = movimentos_.field(s.valorUnitario);
    calculados_[Total] = core::Variant::null();
    if (!valorUnitario.isNull()) {
        const Decimal fator = quantidade.zero() ? Decimal{1, 0} : quantidade;
        const Decimal total = (fator * Decimal::de(valorUnitario)).arredondado(2);
        calculados_[Total] = core::Variant::fromDouble(total.emDouble());
        s.totalNotas.soma(total);
    }

    calculados_[EstoqueAtual] = core::Variant::fromDouble(s.saldo.emDouble());
    calculados_[TotalQuantidade] = core::Variant::fromDouble(s.totalQuantidade.emDouble());
    calculados_[TotalNotas] = s.totalNotas.variante();
    calculados_[ValorTotalEstoque] = s.valorTotalEstoque.variante();
}

// Spreadsheet and CSV exports of the movement report: they read the statement's rows and
// the per-material figures, not the pages.

#include "Exporta_Movimentacao.h"

#include "Relatorio_Movimentacao.h"
#include "Saida_Relatorio.h"

#include "core/Errors.h"
#include "core/Format.h"
#include "reporting/Elements.h"
#include "reporting/Spreadsheet.h"

#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace {

// One row of the report statement, read once.
struct Movimento {
    int almoxarifado = 0;
    QString nomeAlmoxarifado;
    int material = 0;
    QString nome;
    QString unidade;
    core::DateTime data;
    QString operacao, especie, documento, origem;
    double quantidade = 0, saldo = 0, valorUnitario = 0, total = 0;
    double estoqueAnterior = 0, totalQuantidade = 0, totalNotas = 0, valorTotalEstoque = 0;
    double empresa = 0;
};

// Where the rows go, group by group as the printed report groups them.
class Destino {
public:
    virtual ~Destino() = default;
    virtual bool precisaResumo() const { return false; }
    virtual void abreAlmoxarifado(const Movimento&) {}
    virtual void abreMaterial(const Movimento&) {}
    virtual void movimento(const Movimento& m) = 0;
    virtual void fechaMaterial(const Movimento&, const FigurasResumo&) {}
    virtual void fechaAlmoxarifado(const Movimento&) {}
    // After the last row; none when the period has no movement.
    virtual void fim(const Movimento* ultimo) = 0;
    // Writes what is left and puts the file in its place; a Destino dropped without it leaves none.
    virtual void fecha() = 0;
};

// Reads the report's rows, the computed figures with them.
class Leitor {
public:
    explicit Leitor(LinhasMovimentacao& linhas) : linhas_(linhas)
    {
        const char* const nomes[] = {"CODIGO_ALMOXARIFADO",
                                     "ALMOXARIFADO",
                                     "CODIGO_MATERIAL",
                                     "NOME",
                                     "CODIGO_UNIDADE_MEDIDA",
                                     "DATA_SALDO",
                                     "OPERACAO",
                                     "ESPECIE",
                                     "DOCUMENTO",
                                     "ORIGEM",
                                     "QUANTIDADE",
                                     "ESTOQUE_ATUAL",
                                     "VALOR_UNITARIO",
                                     "TOTAL",
                                     "ESTOQUE_ANTERIOR",
                                     "TOTAL_QUANTIDADE",
                                     "TOTAL_NOTAS",
                                     "VALOR_TOTAL_ESTOQUE",
                                     "CODIGO_EMPRESA"};
        for (size_t i = 0; i < std::size(nomes); ++i)
            coluna_[i] = linhas.coluna(QLatin1String(nomes[i]));
    }

    void le(Movimento& m)
    {
        m.almoxarifado = campo(0).toInt();
        m.nomeAlmoxarifado = campo(1).toString();
        m.material = campo(2).toInt();
        m.nome = campo(3).toString();
        m.unidade = campo(4).toString();
        m.data = campo(5).toDateTime();
        m.operacao = campo(6).toString();
        m.especie = campo(7).toString();
        m.documento = campo(8).toString();
        m.origem = campo(9).toString();
        m.quantidade = campo(10).toDouble();
        m.saldo = campo(11).toDouble();
        m.valorUnitario = campo(12).toDouble();
        m.total = campo(13).toDouble();
        m.estoqueAnterior = campo(14).toDouble();
        m.totalQuantidade = campo(15).toDouble();
        m.totalNotas = campo(16).toDouble();
        m.valorTotalEstoque = campo(17).toDouble();
        m.empresa = campo(18).toDouble();
    }

private:
    core::Variant campo(int i) const { return linhas_.value(coluna_[static_cast<size_t>(i)]); }

    LinhasMovimentacao& linhas_;
    std::array<int, 19> coluna_{};
};

// Walks the report's rows to their end: groups break as the printed report's do, on the
// warehouse code and, inside it, on the material code. The per-material figures are
// fetched first, as the rows' balances start from them.
void percorre(RelatorioMovimentacao& relatorio, Destino& destino, const std::function<void(int)>& progresso)
{
    relatorio.ppReport1BeforePrint();
    LinhasMovimentacao& q = relatorio.ppBDEPipeline1;
    q.first();
    const auto fechaMaterial = [&](const Movimento& m) {
        destino.fechaMaterial(m, destino.precisaResumo()
                                     ? relatorio.resumoDoGrupo(m.material, m.almoxarifado, m.empresa)
                                     : FigurasResumo{});
    };
    Leitor leitor(q);
    Movimento atual, anterior;
    int linhas = 0;
    for (; !q.eof(); q.next()) {
        leitor.le(atual);
        const bool novoAlmoxarifado = linhas == 0 || atual.almoxarifado != anterior.almoxarifado;
        const bool novoMaterial = novoAlmoxarifado || atual.material != anterior.material;
        if (linhas > 0 && novoMaterial)
            fechaMaterial(anterior);
        if (linhas > 0 && novoAlmoxarifado)
            destino.fechaAlmoxarifado(anterior);
        if (novoAlmoxarifado)
            destino.abreAlmoxarifado(atual);
        if (novoMaterial)
            destino.abreMaterial(atual);
        destino.movimento(atual);
        std::swap(atual, anterior);
        if (++linhas % 1000 == 0 && progresso)
            progresso(linhas);
    }
    if (linhas > 0) {
        fechaMaterial(anterior);
        destino.fechaAlmoxarifado(anterior);
    }
    destino.fim(linhas > 0 ? &anterior : nullptr);
}

// ---- CSV ----

// Appends text as UTF-8 straight into bytes, with no converted copy in between.
void acrescentaUtf8(QByteArray& bytes, QStringView texto)
{
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    const qsizetype inicio = bytes.size();
    bytes.resize(inicio + utf8.requiredSpace(texto.size()));
    bytes.resize(utf8.appendToBuffer(bytes.data() + inicio, texto) - bytes.constData());
}

// Lines are built in the block that goes to the file, a field at a time.
class Csv : public Destino {
public:
    explicit Csv(const QString& arquivo) : arquivo_(arquivo)
    {
        abreParaGravar(arquivo_);
        buffer_.reserve(2 * kBloco);
        buffer_.append("\xEF\xBB\xBF");  // the mark that tells a spreadsheet the text is UTF-8
        for (const char* t : {"Almoxarifado", "Descrição do almoxarifado", "Material", "Nome do material",
                              "Unidade", "Data", "Operação", "Espécie", "Documento", "Origem / Destino",
                              "Quantidade", "Saldo", "Valor unitário", "Valor"})
            campo(QString::fromUtf8(t));
        fimDeLinha();
    }

    void movimento(const Movimento& m) override
    {
        inteiro(m.almoxarifado);
        texto(m.nomeAlmoxarifado);
        inteiro(m.material);
        texto(m.nome);
        texto(m.unidade);
        data(m.data);
        texto(m.operacao);
        texto(m.especie);
        texto(m.documento);
        texto(m.origem);
        numero(m.quantidade, 2);
        numero(m.saldo, 2);
        numero(m.valorUnitario, 3);
        numero(m.total, 2);
        fimDeLinha();
    }

    void fim(const Movimento*) override {}

    void fecha() override
    {
        descarrega();
        if (!arquivo_.commit())
            falha();
    }

private:
    static constexpr qsizetype kBloco = 1 << 16;

    // A text a spreadsheet program would take for a formula (and run, on opening the file)
    // goes with an apostrophe before it, which keeps it text.
    void texto(QStringView t)
    {
        static const QString kFormula = QStringLiteral("=+-@\t\r");
        if (!t.isEmpty() && kFormula.contains(t.front())) {
            campo(QLatin1Char('\'') + t.toString());
            return;
        }
        campo(t);
    }

    // RFC 4180: a field with the separator, a quote or a line break goes in quotes, its quotes doubled.
    void campo(QStringView t)
    {
        const auto especial = [](QChar c) { return c == u';' || c == u'"' || c == u'\n' || c == u'\r'; };
        if (std::none_of(t.begin(), t.end(), especial)) {
            acrescentaUtf8(buffer_, t);
        } else {
            buffer_ += '"';
            acrescentaUtf8(buffer_, t.toString().replace(QLatin1Char('"'), QLatin1String("\"\"")));
            buffer_ += '"';
        }
        buffer_ += ';';
    }

    void inteiro(int valor)
    {
        char digitos[16];
        buffer_.append(digitos, std::to_chars(std::begin(digitos), std::end(digitos), valor).ptr - digitos);
        buffer_ += ';';
    }

    // A period has few distinct days against many movements: each day is formatted once.
    void data(core::DateTime valor)
    {
        auto achado = datas_.constFind(valor.days());
        if (achado == datas_.cend()) {
            if (datas_.size() >= 4096)  // times of day would make every value new
                datas_.clear();
            achado = datas_.insert(valor.days(),
                                   core::formatDateTime(QStringLiteral("dd/mm/yyyy"), valor, kBrasil));
        }
        campo(*achado);
    }

    // Figures as the printed report rounds them, without thousands separators.
    void numero(double valor, int casas)
    {
        campo(
            core::formatFloat(casas == 2 ? QStringLiteral("0.00") : QStringLiteral("0.000"), valor, kBrasil));
    }

    void fimDeLinha()
    {
        buffer_.chop(1);  // the last field's separator
        buffer_ += "\r\n";
        if (buffer_.size() > kBloco)
            descarrega();
    }

    void descarrega()
    {
        if (arquivo_.write(buffer_) != buffer_.size())
            falha();
        buffer_.resize(0);  // unlike clear(), keeps the block's memory for the next lines
    }

    // The failed call's errno says why in the user's words; Qt's text would not.
    [[noreturn]] void falha() const
    {
        const int erro = errno;
        throw core::Error(
            QStringLiteral("Não foi possível gravar %1: %2")
                .arg(arquivo_.fileName(), erro != 0 ? core::systemReason(erro) : arquivo_.errorString()));
    }

    // The file is read by spreadsheets set up in Brazilian Portuguese whatever the locale of
    // the process that writes it: decimal comma, dd/mm/yyyy.
    const core::FormatSettings kBrasil = core::FormatSettings::brazilian();
    QSaveFile arquivo_;
    QByteArray buffer_;
    QHash<double, QString> datas_;
};

// ---- XLSX ----

enum Coluna { Data, Op, Especie, Documento, Almox, Origem, Quantidade, Saldo, Unitario, Total, NColunas };

// A figure as the printed report shows it, to the places of its mask, so that sums in the
// sheet come to the printed totals; the same rounding as the print's, not a second one.
double impresso(double valor, int casas)
{
    static const core::FormatSettings ponto = [] {
        core::FormatSettings fs;
        fs.decimalSeparator = QLatin1Char('.');
        return fs;
    }();
    const double arredondado =
        core::formatFloat(casas == 2 ? QStringLiteral("0.00") : QStringLiteral("0.000"), valor, ponto)
            .toDouble();
    return arredondado == 0 ? 0.0 : arredondado;  // no "-0"
}

class Planilha : public Destino {
public:
    Planilha(const QString& arquivo, const RelatorioMovimentacao& relatorio)
        : folha_(arquivo, QStringLiteral("Movimentação"))
    {
        negrito_ = folha_.addStyle({}, true);
        data_ = folha_.addStyle(QStringLiteral("dd/mm/yyyy"));
        quantidade_ = folha_.addStyle(QStringLiteral("#,##0.00;-#,##0.00"));
        unitario_ = folha_.addStyle(QStringLiteral("#,##0.000;(#,##0.000)"));
        quantidadeNegrito_ = folha_.addStyle(QStringLiteral("#,##0.00;-#,##0.00"), true);
        valorNegrito_ = folha_.addStyle(QStringLiteral("#,##0.00;(#,##0.00)"), true);
        folha_.setOutlineSummaryAbove();
        maior_.fill(-1);

        // What the printed page header says the report covers, for a sheet read on its own.
        novaLinha(0);
        textoLivre(Data, QStringLiteral("Movimentação de Materiais"));
        const std::pair<const char*, const QString&> cabecalho[] = {
            {"Período", relatorio.ppLabelPeriodo->caption},
            {"Almoxarifado", relatorio.ppLabelAlmox->caption},
            {"Material", relatorio.ppLabelMaterial->caption},
            {"Grupo", relatorio.ppLabelGrupo->caption},
            {"Família", relatorio.ppLabelFamilia->caption}};
        for (const auto& [rotulo, valor] : cabecalho) {
            novaLinha(0);
            folha_.text(Data, QString::fromUtf8(rotulo) + QStringLiteral(": ") + valor);
        }

        const char* const titulos[NColunas] = {
            "Data",       "Op.",         "Espécie",        "Documento", "Almox.", "Origem / Destino",
            "Quantidade", "Saldo Atual", "Valor Unitário", "Total"};
        novaLinha(0);
        for (int c = 0; c < NColunas; ++c)
            texto(static_cast<Coluna>(c), QString::fromUtf8(titulos[c]), negrito_);
        folha_.freezeRows(folha_.rowCount());
    }

    bool precisaResumo() const override { return true; }

    void abreAlmoxarifado(const Movimento& m) override
    {
        novaLinha(0);
        textoLivre(Data, QStringLiteral("Almoxarifado: %1 - %2").arg(m.almoxarifado).arg(m.nomeAlmoxarifado));
    }

    void abreMaterial(const Movimento& m) override
    {
        novaLinha(1);
        textoLivre(Data, QStringLiteral("Material: %1 - %2").arg(m.material).arg(m.nome));
        texto(Origem, QStringLiteral("Und: ") + m.unidade, negrito_);
        novaLinha(2);
        texto(Origem, QStringLiteral("Saldo Anterior"), negrito_);
        numero(Saldo, m.estoqueAnterior, quantidade_, 2);
    }

    void movimento(const Movimento& m) override
    {
        novaLinha(2);
        numero(Data, m.data.days(), data_);
        texto(Op, m.operacao);
        texto(Especie, m.especie);
        texto(Documento, m.documento);
        numero(Almox, m.almoxarifado, 0);
        texto(Origem, m.origem);
        numero(Quantidade, m.quantidade, quantidade_, 2);
        numero(Saldo, m.saldo, quantidade_, 2);
        numero(Unitario, m.valorUnitario, unitario_, 3);
        numero(Total, m.total, quantidade_, 2);
    }

    void fechaMaterial(const Movimento&, const FigurasResumo& f) override
    {
        novaLinha(1);
        texto(Origem, QStringLiteral("Resumo"), negrito_);
        texto(Quantidade, QStringLiteral("Saldo Anterior"), negrito_);
        texto(Saldo, QStringLiteral("Entradas"), negrito_);
        texto(Unitario, QStringLiteral("Saídas"), negrito_);
        texto(Total, QStringLiteral("Saldo Atual"), negrito_);
        linhaDoResumo(QStringLiteral("Quantidade"), {&f.quantidadeAnterior, &f.quantidadeEntradas,
                                                     &f.quantidadeSaidas, &f.quantidadeAtual});
        linhaDoResumo(QStringLiteral("Valor"),
                      {&f.valorAnterior, &f.valorEntradas, &f.valorSaidas, &f.valorAtual});
    }

    void fechaAlmoxarifado(const Movimento& m) override
    {
        novaLinha(0);
        texto(Origem, QStringLiteral("Totais"), negrito_);
        numero(Quantidade, m.totalQuantidade, quantidadeNegrito_, 2);
        numero(Total, m.totalNotas, valorNegrito_, 2);
    }

    // As the printed summary: the label even when no movement gives a figure.
    void fim(const Movimento* ultimo) override
    {
        novaLinha(0);
        texto(Origem, QStringLiteral("Valor Total"), negrito_);
        if (ultimo)
            numero(Total, ultimo->valorTotalEstoque, valorNegrito_, 2);
    }

    void fecha() override
    {
        for (int c = 0; c < NColunas; ++c)
            folha_.setColumnWidth(c, largura_[c] + 2);
        folha_.finish();
    }

private:
    void novaLinha(int nivel)
    {
        if (folha_.rowCount() == reporting::Spreadsheet::kMaxRows)
            throw core::Error(
                QStringLiteral("O relatório passa de %1 linhas, o limite de uma planilha: use CSV ou "
                               "um período menor.")
                    .arg(reporting::Spreadsheet::kMaxRows));
        folha_.newRow(nivel);
    }

    // A text that may run over the empty cells beside it; it does not widen its column.
    void textoLivre(Coluna c, const QString& t) { folha_.text(c, t, negrito_); }

    void texto(Coluna c, const QString& t, int estilo = 0)
    {
        if (t.isEmpty())
            return;
        folha_.text(c, t, estilo);
        largura_[c] = std::max(largura_[c], static_cast<double>(t.size()));
    }

    // casas: the places the report prints the figure with; none for a date or a code.
    void numero(Coluna c, double valor, int estilo, std::optional<int> casas = std::nullopt)
    {
        if (casas)
            valor = impresso(valor, *casas);
        folha_.number(c, valor, estilo);
        // Digits, separators and decimals of the widest figure of the column: the width grows
        // with the magnitude alone, so only a figure larger than any before can widen it.
        const double magnitude = std::fabs(valor);
        if (magnitude <= maior_[c])
            return;
        maior_[c] = magnitude;
        const double digitos = std::floor(std::log10(std::max(1.0, magnitude))) + 1;
        largura_[c] = std::max(largura_[c], c == Data ? 10.0 : digitos + std::floor((digitos - 1) / 3) + 5);
    }

    // The figures as the printed summary rounds them (see figuraImpressa).
    void linhaDoResumo(const QString& rotulo, std::array<const core::Decimal*, 4> figuras)
    {
        novaLinha(1);
        texto(Origem, rotulo, negrito_);
        const Coluna colunas[] = {Quantidade, Saldo, Unitario, Total};
        for (size_t i = 0; i < figuras.size(); ++i)
            numero(colunas[i], figuraImpressa(*figuras[i]), quantidade_, 2);
    }

    reporting::Spreadsheet folha_;
    int negrito_ = 0, data_ = 0, quantidade_ = 0, unitario_ = 0, quantidadeNegrito_ = 0, valorNegrito_ = 0;
    std::array<double, NColunas> largura_{};
    std::array<double, NColunas> maior_{};  // the largest magnitude written; below any before the first
};

void exporta(RelatorioMovimentacao& relatorio, Destino&& destino, const std::function<void(int)>& progresso)
{
    percorre(relatorio, destino, progresso);
    destino.fecha();
}

}  // namespace

std::optional<FormatoSaida> formatoDoNome(const QString& nome)
{
    const QString n = nome.toLower();
    if (n == QLatin1String("pdf"))
        return FormatoSaida::Pdf;
    if (n == QLatin1String("xlsx"))
        return FormatoSaida::Xlsx;
    if (n == QLatin1String("csv"))
        return FormatoSaida::Csv;
    return std::nullopt;
}

std::optional<FormatoSaida> formatoDoArquivo(const QString& arquivo)
{
    return formatoDoNome(QFileInfo(arquivo).suffix());
}

void gravaRelatorio(RelatorioMovimentacao& relatorio, const QString& arquivo, FormatoSaida formato,
                    const std::function<void(int)>& progresso)
{
    switch (formato) {
    case FormatoSaida::Pdf:
        relatorio.gravaPdf(arquivo, progresso);
        return;
    case FormatoSaida::Csv:
        // Its lines cost little beside the reading of the rows: handing them to another
        // thread would cost about what it saves.
        exporta(relatorio, Csv(arquivo), progresso);
        return;
    case FormatoSaida::Xlsx:
        // The sheet is compressed on a thread of its own while the rows are read.
        exporta(relatorio, Planilha(arquivo, relatorio), progresso);
        return;
    }
}

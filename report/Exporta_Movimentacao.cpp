// Spreadsheet and CSV exports of the movement report: they read the statement's rows and
// the per-material figures, not the pages.

#include "Exporta_Movimentacao.h"

#include "Relatorio_Movimentacao.h"
#include "Saida_Relatorio.h"

#include "core/Errors.h"
#include "core/Format.h"

#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringEncoder>

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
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
    virtual void fim(const Movimento& ultimo) = 0;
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
        destino.fim(anterior);
    }
}

// ---- On a thread of its own ----

// A call to a Destino with copies of its arguments, made later on the writer's thread.
struct Chamada {
    enum Passo : std::uint8_t {
        AbreAlmoxarifado,
        AbreMaterial,
        Linha,
        FechaMaterial,
        FechaAlmoxarifado,
        Fim
    };
    Passo passo;
    Movimento m;
    FigurasResumo figuras;

    void faz(Destino& destino) const
    {
        switch (passo) {
        case AbreAlmoxarifado:
            return destino.abreAlmoxarifado(m);
        case AbreMaterial:
            return destino.abreMaterial(m);
        case Linha:
            return destino.movimento(m);
        case FechaMaterial:
            return destino.fechaMaterial(m, figuras);
        case FechaAlmoxarifado:
            return destino.fechaAlmoxarifado(m);
        case Fim:
            return destino.fim(m);
        }
    }
};

// A Destino that hands its calls to a writer on a thread of its own, so the file is written
// while the rows are read. The writer is made, fed, closed and destroyed on that thread
// alone. The calls go over in batches through a queue of a few, which bounds the memory
// and takes a lock per batch, not per row. An error of the writer ends the reading at the
// next batch and is raised here as it was raised there; an error here (a cancel too)
// stops the writer, which then leaves no file.
class EmParalelo : public Destino {
public:
    using Fabrica = std::function<std::unique_ptr<Destino>()>;

    // Raises the writer's own error when it cannot be made.
    explicit EmParalelo(Fabrica cria) : trabalhador_([this, cria = std::move(cria)] { trabalha(cria); })
    {
        std::unique_lock trava(mutex_);
        temEspaco_.wait(trava, [this] { return pronto_ || erro_; });
        if (erro_) {
            trava.unlock();
            trabalhador_.join();
            std::rethrow_exception(erro_);
        }
        lote_.reserve(kLote);
    }

    ~EmParalelo() override
    {
        if (!trabalhador_.joinable())
            return;
        {
            const std::lock_guard trava(mutex_);
            desiste_ = true;
        }
        temLote_.notify_one();
        trabalhador_.join();
    }

    EmParalelo(const EmParalelo&) = delete;
    EmParalelo& operator=(const EmParalelo&) = delete;

    bool precisaResumo() const override { return precisaResumo_; }
    void abreAlmoxarifado(const Movimento& m) override { poe(Chamada::AbreAlmoxarifado, m); }
    void abreMaterial(const Movimento& m) override { poe(Chamada::AbreMaterial, m); }
    void movimento(const Movimento& m) override { poe(Chamada::Linha, m); }
    void fechaMaterial(const Movimento& m, const FigurasResumo& f) override
    {
        poe(Chamada::FechaMaterial, m, f);
    }
    void fechaAlmoxarifado(const Movimento& m) override { poe(Chamada::FechaAlmoxarifado, m); }
    void fim(const Movimento& ultimo) override { poe(Chamada::Fim, ultimo); }

    // Waits for the writer to write the rest and put the file in place.
    void fecha() override
    {
        if (!lote_.empty())
            envia();
        {
            const std::lock_guard trava(mutex_);
            terminou_ = true;
        }
        temLote_.notify_one();
        trabalhador_.join();
        if (erro_)
            std::rethrow_exception(erro_);
    }

private:
    using Lote = std::vector<Chamada>;
    static constexpr size_t kLote = 512;  // calls
    static constexpr size_t kFila = 4;    // batches waiting

    void poe(Chamada::Passo passo, const Movimento& m, const FigurasResumo& figuras = {})
    {
        lote_.push_back({passo, m, figuras});
        if (lote_.size() == kLote)
            envia();
    }

    void envia()
    {
        std::unique_lock trava(mutex_);
        temEspaco_.wait(trava, [this] { return fila_.size() < kFila || erro_; });
        if (erro_)
            std::rethrow_exception(erro_);
        fila_.push_back(std::move(lote_));
        lote_.clear();
        if (!vazios_.empty()) {
            lote_ = std::move(vazios_.back());
            vazios_.pop_back();
        }
        trava.unlock();
        temLote_.notify_one();
        // The copies are let go here, where they were made: memory freed on the thread that
        // allocates it goes straight back to that thread's cache.
        lote_.clear();
        lote_.reserve(kLote);
    }

    // The writer's thread.
    void trabalha(const Fabrica& cria)
    {
        try {
            const std::unique_ptr<Destino> destino = cria();
            {
                const std::lock_guard trava(mutex_);
                precisaResumo_ = destino->precisaResumo();
                pronto_ = true;
            }
            temEspaco_.notify_one();
            Lote lote;
            while (recebe(lote)) {
                for (const Chamada& chamada : lote)
                    chamada.faz(*destino);
            }
            if (!desistiu())
                destino->fecha();
        } catch (...) {
            const std::lock_guard trava(mutex_);
            erro_ = std::current_exception();
        }
        temEspaco_.notify_one();
    }

    // The next batch in place of the one done, which goes back to be filled again; false
    // when there is none: the rows ended, or the reading gave up.
    bool recebe(Lote& lote)
    {
        std::unique_lock trava(mutex_);
        if (!lote.empty())
            vazios_.push_back(std::move(lote));
        temLote_.wait(trava, [this] { return !fila_.empty() || terminou_ || desiste_; });
        if (desiste_ || fila_.empty())
            return false;
        lote = std::move(fila_.front());
        fila_.pop_front();
        trava.unlock();
        temEspaco_.notify_one();
        return true;
    }

    bool desistiu()
    {
        const std::lock_guard trava(mutex_);
        return desiste_;
    }

    Lote lote_;  // being filled by the reading
    std::mutex mutex_;
    std::condition_variable temLote_, temEspaco_;
    std::deque<Lote> fila_;
    std::vector<Lote> vazios_;
    bool pronto_ = false, precisaResumo_ = false, terminou_ = false, desiste_ = false;
    std::exception_ptr erro_;
    std::thread trabalhador_;  // last: starts once the rest is made
};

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
            texto(QString::fromUtf8(t));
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

    void fim(const Movimento&) override {}

    void fecha() override
    {
        descarrega();
        if (!arquivo_.commit())
            falha();
    }

private:
    static constexpr qsizetype kBloco = 1 << 16;

    // RFC 4180: a field with the separator, a quote or a line break goes in quotes, its quotes doubled.
    void texto(QStringView t)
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
            achado = datas_.insert(valor.days(), core::formatDateTime(QStringLiteral("dd/mm/yyyy"), valor));
        }
        texto(*achado);
    }

    // Figures as the printed report rounds them, without thousands separators.
    void numero(double valor, int casas)
    {
        texto(core::formatFloat(casas == 2 ? QStringLiteral("0.00") : QStringLiteral("0.000"), valor));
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

    QSaveFile arquivo_;
    QByteArray buffer_;
    QHash<double, QString> datas_;
};

// ---- XLSX ----

enum Coluna { Data, Op, Especie, Documento, Almox, Origem, Quantidade, Saldo, Unitario, Total, NColunas };

class Planilha : public Destino {
public:
    explicit Planilha(const QString& arquivo) : temporario_(arquivo)
    {
        // Constant memory: each row goes to disk as the next one starts.
        lxw_workbook_options opcoes{};
        opcoes.constant_memory = LXW_TRUE;
        opcoes.use_zip64 = LXW_TRUE;
        livro_.reset(workbook_new_opt(temporario_.caminho().constData(), &opcoes));
        if (!livro_)
            throw core::Error(QStringLiteral("Não foi possível criar a planilha %1.").arg(arquivo));
        folha_ = workbook_add_worksheet(livro_.get(), "Movimentação");
        negrito_ = formato(nullptr, true);
        data_ = formato("dd/mm/yyyy", false);
        quantidade_ = formato("#,##0.00;-#,##0.00", false);
        unitario_ = formato("#,##0.000;(#,##0.000)", false);
        valor_ = formato("#,##0.00;(#,##0.00)", false);
        quantidadeNegrito_ = formato("#,##0.00;-#,##0.00", true);
        valorNegrito_ = formato("#,##0.00;(#,##0.00)", true);
        worksheet_outline_settings(folha_, LXW_TRUE, LXW_FALSE, LXW_TRUE, LXW_FALSE);  // groups open above
        worksheet_freeze_panes(folha_, 1, 0);
        maior_.fill(-1);

        const char* const titulos[NColunas] = {
            "Data",       "Op.",         "Espécie",        "Documento", "Almox.", "Origem / Destino",
            "Quantidade", "Saldo Atual", "Valor Unitário", "Total"};
        novaLinha(0);
        for (int c = 0; c < NColunas; ++c)
            texto(static_cast<Coluna>(c), QString::fromUtf8(titulos[c]), negrito_);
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
        numero(Saldo, m.estoqueAnterior, quantidade_);
    }

    void movimento(const Movimento& m) override
    {
        novaLinha(2);
        numero(Data, m.data.days(), data_);
        texto(Op, m.operacao);
        texto(Especie, m.especie);
        texto(Documento, m.documento);
        numero(Almox, m.almoxarifado, nullptr);
        texto(Origem, m.origem);
        numero(Quantidade, m.quantidade, quantidade_);
        numero(Saldo, m.saldo, quantidade_);
        numero(Unitario, m.valorUnitario, unitario_);
        numero(Total, m.total, quantidade_);
    }

    void fechaMaterial(const Movimento&, const FigurasResumo& f) override
    {
        novaLinha(1);
        texto(Origem, QStringLiteral("Resumo"), negrito_);
        texto(Quantidade, QStringLiteral("Saldo Anterior"), negrito_);
        texto(Saldo, QStringLiteral("Entradas"), negrito_);
        texto(Unitario, QStringLiteral("Saídas"), negrito_);
        texto(Total, QStringLiteral("Saldo Atual"), negrito_);
        linhaDoResumo(QStringLiteral("Quantidade"),
                      {f.quantidadeAnterior, f.quantidadeEntradas, f.quantidadeSaidas, f.quantidadeAtual});
        linhaDoResumo(QStringLiteral("Valor"),
                      {f.valorAnterior, f.valorEntradas, f.valorSaidas, f.valorAtual});
    }

    void fechaAlmoxarifado(const Movimento& m) override
    {
        novaLinha(0);
        texto(Origem, QStringLiteral("Totais"), negrito_);
        numero(Quantidade, m.totalQuantidade, quantidadeNegrito_);
        numero(Total, m.totalNotas, valorNegrito_);
    }

    void fim(const Movimento& ultimo) override
    {
        novaLinha(0);
        texto(Origem, QStringLiteral("Valor Total"), negrito_);
        numero(Total, ultimo.valorTotalEstoque, valorNegrito_);
    }

    void fecha() override
    {
        for (int c = 0; c < NColunas; ++c)
            worksheet_set_column(folha_, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 largura_[c] + 2, nullptr);
        errno = 0;  // a failed file operation of the library leaves its reason here
        const lxw_error erro = workbook_close(livro_.release());
        if (erro != LXW_NO_ERROR && errno != 0)
            falha(core::systemReason(errno));
        confere(erro);
        temporario_.confirma();
    }

private:
    // A book not finished is dropped unwritten rather than zipped only to be removed. The
    // library's free leaves each sheet's row file open: they are closed first.
    struct Descarta {
        void operator()(lxw_workbook* livro) const
        {
            lxw_worksheet* folha = nullptr;
            LXW_FOREACH_WORKSHEET(folha, livro)
            {
                if (folha->optimize_tmpfile)
                    std::fclose(folha->optimize_tmpfile);
            }
            lxw_workbook_free(livro);
        }
    };

    lxw_format* formato(const char* numero, bool negrito)
    {
        lxw_format* f = workbook_add_format(livro_.get());
        if (numero)
            format_set_num_format(f, numero);
        if (negrito)
            format_set_bold(f);
        return f;
    }

    void novaLinha(uint8_t nivel)
    {
        // The library writes each finished row to a file of its own and does not say when that
        // fails: the file's error flag is the only trace, and errno still holds the reason of
        // the failed write. A full disk then ends the export now, not after the last row.
        if (std::ferror(folha_->optimize_tmpfile))
            falha(core::systemReason(errno));
        if (linha_ + 1 >= LXW_ROW_MAX && linha_ != kSemLinha)
            throw core::Error(
                QStringLiteral("O relatório passa de %1 linhas, o limite de uma planilha: use CSV ou "
                               "um período menor.")
                    .arg(LXW_ROW_MAX));
        linha_ = linha_ == kSemLinha ? 0 : linha_ + 1;
        if (nivel > 0) {
            lxw_row_col_options opcoes{};
            opcoes.level = nivel;
            worksheet_set_row_opt(folha_, linha_, LXW_DEF_ROW_HEIGHT, nullptr, &opcoes);
        }
    }

    void confere(lxw_error erro) const
    {
        if (erro != LXW_NO_ERROR)
            falha(QString::fromUtf8(lxw_strerror(erro)));
    }

    [[noreturn]] void falha(const QString& motivo) const
    {
        throw core::Error(
            QStringLiteral("Não foi possível gravar a planilha %1: %2").arg(temporario_.destino(), motivo));
    }

    // A text that may run over the empty cells beside it; it does not widen its column.
    void textoLivre(Coluna c, const QString& t)
    {
        confere(worksheet_write_string(folha_, linha_, static_cast<lxw_col_t>(c), utf8(t), negrito_));
    }

    void texto(Coluna c, const QString& t, lxw_format* f = nullptr)
    {
        if (t.isEmpty())
            return;
        confere(worksheet_write_string(folha_, linha_, static_cast<lxw_col_t>(c), utf8(t), f));
        largura_[c] = std::max(largura_[c], static_cast<double>(t.size()));
    }

    void numero(Coluna c, double valor, lxw_format* f)
    {
        confere(worksheet_write_number(folha_, linha_, static_cast<lxw_col_t>(c), valor, f));
        // Digits, separators and decimals of the widest figure of the column: the width grows
        // with the magnitude alone, so only a figure larger than any before can widen it.
        const double magnitude = std::fabs(valor);
        if (magnitude <= maior_[c])
            return;
        maior_[c] = magnitude;
        const double digitos = std::floor(std::log10(std::max(1.0, magnitude))) + 1;
        largura_[c] = std::max(largura_[c], c == Data ? 10.0 : digitos + std::floor((digitos - 1) / 3) + 5);
    }

    // The text as UTF-8 in a buffer that every cell reuses (the library copies it).
    const char* utf8(QStringView t)
    {
        utf8_.resize(0);
        acrescentaUtf8(utf8_, t);
        return utf8_.constData();
    }

    void linhaDoResumo(const QString& rotulo, std::array<double, 4> figuras)
    {
        novaLinha(1);
        texto(Origem, rotulo, negrito_);
        const Coluna colunas[] = {Quantidade, Saldo, Unitario, Total};
        for (size_t i = 0; i < figuras.size(); ++i)
            numero(colunas[i], figuras[i], quantidade_);
    }

    static constexpr lxw_row_t kSemLinha = static_cast<lxw_row_t>(-1);

    ArquivoTemporario temporario_;
    std::unique_ptr<lxw_workbook, Descarta> livro_;
    lxw_worksheet* folha_ = nullptr;
    lxw_format *negrito_ = nullptr, *data_ = nullptr, *quantidade_ = nullptr, *unitario_ = nullptr,
               *valor_ = nullptr, *quantidadeNegrito_ = nullptr, *valorNegrito_ = nullptr;
    lxw_row_t linha_ = kSemLinha;
    std::array<double, NColunas> largura_{};
    std::array<double, NColunas> maior_{};  // the largest magnitude written; below any before the first
    QByteArray utf8_;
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
        exporta(relatorio, EmParalelo([arquivo] { return std::make_unique<Planilha>(arquivo); }), progresso);
        return;
    }
}

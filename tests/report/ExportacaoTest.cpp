// The spreadsheet and CSV exports read back and set against the printed report of a month
// of the demo: the same movements in the same order with the same figures, the groups as
// outline levels, the summary and the totals; and the same month exported from PostgreSQL.

#include "Exporta_Movimentacao.h"
#include "Model.h"
#include "PgTestDatabase.h"
#include "PostgresWriter.h"
#include "Relatorio_Movimentacao.h"
#include "SqliteWriter.h"
#include "U_Datamodule_Library.h"

#include "core/Errors.h"
#include "core/Format.h"
#include "dbe/Database.h"
#include "dbe/Query.h"
#include "dbe/Session.h"
#include "reporting/Page.h"
#include "server_sqlite/SqliteServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>

namespace {

constexpr const char* kSenhaPapel = "PAPELDAEXPORTACAO0123456789AB";
constexpr const char* kNomeCitado = "PORCA \"M8\"; ZINCADA";

// A detail row as printed: date, then quantity, running balance, unit value and value.
using Linha = QStringList;

// The demo month of these tests on the database at alvo, which has the server schema: the
// materials it moves get a name the CSV must quote.
void carregaDemo(orvek::demo::Writer& escritor, const QString& alvo, qint64 movimentos = 3000)
{
    orvek::demo::Model({.seed = 7, .movements = movimentos}).write(escritor);
    dbe::Session sessao(QStringLiteral("carga"));
    dbe::Database carga(sessao);
    carga.setDatabaseName(QStringLiteral("Carga"));
    carga.setParams(dbe::ParamList({QStringLiteral("SERVER NAME=") + alvo}));
    dbe::Query q(sessao, QStringLiteral("Carga"));
    q.setText(QStringLiteral("UPDATE ORVEK_MAT.MATERIAL SET NOME = :nome WHERE CODIGO_MATERIAL IN "
                             "(SELECT CODIGO_MATERIAL FROM ORVEK_MAT.CONTA_CORRENTE_ESTOQUE "
                             "WHERE DATA_SALDO BETWEEN '2024-01-01' AND '2024-01-31')"));
    q.paramByName(QStringLiteral("nome")).setString(QString::fromUtf8(kNomeCitado));
    q.execSql();
}

QString demoSqlite(const QTemporaryDir& pasta, qint64 movimentos = 3000)
{
    const QString banco = pasta.filePath(QStringLiteral("demo.db"));
    orvek::server::registerSqliteServer();
    orvek::server::createSqliteDatabase(banco, QString::fromLatin1(kSenhaPapel));
    orvek::demo::SqliteWriter escritor(banco);
    carregaDemo(escritor, QStringLiteral("sqlite:") + banco, movimentos);
    return QStringLiteral("sqlite:") + banco;
}

// The module's connection goes to the database at alvo.
void usaBanco(const QTemporaryDir& pasta, const QString& alvo)
{
    qputenv("ORVEK_CONFIG", pasta.filePath(QStringLiteral("ausente.conf")).toUtf8());
    qputenv("ORVEK_DATABASE_SERVER", alvo.toUtf8());
    qputenv("ORVEK_DATABASE_ROLE_PASSWORD", kSenhaPapel);
    core::formatSettings().shortDateFormat = QStringLiteral("dd/mm/yyyy");
}

void abreJaneiro(RelatorioMovimentacao& relatorio)
{
    CriteriosMovimentacao criterios;
    criterios.dataInicial = core::DateTime::fromDate(2024, 1, 1);
    criterios.dataFinal = core::DateTime::fromDate(2024, 1, 31);
    relatorio.abre(criterios, validaCriterios(criterios));
}

// An XLSX sheet read by Debian's python3 with python3-openpyxl.
QJsonObject planilha(const QString& arquivo)
{
    QProcess leitor;
    leitor.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ORVEK_LE_PLANILHA), arquivo});
    EXPECT_TRUE(leitor.waitForFinished(120000));
    EXPECT_EQ(leitor.exitCode(), 0) << leitor.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(leitor.readAllStandardOutput()).object();
}

class Exportacao : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pasta = new QTemporaryDir;
        usaBanco(*pasta, demoSqlite(*pasta));
        dataModule = new TDataModule_Library(pasta->path());
        DataModule_Library = dataModule;

        // January 2024, printed, then exported from the same open report.
        relatorio = new RelatorioMovimentacao;
        abreJaneiro(*relatorio);
        documento = new reporting::Document(relatorio->gera());
        gravaRelatorio(*relatorio, pasta->filePath(QStringLiteral("m.xlsx")), FormatoSaida::Xlsx);
        gravaRelatorio(*relatorio, pasta->filePath(QStringLiteral("m.csv")), FormatoSaida::Csv);
    }

    static void TearDownTestSuite()
    {
        delete documento;
        delete relatorio;
        DataModule_Library = nullptr;
        delete dataModule;
        delete pasta;
    }

    static std::vector<const reporting::TextItem*> textosDoDocumento()
    {
        std::vector<const reporting::TextItem*> lista;
        for (int i = 0; i < documento->pageCount(); ++i) {
            paginas.push_back(documento->page(i));
            for (const reporting::Primitive& p : paginas.back().items)
                if (const auto* t = std::get_if<reporting::TextItem>(&p))
                    lista.push_back(t);
        }
        return lista;
    }

    // The layout places a right-aligned text so that it ends at its box's right edge.
    static bool alinhadoADireita(const reporting::TextItem& t)
    {
        return t.origin.x() > t.box.left() + 0.01 && std::abs(t.origin.x() + t.width - t.box.right()) < 0.01;
    }

    // The detail rows of the PDF: the 7-point dates and the four right-aligned figures that follow them.
    static std::vector<Linha> linhasDoPdf()
    {
        static const QRegularExpression data(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$"));
        const auto textos = textosDoDocumento();
        std::vector<Linha> linhas;
        for (size_t i = 0; i < textos.size(); ++i) {
            const reporting::TextItem& t = *textos[i];
            if (t.font->pointSizeF() == 7 && !t.font->bold()) {
                if (data.match(t.text).hasMatch())
                    linhas.push_back({t.text});
                else if (alinhadoADireita(t) && !linhas.empty())
                    linhas.back() << t.text;
            }
        }
        return linhas;
    }

    // The texts that follow each occurrence of a label of the given size, n at a time.
    static std::vector<QStringList> aposCada(const QString& rotulo, int pontos, int n)
    {
        const auto textos = textosDoDocumento();
        std::vector<QStringList> grupos;
        for (size_t i = 0; i < textos.size(); ++i) {
            if (textos[i]->text != rotulo || textos[i]->font->pointSizeF() != pontos)
                continue;
            QStringList seguintes;
            for (size_t j = i + 1; j < textos.size() && seguintes.size() < n; ++j)
                seguintes << textos[j]->text;
            grupos.push_back(seguintes);
        }
        return grupos;
    }

    static QTemporaryDir* pasta;
    static TDataModule_Library* dataModule;
    static RelatorioMovimentacao* relatorio;
    static reporting::Document* documento;
    static std::vector<reporting::Page> paginas;  // keeps the texts alive
};

QTemporaryDir* Exportacao::pasta = nullptr;
TDataModule_Library* Exportacao::dataModule = nullptr;
RelatorioMovimentacao* Exportacao::relatorio = nullptr;
reporting::Document* Exportacao::documento = nullptr;
std::vector<reporting::Page> Exportacao::paginas;

// A printed figure without thousands separators, negatives in parentheses written with '-'.
QString semMilhar(QString figura)
{
    figura.remove(QLatin1Char('.'));
    if (figura.startsWith(QLatin1Char('(')))
        figura = QLatin1Char('-') + figura.mid(1, figura.size() - 2);
    return figura;
}

// Splits one CSV record (RFC 4180, ';').
QStringList campos(const QString& linha)
{
    QStringList lista;
    QString campo;
    bool citado = false;
    for (qsizetype i = 0; i < linha.size(); ++i) {
        const QChar c = linha[i];
        if (citado && c == QLatin1Char('"') && i + 1 < linha.size() && linha[i + 1] == QLatin1Char('"')) {
            campo += c;
            ++i;
        } else if (c == QLatin1Char('"')) {
            citado = !citado;
        } else if (c == QLatin1Char(';') && !citado) {
            lista << campo;
            campo.clear();
        } else {
            campo += c;
        }
    }
    lista << campo;
    return lista;
}

TEST_F(Exportacao, CsvTemAsLinhasEFigurasDoPdf)
{
    QFile arquivo(pasta->filePath(QStringLiteral("m.csv")));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray bytes = arquivo.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    QStringList registros = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(registros.takeLast(), QString());
    EXPECT_EQ(campos(registros.takeFirst()),
              (QStringList{"Almoxarifado", "Descrição do almoxarifado", "Material", "Nome do material",
                           "Unidade", "Data", "Operação", "Espécie", "Documento", "Origem / Destino",
                           "Quantidade", "Saldo", "Valor unitário", "Valor"}));

    std::vector<Linha> doCsv;
    for (const QString& registro : registros) {
        const QStringList c = campos(registro);
        ASSERT_EQ(c.size(), 14) << registro.toStdString();
        doCsv.push_back({c[5], c[10], c[11], c[12], c[13]});
    }
    std::vector<Linha> doPdf;
    for (const Linha& l : linhasDoPdf()) {
        Linha normalizada{l.first()};
        for (qsizetype i = 1; i < l.size(); ++i)
            normalizada << semMilhar(l[i]);
        doPdf.push_back(normalizada);
    }
    ASSERT_GT(doPdf.size(), 100u);
    EXPECT_EQ(doCsv, doPdf);
}

TEST_F(Exportacao, CsvCitaOQueTemSeparadorOuAspas)
{
    QFile arquivo(pasta->filePath(QStringLiteral("m.csv")));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(arquivo.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("\r\n1;")));
    EXPECT_TRUE(texto.contains(QStringLiteral(";\"PORCA \"\"M8\"\"; ZINCADA\";")))
        << texto.left(2000).toStdString();
    const QStringList registro = campos(texto.split(QStringLiteral("\r\n")).at(1));
    EXPECT_EQ(registro.at(3), QString::fromUtf8(kNomeCitado));
}

TEST_F(Exportacao, PlanilhaTemAsFigurasOsGruposEOsTotaisDoPdf)
{
    const QJsonObject json = planilha(pasta->filePath(QStringLiteral("m.xlsx")));
    EXPECT_EQ(json[QStringLiteral("congelado")].toString(), QStringLiteral("A2"));
    EXPECT_EQ(json[QStringLiteral("titulo")].toString(), QStringLiteral("Movimentação"));
    const QJsonArray linhas = json[QStringLiteral("linhas")].toArray();
    ASSERT_GT(linhas.size(), 1);

    const auto texto = [](const QJsonArray& celulas, int coluna) {
        for (const QJsonValue& c : celulas)
            if (c[0].toInt() == coluna)
                return c[1].toVariant().toString();
        return QString();
    };
    const auto figura = [](const QJsonArray& celulas, int coluna, const QString& mascara) {
        for (const QJsonValue& c : celulas)
            if (c[0].toInt() == coluna) {
                EXPECT_EQ(c[3].toString(), QStringLiteral("numero"));
                return core::formatFloat(mascara, c[1].toDouble());
            }
        return QString();
    };
    std::vector<Linha> detalhes;
    std::vector<QStringList> resumos, totais;
    QStringList almoxarifados;
    QString valorTotal;
    for (int i = 1; i < linhas.size(); ++i) {
        const QJsonObject linha = linhas[i].toObject();
        const QJsonArray celulas = linha[QStringLiteral("celulas")].toArray();
        const int nivel = linha[QStringLiteral("nivel")].toInt();
        const QString primeira = texto(celulas, 0);
        const QString rotulo = texto(celulas, 5);
        if (primeira.startsWith(QLatin1String("Almoxarifado: "))) {
            EXPECT_EQ(nivel, 0);
            almoxarifados << primeira;
        } else if (primeira.startsWith(QLatin1String("Material: "))) {
            EXPECT_EQ(nivel, 1);
        } else if (!celulas.isEmpty() && celulas[0][3].toString() == QLatin1String("data")) {
            EXPECT_EQ(nivel, 2);
            EXPECT_EQ(celulas[0][2].toString(), QStringLiteral("dd/mm/yyyy"));
            detalhes.push_back(
                {core::formatDateTime(QStringLiteral("dd/mm/yyyy"), core::DateTime(celulas[0][1].toDouble())),
                 figura(celulas, 6, QStringLiteral("#,0.00;-#,0.00")),
                 figura(celulas, 7, QStringLiteral("#,0.00;-#,0.00")),
                 figura(celulas, 8, QStringLiteral("#,0.000;(#,0.000)")),
                 figura(celulas, 9, QStringLiteral("#,0.00;-#,0.00"))});
        } else if (rotulo == QLatin1String("Quantidade") || rotulo == QLatin1String("Valor")) {
            EXPECT_EQ(nivel, 1);
            if (rotulo == QLatin1String("Quantidade"))
                resumos.emplace_back();
            for (int c = 6; c <= 9; ++c)
                resumos.back() << figura(celulas, c, QStringLiteral("##,###,###,##0.00"));
        } else if (rotulo == QLatin1String("Totais")) {
            EXPECT_EQ(nivel, 0);
            totais.push_back({figura(celulas, 6, QStringLiteral("#,0.00;-#,0.00")),
                              figura(celulas, 9, QStringLiteral("#,0.00;(#,0.00)"))});
        } else if (rotulo == QLatin1String("Valor Total")) {
            valorTotal = figura(celulas, 9, QStringLiteral("#,0.00;(#,0.00)"));
        }
    }
    ASSERT_GT(detalhes.size(), 100u);
    ASSERT_FALSE(resumos.empty());
    ASSERT_FALSE(totais.empty());
    EXPECT_EQ(detalhes, linhasDoPdf());
    EXPECT_EQ(static_cast<size_t>(almoxarifados.size()),
              aposCada(QStringLiteral("Almoxarifado:"), 9, 1).size());
    // The summary: previous, entries, exits, current, quantities then values, as printed.
    std::vector<QStringList> resumosDoPdf;
    for (const QStringList& g : aposCada(QStringLiteral("Valor"), 8, 8))
        resumosDoPdf.push_back({g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7]});
    EXPECT_EQ(resumos, resumosDoPdf);
    EXPECT_EQ(totais, aposCada(QStringLiteral("Totais"), 8, 2));
    EXPECT_EQ(valorTotal, aposCada(QStringLiteral("Valor Total"), 8, 1).at(0).at(0));
}

// A sheet read back, a line of text per row: its level and cells, figures to twelve
// significant digits, as SQLite computes in binary and PostgreSQL in decimal, and the
// products of the summary differ in their last bits (899.5123199999999 and 899.51232).
std::vector<std::string> comoTexto(const QJsonObject& folha)
{
    std::vector<std::string> linhas{folha[QStringLiteral("congelado")].toString().toStdString() + ' '
                                    + folha[QStringLiteral("titulo")].toString().toStdString()};
    for (const QJsonValue& linha : folha[QStringLiteral("linhas")].toArray()) {
        QJsonArray celulas;
        for (const QJsonValue& celula : linha[QStringLiteral("celulas")].toArray()) {
            QJsonArray c = celula.toArray();
            if (c[1].isDouble())
                c[1] = QString::number(c[1].toDouble(), 'g', 12);
            celulas.append(c);
        }
        linhas.push_back(QByteArray::number(linha[QStringLiteral("nivel")].toInt()).toStdString() + ' '
                         + QJsonDocument(celulas).toJson(QJsonDocument::Compact).toStdString());
    }
    return linhas;
}

// January exported from the same demo on each backend, each through a data module of its
// own: PostgreSQL gives the same CSV, byte for byte, and the same sheet, cell for cell.
TEST(ExportacaoNosDoisBancos, PostgresExportaOMesmoQueSqlite)
{
    ORVEK_REQUIRE_PG();
    QTemporaryDir pasta;
    orvek::pgtest::PgTestDatabase pg(QString::fromLatin1(kSenhaPapel));
    {
        orvek::demo::PostgresWriter escritor(pg.conninfo());
        carregaDemo(escritor, QStringLiteral("postgresql:") + pg.conninfo());
    }
    const std::pair<QString, QString> bancos[] = {
        {QStringLiteral("sqlite"), demoSqlite(pasta)},
        {QStringLiteral("postgresql"), QStringLiteral("postgresql:") + pg.conninfo()}};
    for (const auto& [nome, alvo] : bancos) {
        usaBanco(pasta, alvo);
        // DataModule_Library while the run lasts.
        struct Modulo {
            explicit Modulo(const QString& pasta) : modulo(pasta) { DataModule_Library = &modulo; }
            ~Modulo() { DataModule_Library = nullptr; }
            TDataModule_Library modulo;
        } modulo(pasta.path());
        RelatorioMovimentacao relatorio;
        abreJaneiro(relatorio);
        gravaRelatorio(relatorio, pasta.filePath(nome + QStringLiteral(".xlsx")), FormatoSaida::Xlsx);
        gravaRelatorio(relatorio, pasta.filePath(nome + QStringLiteral(".csv")), FormatoSaida::Csv);
    }

    const auto conteudo = [&](const QString& arquivo) {
        QFile f(pasta.filePath(arquivo));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
        return f.readAll();
    };
    const QByteArray csv = conteudo(QStringLiteral("postgresql.csv"));
    EXPECT_GT(csv.count("\r\n"), 100);
    EXPECT_EQ(csv, conteudo(QStringLiteral("sqlite.csv")));
    const std::vector<std::string> folha =
        comoTexto(planilha(pasta.filePath(QStringLiteral("postgresql.xlsx"))));
    EXPECT_GT(folha.size(), 100u);
    EXPECT_EQ(folha, comoTexto(planilha(pasta.filePath(QStringLiteral("sqlite.xlsx")))));
}

// Files of this process stop growing past a few bytes while it lives: a write beyond fails
// as on a full disk (EFBIG), without the signal that would end the process.
class DiscoCheio {
public:
    DiscoCheio()
    {
        getrlimit(RLIMIT_FSIZE, &antes_);
        sinal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limite = antes_;
        limite.rlim_cur = 1024;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    }
    ~DiscoCheio()
    {
        setrlimit(RLIMIT_FSIZE, &antes_);
        std::signal(SIGXFSZ, sinal_);
    }
    DiscoCheio(const DiscoCheio&) = delete;
    DiscoCheio& operator=(const DiscoCheio&) = delete;

private:
    rlimit antes_{};
    void (*sinal_)(int) = nullptr;
};

// Two years of a larger demo, far more rows than the exports hold on their way to the file.
class ExportacaoInterrompida : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pasta = new QTemporaryDir;
        usaBanco(*pasta, demoSqlite(*pasta, 20000));
        dataModule = new TDataModule_Library(pasta->path());
        DataModule_Library = dataModule;
        relatorio = new RelatorioMovimentacao;
        CriteriosMovimentacao criterios;
        criterios.dataInicial = core::DateTime::fromDate(2024, 1, 1);
        criterios.dataFinal = core::DateTime::fromDate(2025, 12, 31);
        relatorio->abre(criterios, validaCriterios(criterios));
    }

    static void TearDownTestSuite()
    {
        delete relatorio;
        DataModule_Library = nullptr;
        delete dataModule;
        delete pasta;
    }

    static QTemporaryDir* pasta;
    static TDataModule_Library* dataModule;
    static RelatorioMovimentacao* relatorio;
};

QTemporaryDir* ExportacaoInterrompida::pasta = nullptr;
TDataModule_Library* ExportacaoInterrompida::dataModule = nullptr;
RelatorioMovimentacao* ExportacaoInterrompida::relatorio = nullptr;

// The disk fills up or the user cancels once the first rows are read, while the sheet is
// being written: the error comes out as raised, with its message (none for a cancel), and
// nothing is left in the folder, not even a part of the file. A sheet that cannot be written
// ends the reading soon after, not at the last row. The same report then writes it whole.
TEST_F(ExportacaoInterrompida, ErroOuCancelamentoNaoDeixaPlanilha)
{
    QTemporaryDir saida;
    const QString arquivo = saida.filePath(QStringLiteral("m.xlsx"));
    const auto arquivos = [&] {
        return QDir(saida.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    };
    int lidasAteOErro = 0;
    for (const bool cancela : {false, true}) {
        SCOPED_TRACE(cancela ? "cancelada" : "no disco cheio");
        std::optional<DiscoCheio> cheio;
        int chamadas = 0;
        try {
            gravaRelatorio(*relatorio, arquivo, FormatoSaida::Xlsx, [&](int) {
                if (++chamadas > 1)
                    return;
                if (cancela)
                    core::quietAbort();
                cheio.emplace();
            });
            ADD_FAILURE() << "no error";
        } catch (const core::Abort&) {
            EXPECT_TRUE(cancela);
        } catch (const core::Error& e) {
            EXPECT_FALSE(cancela);
            EXPECT_EQ(e.message(), QStringLiteral("Não foi possível gravar a planilha ") + arquivo
                                       + QStringLiteral(": o arquivo ficaria grande demais"));
            lidasAteOErro = chamadas;
        }
        cheio.reset();
        EXPECT_EQ(arquivos(), QStringList());
    }

    int chamadas = 0;
    gravaRelatorio(*relatorio, arquivo, FormatoSaida::Xlsx, [&](int) { ++chamadas; });
    EXPECT_EQ(arquivos(), QStringList{QStringLiteral("m.xlsx")});
    EXPECT_GT(lidasAteOErro, 0);
    EXPECT_LT(lidasAteOErro * 3, chamadas) << "the reading went on after the sheet failed";
}

}  // namespace

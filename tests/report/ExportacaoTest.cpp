// The spreadsheet and CSV exports read back and set against the printed report of a month
// of the demo: the same movements in the same order with the same figures, the groups as
// outline levels, the summary and the totals; and the same month exported from PostgreSQL.

#include "Exporta_Movimentacao.h"
#include "Instrucoes.h"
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
#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>

namespace {

constexpr const char* kSenhaPapel = "PAPELDAEXPORTACAO0123456789AB";
constexpr const char* kNomeCitado = "PORCA \"M8\"; ZINCADA";
// A warehouse description and document prefixes a spreadsheet program would take for a formula.
constexpr const char* kAlmoxarifadoFormula = "=cmd|' /C calc'!A0";
const char* const kPrefixosDeFormula[] = {"+", "-", "@", "\t", "=HYPERLINK(\"http://x\";\"y\")&"};

// A detail row as printed: date, then quantity, running balance, unit value and value.
using Linha = QStringList;

// A connection of its own to the database at alvo, for the test's statements.
struct Carga {
    explicit Carga(const QString& alvo)
    {
        banco.setDatabaseName(QStringLiteral("Carga"));
        banco.setParams(dbe::ParamList({QStringLiteral("SERVER NAME=") + alvo}));
    }
    dbe::Session sessao{QStringLiteral("carga")};
    dbe::Database banco{sessao};
    dbe::Query q{sessao, QStringLiteral("Carga")};
};

// The demo month of these tests on the database at alvo, which has the server schema: the
// materials it moves get a name the CSV must quote.
void carregaDemo(orvek::demo::Writer& escritor, const QString& alvo, qint64 movimentos = 3000)
{
    orvek::demo::Model({.seed = 7, .movements = movimentos}).write(escritor);
    Carga carga(alvo);
    dbe::Query& q = carga.q;
    q.setText(QStringLiteral("UPDATE ORVEK_MAT.MATERIAL SET NOME = :nome WHERE CODIGO_MATERIAL IN "
                             "(SELECT CODIGO_MATERIAL FROM ORVEK_MAT.CONTA_CORRENTE_ESTOQUE "
                             "WHERE DATA_SALDO BETWEEN '2024-01-01' AND '2024-01-31')"));
    q.paramByName(QStringLiteral("nome")).setString(QString::fromUtf8(kNomeCitado));
    q.execSql();
    q.setText(
        QStringLiteral("UPDATE ORVEK_MAT.ALMOXARIFADO SET DESCRICAO = :descricao WHERE CODIGO_ALMOXARIFADO = "
                       "(SELECT MIN(CODIGO_ALMOXARIFADO) FROM ORVEK_MAT.ALMOXARIFADO)"));
    q.paramByName(QStringLiteral("descricao")).setString(QString::fromUtf8(kAlmoxarifadoFormula));
    q.execSql();
    // Documents of a few days of the month each.
    int dia = 1;
    for (const char* prefixo : kPrefixosDeFormula) {
        q.setText(
            QStringLiteral("UPDATE ORVEK_MAT.CONTA_CORRENTE_ESTOQUE SET DOCUMENTO = :prefixo || DOCUMENTO "
                           "WHERE DATA_SALDO BETWEEN :de AND :ate AND DOCUMENTO IS NOT NULL"));
        q.paramByName(QStringLiteral("prefixo")).setString(QString::fromUtf8(prefixo));
        q.paramByName(QStringLiteral("de")).setDateTime(core::DateTime::fromDate(2024, 1, dia));
        q.paramByName(QStringLiteral("ate")).setDateTime(core::DateTime::fromDate(2024, 1, dia + 4));
        q.execSql();
        dia += 5;
    }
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

// The data module of a run on the database at alvo while it lives.
struct ModuloDoBanco {
    // The connection settings are in place before the module reads them.
    ModuloDoBanco(const QTemporaryDir& pasta, const QString& alvo)
        : modulo((usaBanco(pasta, alvo), pasta.path()))
    {
        DataModule_Library = &modulo;
    }
    ~ModuloDoBanco() { DataModule_Library = nullptr; }
    ModuloDoBanco(const ModuloDoBanco&) = delete;
    ModuloDoBanco& operator=(const ModuloDoBanco&) = delete;
    TDataModule_Library modulo;
};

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

// Texts a spreadsheet program would run as a formula get an apostrophe that keeps them
// text; figures stay figures, a negative one with its sign. The sheet keeps the same texts
// as they are: its cells are text cells.
TEST_F(Exportacao, CsvNaoDeixaTextoVirarFormula)
{
    QFile arquivo(pasta->filePath(QStringLiteral("m.csv")));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    QStringList registros = QString::fromUtf8(arquivo.readAll().mid(3)).split(QStringLiteral("\r\n"));
    registros.removeFirst();
    registros.removeLast();
    static const QRegularExpression figura(QStringLiteral("^-?\\d+,\\d{2,3}$"));
    QStringList protegidos;
    for (const QString& registro : registros) {
        const QStringList c = campos(registro);
        ASSERT_EQ(c.size(), 14) << registro.toStdString();
        for (const int texto : {1, 3, 4, 6, 7, 8, 9}) {
            EXPECT_FALSE(!c[texto].isEmpty() && QStringLiteral("=+-@\t\r").contains(c[texto].front()))
                << c[texto].toStdString();
            if (c[texto].startsWith(QLatin1Char('\'')))
                protegidos << c[texto].mid(1);
        }
        for (int n = 10; n < 14; ++n)
            EXPECT_TRUE(figura.match(c[n]).hasMatch()) << c[n].toStdString();
    }
    EXPECT_TRUE(protegidos.contains(QString::fromUtf8(kAlmoxarifadoFormula)));
    for (const char* prefixo : kPrefixosDeFormula)
        EXPECT_TRUE(std::any_of(protegidos.begin(), protegidos.end(), [&](const QString& p) {
            return p.startsWith(QString::fromUtf8(prefixo));
        })) << prefixo;

    QStringList documentos;
    for (const QJsonValue& linha :
         planilha(pasta->filePath(QStringLiteral("m.xlsx")))[QStringLiteral("linhas")].toArray())
        for (const QJsonValue& c : linha[QStringLiteral("celulas")].toArray())
            if (c[0].toInt() == 3 && c[3].toString() == QLatin1String("texto"))
                documentos << c[1].toString();
    for (const char* prefixo : kPrefixosDeFormula)
        EXPECT_TRUE(std::any_of(documentos.begin(), documentos.end(), [&](const QString& d) {
            return d.startsWith(QString::fromUtf8(prefixo));
        })) << prefixo;
}

// The CSV is the same file whatever the regional settings of the session; the PDF follows them.
TEST_F(Exportacao, CsvNaoDependeDasConfiguracoesRegionais)
{
    const core::FormatSettings antes = core::formatSettings();
    const QString csv = pasta->filePath(QStringLiteral("regional.csv"));
    QFile referencia(pasta->filePath(QStringLiteral("m.csv")));
    ASSERT_TRUE(referencia.open(QIODevice::ReadOnly));
    const QByteArray esperado = referencia.readAll();
    for (const QLocale& local : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()}) {
        core::formatSettings() = core::FormatSettings::fromLocale(local);
        gravaRelatorio(*relatorio, csv, FormatoSaida::Csv);
        const reporting::Document pdf = relatorio->gera();
        core::formatSettings() = antes;
        QFile gravado(csv);
        ASSERT_TRUE(gravado.open(QIODevice::ReadOnly));
        EXPECT_EQ(gravado.readAll(), esperado) << local.name().toStdString();
        bool figuraComPonto = false;
        for (const reporting::Primitive& p : pdf.page(0).items)
            if (const auto* t = std::get_if<reporting::TextItem>(&p))
                figuraComPonto |= t->text.contains(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d$")));
        EXPECT_TRUE(figuraComPonto) << local.name().toStdString();
    }
}

// A period without movements: the sheet, like the printed summary, still ends with "Valor Total".
TEST_F(Exportacao, PeriodoVazioTemValorTotal)
{
    RelatorioMovimentacao vazio;
    CriteriosMovimentacao criterios;
    criterios.dataInicial = core::DateTime::fromDate(1990, 1, 1);
    criterios.dataFinal = core::DateTime::fromDate(1990, 1, 31);
    vazio.abre(criterios, validaCriterios(criterios));
    const reporting::Document pdf = vazio.gera();
    QStringList textos;
    for (int i = 0; i < pdf.pageCount(); ++i)
        for (const reporting::Primitive& p : pdf.page(i).items)
            if (const auto* t = std::get_if<reporting::TextItem>(&p))
                textos << t->text;
    ASSERT_TRUE(textos.contains(QStringLiteral("Valor Total"))) << textos.join(u'|').toStdString();

    const QString arquivo = pasta->filePath(QStringLiteral("vazio.xlsx"));
    gravaRelatorio(vazio, arquivo, FormatoSaida::Xlsx);
    const QJsonArray linhas = planilha(arquivo)[QStringLiteral("linhas")].toArray();
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_EQ(
        QJsonDocument(linhas.last()[QStringLiteral("celulas")].toArray()).toJson(QJsonDocument::Compact),
        R"([[5,"Valor Total","General","texto",true]])");
}

TEST_F(Exportacao, PlanilhaTemAsFigurasOsGruposEOsTotaisDoPdf)
{
    const QJsonObject json = planilha(pasta->filePath(QStringLiteral("m.xlsx")));
    EXPECT_EQ(json[QStringLiteral("titulo")].toString(), QStringLiteral("Movimentação"));
    const QJsonArray linhas = json[QStringLiteral("linhas")].toArray();
    ASSERT_GT(linhas.size(), 7);

    // What the page header says the report covers, then the heading row, frozen under them.
    const QStringList topo{QStringLiteral("Movimentação de Materiais"),
                           QStringLiteral("Período: ") + relatorio->ppLabelPeriodo->caption,
                           QStringLiteral("Almoxarifado: ") + relatorio->ppLabelAlmox->caption,
                           QStringLiteral("Material: ") + relatorio->ppLabelMaterial->caption,
                           QStringLiteral("Grupo: ") + relatorio->ppLabelGrupo->caption,
                           QStringLiteral("Família: ") + relatorio->ppLabelFamilia->caption};
    EXPECT_EQ(aposCada(QStringLiteral("Período:"), 7, 1).at(0).at(0), relatorio->ppLabelPeriodo->caption);
    for (int i = 0; i < topo.size(); ++i)
        EXPECT_EQ(linhas[i][QStringLiteral("celulas")][0][1].toString(), topo[i]);
    const int titulos = static_cast<int>(topo.size());
    EXPECT_EQ(linhas[titulos][QStringLiteral("celulas")][0][1].toString(), QStringLiteral("Data"));
    EXPECT_EQ(json[QStringLiteral("congelado")].toString(), QStringLiteral("A%1").arg(titulos + 2));

    const auto texto = [](const QJsonArray& celulas, int coluna) {
        for (const QJsonValue& c : celulas)
            if (c[0].toInt() == coluna)
                return c[1].toVariant().toString();
        return QString();
    };
    // A figure as the mask prints it; the cell holds that figure, no more places, so sums in
    // the sheet come to the printed totals.
    const auto figura = [](const QJsonArray& celulas, int coluna, const QString& mascara) {
        const int casas =
            static_cast<int>(mascara.section(QLatin1Char(';'), 0, 0).section(QLatin1Char('.'), 1).size());
        for (const QJsonValue& c : celulas)
            if (c[0].toInt() == coluna) {
                EXPECT_EQ(c[3].toString(), QStringLiteral("numero"));
                const double valor = c[1].toDouble();
                EXPECT_EQ(valor, QString::number(valor, 'f', casas).toDouble()) << valor;
                return core::formatFloat(mascara, valor);
            }
        return QString();
    };
    std::vector<Linha> detalhes;
    std::vector<QStringList> resumos, totais;
    QStringList almoxarifados;
    QString valorTotal;
    for (int i = titulos + 1; i < linhas.size(); ++i) {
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
        ModuloDoBanco modulo(pasta, alvo);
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

// Movements of 18 places and near 10^12, each on a day of February 2026 (after the demo):
// operation, quantity and unit value as typed; transfers unless told, which every report
// lists and which leave the average cost as it is.
struct MovimentoExato {
    const char* operacao;
    const char* quantidade;
    const char* valorUnitario;
    const char* especie = "TRA";
};
const MovimentoExato kMovimentosExatos[] = {
    {"E", "999999999999.994999999999999999", "1"},
    {"S", "1.000000000000000001", "999999999999.994999999999999999"},
    {"E", "0.000000000000000001", "999999999999.999999999999999999"},
    {"S", "123456.123456789012345678", "8100000.555555555555555555"},
    {"E", "0.004999999999999999", "0.123456789012345678"},
};

// TOTAL, TOTAL_QUANTIDADE and TOTAL_NOTAS of each movement as Python's decimal module computes
// them exactly from what the server holds (SQLite: the nearest double of each figure), read
// back as the nearest double.
std::vector<std::array<double, 3>> figurasExatas(bool servidorGuardaDouble)
{
    QStringList argumentos{QStringLiteral("-c"), QStringLiteral(R"PY(
import sys
from decimal import Decimal, ROUND_HALF_UP, getcontext
getcontext().prec = 200
guardado = (lambda t: Decimal(repr(float(t)))) if sys.argv[1] == "double" else Decimal
quantidades = notas = Decimal(0)
for q, u in zip(sys.argv[2::2], sys.argv[3::2]):
    q, u = guardado(q), guardado(u)
    total = ((q if q != 0 else Decimal(1)) * u).quantize(Decimal("0.01"), ROUND_HALF_UP)
    quantidades += q
    notas += total
    print(repr(float(total)), repr(float(quantidades)), repr(float(notas)))
)PY"),
                           servidorGuardaDouble ? QStringLiteral("double") : QStringLiteral("decimal")};
    for (const MovimentoExato& m : kMovimentosExatos)
        argumentos << QString::fromLatin1(m.quantidade) << QString::fromLatin1(m.valorUnitario);
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), argumentos);
    EXPECT_TRUE(python.waitForFinished(60000));
    std::vector<std::array<double, 3>> figuras;
    for (const QByteArray& linha : python.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> numeros = linha.split(' ');
        if (numeros.size() == 3)
            figuras.push_back({numeros[0].toDouble(), numeros[1].toDouble(), numeros[2].toDouble()});
    }
    EXPECT_EQ(figuras.size(), std::size(kMovimentosExatos)) << python.readAllStandardError().toStdString();
    return figuras;
}

// Adds the movements, each on a day of its own of a month of 2026 from the 2nd, to the
// warehouse and company of the demo's first movement; material is that movement's column
// or a code.
void insereMovimentos(const QString& alvo, int mes, const std::vector<MovimentoExato>& movimentos,
                      const QString& material = QStringLiteral("CODIGO_MATERIAL"))
{
    Carga carga(alvo);
    carga.q.setText(
        QStringLiteral("INSERT INTO ORVEK_MAT.CONTA_CORRENTE_ESTOQUE (SEQUENCIAL_MATERIAL, CODIGO_EMPRESA, "
                       "CODIGO_MATERIAL, "
                       "CODIGO_ALMOXARIFADO, DATA_SALDO, DOCUMENTO, OPERACAO, ESPECIE, QUANTIDADE, "
                       "VALOR_UNITARIO) "
                       "SELECT (SELECT MAX(SEQUENCIAL_MATERIAL) + 1 FROM ORVEK_MAT.CONTA_CORRENTE_ESTOQUE), "
                       "CODIGO_EMPRESA, %1, CODIGO_ALMOXARIFADO, :dia, 'EXATO', :operacao, :especie, "
                       ":quantidade, :valor "
                       "FROM ORVEK_MAT.CONTA_CORRENTE_ESTOQUE WHERE SEQUENCIAL_MATERIAL = "
                       "(SELECT MIN(SEQUENCIAL_MATERIAL) FROM ORVEK_MAT.CONTA_CORRENTE_ESTOQUE)")
            .arg(material));
    int dia = 2;
    for (const MovimentoExato& m : movimentos) {
        carga.q.paramByName(QStringLiteral("dia")).setDateTime(core::DateTime::fromDate(2026, mes, dia++));
        carga.q.paramByName(QStringLiteral("operacao")).setString(QString::fromLatin1(m.operacao));
        carga.q.paramByName(QStringLiteral("especie")).setString(QString::fromLatin1(m.especie));
        carga.q.paramByName(QStringLiteral("quantidade")).setString(QString::fromLatin1(m.quantidade));
        carga.q.paramByName(QStringLiteral("valor")).setString(QString::fromLatin1(m.valorUnitario));
        carga.q.execSql();
    }
}

void abrePeriodo(RelatorioMovimentacao& relatorio, int mes, int de, int ate, bool custoMedio = false)
{
    CriteriosMovimentacao criterios;
    criterios.dataInicial = core::DateTime::fromDate(2026, mes, de);
    criterios.dataFinal = core::DateTime::fromDate(2026, mes, ate);
    criterios.custoMedio = custoMedio;
    relatorio.abre(criterios, validaCriterios(criterios));
}

// TOTAL, TOTAL_QUANTIDADE and TOTAL_NOTAS of each row of the report of a month of 2026 on the
// demo at alvo, with the movements added to the warehouse and material of its first one,
// each on a day of its own.
std::vector<std::array<double, 3>> figurasDoMes(const QTemporaryDir& pasta, const QString& alvo, int mes,
                                                const std::vector<MovimentoExato>& movimentos)
{
    insereMovimentos(alvo, mes, movimentos);
    ModuloDoBanco modulo(pasta, alvo);
    RelatorioMovimentacao relatorio;
    abrePeriodo(relatorio, mes, 1, 28);
    relatorio.ppReport1BeforePrint();
    LinhasMovimentacao& linhas = relatorio.ppBDEPipeline1;
    std::vector<std::array<double, 3>> lidas;
    for (linhas.first(); !linhas.eof(); linhas.next())
        lidas.push_back({linhas.value(QStringLiteral("TOTAL")).toDouble(),
                         linhas.value(QStringLiteral("TOTAL_QUANTIDADE")).toDouble(),
                         linhas.value(QStringLiteral("TOTAL_NOTAS")).toDouble()});
    return lidas;
}

// A material of its own, in the family and group of the demo's first movement's, moved in
// April 2026 from the 2nd: one purchase before the period of the 3rd to the 28th, which
// sets the average cost, then transfers that leave a balance of 999999999999.98499..., a
// cent below the tie that a double reads as ...985, worth 1000000999999.98499... at that cost.
constexpr int kMaterialExato = 99001;
const MovimentoExato kMovimentosDoResumo[] = {
    {"E", "999999999999.99", "1.000001", "NFE"},
    {"S", "0.00500000000001", "1"},
    {"E", "0.000000000000000001", "0.5"},
};

// The figures the server holds for the group at the period (SQLite: a double's shortest
// text), as the per-group statements and the average cost give them: previous quantity and
// value, entries, exits, stock at the end and ROUND(CUSTO_MEDIO, 6).
QStringList figurasDoServidor(const QString& alvo, const CriteriosMovimentacao& periodo)
{
    Carga carga(alvo);
    dbe::Query& q = carga.q;
    q.setText(
        QStringLiteral("SELECT CODIGO_ALMOXARIFADO, CODIGO_EMPRESA FROM ORVEK_MAT.CONTA_CORRENTE_ESTOQUE "
                       "WHERE CODIGO_MATERIAL = :material"));
    q.paramByName(QStringLiteral("material")).setInteger(kMaterialExato);
    q.open();
    const int almoxarifado = q.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asInteger();
    const double empresa = q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    q.close();
    const auto texto = [](const dbe::Field& campo) {
        const QByteArray& decimal = campo.value().decimalText();
        return decimal.isEmpty() ? QString::number(campo.asFloat(), 'g', 17) : QString::fromLatin1(decimal);
    };
    QStringList figuras;
    const auto le = [&](const QString& sql, std::initializer_list<const char*> colunas, core::DateTime data) {
        q.setText(sql);
        q.paramByName(QStringLiteral("material")).setInteger(kMaterialExato);
        if (dbe::Param* p = q.findParam(QStringLiteral("almoxarifado")))
            p->setInteger(almoxarifado);
        if (dbe::Param* p = q.findParam(QStringLiteral("codigo_empresa")))
            p->setFloat(empresa);
        if (dbe::Param* p = q.findParam(QStringLiteral("data")))
            p->setDate(data);
        if (dbe::Param* p = q.findParam(QStringLiteral("data_inicial")))
            p->setDate(periodo.dataInicial);
        if (dbe::Param* p = q.findParam(QStringLiteral("data_final")))
            p->setDate(periodo.dataFinal);
        q.open();
        for (const char* coluna : colunas)
            figuras << texto(q.fieldByName(QLatin1String(coluna)));
        q.close();
    };
    le(sql_Q_Saldo_Anterior(), {"ESTOQUE_ANTERIOR", "VALOR_ANTERIOR"}, periodo.dataInicial);
    le(sql_Q_Entradas(), {"QUANTIDADE", "VALOR_TOTAL"}, {});
    le(sql_Q_Saidas(), {"QUANTIDADE", "VALOR_TOTAL"}, {});
    le(sql_Q_Saldo_Atual(), {"ESTOQUE_ATUAL"}, periodo.dataFinal);
    le(QStringLiteral(
           "SELECT ROUND(ORVEK_MAT.CUSTO_MEDIO(:material, :data, :codigo_empresa), 6) CUSTO FROM DUAL"),
       {"CUSTO"}, periodo.dataFinal);
    return figuras;
}

// The summary as Python's decimal module computes it exactly from the server's figures: the
// eight printed figures (quantities then values) unticked, the same ticked, then the stock
// value, ROUND(CUSTO_MEDIO, 6) times the stock, read back as the nearest double and printed.
QStringList resumoExato(const QStringList& figurasDoServidor, bool servidorGuardaDouble)
{
    QStringList argumentos{QStringLiteral("-c"), QStringLiteral(R"PY(
import sys
from decimal import Decimal, ROUND_HALF_UP, getcontext
getcontext().prec = 200
guardado = (lambda t: Decimal(repr(float(t)))) if sys.argv[1] == "double" else Decimal
anterior, valor_anterior, entradas, valor_entradas, saidas, valor_saidas, estoque, custo = map(guardado, sys.argv[2:])
valor_estoque = custo * estoque
def impresso(d):
    texto = format(d.quantize(Decimal("0.01"), ROUND_HALF_UP), ",.2f")
    return texto.replace(",", "_").replace(".", ",").replace("_", ".")
for custo_medio in (False, True):
    atual = estoque if custo_medio else anterior + entradas - saidas
    valor = valor_estoque if custo_medio else valor_anterior + valor_entradas - valor_saidas
    valor = max(valor, Decimal(0))
    print(" ".join(impresso(d) for d in (anterior, entradas, saidas, atual,
                                         valor_anterior, valor_entradas, valor_saidas, valor)))
print("%.17g" % float(valor_estoque))
print(impresso(valor_estoque))
)PY"),
                           servidorGuardaDouble ? QStringLiteral("double") : QStringLiteral("decimal")};
    argumentos << figurasDoServidor;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), argumentos);
    EXPECT_TRUE(python.waitForFinished(60000));
    const QStringList linhas =
        QString::fromLatin1(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(linhas.size(), 4) << python.readAllStandardError().toStdString();
    return linhas;
}

// The summary rows of an exported sheet, their figures as the PDF prints them.
QString resumoDaPlanilha(const QString& arquivo)
{
    QStringList figuras;
    for (const QJsonValue& linha : planilha(arquivo)[QStringLiteral("linhas")].toArray()) {
        bool doResumo = false;
        for (const QJsonValue& c : linha[QStringLiteral("celulas")].toArray()) {
            if (c[0].toInt() == 5)
                doResumo = c[1].toString() == QLatin1String("Quantidade")
                           || c[1].toString() == QLatin1String("Valor");
            else if (doResumo && c[0].toInt() > 5)
                figuras << core::formatFloat(QStringLiteral("##,###,###,##0.00"), c[1].toDouble());
        }
    }
    return figuras.join(QLatin1Char(' '));
}

// The group's summary as printed, unticked then ticked, the stock value of its row and the
// report's "Valor Total" as printed, over the April movements of the material of its own; the
// sheet exported from each run shows the printed summary.
QStringList resumoImpresso(const QTemporaryDir& pasta, const QString& alvo)
{
    ModuloDoBanco modulo(pasta, alvo);
    QStringList impressos;
    QString valorTotal;
    for (const bool custoMedio : {false, true}) {
        RelatorioMovimentacao relatorio;
        abrePeriodo(relatorio, 4, 3, 28, custoMedio);
        const reporting::Document documento = relatorio.gera();
        std::vector<reporting::Page> paginas;
        QStringList textos;
        for (int i = 0; i < documento.pageCount(); ++i) {
            paginas.push_back(documento.page(i));
            for (const reporting::Primitive& p : paginas.back().items)
                if (const auto* t = std::get_if<reporting::TextItem>(&p))
                    textos << t->text;
        }
        const qsizetype valor = textos.indexOf(QStringLiteral("Valor"));
        EXPECT_GE(valor, 0);
        EXPECT_EQ(textos.count(QStringLiteral("Valor")), 1) << "one group";
        impressos << textos.mid(valor + 1, 8).join(QLatin1Char(' '));
        valorTotal = textos.value(textos.indexOf(QStringLiteral("Valor Total")) + 1);
        const QString arquivo = pasta.filePath(QStringLiteral("resumo.xlsx"));
        gravaRelatorio(relatorio, arquivo, FormatoSaida::Xlsx);
        EXPECT_EQ(resumoDaPlanilha(arquivo), impressos.back());
    }
    RelatorioMovimentacao relatorio;
    abrePeriodo(relatorio, 4, 3, 28);
    relatorio.ppReport1BeforePrint();
    LinhasMovimentacao& linhas = relatorio.ppBDEPipeline1;
    linhas.first();
    EXPECT_FALSE(linhas.eof());
    impressos << QString::number(linhas.value(QStringLiteral("VALOR_ESTOQUE")).toDouble(), 'g', 17) << valorTotal;
    return impressos;
}

void verificaFigurasExatas(const QTemporaryDir& pasta, const QString& alvo, bool servidorGuardaDouble)
{
    EXPECT_EQ(figurasDoMes(pasta, alvo, 2, {std::begin(kMovimentosExatos), std::end(kMovimentosExatos)}),
              figurasExatas(servidorGuardaDouble));

    {
        Carga carga(alvo);
        carga.q.setText(QStringLiteral(
            "INSERT INTO ORVEK_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, CODIGO_FAMILIA, "
            "CODIGO_GRUPO, APLICACAO_DIRETA) SELECT :material, 'EXATO', CODIGO_UNIDADE_MEDIDA, "
            "CODIGO_FAMILIA, CODIGO_GRUPO, 0 FROM ORVEK_MAT.MATERIAL WHERE CODIGO_MATERIAL = "
            "(SELECT CODIGO_MATERIAL FROM ORVEK_MAT.CONTA_CORRENTE_ESTOQUE WHERE SEQUENCIAL_MATERIAL = "
            "(SELECT MIN(SEQUENCIAL_MATERIAL) FROM ORVEK_MAT.CONTA_CORRENTE_ESTOQUE))"));
        carga.q.paramByName(QStringLiteral("material")).setInteger(kMaterialExato);
        carga.q.execSql();
    }
    insereMovimentos(alvo, 4, {std::begin(kMovimentosDoResumo), std::end(kMovimentosDoResumo)},
                     QString::number(kMaterialExato));
    CriteriosMovimentacao abril;
    abril.dataInicial = core::DateTime::fromDate(2026, 4, 3);
    abril.dataFinal = core::DateTime::fromDate(2026, 4, 28);
    const QStringList doServidor = figurasDoServidor(alvo, abril);
    SCOPED_TRACE(doServidor.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(resumoImpresso(pasta, alvo), resumoExato(doServidor, servidorGuardaDouble));
}

TEST(FigurasExatas, SqliteComDezoitoCasas)
{
    QTemporaryDir pasta;
    const QString alvo = demoSqlite(pasta, 300);
    verificaFigurasExatas(pasta, alvo, true);

    // SQLite keeps a figure past a double's range as infinity, which no sum can carry:
    // refused, with the value named.
    try {
        figurasDoMes(pasta, alvo, 3, {{"E", "2", "1e999"}});
        ADD_FAILURE() << "infinity was summed";
    } catch (const core::Error& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("O valor inf não é um número que o relatório possa somar ou multiplicar"));
    }
}

TEST(FigurasExatas, PostgresComDezoitoCasas)
{
    ORVEK_REQUIRE_PG();
    QTemporaryDir pasta;
    orvek::pgtest::PgTestDatabase pg(QString::fromLatin1(kSenhaPapel));
    {
        orvek::demo::PostgresWriter escritor(pg.conninfo());
        carregaDemo(escritor, QStringLiteral("postgresql:") + pg.conninfo(), 300);
    }
    verificaFigurasExatas(pasta, QStringLiteral("postgresql:") + pg.conninfo(), false);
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

/*
 * Writes a report to PDF by three routes, a finished document, a printer and straight from the
 * report, and reads the results back with pdftotext, pdffonts and pdfinfo. SetUp fills the report
 * with 60 rows and lays it out once into document. Calling useRows again changes only what the
 * report reads, so document keeps its two pages and a test that wants the new rows must generate
 * again. The last tests compare the direct route with the laid-out one and check what a failed run
 * leaves behind.
 */
#include "Support.h"

#include "reporting/Devices.h"

#include "core/Errors.h"
#include "core/Format.h"

#include <QDir>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace reporting;
using namespace reporting::test;
using core::Variant;

namespace {

// A two-page list with accented labels, formatted figures and the page count.
class PdfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before generate(), because the figures are formatted as they are laid out: the
        // expected "1.000,50" needs the Brazilian separators.
        core::formatSettings() = core::FormatSettings::brazilian();
        ASSERT_TRUE(dir.isValid());
        // Sixty rows of 4.5 mm need 270 mm. An A4 page of 297 mm, less margins, a 10 mm header and
        // a 5.292 mm footer, has less than that, so the list runs to a second page.
        useRows(60);
        report.documentName = "Relatório";
        report.margins = Margins{6.35, 6.35, 8.0, 6.35};
        report.pageHeader.height = 10;
        Label& title = report.pageHeader.add<Label>("title", QRectF(100, 2, 90, 6));
        title.caption = "Movimentação de Materiais";
        title.font = makeFont(14, true);
        title.alignment = Alignment::Right;
        report.detail.height = 4.5;
        report.detail.add<DataText>("seq", QRectF(0, 0, 20, 4)).field = "SEQ";
        DataText& value = report.detail.add<DataText>("valor", QRectF(100, 0, 40, 4));
        value.field = "VALOR";
        // Comma and point in the pattern stand for the grouping and decimal marks of the settings;
        // the part after the semicolon formats negative values.
        value.displayFormat = "#,0.00;-#,0.00";
        value.alignment = Alignment::Right;
        report.pageFooter.height = 5.292;
        report.pageFooter.add<SystemVariable>("pages", QRectF(150, 0.794, 40, 4)).kind =
            SystemVariable::Kind::PageNofM;
        document = generate(report);
    }

    // Row i holds i and i x 1000.5. The report gets a plain pointer while the fixture owns the
    // cursor, so setData must follow each replacement before the report is used again.
    void useRows(int count)
    {
        std::vector<std::vector<Variant>> rows;
        for (int i = 1; i <= count; ++i)
            rows.push_back({Variant::fromInteger(i), Variant::fromDouble(i * 1000.5)});
        data = std::make_unique<MemoryCursor>(QStringList{"SEQ", "VALOR"}, rows);
        report.setData(data.get());
    }

    QTemporaryDir dir;
    std::unique_ptr<MemoryCursor> data;
    Report report;
    Document document;
};

TEST_F(PdfTest, APdfHoldsTheTextsAsTextWithEmbeddedFonts)
{
    ASSERT_EQ(document.pageCount(), 2);
    const QString file = dir.filePath("relatorio.pdf");

    writePdf(document, file);

    // The dash sends the text to standard output instead of a file.
    const QString text = runTool("pdftotext", {"-layout", file, "-"});
    EXPECT_TRUE(text.contains("Movimentação de Materiais")) << text.toStdString();
    EXPECT_TRUE(text.contains("60.030,00"));  // 60 x 1000,5
    EXPECT_TRUE(text.contains("1.000,50"));
    EXPECT_TRUE(text.contains("Página 1 de 2"));
    EXPECT_TRUE(text.contains("Página 2 de 2"));
    EXPECT_EQ(text.count(QChar('\f')), 2);  // one form feed a page

    // The first two lines of pdffonts are the column titles and a rule, so they are dropped.
    const QStringList fonts = runTool("pdffonts", {file}).split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& line : fonts) {
        // name, type, encoding, then the columns emb, sub, uni, object, id
        const QStringList columns = line.split(' ', Qt::SkipEmptyParts);
        EXPECT_TRUE(line.contains("Liberation")) << line.toStdString();
        // Counted from the end because a font type may itself contain spaces, as in "CID
        // TrueType", which shifts the columns counted from the left.
        EXPECT_EQ(columns.at(columns.size() - 5), "yes") << "not embedded: " << line.toStdString();
    }
    const QString info = runTool("pdfinfo", {file});
    // A4 is 595.28 x 841.89 points, so the height may show as 841.89 or rounded to 842.
    EXPECT_TRUE(
        info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Relatório")));
}

TEST_F(PdfTest, ThePrinterPrintsTheChosenPageRange)
{
    const QString file = dir.filePath("impressao.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPrintRange(QPrinter::PageRange);
    // The page keeps its number and the count of the whole document, "2 de 2", though the printed
    // file has a single page.
    printer.setFromTo(2, 2);

    printDocument(document, printer);

    const QString text = runTool("pdftotext", {"-layout", file, "-"});
    EXPECT_TRUE(text.contains("Página 2 de 2"));
    EXPECT_FALSE(text.contains("Página 1 de 2"));
    EXPECT_TRUE(runTool("pdfinfo", {file}).contains(QRegularExpression("Pages:\\s+1\\n")));
}

TEST_F(PdfTest, AnUnwritableFileIsReportedWithTheReason)
{
    const QString file = dir.filePath("missing/dir/x.pdf");
    const QString message = "Não foi possível gravar o arquivo PDF " + file + ": a pasta não existe";
    // Both routes must fail with the same message. ADD_FAILURE is reached only if the write
    // returns normally.
    for (const std::function<void()>& write : std::initializer_list<std::function<void()>>{
             [&] { writePdf(document, file); }, [&] { generatePdf(report, file); }}) {
        try {
            write();
            ADD_FAILURE() << "no error";
        } catch (const core::Error& e) {
            EXPECT_EQ(e.message(), message);
        }
    }
}

// Written while laid out, pages wait for a second thread and their page numbers for the
// end: more pages than ever wait at once, the same text as the laid-out document's.
TEST_F(PdfTest, ARunWrittenAsItIsLaidOutReadsAsTheLaidOutDocument)
{
    // The last value is 1500 x 1000.5 = 1,500,750. With 59 rows to a page, 1500 rows fill 25 pages
    // and part of a 26th.
    useRows(1500);
    const QString laidOut = dir.filePath("documento.pdf");
    const QString streamed = dir.filePath("direto.pdf");
    // Both runs share one fixed print time, so the clock cannot make them differ.
    const GenerateOptions options{.printTime = core::DateTime::fromDate(2025, 12, 31), .progress = {}};

    writePdf(generate(report, options), laidOut);
    generatePdf(report, streamed, options);

    const QString text = runTool("pdftotext", {"-layout", streamed, "-"});
    EXPECT_EQ(text, runTool("pdftotext", {"-layout", laidOut, "-"}));
    EXPECT_TRUE(text.contains("Página 1 de 26")) << text.left(2000).toStdString();
    EXPECT_TRUE(text.contains("Página 26 de 26"));
    EXPECT_TRUE(text.contains("1.500.750,00"));
    EXPECT_EQ(text.count(QChar('\f')), 26);
}

TEST_F(PdfTest, ARunThatFailsLeavesNoFile)
{
    useRows(1500);
    // The error comes at row 1400 of 1500, when more than twenty pages have already been laid out.
    report.detail.beforePrint = [&] {
        if (report.row().value("SEQ").toInt() == 1400)
            throw core::DatabaseError("falhou");
    };
    const QString file = dir.filePath("relatorio.pdf");

    EXPECT_THROW(generatePdf(report, file), core::DatabaseError);

    // Hidden files are listed too, so a temporary file left beside the target would also fail the
    // test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

}  // namespace

// Lays out and writes to PDF a synthetic two-level grouped list of 1,000, 10,000 and
// 100,000 rows; prints rows, pages, layout and PDF time and the process's peak memory.
// Usage: reporting_bench [output directory]   (default: the system temporary directory)

#include "reporting/Devices.h"
#include "reporting/Report.h"

#include "core/Format.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>
#include <sys/resource.h>

using namespace reporting;
using core::Variant;

namespace {

// Rows made on demand: 50 materials a warehouse, 20 movements a material.
class SyntheticCursor : public DataCursor {
public:
    // Holds only the row count and the current position; value() derives every column from row_,
    // so 100,000 rows take no memory here and a second pass after first() yields the same data.
    // With zero rows eof() is true at once.
    explicit SyntheticCursor(int rows) : rows_(rows) {}
    void first() override { row_ = 0; }
    bool eof() const override { return row_ >= rows_; }
    void next() override { ++row_; }
    QStringList fieldNames() const override
    {
        // The order must match the case numbers in value(): "ALMOX" is column 0 and "TOTAL" column
        // 9. The bands find their columns by these names, so moving one without its case would
        // print another column's data.
        return {"ALMOX",    "MATERIAL", "NOME",       "DATA",  "DOCUMENTO",
                "OPERACAO", "ORIGEM",   "QUANTIDADE", "VALOR", "TOTAL"};
    }
    Variant value(int column) const override
    {
        switch (column) {
        case 0:
            // Integer division keeps equal keys together and in rising order, as grouping needs.
            // Row 1234 falls in warehouse 2 (1234 / 1000 + 1) and material 62 (1234 / 20 + 1).
            // Material numbers run on across warehouses, so warehouse 2 starts at material 51.
            return Variant::fromInteger(row_ / 1000 + 1);
        case 1:
            return Variant::fromInteger(row_ / 20 + 1);
        case 2:
            return Variant::fromUString(QStringLiteral("Material de teste %1").arg(row_ / 20 + 1));
        case 3:
            // The remainder keeps the day within 1 to 28, valid in any month: row 27 gives the
            // 28th, row 28 the 1st again.
            return Variant::fromDate(core::DateTime::fromDate(2024, 1, 1 + row_ % 28));
        case 4:
            return Variant::fromInteger(100000 + row_);
        case 5:
            return Variant::fromUString(row_ % 3 ? QStringLiteral("E") : QStringLiteral("S"));
        case 6:
            return Variant::fromUString(QStringLiteral("Fornecedor %1 Ltda").arg(row_ % 97));
        case 7:
            return Variant::fromDouble(row_ % 50 + 0.5);
        case 8:
            return Variant::fromDouble(12.345 + row_ % 7);
        default:
            // Column 9 repeats the expressions of columns 7 and 8, so the total agrees with its
            // row: row 8 gives 8.5 * 13.345 = 113.4325. A change to either must be made here too.
            return Variant::fromDouble((row_ % 50 + 0.5) * (12.345 + row_ % 7));
        }
    }

private:
    int rows_;
    int row_ = 0;
};

// The name serves both as the component's name and as the cursor column it reads, so it has to be
// one of fieldNames().
DataText& field(Band& band, const char* name, double left, double width, const char* format = "",
                Alignment alignment = Alignment::Left)
{
    DataText& text = band.add<DataText>(name, QRectF(left, 0, width, 3.4));
    text.field = name;
    text.displayFormat = format;
    text.alignment = alignment;
    text.font = makeFont(7);
    return text;
}

// The callbacks set below keep references to phase and to the shading shape, so phase must stay
// alive for as long as the report is being generated.
void design(Report& report, int& phase)
{
    report.documentName = "Relatório";
    report.margins = Margins{6.35, 6.35, 8.0, 6.35};
    report.pageHeader.height = 20;
    Label& title = report.pageHeader.add<Label>("title", QRectF(100, 5, 95, 6));
    title.caption = "Movimentação de Materiais";
    title.font = makeFont(14, true);
    title.alignment = Alignment::Right;
    report.pageHeader.add<Line>("line", QRectF(0, 15, 195.65, 1));

    Group& warehouse = report.addGroup("almox", "ALMOX");
    warehouse.header.height = 5.556;
    warehouse.header.add<Label>("caption", QRectF(0.5, 0.5, 21, 4)).caption = "Almoxarifado:";
    field(warehouse.header, "ALMOX", 23, 10, "", Alignment::Right);
    warehouse.footer.height = 5.292;
    warehouse.footer.add<Label>("totals", QRectF(131, 0.5, 12, 4)).caption = "Totais";

    Group& material = report.addGroup("material", "MATERIAL");
    material.header.height = 5.556;
    field(material.header, "MATERIAL", 14.8, 13, "", Alignment::Right);
    field(material.header, "NOME", 28.5, 104);
    material.footer.height = 5.0;
    material.footer.add<Line>("line", QRectF(0, 0, 195.65, 1));

    report.detail.height = 3.44;
    report.detail.stretch = true;
    Shape& shading = report.detail.add<Shape>("shading", QRectF(0.5, 0, 195.8, 3.7));
    shading.fill = QColor(235, 235, 235);
    field(report.detail, "DATA", 0.5, 15.9, "dd/mm/yyyy");
    field(report.detail, "OPERACAO", 17, 5.5);
    field(report.detail, "DOCUMENTO", 35, 17);
    field(report.detail, "ORIGEM", 63.5, 64);
    field(report.detail, "QUANTIDADE", 128, 14.5, "#,0.00;-#,0.00", Alignment::Right);
    field(report.detail, "VALOR", 162.7, 15.9, "#,0.000;(#,0.000)", Alignment::Right);
    field(report.detail, "TOTAL", 179, 16, "#,0.00;-#,0.00", Alignment::Right);
    // Stripes alternate rows: phase 1 prints plain, phase 2 shaded, and afterPrint flips it.
    // Setting 1 at the start makes each generation begin plain. Groups don't reset it, yet each
    // full material starts plain, as its 20 rows are an even number.
    report.beforePrint = [&phase] { phase = 1; };
    report.detail.beforePrint = [&shading, &phase] { shading.visible = phase == 2; };
    report.detail.afterPrint = [&phase] { phase = phase == 1 ? 2 : 1; };

    report.summary.height = 7.4;
    report.summary.add<Label>("total", QRectF(1.3, 2.6, 18, 4)).caption = "Valor Total";

    report.pageFooter.height = 5.292;
    SystemVariable& printed = report.pageFooter.add<SystemVariable>("printed", QRectF(130, 0.8, 30, 4));
    printed.kind = SystemVariable::Kind::PrintDateTime;
    printed.displayFormat = "dd/mm/yyyy hh:nn:ss";
    report.pageFooter.add<SystemVariable>("pages", QRectF(170, 0.8, 25, 4)).kind =
        SystemVariable::Kind::PageNofM;
}

rusage usage()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u;
}

double cpuSeconds()
{
    const rusage u = usage();
    // The microseconds of both are added before the division and may pass one second: 2.7 s user
    // and 1.6 s system give 3 + 1,300,000 / 1e6 = 4.3.
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform plugin from this variable;
    // offscreen lets the run do without a display. A value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    core::formatSettings() = core::FormatSettings::brazilian();
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath());

    // Wall-clock and CPU seconds: on a shared machine the CPU figure is the steadier one.
    std::printf("%8s %6s %10s %10s %8s %8s %8s\n", "rows", "pages", "layout s", "layout cpu", "PDF s",
                "PDF cpu", "peak MB");
    // Sizes go up because ru_maxrss is the peak of the whole process and never falls: after a
    // larger run, a smaller one would just show the larger one's figure.
    for (const int rows : {1000, 10000, 100000}) {
        Report report;
        int phase = 1;
        design(report, phase);
        // The report gets only a pointer to the cursor, which therefore has to outlive generate().
        SyntheticCursor data(rows);
        report.setData(&data);

        QElapsedTimer timer;
        timer.start();
        double cpu = cpuSeconds();
        const Document document = generate(report);
        const double layoutSeconds = timer.nsecsElapsed() / 1e9;
        const double layoutCpu = cpuSeconds() - cpu;
        // Both clocks start again here, so the PDF figures cover only the writing of pages already
        // laid out.
        timer.restart();
        cpu = cpuSeconds();
        writePdf(document, out.filePath(QStringLiteral("reporting_bench_%1.pdf").arg(rows)));
        const double pdfSeconds = timer.nsecsElapsed() / 1e9;
        const double pdfCpu = cpuSeconds() - cpu;

        // Linux gives ru_maxrss in kilobytes, hence the division: 204,800 prints as 200 MB.
        std::printf("%8d %6d %10.3f %10.3f %8.3f %8.3f %8ld\n", rows, document.pageCount(), layoutSeconds,
                    layoutCpu, pdfSeconds, pdfCpu, usage().ru_maxrss / 1024);
        std::fflush(stdout);
    }
    return 0;
}

#include "reporting/Devices.h"

#include "PdfWriter.h"
#include "TextMeasure.h"
#include "WriterThread.h"

#include "core/Errors.h"

#include <QGlyphRun>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <optional>

namespace reporting {

namespace {

// Drawing happens in hundredths of a millimetre, so font sizes stay far from the tiny
// values at which glyph hinting distorts widths.
constexpr double kUnitsPerMm = 100.0;
constexpr double kMmPerInch = 25.4;
constexpr double kMmPerPoint = kMmPerInch / 72.0;

QRectF units(const QRectF& mm)
{
    return {mm.x() * kUnitsPerMm, mm.y() * kUnitsPerMm, mm.width() * kUnitsPerMm, mm.height() * kUnitsPerMm};
}

// Paints primitives in drawing units. Texts are drawn as the layout measured them: the
// face's glyphs at its design advances, without kerning, exactly as the PDF writer does.
// Consecutive texts mostly share one font and colour, so the sized face and the pen are
// only rebuilt when they change.
class ItemPainter {
public:
    explicit ItemPainter(QPainter& painter) : painter_(painter) {}

    void operator()(const TextItem& item)
    {
        if (item.text.isEmpty())
            return;
        useFont(item.font);
        useTextColor(item.color);
        detail::FaceMetrics& metrics = item.font.metrics();
        indexes_.clear();
        positions_.clear();
        double x = 0;
        detail::forEachCodePoint(item.text, [&](char32_t c) {
            const detail::FaceMetrics::Glyph glyph = metrics.glyph(c);
            indexes_.push_back(glyph.index);
            positions_.push_back(QPointF(x, 0));
            x += glyph.advance * unitsPerThousandth_;
        });
        QGlyphRun run;
        run.setRawFont(raw_);
        run.setGlyphIndexes(indexes_);
        run.setPositions(positions_);
        painter_.drawGlyphRun(item.origin * kUnitsPerMm, run);
    }

    void operator()(const LineItem& item)
    {
        QPen pen(QColor::fromRgba(item.color), item.weight * kUnitsPerMm);
        pen.setCapStyle(Qt::FlatCap);
        painter_.setPen(pen);
        textColor_.reset();
        painter_.drawLine(QLineF(item.line.p1() * kUnitsPerMm, item.line.p2() * kUnitsPerMm));
    }

    void operator()(const RectItem& item) { painter_.fillRect(units(item.box), QColor::fromRgba(item.fill)); }

    void operator()(const ImageItem& item)
    {
        painter_.save();
        painter_.setClipRect(units(item.clip), Qt::IntersectClip);
        painter_.drawImage(units(item.target), item.image);
        painter_.restore();
    }

private:
    void useFont(const SharedFont& font)
    {
        if (!raw_.isValid() || !(font == font_)) {
            font_ = font;
            const double size = font->pointSizeF() * kMmPerPoint * kUnitsPerMm;
            raw_ = font.metrics().raw();
            raw_.setPixelSize(size);
            unitsPerThousandth_ = size / 1000.0;
        }
    }

    void useTextColor(QRgb color)
    {
        if (textColor_ == color)
            return;
        painter_.setPen(QColor::fromRgba(color));
        textColor_ = color;
    }

    QPainter& painter_;
    SharedFont font_ = QFont();
    QRawFont raw_;
    double unitsPerThousandth_ = 0;
    QList<quint32> indexes_;
    QList<QPointF> positions_;
    std::optional<QRgb> textColor_;  // the pen in use when it is a plain text pen
};

QPageLayout pageLayout(const Page& page)
{
    const QSizeF size = page.size;
    const bool landscape = size.width() > size.height();
    const QSizeF portrait = landscape ? size.transposed() : size;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

// Paints pages [from, to] (0-based) on a device whose origin is the paper's top left.
void paintPages(const Document& document, QPagedPaintDevice& device, QPainter& painter, int from, int to)
{
    const double pixelsPerMm = device.logicalDpiY() / kMmPerInch;
    for (int i = from; i <= to; ++i) {
        if (i > from) {
            device.setPageLayout(pageLayout(document.page(i)));
            device.newPage();
        }
        painter.resetTransform();
        painter.scale(pixelsPerMm, pixelsPerMm);
        paintPage(document.page(i), painter);
    }
}

// A page and the texts that wait for the page count, handed to the PDF's thread.
struct PdfPage {
    Page page;
    std::vector<PendingPageText> pageTexts;
};

class PdfPageWriter : public detail::WriterThread<PdfPage>::Writer {
public:
    PdfPageWriter(const QString& fileName, const QString& title) : pdf_(fileName, title) {}
    void write(PdfPage& job) override { pdf_.addPage(job.page, std::move(job.pageTexts)); }
    void finish() override { pdf_.finish(); }

private:
    detail::PdfWriter pdf_;
};

// Enough to ride over a page that is slow to lay out or to write.
constexpr size_t kWaitingPages = 8;

}  // namespace

void paintPage(const Page& page, QPainter& painter)
{
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);
    painter.scale(1.0 / kUnitsPerMm, 1.0 / kUnitsPerMm);
    ItemPainter paintItem(painter);
    for (const Primitive& item : page.items)
        std::visit(paintItem, item);
    painter.restore();
}

void writePdf(const Document& document, const QString& fileName)
{
    detail::PdfWriter writer(fileName, document.name());
    for (int i = 0; i < document.pageCount(); ++i)
        writer.addPage(document.page(i));
    writer.finish();
}

void generatePdf(Report& report, const QString& fileName, const GenerateOptions& options)
{
    detail::WriterThread<PdfPage> writer(kWaitingPages, [fileName, title = report.documentName] {
        return std::make_unique<PdfPageWriter>(fileName, title);
    });
    generate(
        report,
        [&writer](const Page& page, std::vector<PendingPageText> pageTexts) {
            writer.put([&](PdfPage& job) {
                // Copied into a written page's lists, which keep their capacity.
                job.page.size = page.size;
                job.page.items = page.items;
                job.pageTexts = std::move(pageTexts);
            });
        },
        options);
    writer.finish();
}

void printDocument(const Document& document, QPrinter& printer)
{
    if (document.pageCount() == 0)
        return;
    int from = 0;
    int to = document.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::clamp(printer.fromPage() - 1, 0, to);
        to = std::clamp(printer.toPage() - 1, from, to);
    }
    printer.setFullPage(true);
    printer.setDocName(document.name());
    printer.setPageLayout(pageLayout(document.page(from)));
    QPainter painter;
    if (!painter.begin(&printer))
        throw core::Error(
            QStringLiteral("Não foi possível iniciar a impressora %1").arg(printer.printerName()));
    paintPages(document, printer, painter, from, to);
    painter.end();
}

bool printWithDialog(const Document& document, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setMinMax(1, std::max(1, document.pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    printDocument(document, printer);
    return true;
}

}  // namespace reporting

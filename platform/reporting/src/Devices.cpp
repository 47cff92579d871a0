#include "reporting/Devices.h"

#include "PdfWriter.h"

#include "core/Errors.h"

#include <QFontMetricsF>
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

QRectF units(const QRectF& mm) {
    return {mm.x() * kUnitsPerMm, mm.y() * kUnitsPerMm, mm.width() * kUnitsPerMm, mm.height() * kUnitsPerMm};
}

// Paints primitives in drawing units. Consecutive texts mostly share one font and colour,
// so the scaled font, its metrics and the pen are only rebuilt when they change.
class ItemPainter {
public:
    explicit ItemPainter(QPainter& painter)
        : painter_(painter), dpi_(painter.device()->logicalDpiY()) {}

    void operator()(const TextItem& item) {
        useFont(item.font);
        useTextColor(item.color);
        const QRectF box = units(item.box);
        double x = box.left();
        if (item.alignment != Alignment::Left) {
            const double free = box.width() - metrics_->horizontalAdvance(item.text);
            x += item.alignment == Alignment::Right ? free : free / 2;
        }
        painter_.drawText(QPointF(x, box.top() + metrics_->ascent()), item.text);
    }

    void operator()(const LineItem& item) {
        QPen pen(QColor::fromRgba(item.color), item.weight * kUnitsPerMm);
        pen.setCapStyle(Qt::FlatCap);
        painter_.setPen(pen);
        textColor_.reset();
        painter_.drawLine(QLineF(item.line.p1() * kUnitsPerMm, item.line.p2() * kUnitsPerMm));
    }

    void operator()(const RectItem& item) {
        painter_.fillRect(units(item.box), QColor::fromRgba(item.fill));
    }

    void operator()(const ImageItem& item) {
        painter_.save();
        painter_.setClipRect(units(item.clip), Qt::IntersectClip);
        painter_.drawImage(units(item.target), item.image);
        painter_.restore();
    }

private:
    void useFont(const QFont& font) {
        if (metrics_ && font == font_)
            return;
        font_ = font;
        // The device turns points into pixels at its own resolution and the world
        // transform scales again, so the size is given in drawing units instead.
        QFont scaled = font;
        scaled.setPointSizeF(font.pointSizeF() * kMmPerInch * kUnitsPerMm / dpi_);
        scaled.setHintingPreference(QFont::PreferNoHinting);
        painter_.setFont(scaled);
        metrics_.emplace(scaled, painter_.device());
    }

    void useTextColor(QRgb color) {
        if (textColor_ == color)
            return;
        painter_.setPen(QColor::fromRgba(color));
        textColor_ = color;
    }

    QPainter& painter_;
    double dpi_;
    QFont font_;
    std::optional<QFontMetricsF> metrics_;
    std::optional<QRgb> textColor_;  // the pen in use when it is a plain text pen
};

QPageLayout pageLayout(const Page& page) {
    const QSizeF size = page.size;
    const bool landscape = size.width() > size.height();
    const QSizeF portrait = landscape ? size.transposed() : size;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

// Paints pages [from, to] (0-based) on a device whose origin is the paper's top left.
void paintPages(const Document& document, QPagedPaintDevice& device, QPainter& painter,
                int from, int to) {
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

}  // namespace

void paintPage(const Page& page, QPainter& painter) {
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    painter.scale(1.0 / kUnitsPerMm, 1.0 / kUnitsPerMm);
    ItemPainter paintItem(painter);
    for (const Primitive& item : page.items)
        std::visit(paintItem, item);
    painter.restore();
}

void writePdf(const Document& document, const QString& fileName) {
    detail::PdfWriter writer(fileName, document.name());
    for (int i = 0; i < document.pageCount(); ++i)
        writer.addPage(document.page(i));
    writer.finish();
}

void printDocument(const Document& document, QPrinter& printer) {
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
        throw core::Error(QStringLiteral("Cannot start the printer %1").arg(printer.printerName()));
    paintPages(document, printer, painter, from, to);
    painter.end();
}

bool printWithDialog(const Document& document, QWidget* parent) {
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

/*
 * Measures and wraps text through QFontMetricsF on a fixed 1200 dpi reference image, so no real
 * device has a say. wrapText turns the width into reference pixels once and fills lines in pixels,
 * while lineHeight turns its result back into millimetres.
 */
#include "TextMetrics.h"

#include <QFontMetricsF>
#include <QImage>

namespace reporting::detail {

namespace {

constexpr double kReferenceDpi = 1200.0;
constexpr double kMmPerInch = 25.4;

QFontMetricsF metrics(const QFont& font) {
    // One pixel is enough, as only the image's resolution counts: it sets how many pixels a point
    // size takes. It is built on the first call and then reused.
    static const QImage reference = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = qRound(kReferenceDpi / kMmPerInch * 1000.0);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return QFontMetricsF(font, &reference);
}

double toMm(double pixels) {
    // 200 reference pixels are about 4.23 mm.
    return pixels * kMmPerInch / kReferenceDpi;
}

// The longest start of word that fits (at least one character, so wrapping always ends).
qsizetype fittingPrefix(const QFontMetricsF& fm, const QString& word, double widthPx) {
    qsizetype n = 1;
    while (n < word.size() && fm.horizontalAdvance(word.left(n + 1)) <= widthPx)
        ++n;
    return n;
}

void wrapParagraph(const QString& paragraph, const QFontMetricsF& fm, double widthPx,
                   QStringList& lines) {
    QString line;
    for (const QString& word : paragraph.split(QLatin1Char(' '))) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (fm.horizontalAdvance(candidate) <= widthPx) {
            line = candidate;
            continue;
        }
        // An empty line here means the word itself is too wide, and pushing it would add a stray
        // blank line.
        if (!line.isEmpty())
            lines << line;
        line = word;
        while (line.size() > 1 && fm.horizontalAdvance(line) > widthPx) {
            const qsizetype n = fittingPrefix(fm, line, widthPx);
            lines << line.left(n);
            line = line.mid(n);
        }
    }
    // Also reached with an empty line, which is how an empty paragraph keeps its place.
    lines << line;
}

}  // namespace

double lineHeight(const QFont& font) {
    return toMm(metrics(font).lineSpacing());
}

QStringList wrapText(const QString& text, const QFont& font, double width) {
    const QFontMetricsF fm = metrics(font);
    // A width of 100 mm becomes about 4724 pixels.
    const double widthPx = width * kReferenceDpi / kMmPerInch;
    QStringList lines;
    QString normalized = text;
    normalized.remove(QLatin1Char('\r'));
    for (const QString& paragraph : normalized.split(QLatin1Char('\n')))
        wrapParagraph(paragraph, fm, widthPx, lines);
    return lines;
}

}  // namespace reporting::detail

/*
 * Measures and places report text in millimetres, working from the font's design units rather than
 * from a screen or printer. A process-wide list, keyed by family, weight and style, gives out one
 * FaceMetrics per face, and SharedFont keeps the pointer it got. Widths are sums of glyph advances
 * in thousandths of the font size, turned into millimetres only at the end, so wrapping, cutting,
 * shrinking and alignment agree with one another. One mutex guards the list of faces and another
 * the glyphs looked up late; what the constructor reads doesn't change afterwards.
 */
#include "TextMeasure.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace reporting {

namespace {

constexpr double kMmPerPoint = 25.4 / 72.0;
// Slack in millimetres: a text exactly as wide as its box must not be shrunk or cut because of
// rounding in the last bits.
constexpr double kEpsilon = 1e-9;
const QString kEllipsis = QStringLiteral("…");

// The size is left out because the metrics are fractions of it: 8 pt and 20 pt of one face share
// an entry.
struct FaceKey {
    QString family;
    QFont::Weight weight;
    QFont::Style style;
    bool operator==(const FaceKey&) const = default;
};

// Millimetres of thousandths of the font size.
double toMm(double thousandths, const QFont& font)
{
    // For example, 500 thousandths at 12 pt are 6 pt, or about 2.12 mm. The font must be sized in
    // points, as pointSizeF() is -1 for one sized in pixels.
    return thousandths * font.pointSizeF() / 1000.0 * kMmPerPoint;
}

}  // namespace

detail::FaceMetrics& SharedFont::metrics() const
{
    // Two threads may look the face up at once: both find the same one.
    detail::FaceMetrics* metrics = shared_->metrics.load(std::memory_order_acquire);
    if (!metrics) {
        metrics = &detail::FaceMetrics::of(shared_->font);
        // Release pairs with the acquire above: a thread that sees the pointer also sees the face
        // behind it fully built.
        shared_->metrics.store(metrics, std::memory_order_release);
    }
    return *metrics;
}

namespace detail {

FaceMetrics& FaceMetrics::of(const QFont& font)
{
    // A report uses a handful of faces; they live as long as the process.
    static std::vector<std::pair<FaceKey, std::unique_ptr<FaceMetrics>>> faces;
    static std::mutex mutex;
    // Held while a new face loads too, so two threads can't both add it.
    const std::lock_guard lock(mutex);
    const FaceKey key{font.family(), font.weight(), font.style()};
    for (auto& [k, face] : faces)
        if (k == key)
            return *face;
    // The vector moves its entries as it grows, but each face has its own allocation, so
    // references given out earlier stay valid.
    faces.emplace_back(key, std::make_unique<FaceMetrics>(font));
    return *faces.back().second;
}

FaceMetrics::FaceMetrics(const QFont& font)
{
    QFont unhinted = font;
    // Hinting could fit the advances to a pixel grid, and they would no longer scale evenly with
    // the size.
    unhinted.setHintingPreference(QFont::PreferNoHinting);
    raw_ = QRawFont::fromFont(unhinted);
    // One pixel is now one font unit, so dividing by em gives fractions of the size: an ascent of
    // 1900 in 2048 units is about 0.928. lookUp divides the same way and needs this size set
    // first.
    raw_.setPixelSize(raw_.unitsPerEm());
    const double em = raw_.unitsPerEm();
    ascent_ = raw_.ascent() / em;
    descent_ = raw_.descent() / em;
    leading_ = raw_.leading() / em;
    for (char32_t c = 0; c < latin_.size(); ++c)
        latin_[c] = lookUp(c);
    // table() finds only the tags named here, so a table needed elsewhere must be added to this
    // list.
    for (const char* tag :
         {"head", "hhea", "hmtx", "maxp", "post", "OS/2", "loca", "glyf", "cvt ", "fpgm", "prep"})
        tables_.emplace(tag, raw_.fontTable(tag));
    familyName_ = raw_.familyName();
    styleName_ = raw_.styleName();
    unitsPerEm_ = raw_.unitsPerEm();
}

const QByteArray& FaceMetrics::table(const QByteArray& tag) const
{
    static const QByteArray none;
    const auto found = tables_.find(tag);
    Q_ASSERT_X(found != tables_.end(), "FaceMetrics::table", tag.constData());  // one not read above
    return found != tables_.end() ? found->second : none;
}

FaceMetrics::Glyph FaceMetrics::other(char32_t c)
{
    // The lock covers lookUp as well as the hash, since lookUp works on the shared raw_. The glyph
    // is returned by value because a later insert may move the entries.
    const std::lock_guard lock(othersMutex_);
    auto it = others_.constFind(c);
    if (it == others_.constEnd())
        it = others_.insert(c, lookUp(c));
    return *it;
}

FaceMetrics::Glyph FaceMetrics::lookUp(char32_t c)
{
    // QRawFont takes UTF-16, so a character above U+FFFF goes in as two units: U+1F600 becomes
    // D83D DE00. Either way only the first index is used.
    const bool pair = QChar::requiresSurrogates(c);
    const QChar units[2] = {QChar(static_cast<char16_t>(pair ? QChar::highSurrogate(c) : c)),
                            QChar(static_cast<char16_t>(pair ? QChar::lowSurrogate(c) : 0))};
    quint32 indexes[2] = {0, 0};
    int count = 2;
    raw_.glyphIndexesForChars(units, pair ? 2 : 1, indexes, &count);
    QPointF advance;
    raw_.advancesForGlyphIndexes(indexes, &advance, 1, QRawFont::UseDesignMetrics);
    // Rounded as the PDF's widths are written, so that every measure matches what viewers use.
    const double thousandths = std::round(advance.x() * 1000.0 / raw_.unitsPerEm() * 1000.0) / 1000.0;
    return Glyph{static_cast<quint16>(indexes[0]), thousandths};
}

double FaceMetrics::advance(QStringView text)
{
    double sum = 0;
    // One glyph per code point, without kerning or ligatures, so the width of a text is exactly
    // the sum of its characters.
    forEachCodePoint(text, [&](char32_t c) { sum += glyph(c).advance; });
    return sum;
}

double textWidth(const SharedFont& font, QStringView text)
{
    return toMm(font.metrics().advance(text), font);
}

double lineHeight(const SharedFont& font)
{
    return font.metrics().lineSpacing() * font->pointSizeF() * kMmPerPoint;
}

namespace {

// The longest start of word that fits (at least one character, so wrapping always ends).
qsizetype fittingPrefix(const SharedFont& font, const QString& word, double width)
{
    qsizetype n = 1;
    while (n < word.size() && textWidth(font, QStringView(word).left(n + 1)) <= width)
        ++n;
    return n;
}

void wrapParagraph(const QString& paragraph, const SharedFont& font, double width, QStringList& lines)
{
    QString line;
    for (const QString& word : paragraph.split(QLatin1Char(' '))) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // While line is empty an empty word adds nothing, so spaces at the start of a paragraph
        // are dropped.
        if (textWidth(font, candidate) <= width) {
            line = candidate;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        line = word;
        // Cuts a word that is too wide by itself. If ten characters fit, a word of 25 equally wide
        // ones gives two full lines, and the last five stay in line for the next word to follow.
        while (line.size() > 1 && textWidth(font, line) > width) {
            const qsizetype n = fittingPrefix(font, line, width);
            lines << line.left(n);
            line = line.mid(n);
        }
    }
    // Runs for an empty paragraph too, which splits into one empty word: that keeps blank lines.
    lines << line;
}

// The longest start of text that fits in width with the ellipsis after it.
QString elided(const QString& text, const SharedFont& font, double width)
{
    const double room = width - textWidth(font, kEllipsis);
    qsizetype n = text.size();
    while (n > 0 && textWidth(font, QStringView(text).left(n)) > room + kEpsilon)
        --n;
    // A cut between the halves of a surrogate pair would leave half a character, so the first half
    // goes too.
    if (n > 0 && QChar::isHighSurrogate(text.at(n - 1).unicode()))
        --n;
    if (room < 0)  // not even the ellipsis fits: nothing is printed rather than a stray mark
        return {};
    return QStringView(text).left(n).trimmed().toString() + kEllipsis;
}

}  // namespace

QStringList wrapText(const QString& text, const SharedFont& font, double width)
{
    QStringList lines;
    QString normalized = text;
    normalized.remove(QLatin1Char('\r'));
    for (const QString& paragraph : normalized.split(QLatin1Char('\n')))
        wrapParagraph(paragraph, font, width, lines);
    return lines;
}

void placeText(TextItem& item, QString text, Alignment alignment, TextFit fit)
{
    // Every text of a report passes here: the font is copied only when it must change.
    FaceMetrics& metrics = item.font.metrics();
    const double mmPerThousandth = item.font->pointSizeF() * kMmPerPoint / 1000.0;
    // Taken before the font can shrink, so a smaller text still stands on the line of its
    // neighbours.
    const double baseline = item.box.top() + metrics.ascent() * 1000.0 * mmPerThousandth;
    const double room = item.box.width();
    double width = metrics.advance(text) * mmPerThousandth;
    if (width > room + kEpsilon) {
        if (fit == TextFit::Shrink) {
            QFont smaller = item.font;
            // Widths grow in proportion to the size, so one step is enough: 60 mm of text at 12 pt
            // in a 40 mm box becomes 8 pt.
            smaller.setPointSizeF(item.font->pointSizeF() * room / width);
            item.font = smaller;
        } else {
            text = elided(text, item.font, room);
        }
        width = textWidth(item.font, text);
    }
    double x = item.box.left();
    if (alignment != Alignment::Left) {
        const double free = room - width;
        // With 30 mm of text in a 50 mm box, right alignment starts 20 mm in and centring 10 mm
        // in.
        x += alignment == Alignment::Right ? free : free / 2;
    }
    item.origin = QPointF(x, baseline);
    item.width = width;
    item.text = std::move(text);
}

}  // namespace detail

TextItem placeText(const QRectF& box, QString text, const SharedFont& font, QRgb color, Alignment alignment,
                   TextFit fit)
{
    TextItem item{box, {}, 0, {}, font, color};
    detail::placeText(item, std::move(text), alignment, fit);
    return item;
}

QRectF inkBox(const TextItem& item)
{
    detail::FaceMetrics& metrics = item.font.metrics();
    const double size = item.font->pointSizeF() * kMmPerPoint;
    // Spans the face's ascent and descent around the baseline, without leading and whatever glyphs
    // the text has. It uses the item's own font, so a shrunk text gets a lower box.
    return {item.origin.x(), item.origin.y() - metrics.ascent() * size, item.width,
            (metrics.ascent() + metrics.descent()) * size};
}

}  // namespace reporting

#pragma once

#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <QSizeF>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace reporting {

// All positions and sizes of the page model are millimetres from the paper's top left.

enum class Alignment { Left, Center, Right };

namespace detail {
class FaceMetrics;
}

// A font as the page model holds it: copies share one QFont and moves are free. QFont
// itself has no move constructor, and a text item moves several times between its element
// and its page. Copies also share the font's measurer, looked up once.
class SharedFont {
public:
    SharedFont(const QFont& font) : shared_(std::make_shared<Shared>(font)) {}  // NOLINT: a font converts
    operator const QFont&() const { return shared_->font; }                     // NOLINT: and back
    const QFont* operator->() const { return &shared_->font; }

    // The design metrics of the font's face.
    detail::FaceMetrics& metrics() const;

    // Copies of one font compare without looking inside.
    friend bool operator==(const SharedFont& a, const SharedFont& b)
    {
        return a.shared_ == b.shared_ || a.shared_->font == b.shared_->font;
    }

private:
    struct Shared {
        explicit Shared(const QFont& f) : font(f) {}
        QFont font;
        std::atomic<detail::FaceMetrics*> metrics = nullptr;  // owned by the process-wide registry
    };
    std::shared_ptr<Shared> shared_;
};

// What a text wider than its box does.
enum class TextFit {
    Shrink,  // prints smaller until it fits: nothing is lost (figures, codes, dates)
    Elide,   // is cut at the box's edge, "…" marking the cut (names, descriptions)
};

// One line of text, placed once by the layout with the metrics the PDF embeds; devices
// only draw it at its origin.
struct TextItem {
    QRectF box;        // the room the text was given: its element's box, or one line of a memo
    QPointF origin;    // the left end of its baseline
    double width = 0;  // how far it advances
    QString text;
    SharedFont font;  // as drawn: a shrunk text has a smaller size than its element
    QRgb color = 0xff000000;
};

// A text in its box, measured, aligned and fitted; its baseline is where the box's top
// puts the font's ascent.
TextItem placeText(const QRectF& box, QString text, const SharedFont& font, QRgb color = 0xff000000,
                   Alignment alignment = Alignment::Left, TextFit fit = TextFit::Shrink);

// Where the glyphs of a text item lie: its advance across, ascent to descent of its font.
QRectF inkBox(const TextItem& item);

struct LineItem {
    QLineF line;
    double weight = 0.0;  // pen width in mm
    QRgb color = 0xff000000;
};

// A filled rectangle without outline.
struct RectItem {
    QRectF box;
    QRgb fill = 0xffffffff;
};

// An image drawn into target, cut to clip.
struct ImageItem {
    QRectF target;
    QRectF clip;
    QImage image;
};

using Primitive = std::variant<TextItem, LineItem, RectItem, ImageItem>;

// A finished page: a display list painted in order, never changed while painting.
struct Page {
    QSizeF size;  // paper as printed (orientation applied)
    std::vector<Primitive> items;
};

// Wording of a text that depends on the page it lands on and the page count (0 while the
// count is not known yet), and how it sits in its box once worded.
struct PageText {
    std::function<QString(int pageNumber, int pageCount)> wording;
    Alignment alignment = Alignment::Left;
    TextFit fit = TextFit::Shrink;
};

// A text item of a page whose wording waits for the page count.
struct PendingPageText {
    size_t item;  // index in Page::items
    PageText text;
};

// The pages of one report run, laid out once; devices and the viewer only read them.
// Finished pages wait in a temporary file, so a report of thousands of pages holds one
// display list in memory at a time. Copies share the pages.
class Document {
public:
    Document() = default;
    explicit Document(QString name);

    const QString& name() const { return name_; }
    int pageCount() const;
    // Reads page index (0-based) back, its page texts written with the final page count.
    Page page(int index) const;

    // Appends the next finished page. Raises core::Error when the page cannot be stored.
    void addPage(const Page& page, std::vector<PendingPageText> pageTexts = {});

    // While a run is still adding pages their count is unknown, and pages read meanwhile
    // word their page texts with a count of 0. Known unless said otherwise.
    void setPageCountKnown(bool known) { pageCountKnown_ = known; }
    bool pageCountKnown() const { return pageCountKnown_; }

private:
    class Store;
    QString name_;
    bool pageCountKnown_ = true;
    std::shared_ptr<Store> store_;
};

}  // namespace reporting

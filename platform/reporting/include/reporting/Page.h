#pragma once

#include <QFont>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QRgb>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace reporting {

// All positions and sizes of the page model are millimetres from the paper's top left.

enum class Alignment { Left, Center, Right };

// A font as the page model holds it: copies share one QFont and moves are free. QFont
// itself has no move constructor, and a text item moves several times between its element
// and its page.
class SharedFont {
public:
    SharedFont(const QFont& font) : font_(std::make_shared<const QFont>(font)) {}  // NOLINT: a font converts
    operator const QFont&() const { return *font_; }                               // NOLINT: and back
    const QFont* operator->() const { return font_.get(); }

    // Copies of one font compare without looking inside.
    friend bool operator==(const SharedFont& a, const SharedFont& b) {
        return a.font_ == b.font_ || *a.font_ == *b.font_;
    }

private:
    std::shared_ptr<const QFont> font_;
};

// One line of text drawn at the top of its box with the given horizontal alignment.
struct TextItem {
    QRectF box;
    QString text;
    SharedFont font;  // point size as printed
    QRgb color = 0xff000000;
    Alignment alignment = Alignment::Left;
};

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

// Wording of a text that depends on the page it lands on and the page count.
using PageText = std::function<QString(int pageNumber, int pageCount)>;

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

private:
    class Store;
    QString name_;
    std::shared_ptr<Store> store_;
};

}  // namespace reporting

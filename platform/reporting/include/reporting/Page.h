#pragma once

#include <QFont>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QRgb>
#include <QSizeF>
#include <QString>
#include <variant>
#include <vector>

namespace reporting {

// All positions and sizes of the page model are millimetres from the paper's top left.

enum class Alignment { Left, Center, Right };

// One line of text drawn at the top of its box with the given horizontal alignment.
struct TextItem {
    QRectF box;
    QString text;
    QFont font;  // point size as printed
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

// The pages of one report run, laid out once; devices and the viewer only read them.
class Document {
public:
    Document() = default;
    Document(QString name, std::vector<Page> pages) : name_(std::move(name)), pages_(std::move(pages)) {}

    const QString& name() const { return name_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    const Page& page(int index) const { return pages_.at(static_cast<size_t>(index)); }  // 0-based
    const std::vector<Page>& pages() const { return pages_; }

private:
    QString name_;
    std::vector<Page> pages_;
};

}  // namespace reporting

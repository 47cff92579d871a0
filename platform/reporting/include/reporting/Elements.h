#pragma once

#include "core/DateTime.h"
#include "reporting/Page.h"
#include "reporting/Row.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

namespace reporting {

// A font by family (resolved through fontconfig, so "Arial" prints as Liberation Sans).
QFont makeFont(double pointSize, bool bold = false, bool italic = false,
               const QString& family = QStringLiteral("Arial"));

// What an element sees while its band is rendered.
struct RenderContext {
    const Row& row;  // the row the band is printed for (empty when there is none)
    core::DateTime printTime;
};

// The primitives one printing of a band produces, in millimetres from the band's top left.
class BandOutput {
public:
    struct Entry {
        Primitive primitive;
        PageText pageText;  // when set, the text is written once every page exists
    };

    void add(Primitive primitive) { entries_.push_back(Entry{std::move(primitive), PageText()}); }
    void addPageText(TextItem item, PageText pageText)
    {
        entries_.push_back(Entry{std::move(item), std::move(pageText)});
    }
    void reserve(size_t count) { entries_.reserve(count); }
    std::vector<Entry>& entries() { return entries_; }

private:
    std::vector<Entry> entries_;
};

// Base of everything a band holds. Geometry is in millimetres from the band's top left.
class Element {
public:
    Element(QString name, QRectF geometry) : name(std::move(name)), geometry(geometry) {}
    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    // Adds this element's primitives for one printing of its band (only called when visible).
    virtual void render(const RenderContext& context, BandOutput& out) const = 0;

    QString name;
    QRectF geometry;
    bool visible = true;
};

// Elements that print text in one font and colour.
class TextElement : public Element {
public:
    using Element::Element;

    SharedFont font = makeFont(10);
    QColor color = Qt::black;
    Alignment alignment = Alignment::Left;
    TextFit fit = TextFit::Shrink;  // when the text is wider than the box

protected:
    // One line of text placed in the element's box.
    TextItem textItem(QString text) const;
};

// Fixed text; an opaque label paints its background first.
class Label : public TextElement {
public:
    using TextElement::TextElement;
    void render(const RenderContext& context, BandOutput& out) const override;

    QString caption;
    bool transparent = true;
    QColor background = Qt::white;
};

// A field of the row. The display format is a number mask ("#,0.00;-#,0.00") or a date
// mask ("dd/mm/yyyy") of the module's format settings; a date mask also formats text
// holding an ISO date. Without a format: dates in the short date form, the rest as text.
class DataText : public TextElement {
public:
    using TextElement::TextElement;
    void render(const RenderContext& context, BandOutput& out) const override;

    QString field;
    QString displayFormat;
};

// A text field printed on as many lines as it needs (each aligned in the box's width): wraps at word
// boundaries, keeps empty lines, and grows downward past its design height (its band grows with it when the
// band stretches). One text primitive per line, so a long memo can break across pages.
class Memo : public TextElement {
public:
    using TextElement::TextElement;
    void render(const RenderContext& context, BandOutput& out) const override;

    QString field;
};

// A straight line along one edge of the element's box.
class Line : public Element {
public:
    enum class Position { Top, Bottom, Left, Right };
    using Element::Element;
    void render(const RenderContext& context, BandOutput& out) const override;

    double weight = 0.75;  // points
    Position position = Position::Top;
    QColor color = Qt::black;
};

// A filled rectangle without outline.
class Shape : public Element {
public:
    using Element::Element;
    void render(const RenderContext& context, BandOutput& out) const override;

    QColor fill = Qt::white;
};

// A picture in a frame: stretched to the frame (keeping its aspect or not) or at its
// own size; centred in the frame or at its top left; never drawn outside the frame.
class Image : public Element {
public:
    using Element::Element;
    void render(const RenderContext& context, BandOutput& out) const override;

    QImage picture;
    bool stretch = false;
    bool center = false;
    bool keepAspect = true;
};

// Values the report itself knows.
class SystemVariable : public TextElement {
public:
    enum class Kind {
        PrintDate,      // date of the run: display format, else the short date form
        PrintDateTime,  // date and time of the run: display format, else date and time form
        PageNumber,     // "7"
        PageNofM,       // "Página 7 de 12"
    };
    // The page texts are placed once the page count is known, in the same box.
    using TextElement::TextElement;
    void render(const RenderContext& context, BandOutput& out) const override;

    Kind kind = Kind::PageNumber;
    QString displayFormat;
};

}  // namespace reporting

/*
 * Keeps finished pages in a temporary file and rebuilds them one by one on request.
 * Document::addPage() makes the Store with the first page, and Store::add() appends the page's
 * items as raw bytes through Writer. Document::page() checks the index and lets Store::read() turn
 * the bytes back into items through Reader. Fonts and pictures are written as indexes into lists
 * in memory, so the file means nothing without the Store that wrote it. Page number texts also
 * stay in memory and get their wording at each read, when the page count may be known.
 */
#include "reporting/Page.h"

#include "TextMeasure.h"

#include "core/Errors.h"

#include <QDir>
#include <QTemporaryFile>

#include <cstring>
#include <string>
#include <type_traits>

namespace reporting {

namespace {

// Written as one byte before each item; readItem() uses it to tell which fields follow.
enum class Kind : quint8 { Text, Line, Rect, Image };

// Pages are written and read back by the same process, so values keep their memory layout.
// A standard string, as appending to it is far cheaper than to a QByteArray.
class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}

    // The deduced type decides how many bytes go out: a double takes 8, a Kind takes 1. The
    // matching get<T>() must name the same type, or everything after it is read out of step.
    template <typename T>
    void put(T value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        out_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void put(const QRectF& r)
    {
        put(r.x());
        put(r.y());
        put(r.width());
        put(r.height());
    }
    void put(const QPointF& p)
    {
        put(p.x());
        put(p.y());
    }
    // The length in UTF-16 units comes first, then the units with no terminator: "Total" takes 4 +
    // 10 bytes.
    void put(const QString& s)
    {
        put(static_cast<quint32>(s.size()));
        out_.append(reinterpret_cast<const char*>(s.constData()),
                    static_cast<size_t>(s.size()) * sizeof(QChar));
    }

private:
    std::string& out_;
};

class Reader {
public:
    // Points into the array without copying it, so the array must outlive the reader.
    explicit Reader(const QByteArray& in) : data_(in.constData()), end_(data_ + in.size()) {}

    template <typename T>
    T get()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T value;
        take(&value, sizeof value);
        return value;
    }
    QRectF rect()
    {
        const double x = get<double>(), y = get<double>(), w = get<double>(), h = get<double>();
        return {x, y, w, h};
    }
    QPointF point()
    {
        const double x = get<double>();
        return {x, get<double>()};
    }
    QString string()
    {
        QString s(static_cast<qsizetype>(get<quint32>()), Qt::Uninitialized);
        take(s.data(), static_cast<size_t>(s.size()) * sizeof(QChar));
        return s;
    }

private:
    void take(void* to, size_t n)
    {
        // Compares with the bytes left before moving the pointer. A read that ends exactly at end_
        // is still good.
        if (n > static_cast<size_t>(end_ - data_))
            throw core::Error(QStringLiteral("Uma página guardada do relatório está danificada"));
        std::memcpy(to, data_, n);
        data_ += n;
    }

    const char* data_;
    const char* end_;
};

}  // namespace

// Serialized pages in one temporary file, with the fonts and pictures they use kept once
// in memory (a report uses a handful of each, repeated on every page).
class Document::Store {
public:
    // Qt replaces the XXXXXX with a unique ending and removes the file when file_ is destroyed.
    Store() : file_(QDir::temp().filePath(QStringLiteral("orvek-pages-XXXXXX")))
    {
        if (!file_.open())
            throw core::Error(
                QStringLiteral("Não foi possível criar o arquivo temporário das páginas do relatório"));
    }

    // offsets_ starts with a single 0, so it always holds one entry more than there are pages.
    int pageCount() const { return static_cast<int>(offsets_.size()) - 1; }

    void add(const Page& page, std::vector<PendingPageText> pageTexts)
    {
        buffer_.clear();
        Writer out(buffer_);
        out.put(page.size.width());
        out.put(page.size.height());
        // The count goes ahead of the items, as read() has no other mark for where they end.
        out.put(static_cast<quint32>(page.items.size()));
        for (const Primitive& item : page.items)
            std::visit([&](const auto& i) { write(out, i); }, item);
        const auto size = static_cast<qint64>(buffer_.size());
        if (file_.write(buffer_.data(), size) != size)
            throw core::Error(QStringLiteral("Não foi possível guardar uma página do relatório: %1")
                                  .arg(file_.errorString()));
        // Pages of 500 and 300 bytes give the offsets 0, 500 and 800. The page counts only from
        // here on, so a failed write leaves pageCount() as it was.
        offsets_.push_back(offsets_.back() + size);
        // The page just added is the last, so the count is also its 1-based number.
        const int number = pageCount();
        for (PendingPageText& t : pageTexts)
            pageTexts_.push_back({number, std::move(t)});
    }

    // index is 0-based. The pageCount given is the one the page texts will print, 0 while it is
    // unknown, and not necessarily the number of pages stored.
    Page read(int index, int pageCount)
    {
        const qint64 from = offsets_.at(static_cast<size_t>(index));
        const qint64 size = offsets_.at(static_cast<size_t>(index) + 1) - from;
        QByteArray stored;
        // The flush comes first because the newest pages may still sit in the file's write buffer.
        // A short read counts as a failure.
        if (!file_.flush() || !file_.seek(from) || (stored = file_.read(size)).size() != size)
            throw core::Error(QStringLiteral("Não foi possível reler uma página do relatório: %1")
                                  .arg(file_.errorString()));
        file_.seek(offsets_.back());  // later pages are appended at the end

        Reader in(stored);
        Page page;
        const double width = in.get<double>();
        page.size = QSizeF(width, in.get<double>());
        const quint32 count = in.get<quint32>();
        page.items.reserve(count);
        for (quint32 i = 0; i < count; ++i)
            page.items.push_back(readItem(in));

        const int number = index + 1;
        // add() numbers pages upwards, so the texts are sorted by page and a binary search finds
        // the first one of this page.
        auto it = std::lower_bound(pageTexts_.begin(), pageTexts_.end(), number,
                                   [](const NumberedText& t, int n) { return t.page < n; });
        for (; it != pageTexts_.end() && it->page == number; ++it) {
            const PageText& text = it->pending.text;
            // The item was stored with its box but without its final text. Placing it now, rather
            // than in add(), lets a page read again later show a page count that was unknown
            // before.
            detail::placeText(std::get<TextItem>(page.items.at(it->pending.item)),
                              text.wording(number, pageCount), text.alignment, text.fit);
        }
        return page;
    }

private:
    struct NumberedText {
        int page;  // 1-based
        PendingPageText pending;
    };

    // Each write() fixes the field order that the matching case of readItem() must follow.
    void write(Writer& out, const TextItem& t)
    {
        out.put(Kind::Text);
        out.put(t.box);
        out.put(t.origin);
        out.put(t.width);
        out.put(fontIndex(t.font));
        out.put(t.color);
        out.put(t.text);
    }
    void write(Writer& out, const LineItem& l)
    {
        out.put(Kind::Line);
        // The two ends travel as opposite corners, and a negative width or height is kept: (10, 5)
        // to (60, 5) is stored as 10, 5, 50, 0.
        out.put(QRectF(l.line.p1(), l.line.p2()));
        out.put(l.weight);
        out.put(l.color);
    }
    void write(Writer& out, const RectItem& r)
    {
        out.put(Kind::Rect);
        out.put(r.box);
        out.put(r.fill);
    }
    void write(Writer& out, const ImageItem& i)
    {
        out.put(Kind::Image);
        out.put(i.target);
        out.put(i.clip);
        out.put(imageIndex(i.image));
    }

    Primitive readItem(Reader& in)
    {
        switch (in.get<Kind>()) {
        case Kind::Text: {
            const QRectF box = in.rect();
            const QPointF origin = in.point();
            const double width = in.get<double>();
            const SharedFont& font = fonts_.at(in.get<quint32>());
            const QRgb color = in.get<QRgb>();
            // The text was written last, so the font index and the colour must be read before it,
            // although TextItem lists them after it.
            return TextItem{box, origin, width, in.string(), font, color};
        }
        case Kind::Line: {
            const QRectF ends = in.rect();
            LineItem l;
            l.line = QLineF(ends.topLeft(), ends.bottomRight());
            l.weight = in.get<double>();
            l.color = in.get<QRgb>();
            return l;
        }
        case Kind::Rect: {
            RectItem r;
            r.box = in.rect();
            r.fill = in.get<QRgb>();
            return r;
        }
        case Kind::Image: {
            ImageItem i;
            i.target = in.rect();
            i.clip = in.rect();
            i.image = images_.at(in.get<quint32>());
            return i;
        }
        }
        // Reached when the kind byte matches none of the cases.
        throw core::Error(QStringLiteral("Uma página guardada do relatório está danificada"));
    }

    // Consecutive texts mostly share a font object, which makes the comparison cheap.
    quint32 fontIndex(const SharedFont& font)
    {
        for (size_t i = fonts_.size(); i-- > 0;) {
            if (fonts_[i] == font)
                return static_cast<quint32>(i);
        }
        // Fonts are only ever appended, so the indexes already in the file stay valid.
        fonts_.push_back(font);
        return static_cast<quint32>(fonts_.size() - 1);
    }

    quint32 imageIndex(const QImage& image)
    {
        for (size_t i = 0; i < images_.size(); ++i) {
            // Compares identity, not pixels: copies of one QImage share a key, while the same
            // picture loaded twice is kept twice.
            if (images_[i].cacheKey() == image.cacheKey())
                return static_cast<quint32>(i);
        }
        images_.push_back(image);
        return static_cast<quint32>(images_.size() - 1);
    }

    QTemporaryFile file_;
    std::vector<qint64> offsets_{0};       // page i spans [offsets_[i], offsets_[i + 1])
    std::vector<NumberedText> pageTexts_;  // in page order
    std::vector<SharedFont> fonts_;
    std::vector<QImage> images_;
    std::string buffer_;  // the page being written
};

Document::Document(QString name) : name_(std::move(name)) {}

int Document::pageCount() const
{
    return store_ ? store_->pageCount() : 0;
}

Page Document::page(int index) const
{
    // Indexes count from 0, but the message shows the page number the user knows, one higher.
    if (index < 0 || index >= pageCount())
        throw core::Error(QStringLiteral("A página %1 não existe no relatório").arg(index + 1));
    // A count of 0 tells the page texts that the total is not known yet.
    return store_->read(index, pageCountKnown_ ? pageCount() : 0);
}

void Document::addPage(const Page& page, std::vector<PendingPageText> pageTexts)
{
    // Made on the first page, so a document without pages creates no temporary file.
    if (!store_)
        store_ = std::make_shared<Store>();
    store_->add(page, std::move(pageTexts));
}

}  // namespace reporting

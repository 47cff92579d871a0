/*
 * Builds a PDF from laid-out pages, writing a page's content stream as soon as the page arrives. A
 * page with no waiting texts is complete at once; the others stay in late_ until finish() knows
 * the page count and can word and draw those texts. finish() then writes the fonts, the page tree,
 * the catalog and the document information, in that order, because drawing the late texts can
 * still bring in glyphs and faces. Object numbers are reserved ahead, so an object can be referred
 * to before it is written.
 */
#include "PdfWriter.h"

#include "PdfFile.h"
#include "PdfPageContent.h"
#include "PdfResources.h"
#include "TextMeasure.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

namespace reporting::detail {

namespace {

// A hexadecimal string in big-endian UTF-16, marked as such by the leading FEFF, so a title needs
// no escaping of parentheses or backslashes: "A" gives <FEFF0041>.
QByteArray textString(const QString& text)
{
    QByteArray hex = "<FEFF";
    for (const QChar c : text)
        appendHex4(hex, c.unicode());
    return hex + '>';
}

QByteArray dateString(const QDateTime& time)
{
    // Minutes east of UTC. The sign is taken from the whole offset and the two parts from its
    // absolute value, so -10800 seconds become -180 minutes and then -03'00', and an offset of
    // half an hour west keeps its sign.
    const int offset = time.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2'%3'")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
    return "(D:" + (time.toString(QStringLiteral("yyyyMMddHHmmss")) + zone).toLatin1() + ')';
}

}  // namespace

class PdfWriter::Impl {
public:
    Impl(const QString& fileName, const QString& title)
        : file_(fileName), resources_(file_), content_(resources_), title_(title), catalog_(file_.reserve()),
          pageTree_(file_.reserve())
    {}

    void addPage(const Page& page, std::vector<PendingPageText> pageTexts)
    {
        const double width = page.size.width() * kPointsPerMm;
        const double height = page.size.height() * kPointsPerMm;
        // Sorted by item, the waiting texts can be skipped in the single walk below. That walk
        // expects an item to be named once: a second entry for it would stay at the front and stop
        // later ones from matching.
        std::sort(pageTexts.begin(), pageTexts.end(),
                  [](const PendingPageText& a, const PendingPageText& b) { return a.item < b.item; });
        content_.begin(height, !pageTexts.empty());
        auto pending = pageTexts.cbegin();
        for (size_t i = 0; i < page.items.size(); ++i) {
            if (pending != pageTexts.cend() && pending->item == i)
                ++pending;
            else
                std::visit(content_, page.items[i]);
        }
        const int contents = contentStream();
        const int object = file_.reserve();
        // Page order is fixed here, by the order of the calls, even though a late page's own
        // object is written only in finish().
        pages_.push_back(object);
        if (pageTexts.empty()) {
            writePage(object, width, height, ref(contents), content_.faces(), content_.images());
            return;
        }
        LatePage late{object,
                      static_cast<int>(pages_.size()),
                      contents,
                      width,
                      height,
                      content_.faces(),
                      content_.images(),
                      {},
                      std::move(pageTexts)};
        // Copies the text items, since the page belongs to the caller and may be gone or refilled
        // by the time of finish(). Item i belongs to text i. An index out of range, or one of an
        // item that is not a text, throws.
        for (const PendingPageText& t : late.texts)
            late.items.push_back(std::get<TextItem>(page.items.at(t.item)));
        late_.push_back(std::move(late));
    }

    void finish()
    {
        if (pages_.empty())
            addPage(Page{QSizeF(210, 297), {}}, {});  // viewers refuse a file without pages
        // Must come before writeFonts(): the page numbers may use digits that no earlier text has
        // used, and a subset written too soon would lack them.
        for (LatePage& page : late_)
            finishPage(page);
        resources_.writeFonts();
        QByteArray kids;
        for (const int page : pages_)
            kids += ref(page) + ' ';
        file_.object(pageTree_, "<< /Type /Pages /Kids [" + kids + "] /Count "
                                    + QByteArray::number(static_cast<qsizetype>(pages_.size())) + " >>");
        file_.object(catalog_, "<< /Type /Catalog /Pages " + ref(pageTree_) + " >>");
        const int info = file_.reserve();
        const QByteArray name = textString(QStringLiteral("orvek reporting"));
        file_.object(info, "<< /Title " + textString(title_) + " /Creator " + name + " /Producer " + name
                               + " /CreationDate " + dateString(QDateTime::currentDateTime()) + " >>");
        file_.finish(catalog_, info);
    }

private:
    // A page written but for its texts that wait for the page count.
    struct LatePage {
        int object;
        int number;  // 1-based
        int contents;
        double width, height;
        std::vector<int> faces, images;
        std::vector<TextItem> items;  // as laid out, before their wording
        std::vector<PendingPageText> texts;
    };

    // The content stream of the page content_ holds; its object number.
    int contentStream()
    {
        // One buffer serves for the compressed bytes of each stream in turn.
        deflate(content_.end(), compressed_);
        const int contents = file_.reserve();
        file_.stream(contents, "/Filter /FlateDecode", compressed_);
        return contents;
    }

    void writePage(int object, double width, double height, const QByteArray& contents,
                   const std::vector<int>& faces, const std::vector<int>& images)
    {
        // The parent is named by its reserved number, as the page tree can be written only when
        // the pages are all known. The contents are one reference, or an array of two for a late
        // page.
        file_.object(object, "<< /Type /Page /Parent " + ref(pageTree_) + " /MediaBox [0 0 " + number(width)
                                 + ' ' + number(height) + "] /Resources "
                                 + resources_.dictionary(faces, images) + " /Contents " + contents + " >>");
    }

    void finishPage(LatePage& page)
    {
        const int count = static_cast<int>(pages_.size());
        content_.begin(page.height);
        for (size_t i = 0; i < page.texts.size(); ++i) {
            const PageText& text = page.texts[i].text;
            // Wording comes before placing, because alignment and fit depend on the final text:
            // the third page of twelve is worded with 3 and 12.
            placeText(page.items[i], text.wording(page.number, count), text.alignment, text.fit);
            content_(page.items[i]);
        }
        const int texts = contentStream();
        // The page has one resource dictionary for both streams, so a face used only by the late
        // texts has to join it. Images need no such step, as only texts are drawn here.
        for (const int face : content_.faces())
            if (std::find(page.faces.begin(), page.faces.end(), face) == page.faces.end())
                page.faces.push_back(face);
        // The streams of the array are read one after the other, so the late texts are painted
        // over the rest of the page.
        writePage(page.object, page.width, page.height, '[' + ref(page.contents) + ' ' + ref(texts) + ']',
                  page.faces, page.images);
    }

    // resources_ and content_ take references to the members above them, and the object numbers
    // come from file_, so this order of declaration matters.
    PdfFile file_;
    Resources resources_;
    PageContent content_;
    QString title_;
    int catalog_;
    int pageTree_;
    std::vector<int> pages_;
    std::vector<LatePage> late_;  // in page order
    QByteArray compressed_;
};

PdfWriter::PdfWriter(const QString& fileName, const QString& title)
    : d_(std::make_unique<Impl>(fileName, title))
{}

PdfWriter::~PdfWriter() = default;

void PdfWriter::addPage(const Page& page, std::vector<PendingPageText> pageTexts)
{
    d_->addPage(page, std::move(pageTexts));
}

void PdfWriter::finish()
{
    d_->finish();
}

}  // namespace reporting::detail

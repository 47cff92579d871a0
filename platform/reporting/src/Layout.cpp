/*
 * Lays a report out into pages. LayoutRun::run() walks the data rows, closing and opening groups
 * as their break fields change, and sends each band through printBand(), which renders it to a
 * Block that place() puts at y_ or carries over to new pages. finishPage() adds the footer and
 * hands the page to the output before the next one starts, so only one page is held here at a
 * time. Page breaks happen in the middle of printing a band, so y_, bodyStarted_, openGroups_ and
 * the report's current row must be right before each call to printBand().
 */
#include "reporting/Report.h"

#include "core/Errors.h"

#include <algorithm>

namespace reporting {

// Makes a row the report's current row while one band prints, then restores the outer one
// (a page break inside a band prints the page frame for the same row).
class RowScope {
public:
    // Only the address is kept, so the row must outlive the scope. The destructor also restores
    // the outer row when a callback raises.
    RowScope(Report& report, const Row& row) : report_(report), saved_(report.row_) { report.row_ = &row; }
    ~RowScope() { report_.row_ = saved_; }
    RowScope(const RowScope&) = delete;
    RowScope& operator=(const RowScope&) = delete;

private:
    Report& report_;
    const Row* saved_;
};

namespace {

// Tolerance in millimetres, so rounding in summed heights does not push a band that just fits to
// the next page.
constexpr double kEpsilon = 1e-6;

using Entry = BandOutput::Entry;

// The top of what is seen: a line reaches half its weight beyond its ends' coordinates (y 10 and
// weight 1 give 9.5), and a picture shows only where target and clip overlap.
double topOf(const Primitive& p)
{
    return std::visit(
        [](const auto& item) {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, TextItem>)
                return item.box.top();
            else if constexpr (std::is_same_v<T, LineItem>)
                return std::min(item.line.y1(), item.line.y2()) - item.weight / 2;
            else if constexpr (std::is_same_v<T, RectItem>)
                return item.box.top();
            else
                return std::max(item.target.top(), item.clip.top());
        },
        p);
}

double bottomOf(const Primitive& p)
{
    return std::visit(
        [](const auto& item) {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, TextItem>)
                return item.box.bottom();
            else if constexpr (std::is_same_v<T, LineItem>)
                return std::max(item.line.y1(), item.line.y2()) + item.weight / 2;
            else if constexpr (std::is_same_v<T, RectItem>)
                return item.box.bottom();
            else
                return std::min(item.target.bottom(), item.clip.bottom());
        },
        p);
}

void translate(Primitive& p, double dx, double dy)
{
    std::visit(
        [&](auto& item) {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, TextItem>) {
                item.box.translate(dx, dy);
                // The origin is where the glyphs are drawn and is kept apart from the box, so both
                // must move together.
                item.origin += QPointF(dx, dy);
            } else if constexpr (std::is_same_v<T, LineItem>)
                item.line.translate(dx, dy);
            else if constexpr (std::is_same_v<T, RectItem>)
                item.box.translate(dx, dy);
            else {
                item.target.translate(dx, dy);
                item.clip.translate(dx, dy);
            }
        },
        p);
}

// One printing of a band, in millimetres from its top left, waiting to be placed.
struct Block {
    std::vector<Entry> entries;
    double height = 0.0;
};

// Cuts a block that does not fit on an empty page: what lies above the cut stays, the
// rest moves up to start the next piece. The cut goes at the room left, or higher, at the
// top of the first text or picture it would cross, so lines of text are never split;
// rectangles are split at the cut.
Block takeFitting(Block& block, double room)
{
    // With room 100, a text from 98 to 103 lowers the cut to 98. A rectangle from 0 to 150 then
    // becomes 0 to 98 here and 0 to 52 in the rest, and a block 150 high keeps a height of 52.
    double cut = room;
    for (const Entry& e : block.entries) {
        if (!std::holds_alternative<RectItem>(e.primitive) && bottomOf(e.primitive) > room + kEpsilon)
            cut = std::min(cut, topOf(e.primitive));
    }
    // A cut at 0 would take nothing off the block, and place() would carry the same block over
    // again and again.
    if (cut <= kEpsilon)  // something taller than the page starts at the top: cut through it
        cut = room;

    Block now;
    std::vector<Entry> later;
    for (Entry& e : block.entries) {
        const double top = topOf(e.primitive);
        const double bottom = bottomOf(e.primitive);
        if (auto* rect = std::get_if<RectItem>(&e.primitive); rect && top < cut && bottom > cut) {
            // Copied before the upper part is trimmed, as the lower part still needs the original
            // bottom edge.
            Entry lower = e;
            std::get<RectItem>(lower.primitive).box.setTop(cut);
            rect->box.setBottom(cut);
            later.push_back(std::move(lower));
            now.entries.push_back(std::move(e));
        } else if (auto* image = std::get_if<ImageItem>(&e.primitive);
                   image && top < kEpsilon && bottom > cut) {
            // A picture that starts at the block's top and passes the cut is clipped there; it is
            // not continued on the next piece.
            image->clip.setBottom(cut);
            now.entries.push_back(std::move(e));
        } else if (top < cut - kEpsilon || bottom <= cut + kEpsilon) {
            // Also keeps an item that crosses a lowered cut but still ends within the room: with
            // room 100 and the cut at 98, a text from 95 to 99 stays whole on this page.
            now.entries.push_back(std::move(e));
        } else {
            later.push_back(std::move(e));
        }
    }
    // The remaining items are measured from the top of the next piece.
    for (Entry& e : later)
        translate(e.primitive, 0.0, -cut);
    block.entries = std::move(later);
    block.height -= cut;
    now.height = cut;
    return now;
}

// Where a band goes: the flow of the page body, the page frame at the top (page header,
// repeated group headers: they do not count as body), or the page footer area.
enum class Flow { Body, Frame, Footer };

class LayoutRun {
public:
    // The print time is fixed once here, so all bands of a run show the same moment. The options
    // and the output are kept by reference and must outlive the run.
    LayoutRun(Report& report, const GenerateOptions& options, const PageOutput& output)
        : report_(report), options_(options), printTime_(options.printTime.value_or(core::DateTime::now())),
          output_(output)
    {}

    void run();

private:
    Row readRow(DataCursor& data) const;
    int changedGroup(const Row& previous, const Row& current) const;
    void openGroups(size_t from, const Row& row);
    void closeGroups(size_t from, const Row& row);

    void printBand(Band& band, const Row& row, Flow flow = Flow::Body);
    Block render(const Band& band, const Row& row) const;
    void place(Block block, Flow flow);
    void putOnPage(std::vector<Entry>& entries, double top);

    void startPage();
    void finishPage();
    void breakPage();

    Report& report_;
    const GenerateOptions& options_;
    core::DateTime printTime_;
    std::shared_ptr<const FieldNames> names_;
    const PageOutput& output_;
    Page page_;  // the page being filled; finished pages go to output_
    std::vector<PendingPageText> pageTexts_;
    int pageNumber_ = 0;
    // How many groups, counted from the outermost, are open; startPage() may reprint the headers
    // of just these.
    size_t openGroups_ = 0;
    // Where the next band goes, measured from the paper's top edge, not from the margin.
    double y_ = 0.0;
    double bodyBottom_ = 0.0;
    // False while the page holds only its frame. Breaking such a page would gain no room, so
    // place() breaks only when this is true.
    bool bodyStarted_ = false;
};

// An empty Row stands for "no row": it ends the loop, and with no data at all the first page still
// prints with its header, the summary and its footer.
void LayoutRun::run()
{
    if (report_.beforePrint)
        report_.beforePrint();
    // Asked for only after beforePrint has run, so the callback comes before any use of the
    // cursor.
    DataCursor* data = report_.data();
    Row current;
    if (data) {
        data->first();
        names_ = std::make_shared<const FieldNames>(data->fieldNames());
        if (!data->eof())
            current = readRow(*data);
    }
    {
        RowScope scope(report_, current);
        startPage();
    }
    Row last;
    while (!current.isEmpty()) {
        // The first row opens all groups from level 0, with nothing to close. Later, with groups
        // by region and city, a new city in the same region gives level 1 and the region stays
        // open.
        const int level = last.isEmpty() ? 0 : changedGroup(last, current);
        if (level >= 0) {
            // Footers print with the last row of the group that ends, headers with the first row
            // of the new one, so the closing must come first.
            closeGroups(static_cast<size_t>(level), last);
            openGroups(static_cast<size_t>(level), current);
        }
        printBand(report_.detail, current);
        // Kept before the cursor moves on: the next comparison, the group footers and the summary
        // all need the previous row.
        last = std::move(current);
        data->next();
        current = data->eof() ? Row() : readRow(*data);
    }
    closeGroups(0, last);
    printBand(report_.summary, last);
    {
        RowScope scope(report_, last);
        finishPage();
    }
}

Row LayoutRun::readRow(DataCursor& data) const
{
    std::vector<core::Variant> values(static_cast<size_t>(names_->names().size()));
    // Relies on the cursor numbering its values in the same order as its field names.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = data.value(static_cast<int>(i));
    return Row(names_, std::move(values));
}

// The outermost group whose break field differs between the two rows, or -1.
int LayoutRun::changedGroup(const Row& previous, const Row& current) const
{
    // Searched from the outermost group, because a change there also ends the groups inside it,
    // even when their own fields keep their values.
    const auto& groups = report_.groups();
    for (size_t i = 0; i < groups.size(); ++i) {
        const QString& field = groups[i]->breakField;
        if (!(previous.value(field) == current.value(field)))
            return static_cast<int>(i);
    }
    return -1;
}

void LayoutRun::openGroups(size_t from, const Row& row)
{
    const auto& groups = report_.groups();
    for (size_t i = from; i < groups.size(); ++i) {
        // While header i prints, only the groups outside it count as open. A page break it causes
        // reprints their headers and not the one about to print.
        openGroups_ = i;
        printBand(groups[i]->header, row);
    }
    openGroups_ = groups.size();
}

void LayoutRun::closeGroups(size_t from, const Row& row)
{
    const auto& groups = report_.groups();
    // Closes from the innermost outwards. The count drops only after the footer has printed, so a
    // page break before that footer can still repeat its group's header.
    for (size_t i = openGroups_; i > from; --i) {
        printBand(groups[i - 1]->footer, row);
        openGroups_ = i - 1;
    }
}

// A band that is not used runs no callbacks. The visible flag is read after beforePrint, which may
// therefore hide the band for this row; afterPrint runs only when the band has printed.
void LayoutRun::printBand(Band& band, const Row& row, Flow flow)
{
    if (!band.isUsed())
        return;
    RowScope scope(report_, row);
    if (band.beforePrint)
        band.beforePrint();
    if (!band.visible)
        return;
    Block block = render(band, row);
    if (flow == Flow::Footer) {
        // The footer ignores y_ and sits on the bottom margin: on a 297 mm page with a margin of
        // 10 and a footer of 15, it starts at 272, which is also where startPage() ends the body.
        const double top = report_.pageSize().height() - report_.margins.bottom - band.height;
        putOnPage(block.entries, top);
    } else {
        place(std::move(block), flow);
    }
    if (band.afterPrint)
        band.afterPrint();
}

Block LayoutRun::render(const Band& band, const Row& row) const
{
    BandOutput out;
    out.reserve(band.elements().size());
    const RenderContext context{row, printTime_};
    for (const auto& element : band.elements()) {
        if (element->visible)
            element->render(context, out);
    }
    Block block{std::move(out.entries()), band.height};
    // Stretching only ever adds height: a 5 mm band whose memo ends at 14 mm becomes 14 mm high,
    // while one with less content stays at 5 mm.
    if (band.stretch) {
        for (const Entry& e : block.entries)
            block.height = std::max(block.height, bottomOf(e.primitive));
    }
    return block;
}

// Tries the current page, then a fresh one, and splits the block only when even a page without
// body content is too short. The room is worked out anew on each turn, as a page break changes y_.
void LayoutRun::place(Block block, Flow flow)
{
    for (;;) {
        const double room = bodyBottom_ - y_;
        if (block.height <= room + kEpsilon) {
            putOnPage(block.entries, y_);
            y_ += block.height;
            // Frame bands leave the flag alone, so a page with only headers still counts as empty.
            bodyStarted_ = bodyStarted_ || flow == Flow::Body;
            return;
        }
        if (bodyStarted_) {
            breakPage();
            continue;
        }
        // Frame bands are never split. A new page would print the same frame again, so this error
        // also ends what would otherwise not stop.
        if (flow != Flow::Body)
            throw core::Error(
                QStringLiteral("O cabeçalho da página não deixa espaço para o corpo do relatório"));
        // Taller than an empty page: print what fits and carry the rest over.
        Block piece = takeFitting(block, room);
        putOnPage(piece.entries, y_);
        bodyStarted_ = true;
        breakPage();
    }
}

void LayoutRun::putOnPage(std::vector<Entry>& entries, double top)
{
    for (Entry& e : entries) {
        translate(e.primitive, report_.margins.left, top);
        // The index is taken before the item is appended, so it is the place the item is about to
        // get.
        if (e.pageText.wording)
            pageTexts_.push_back({page_.items.size(), std::move(e.pageText)});
        page_.items.push_back(std::move(e.primitive));
    }
}

void LayoutRun::startPage()
{
    // The display list keeps its capacity from page to page.
    page_.size = report_.pageSize();
    page_.items.clear();
    ++pageNumber_;
    // The callback may raise to stop the run; it is called before anything of the page is printed.
    if (options_.progress)
        options_.progress(pageNumber_);
    y_ = report_.margins.top;
    bodyStarted_ = false;
    // The room is reserved for a used footer even if it turns out not to be visible on this page.
    const double footer = report_.pageFooter.isUsed() ? report_.pageFooter.height : 0.0;
    bodyBottom_ = report_.pageSize().height() - report_.margins.bottom - footer;

    const Row& row = report_.row();
    printBand(report_.pageHeader, row, Flow::Frame);
    const auto& groups = report_.groups();
    // Outermost first, in the order the headers first appeared. They print with the current row,
    // so they show the group that continues.
    for (size_t i = 0; i < openGroups_; ++i) {
        if (groups[i]->reprintHeaderOnNewPage)
            printBand(groups[i]->header, row, Flow::Frame);
    }
}

void LayoutRun::finishPage()
{
    printBand(report_.pageFooter, report_.row(), Flow::Footer);
    // The page is lent to the output and reused for the next one, so the receiver must copy or
    // write what it needs before returning.
    output_(page_, std::move(pageTexts_));
    // A moved-from list has no guaranteed content, so it is emptied explicitly for the next page.
    pageTexts_.clear();
}

void LayoutRun::breakPage()
{
    // The footer must print before startPage() raises the page number and clears the items.
    finishPage();
    startPage();
}

}  // namespace

void generate(Report& report, const PageOutput& output, const GenerateOptions& options)
{
    LayoutRun(report, options, output).run();
}

Document generate(Report& report, const GenerateOptions& options)
{
    Document document(report.documentName);
    // Collects the pages in a Document, which stores each one as it comes, before the layout
    // reuses it.
    generate(
        report,
        [&document](const Page& page, std::vector<PendingPageText> pageTexts) {
            document.addPage(page, std::move(pageTexts));
        },
        options);
    return document;
}

}  // namespace reporting

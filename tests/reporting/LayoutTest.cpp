/*
 * Builds small reports in memory, runs generate() on them and checks the texts and millimetre
 * positions on the resulting pages. Rows come from a MemoryCursor, and band handlers read the
 * current row to write captions, so the order of the texts shows when a band printed and which row
 * it saw. Several tests share a small page whose body holds five 10 mm bands, with a helper that
 * checks that nothing runs into its footer. The report is given the cursor's address, so the
 * cursor has to live until the run is over.
 */
#include "Support.h"

#include "core/Errors.h"
#include "core/Format.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

using namespace reporting;
using namespace reporting::test;
using core::Variant;

namespace {

// gtest builds a new fixture object for each test, so bands, elements and handlers added to the
// report by one test do not reach the next.
class LayoutTest : public ::testing::Test {
protected:
    // formatSettings() hands out settings that live outside the fixture. Setting them before each
    // test keeps the expected separators and dates independent of what ran earlier.
    void SetUp() override { core::formatSettings() = core::FormatSettings::brazilian(); }

    // A label filling the band whose caption the band's handler writes from the current row.
    void captionFromRow(Band& band, double height, std::function<QString(const Row&)> caption)
    {
        band.height = height;
        Label& label = band.add<Label>(band.name + QStringLiteral("Label"), QRectF(0, 0, 80, height));
        // The handler keeps a reference to the label and reads the fixture's own report, so it
        // suits bands of that report and not those of a local one. It runs before the band prints,
        // which is why the new caption shows in that same printing.
        band.beforePrint = [this, &label, caption] { label.caption = caption(report.row()); };
    }

    static QString field(const Row& row, const char* name)
    {
        return row.value(QString::fromLatin1(name)).toString();
    }

    Report report;
};

std::vector<Variant> ints(std::initializer_list<int> values)
{
    std::vector<Variant> row;
    for (int v : values)
        row.push_back(Variant::fromInteger(v));
    return row;
}

// A small page: 100 x 80 mm, 5 mm margins, 10 mm page header and footer, so the body
// runs from 15 to 65 mm and holds five 10 mm bands.
void smallPage(Report& report)
{
    report.paperSize = QSizeF(100, 80);
    report.margins = Margins{5, 5, 5, 5};
    report.pageHeader.height = 10;
    // The fixed caption marks the page header in the text lists: a page that has its header starts
    // with "PH".
    report.pageHeader.add<Label>("title", QRectF(0, 0, 90, 5)).caption = "PH";
    report.pageFooter.height = 10;
    report.pageFooter.add<SystemVariable>("pages", QRectF(0, 0, 90, 5)).kind = SystemVariable::Kind::PageNofM;
}

// 5 mm top margin plus the 10 mm page header.
constexpr double kBodyTop = 15.0;
// 80 mm of paper less the 5 mm bottom margin and the 10 mm page footer.
constexpr double kBodyBottom = 65.0;

// Gives the lowest point of an item on the page. A line may be drawn in either direction, so the
// lower end counts. For an image it is the clip, because the target may be larger than the part
// that shows.
double bottomOf(const Primitive& p)
{
    if (const auto* t = std::get_if<TextItem>(&p))
        return t->box.bottom();
    if (const auto* r = std::get_if<RectItem>(&p))
        return r->box.bottom();
    if (const auto* l = std::get_if<LineItem>(&p))
        return std::max(l->line.y1(), l->line.y2());
    return std::get<ImageItem>(p).clip.bottom();
}

// Everything but the page footer's own text stays above the footer area.
void expectFooterAreaFree(const Document& document)
{
    for (int i = 0; i < document.pageCount(); ++i) {
        const Page& page = document.page(i);
        const QString footer = QStringLiteral("Página %1 de %2").arg(i + 1).arg(document.pageCount());
        const TextItem* pageText = findText(page, footer);
        // A failed ASSERT leaves this helper but not the test that called it, so the checks after
        // the call still run.
        ASSERT_NE(pageText, nullptr) << "page " << i + 1;
        EXPECT_DOUBLE_EQ(pageText->box.top(), kBodyBottom);
        for (const Primitive& p : page.items) {
            // Compares addresses and not wording: pageText points into this same page, so just
            // that one item is skipped and another text with the same words would still be
            // checked.
            if (const auto* t = std::get_if<TextItem>(&p); t && t == pageText)
                continue;
            // The tolerance absorbs rounding from adding up band heights.
            EXPECT_LE(bottomOf(p), kBodyBottom + 1e-6) << "page " << i + 1;
        }
    }
}

TEST_F(LayoutTest, NestedGroupsOpenAndCloseInOrderAndFootersSeeTheLastRowOfTheirGroup)
{
    // Material 11 ends warehouse 1 and also starts warehouse 2. Its value does not change between
    // rows 3 and 4, so the inner group has to close and open again because the outer one does.
    MemoryCursor data({"WH", "MAT", "SEQ"}, {ints({1, 10, 1}), ints({1, 10, 2}), ints({1, 11, 3}),
                                             ints({2, 11, 4}), ints({2, 12, 5})});
    report.setData(&data);
    Group& warehouse = report.addGroup("warehouse", "WH");
    Group& material = report.addGroup("material", "mat");  // names match without regard to case
    captionFromRow(report.pageHeader, 5, [](const Row& r) { return "PH " + field(r, "SEQ"); });
    captionFromRow(warehouse.header, 5, [](const Row& r) { return "H1 " + field(r, "WH"); });
    captionFromRow(warehouse.footer, 5,
                   [](const Row& r) { return "F1 " + field(r, "WH") + "/" + field(r, "SEQ"); });
    captionFromRow(material.header, 5, [](const Row& r) { return "H2 " + field(r, "MAT"); });
    captionFromRow(material.footer, 5,
                   [](const Row& r) { return "F2 " + field(r, "MAT") + "/" + field(r, "SEQ"); });
    captionFromRow(report.detail, 5, [](const Row& r) { return "D " + field(r, "SEQ"); });
    captionFromRow(report.summary, 5, [](const Row& r) { return "S " + field(r, "SEQ"); });
    captionFromRow(report.pageFooter, 5, [](const Row& r) { return "PF " + field(r, "SEQ"); });

    const Document document = generate(report);

    ASSERT_EQ(document.pageCount(), 1);
    // Footers close from the inner group outwards and still see the last row of their group: after
    // row 3 come "F2 11/3" and "F1 1/3", although row 4 is what ended the groups. Headers then
    // open from the outer group inwards. The page header sees the first row, the summary and page
    // footer the last.
    EXPECT_EQ(allTexts(document).join(" | "),
              "PH 1 | H1 1 | H2 10 | D 1 | D 2 | F2 10/2 | H2 11 | D 3 | F2 11/3 | F1 1/3 | "
              "H1 2 | H2 11 | D 4 | F2 11/4 | H2 12 | D 5 | F2 12/5 | F1 2/5 | S 5 | PF 5");
    EXPECT_TRUE(report.row().isEmpty());  // no row outside a run
}

TEST_F(LayoutTest, BandsStackDownThePageFromTheTopMargin)
{
    MemoryCursor data({"SEQ"}, {ints({1}), ints({2})});
    report.setData(&data);
    // The third margin is the left one: the page header text below starts at x = 8.0 and y = 6.35.
    report.margins = Margins{6.35, 6.35, 8.0, 6.35};
    captionFromRow(report.pageHeader, 31.485, [](const Row&) { return "PH"; });
    captionFromRow(report.detail, 3.44, [](const Row& r) { return field(r, "SEQ"); });

    const Document document = generate(report);
    const Page& page = document.page(0);

    // No paper size was set, so this is the report's default, A4 upright.
    EXPECT_EQ(page.size, QSizeF(210, 297));
    EXPECT_EQ(findText(page, "PH")->box.topLeft(), QPointF(8.0, 6.35));
    // The first row starts where the 31.485 mm page header ends, and the second one row height of
    // 3.44 mm further down.
    EXPECT_DOUBLE_EQ(findText(page, "1")->box.top(), 6.35 + 31.485);
    EXPECT_DOUBLE_EQ(findText(page, "2")->box.top(), 6.35 + 31.485 + 3.44);
}

TEST_F(LayoutTest, PagesBreakBeforeTheFooterAreaAndCountThemselves)
{
    smallPage(report);
    std::vector<std::vector<Variant>> rows;
    // At five rows a page, 23 rows fill four pages and leave three rows for the fifth.
    for (int i = 1; i <= 23; ++i)
        rows.push_back(ints({i}));
    MemoryCursor data({"SEQ"}, rows);
    report.setData(&data);
    captionFromRow(report.detail, 10, [](const Row& r) { return "D" + field(r, "SEQ"); });

    const Document document = generate(report);

    ASSERT_EQ(document.pageCount(), 5);  // five rows a page
    expectFooterAreaFree(document);
    for (const Page& page : pagesOf(document))
        EXPECT_NE(findText(page, "PH"), nullptr);
    EXPECT_DOUBLE_EQ(findText(document.page(1), "D6")->box.top(), kBodyTop);
    // D23 is the third row on the last page, so two 10 mm rows stand above it.
    EXPECT_DOUBLE_EQ(findText(document.page(4), "D23")->box.top(), kBodyTop + 20);
    QStringList details;
    // Neither "PH" nor the "Página" text starts with D, so this picks out the detail rows alone,
    // in printing order.
    for (const QString& text : allTexts(document))
        if (text.startsWith('D'))
            details << text;
    EXPECT_EQ(details.size(), 23);
    EXPECT_EQ(details.first(), "D1");
    EXPECT_EQ(details.last(), "D23");
}

TEST_F(LayoutTest, AGroupFooterThatDoesNotFitOpensTheNextPage)
{
    smallPage(report);
    // Group 1 has four rows, which with its header makes five 10 mm bands and uses up the 50 mm
    // body. Its footer is the sixth band.
    MemoryCursor data({"K", "SEQ"}, {ints({1, 1}), ints({1, 2}), ints({1, 3}), ints({1, 4}), ints({2, 5})});
    report.setData(&data);
    Group& group = report.addGroup("g", "K");
    captionFromRow(group.header, 10, [](const Row& r) { return "H" + field(r, "K"); });
    captionFromRow(group.footer, 10,
                   [](const Row& r) { return "F" + field(r, "K") + "/" + field(r, "SEQ"); });
    captionFromRow(report.detail, 10, [](const Row& r) { return "D" + field(r, "SEQ"); });

    const Document document = generate(report);

    // Header and four rows fill page 1; the footer of group 1 opens page 2.
    ASSERT_EQ(document.pageCount(), 2);
    EXPECT_EQ(textStrings(document.page(0)),
              QStringList({"PH", "H1", "D1", "D2", "D3", "D4", "Página 1 de 2"}));
    // The footer that caused the page break comes after the new page header and still shows row 4,
    // the last of group 1, not row 5, which starts group 2.
    EXPECT_EQ(textStrings(document.page(1)),
              QStringList({"PH", "F1/4", "H2", "D5", "F2/5", "Página 2 de 2"}));
    EXPECT_DOUBLE_EQ(findText(document.page(1), "F1/4")->box.top(), kBodyTop);
    expectFooterAreaFree(document);
}

TEST_F(LayoutTest, AGroupHeaderRepeatsOnFollowingPagesOnlyWhenAsked)
{
    for (const bool repeat : {false, true}) {
        // A report of its own for each pass, so the bands of the first do not add to the second.
        // The key is printed by a DataText because captionFromRow reads the fixture's report.
        Report r;
        smallPage(r);
        std::vector<std::vector<Variant>> rows;
        for (int i = 1; i <= 13; ++i)
            rows.push_back(ints({70, i}));
        MemoryCursor data({"K", "SEQ"}, rows);
        r.setData(&data);
        Group& group = r.addGroup("g", "K");
        group.reprintHeaderOnNewPage = repeat;
        group.header.height = 10;
        group.header.add<DataText>("key", QRectF(0, 0, 20, 5)).field = "K";
        r.detail.height = 10;
        r.detail.add<DataText>("seq", QRectF(30, 0, 20, 5)).field = "SEQ";

        const Document document = generate(r);

        int headers = 0;
        // The sequence numbers stop at 13, so a text "70" can only be the group key, and counting
        // it counts the headers.
        for (const QString& text : allTexts(document))
            headers += text == "70" ? 1 : 0;
        // Printed once, the header and 13 rows are 14 bands, which take three pages of five.
        // Repeated, it leaves room for four rows a page, so the rows split 4, 4, 4 and 1 over four
        // pages.
        EXPECT_EQ(document.pageCount(), repeat ? 4 : 3) << repeat;
        EXPECT_EQ(headers, repeat ? document.pageCount() : 1) << repeat;
        if (repeat) {
            // Page 1 held rows 1 to 4, so page 2 goes on with row 5 right under the repeated
            // header.
            EXPECT_EQ(textStrings(document.page(1)).mid(0, 3), QStringList({"PH", "70", "5"}));
        }
    }
}

TEST_F(LayoutTest, AMemoWrapsAtWordsKeepsEmptyLinesAndStretchesItsBand)
{
    const QString words = "o material chegou com a embalagem danificada e foi devolvido ao fornecedor";
    // The rows cover a blank line between two others, a text that has to wrap, an empty text and a
    // single short line.
    MemoryCursor data({"TEXTO", "SEQ"}, {{Variant::fromUString("um\n\ndois"), Variant::fromInteger(1)},
                                         {Variant::fromUString(words), Variant::fromInteger(2)},
                                         {Variant::fromUString(""), Variant::fromInteger(3)},
                                         {Variant::fromUString("fim"), Variant::fromInteger(4)}});
    report.setData(&data);
    // Without margins the first row starts at 0, so positions on the page can be read directly as
    // numbers of lines.
    report.margins = Margins{0, 0, 0, 0};
    report.detail.height = 3.704;
    report.detail.stretch = true;
    Memo& memo = report.detail.add<Memo>("memo", QRectF(50, 0, 40, 3.704));
    memo.field = "texto";
    memo.font = makeFont(8);
    report.detail.add<DataText>("seq", QRectF(0, 0, 10, 3.704)).field = "SEQ";

    const Document document = generate(report);
    const Page& page = document.page(0);

    const QStringList texts = textStrings(page);
    // The memo was added before the sequence number, so its three lines come first in the list.
    // The blank line is kept as an empty text.
    ASSERT_EQ(texts.mid(0, 4), QStringList({"um", "", "dois", "1"}));
    // "dois" is the third line and has two lines above it, so half its top position is the height
    // of one line.
    const double step = findText(page, "dois")->box.top() / 2;
    EXPECT_GT(step, 2.5);
    EXPECT_LT(step, 4.5);
    // Row 2 starts right under the three lines of row 1.
    EXPECT_NEAR(findText(page, "2")->box.top(), 3 * step, 1e-9);

    // The first four texts belong to row 1. What follows, up to the sequence number "2", is the
    // wrapped memo of row 2.
    const QStringList wrapped = texts.mid(4, texts.indexOf("2") - 4);
    ASSERT_GT(wrapped.size(), 2);
    // Joining the lines with spaces gives back the whole text, so wrapping dropped the space at
    // each break and nothing else, and split no word.
    EXPECT_EQ(wrapped.join(' '), words);
    // 47244 dots per metre is 1200 dpi. Measuring on this image gives widths in 1/1200 inch, which
    // the factor 25.4 / 1200 below turns into millimetres to compare with the 40 mm memo.
    QImage reference(1, 1, QImage::Format_ARGB32);
    reference.setDotsPerMeterX(47244);
    reference.setDotsPerMeterY(47244);
    const QFontMetricsF metrics(memo.font, &reference);
    for (const QString& line : wrapped)
        EXPECT_LE(metrics.horizontalAdvance(line) * 25.4 / 1200, 40.0) << line.toStdString();
    // An empty memo leaves the band at its design height.
    EXPECT_NEAR(findText(page, "3")->box.top(), findText(page, "2")->box.top() + wrapped.size() * step, 1e-9);
    // Row 3 has the empty memo. The larger of the two heights is expected because a line of the
    // font could be taller than the 3.704 mm band.
    EXPECT_NEAR(findText(page, "4")->box.top(), findText(page, "3")->box.top() + std::max(3.704, step), 1e-9);
}

TEST_F(LayoutTest, AMemoLongerThanAPageContinuesOnTheNextPages)
{
    smallPage(report);
    QStringList lines;
    for (int i = 1; i <= 40; ++i)
        lines << QStringLiteral("linha %1").arg(i);
    MemoryCursor data({"TEXTO", "SEQ"}, {{Variant::fromUString(lines.join('\n')), Variant::fromInteger(1)},
                                         {Variant::fromUString("fim"), Variant::fromInteger(2)}});
    report.setData(&data);
    report.detail.height = 5;
    report.detail.stretch = true;
    report.detail.add<Memo>("memo", QRectF(10, 0, 60, 5)).field = "TEXTO";
    captionFromRow(report.summary, 5, [](const Row&) { return "total"; });

    const Document document = generate(report);

    ASSERT_GE(document.pageCount(), 3);
    expectFooterAreaFree(document);
    QStringList printed;
    for (const QString& text : allTexts(document))
        if (text.startsWith("linha"))
            printed << text;
    // Comparing the whole list shows that no line was lost, repeated or put out of order where the
    // memo passes from one page to the next.
    EXPECT_EQ(printed, lines);
    for (const Page& page : pagesOf(document))
        EXPECT_EQ(textStrings(page).first(), "PH");
    // The continuation starts at the top of the body of page 2.
    const Page& second = document.page(1);
    // Text 0 is the page header, so text 1 is the first line of the continued memo.
    EXPECT_DOUBLE_EQ(texts(second).at(1)->box.top(), kBodyTop);
    // The next row and the summary follow the memo's last line.
    const Page& last = document.page(document.pageCount() - 1);
    EXPECT_GT(findText(last, "fim")->box.top(), findText(last, "linha 40")->box.top());
    EXPECT_GT(findText(last, "total")->box.top(), findText(last, "fim")->box.top());
}

// One row of the mask table: the value goes into the data, the mask is set on the element just
// before that row prints, and expected is the text that must come out.
struct FormatCase {
    Variant value;
    QString mask;
    QString expected;
};

TEST_F(LayoutTest, DataTextsApplyNumberAndDateMasksWithBrazilianSeparators)
{
    // Masks are written with comma for thousands and point for decimals, whatever the output uses.
    // A part after the semicolon is for negative numbers, so -1234.5 with "#,0.000;(#,0.000)"
    // gives "(1.234,500)", while zero takes the first part. Text that reads as a date is formatted
    // as one, other text passes unchanged, and null prints as empty.
    const std::vector<FormatCase> cases = {
        {Variant::fromDouble(1234567.891), "#,0.00;-#,0.00", "1.234.567,89"},
        {Variant::fromDouble(-5), "#,0.00;-#,0.00", "-5,00"},
        {Variant::fromDouble(-1234.5), "#,0.000;(#,0.000)", "(1.234,500)"},
        {Variant::fromDouble(0), "#,0.00;(#,0.00)", "0,00"},
        {Variant::fromInteger(42), "#,0.00;-#,0.00", "42,00"},
        {Variant::fromDouble(2500.456), "##,###,###,##0.00", "2.500,46"},
        {Variant::fromDate(core::DateTime::fromDate(2024, 3, 5)), "dd/mm/yyyy", "05/03/2024"},
        {Variant::fromUString("2024-03-05"), "dd/mm/yyyy", "05/03/2024"},
        {Variant::fromUString("2024-12-31 10:20:30"), "dd/mm/yyyy", "31/12/2024"},
        {Variant::fromUString("sem data"), "dd/mm/yyyy", "sem data"},
        {Variant::fromUString("E"), "", "E"},
        {Variant::fromInteger(1913), "", "1913"},
        {Variant::fromDate(core::DateTime::fromDate(2024, 3, 5)), "", "05/03/2024"},
        {Variant::null(), "#,0.00", ""},
    };
    std::vector<std::vector<Variant>> rows;
    for (const FormatCase& c : cases)
        rows.push_back({c.value});
    MemoryCursor data({"V"}, rows);
    report.setData(&data);
    report.detail.height = 4;
    DataText& text = report.detail.add<DataText>("v", QRectF(0, 0, 30, 4));
    text.field = "V";
    text.alignment = Alignment::Right;
    size_t row = 0;
    // Gives each row its own mask by counting printings. The counter is not reset, so this suits a
    // single run: at() would throw if the handler ran more often than there are cases.
    report.detail.beforePrint = [&] { text.displayFormat = cases.at(row++).mask; };

    const Document document = generate(report);
    const Page& page = document.page(0);

    const auto items = texts(page);
    // The 14 rows of 4 mm fit on one page and no other band has text, so item i belongs to case i.
    ASSERT_EQ(items.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(items[i]->text, cases[i].expected) << "case " << i;
        EXPECT_NEAR(items[i]->origin.x() + items[i]->width, items[i]->box.right(), 1e-9)
            << "case " << i;  // right-aligned
    }
}

TEST_F(LayoutTest, HandlersHideElementsAndBandsForOnePrinting)
{
    std::vector<std::vector<Variant>> rows;
    for (int i = 1; i <= 6; ++i)
        rows.push_back(ints({i}));
    MemoryCursor data({"SEQ"}, rows);
    report.setData(&data);
    report.detail.height = 4;
    // Added before the number, so its rectangle comes first and lies under the text.
    Shape& shading = report.detail.add<Shape>("shading", QRectF(0, 0, 100, 4));
    shading.fill = QColor(235, 235, 235);
    report.detail.add<DataText>("seq", QRectF(0, 0, 10, 4)).field = "SEQ";
    // A visible label without a caption could still leave an empty text on the page. The lists
    // below have none, so a hidden element adds no item.
    report.detail.add<Label>("never", QRectF(20, 0, 10, 4)).visible = false;
    // Alternate shading that does not restart, as the movement report does it.
    int phase = 1;
    int afterPrints = 0;
    // Runs once at the start of a run. The five printed rows flip the phase five times and leave
    // it at 2, so without this reset the second run would shade row 1.
    report.beforePrint = [&] { phase = 1; };
    // Both flags keep their value from one row to the next, so they are set again for every row,
    // to true as well as to false. Otherwise the rows after row 4 would stay hidden.
    report.detail.beforePrint = [&] {
        shading.visible = phase == 2;
        report.detail.visible = report.row().value("SEQ").toInt() != 4;  // row 4 left out
    };
    // Not called for a hidden band, so row 4 does not flip the phase. Row 2 is shaded, row 3 is
    // not, row 4 is skipped while the phase is 2, and row 5 takes that shading.
    report.detail.afterPrint = [&] {
        phase = phase == 1 ? 2 : 1;
        ++afterPrints;
    };

    for (int run = 0; run < 2; ++run) {  // a second run starts from the same phase
        afterPrints = 0;
        const Document document = generate(report);
        const Page& page = document.page(0);
        EXPECT_EQ(textStrings(page), QStringList({"1", "2", "3", "5", "6"}));
        std::vector<double> shaded;
        for (const Primitive& p : page.items)
            if (const auto* r = std::get_if<RectItem>(&p)) {
                EXPECT_EQ(r->fill, qRgb(235, 235, 235));
                shaded.push_back(r->box.top());
            }
        // Rows 2 and 5 (the 2nd and 4th printed) are shaded.
        EXPECT_EQ(shaded, std::vector<double>({10 + 4.0, 10 + 12.0}));
        // Six rows less the hidden one. Row 5 starting at 12 mm, after three 4 mm rows, also shows
        // that the hidden row takes up no space.
        EXPECT_EQ(afterPrints, 5);
    }
}

TEST_F(LayoutTest, SystemVariablesPrintTheRunsDateAndPageNumbers)
{
    smallPage(report);
    report.pageFooter.add<SystemVariable>("emitted", QRectF(0, 5, 40, 4)).kind =
        SystemVariable::Kind::PrintDate;
    SystemVariable& stamp = report.pageFooter.add<SystemVariable>("stamp", QRectF(40, 5, 40, 4));
    stamp.kind = SystemVariable::Kind::PrintDateTime;
    // In these masks mm is the month and nn the minutes: 14:30:07 prints its 30 through nn.
    stamp.displayFormat = "dd/mm/yyyy hh:nn:ss";
    report.pageFooter.add<SystemVariable>("page", QRectF(80, 5, 10, 4)).kind =
        SystemVariable::Kind::PageNumber;
    // Seven 10 mm rows need a second page, with five on the first and two on the next.
    std::vector<std::vector<Variant>> rows(7, ints({1}));
    MemoryCursor data({"SEQ"}, rows);
    report.setData(&data);
    report.detail.height = 10;
    std::vector<int> progress;
    GenerateOptions options;
    // A fixed time replaces the clock, so the printed date and time can be compared exactly.
    options.printTime = core::DateTime::fromQDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 7)));
    options.progress = [&](int page) { progress.push_back(page); };

    const Document document = generate(report, options);

    ASSERT_EQ(document.pageCount(), 2);
    // The detail band has a height but no elements, so the header and the footer variables, in the
    // order they were added, are the only texts. The date without a mask takes the short Brazilian
    // form.
    EXPECT_EQ(textStrings(document.page(1)),
              QStringList({"PH", "Página 2 de 2", "05/03/2024", "05/03/2024 14:30:07", "2"}));
    // Progress is reported once for each page, in order, with numbers starting at 1.
    EXPECT_EQ(progress, std::vector<int>({1, 2}));
}

TEST_F(LayoutTest, LinesImagesAndOrientationAreLaidOutInMillimetres)
{
    // Landscape turns the default 210 x 297 mm paper, so the page is 297 mm wide.
    report.orientation = Orientation::Landscape;
    report.margins = Margins{10, 10, 20, 10};
    report.pageHeader.height = 60;
    // Without a position the line runs along the top edge of its box. The next one, set to Right,
    // runs down the right edge.
    Line& line = report.pageHeader.add<Line>("rule", QRectF(0, 15.61, 195.65, 1));
    line.weight = 0.75;
    report.pageHeader.add<Line>("side", QRectF(0, 0, 2, 10)).position = Line::Position::Right;
    Label& boxed = report.pageHeader.add<Label>("boxed", QRectF(50, 0, 30, 5));
    boxed.caption = "x";
    boxed.transparent = false;
    boxed.background = Qt::yellow;
    QImage logo(200, 100, QImage::Format_RGB32);  // 96 dpi: 52.917 x 26.458 mm
    logo.fill(Qt::blue);
    logo.setDotsPerMeterX(3780);
    logo.setDotsPerMeterY(3780);
    struct ImageCase {
        bool stretch, center, keepAspect;
        QRectF target;
    };
    // Targets are relative to the band, for a 40 x 40 mm box at y = 20 and a picture twice as wide
    // as high. Keeping the aspect gives 40 x 20 mm, which centring moves down by (40 - 20) / 2 to
    // y = 30. Unstretched, the picture keeps its own size and is wider than the box.
    const std::vector<ImageCase> cases = {
        {true, true, false, QRectF(0, 20, 40, 40)},
        {true, true, true, QRectF(0, 30, 40, 20)},
        {true, false, true, QRectF(0, 20, 40, 20)},
        {false, false, false, QRectF(0, 20, 200 * 1000.0 / 3780, 100 * 1000.0 / 3780)},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Image& image = report.pageHeader.add<Image>(QString::number(i), QRectF(0, 20, 40, 40));
        image.picture = logo;
        image.stretch = cases[i].stretch;
        image.center = cases[i].center;
        image.keepAspect = cases[i].keepAspect;
    }

    const Document document = generate(report);
    const Page& page = document.page(0);

    EXPECT_EQ(page.size, QSizeF(297, 210));
    std::vector<LineItem> lines;
    std::vector<ImageItem> images;
    for (const Primitive& p : page.items) {
        if (const auto* l = std::get_if<LineItem>(&p))
            lines.push_back(*l);
        if (const auto* m = std::get_if<ImageItem>(&p))
            images.push_back(*m);
    }
    // An opaque label paints its background under its text.
    ASSERT_EQ(page.items.size(), 2 + 2 + cases.size());
    // The two lines take places 0 and 1, so the background is item 2 and the label's text item 3.
    // Its x is the 20 mm left margin plus 50.
    EXPECT_EQ(std::get<RectItem>(page.items[2]).box, QRectF(70, 10, 30, 5));
    EXPECT_EQ(std::get<RectItem>(page.items[2]).fill, QColor(Qt::yellow).rgba());
    EXPECT_EQ(std::get<TextItem>(page.items[3]).text, "x");
    ASSERT_EQ(lines.size(), 2u);
    // Line weights are set in points and laid out in millimetres: 0.75 points is about 0.265 mm.
    const double weight = 0.75 * 25.4 / 72;
    EXPECT_DOUBLE_EQ(lines[0].weight, weight);
    // The line is moved in by half its weight, so its full thickness stays inside the box and does
    // not straddle the edge.
    EXPECT_EQ(lines[0].line, QLineF(20, 10 + 15.61 + weight / 2, 20 + 195.65, 10 + 15.61 + weight / 2));
    EXPECT_EQ(lines[1].line, QLineF(22 - weight / 2, 10, 22 - weight / 2, 20));
    ASSERT_EQ(images.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        // Moves the expected target from the band to the page, by the left margin of 20 mm and the
        // top margin of 10 mm.
        EXPECT_EQ(images[i].target, cases[i].target.translated(20, 10)) << "case " << i;
        // The clip is the element's box in all four cases, so the unstretched picture is cut at 40
        // mm.
        EXPECT_EQ(images[i].clip, QRectF(20, 30, 40, 40)) << "case " << i;
    }
}

TEST_F(LayoutTest, AFailingHandlerEndsTheRun)
{
    MemoryCursor data({"SEQ"}, {ints({1}), ints({2})});
    report.setData(&data);
    report.detail.height = 5;
    // Row 1 prints normally and row 2 throws, so the error arises in the middle of a run.
    report.detail.beforePrint = [&] {
        if (report.row().value("SEQ").toInt() == 2)
            throw core::DatabaseError("falhou");
    };
    EXPECT_THROW(generate(report), core::DatabaseError);
    // The current row is cleared even when an exception ends the run, so nothing later reads a
    // stale row.
    EXPECT_TRUE(report.row().isEmpty());
    report.detail.add<DataText>("x", QRectF(0, 0, 5, 5)).field = "MISSING";
    // With the handler gone, the second run can only fail because of the unknown field name.
    report.detail.beforePrint = nullptr;
    EXPECT_THROW(generate(report), core::Error);
}

TEST_F(LayoutTest, AReportWithoutRowsPrintsOnePageWithItsFrameAndSummary)
{
    smallPage(report);
    MemoryCursor data({"V"}, {});
    report.setData(&data);
    // No row opens the group, so its header must not print: "grupo" is absent from the list below.
    report.addGroup("g", "V").header.add<Label>("h", QRectF(0, 0, 5, 5)).caption = "grupo";
    report.summary.height = 5;
    report.summary.add<DataText>("total", QRectF(0, 0, 20, 5)).field = "V";
    report.summary.add<Label>("caption", QRectF(20, 0, 20, 5)).caption = "Valor Total";

    const Document document = generate(report);

    ASSERT_EQ(document.pageCount(), 1);
    // The summary still prints. Its field has no row to read and comes out as an empty text, and
    // the page is counted as 1 of 1.
    EXPECT_EQ(textStrings(document.page(0)), QStringList({"PH", "", "Valor Total", "Página 1 de 1"}));
}

}  // namespace

// Texts placed once, in their boxes whatever their length, and the check that finds a
// text leaving its room.

#include "Support.h"

#include "reporting/Elements.h"
#include "reporting/LayoutCheck.h"

#include <gtest/gtest.h>

using namespace reporting;
using namespace reporting::test;
using core::Variant;

namespace {

// A point is 1/72 inch and an inch is 25.4 mm, which gives about 0.353 mm per point.
constexpr double kMmPerPoint = 25.4 / 72.0;
const Margins kMargins{5, 5, 5, 5};

TEST(TextFitTest, ALongTextStaysInItsBoxAndKeepsItsBaseline)
{
    const QRectF box(20, 10, 15, 4);
    const SharedFont font = makeFont(8);
    // One digit fits the 15 mm box at full size, so its baseline is the one the longer texts must
    // keep, even when they are shrunk.
    const TextItem reference = placeText(box, "1", font);
    struct Case {
        const char* text;
        Alignment alignment;
        TextFit fit;
        bool whole;   // printed as given
        double size;  // <0: smaller than 8 points
    } cases[] = {
        {"1.234,56", Alignment::Right, TextFit::Shrink, true, 8},
        {"1.234.567.890,12", Alignment::Right, TextFit::Shrink, true, -1},
        {"Página 12345 de 12345", Alignment::Center, TextFit::Shrink, true, -1},
        {"CURTO", Alignment::Left, TextFit::Elide, true, 8},
        {"PRODUTO DE NOME MUITO COMPRIDO", Alignment::Left, TextFit::Elide, false, 8},
        {"PRODUTO DE NOME MUITO COMPRIDO", Alignment::Right, TextFit::Elide, false, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TextItem item = placeText(box, QString::fromUtf8(c.text), font, 0xff000000, c.alignment, c.fit);
        const QRectF ink = inkBox(item);
        EXPECT_GE(ink.left(), box.left() - 1e-9);
        EXPECT_LE(ink.right(), box.right() + 1e-9);
        EXPECT_DOUBLE_EQ(item.origin.y(), reference.origin.y());
        if (c.whole) {
            EXPECT_EQ(item.text, QString::fromUtf8(c.text));
        } else {
            EXPECT_TRUE(item.text.endsWith(QStringLiteral("…"))) << item.text.toStdString();
            // Dropping the ellipsis and a space left before it must leave the beginning of the
            // given text, so the cut is at the end even for right-aligned text.
            EXPECT_TRUE(QString::fromUtf8(c.text).startsWith(item.text.chopped(1).trimmed()));
            EXPECT_GT(item.width, box.width() * 0.8);  // cut at the edge, not earlier
        }
        // A negative size in the table stands for "shrunk": the exact size depends on the font, so
        // just the upper limit is checked.
        if (c.size > 0) {
            EXPECT_EQ(item.font->pointSizeF(), c.size);
        } else {
            EXPECT_LT(item.font->pointSizeF(), 8);
        }
        if (c.alignment == Alignment::Right) {
            EXPECT_NEAR(ink.right(), box.right(), 1e-9);
        }
    }
}

TEST(TextFitTest, PageNumbersGrowLeftwardsAndStayOnThePaperOnEveryPage)
{
    // One row a page; the page text shares its line with a label on its left.
    Report report;
    // Of the 40 mm height, the margins take 10 and the page footer 5. The remaining 25 mm hold one
    // 20 mm row, so 1200 rows make 1200 pages and the page numbers run from one to four digits.
    report.paperSize = QSizeF(100, 40);
    report.margins = kMargins;
    report.detail.height = 20;
    std::vector<std::vector<Variant>> rows(1200, std::vector<Variant>{Variant::fromInteger(1)});
    MemoryCursor data({"V"}, rows);
    report.setData(&data);
    report.detail.add<DataText>("v", QRectF(0, 0, 10, 4)).field = "V";
    report.pageFooter.height = 5;
    Label& left = report.pageFooter.add<Label>("left", QRectF(0, 0, 50, 4));
    left.caption = "ORVEK - Sistemas";
    // The box ends at 55 + 35 = 90 mm inside the band, which is 95 mm on the paper with the 5 mm
    // left margin. The label before it ends at 50 mm, so text growing leftwards has to stay clear
    // of that.
    auto& pages = report.pageFooter.add<SystemVariable>("pages", QRectF(55, 0, 35, 4));
    pages.kind = SystemVariable::Kind::PageNofM;
    pages.alignment = Alignment::Right;
    pages.font = makeFont(8);

    const Document document = generate(report);
    ASSERT_EQ(document.pageCount(), 1200);
    EXPECT_EQ(layoutFaults(document, kMargins), QStringList());
    // The samples have one, two, three and four digits. Each must end at 95 mm and keep 8 points,
    // so a longer number moves the start of the text and not its end or size.
    for (int number : {1, 9, 10, 358, 1200}) {
        const Page page = document.page(number - 1);
        const TextItem* text = findText(page, QStringLiteral("Página %1 de 1200").arg(number));
        ASSERT_NE(text, nullptr) << number;
        EXPECT_NEAR(text->origin.x() + text->width, 95, 1e-9) << number;
        EXPECT_EQ(text->font->pointSizeF(), 8) << number;
    }
}

TEST(LayoutCheckTest, FindsTextsPastTheirBoxThePaperOrOverAnother)
{
    const SharedFont font = makeFont(10);
    // Places the text in a 200 mm box, wide enough that it is neither cut nor shrunk, and then
    // narrows the box alone. The origin and measured width stay as they were, which lets a case
    // have text wider than its box.
    const auto at = [&](double left, double top, double boxWidth, const char* text) {
        TextItem item = placeText(QRectF(left, top, 200, 5), QString::fromUtf8(text), font);
        item.box.setWidth(boxWidth);  // as a device-less writer might leave it
        return item;
    };
    // The paper is 100 x 80 mm with 5 mm margins, so texts have room from 5 to 95 mm across and
    // from 5 to 75 mm down. In the clean case the boxes of "Und:" and "PAR" overlap (10 to 50 and
    // 22 to 62 mm) but their letters do not, so overlap is judged by the text's own extent.
    struct Case {
        const char* name;
        std::vector<Primitive> items;
        QStringList faults;
    } cases[] = {
        {"clean", {at(10, 10, 40, "Und:"), at(22, 10, 40, "PAR"), at(10, 20, 40, "Und:PAR")}, {}},
        {"past its box", {at(10, 10, 5, "Saldo")}, {"Página 1: \"Saldo\" passa da sua caixa"}},
        {"past the right margin",
         {at(90, 10, 50, "Página 358 de 358")},
         {"Página 1: \"Página 358 de 358\" passa da margem"}},
        {"past the bottom margin", {at(10, 78, 40, "Rodapé")}, {"Página 1: \"Rodapé\" passa da margem"}},
        {"over its neighbour",
         {at(10, 10, 40, "Und:"), at(16, 10, 40, "PAR")},
         {"Página 1: \"PAR\" cobre \"Und:\""}},
        {"shrunk into a box far too small",
         {placeText(QRectF(10, 10, 8, 5), "Página 358 de 358", makeFont(8))},
         {"Página 1: \"Página 358 de 358\" fica pequeno demais para ler"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layoutFaults(Page{QSizeF(100, 80), c.items}, 1, kMargins), c.faults);
    }
    // The bound is 10 x 0.353, about 3.5 mm, the size of the 10 point font itself.
    EXPECT_GT(at(10, 10, 40, "Und:").width, 10 * kMmPerPoint);  // the cases above rely on it
}

}  // namespace

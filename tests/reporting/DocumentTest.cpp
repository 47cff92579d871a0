/*
 * Lays out one page of mixed items by hand, adds it to a Document three times, then reads pages
 * back and compares them field by field with what went in. The last item starts as an empty text
 * with a wording function attached, so reading it also shows that page number and final page count
 * are filled in. Copying, an index past the end and an empty document come last.
 */
#include "reporting/Elements.h"
#include "reporting/Page.h"

#include "core/Errors.h"

#include <gtest/gtest.h>

using namespace reporting;

namespace {

// Pages wait on disk between layout and painting: every field of every kind must come back.
TEST(DocumentTest, PagesComeBackAsTheyWereStoredWithTheirPageTextsWritten)
{
    QImage logo(4, 3, QImage::Format_ARGB32);
    logo.fill(Qt::red);
    TextItem title = placeText(QRectF(1.5, 2.25, 80, 6), QStringLiteral("Movimentação"), makeFont(14, true),
                               0xff102030, Alignment::Right);
    TextItem pageNo = placeText(QRectF(150, 280, 40, 4), QString(), makeFont(8));
    LineItem rule{QLineF(10, 20.5, 190, 21), 0.25, 0xff404040};
    RectItem shade{QRectF(5, 30, 100, 4.5), 0xffdddddd};
    ImageItem image{QRectF(1, 2, 30, 20), QRectF(1, 2, 30, 10), logo};

    Document document(QStringLiteral("Relatório"));
    for (int i = 0; i < 3; ++i) {
        // The 4 is the index of pageNo in the item list, so the function words that item and
        // leaves the other four alone. It takes the page number and the page count.
        document.addPage(Page{QSizeF(210, 297), {title, rule, shade, image, pageNo}},
                         {{4,
                           {[](int page, int count) { return QStringLiteral("%1/%2").arg(page).arg(count); },
                            Alignment::Right}}});
    }

    ASSERT_EQ(document.pageCount(), 3);
    const Page page = document.page(1);
    EXPECT_EQ(page.size, QSizeF(210, 297));
    ASSERT_EQ(page.items.size(), 5u);
    const auto& text = std::get<TextItem>(page.items[0]);
    EXPECT_EQ(text.box, title.box);
    EXPECT_EQ(text.origin, title.origin);
    EXPECT_EQ(text.width, title.width);
    EXPECT_EQ(text.text, title.text);
    EXPECT_EQ(text.font, title.font);
    EXPECT_EQ(text.color, title.color);
    const auto& line = std::get<LineItem>(page.items[1]);
    EXPECT_EQ(line.line, rule.line);
    EXPECT_EQ(line.weight, rule.weight);
    EXPECT_EQ(line.color, rule.color);
    const auto& rect = std::get<RectItem>(page.items[2]);
    EXPECT_EQ(rect.box, shade.box);
    EXPECT_EQ(rect.fill, shade.fill);
    const auto& picture = std::get<ImageItem>(page.items[3]);
    EXPECT_EQ(picture.target, image.target);
    EXPECT_EQ(picture.clip, image.clip);
    EXPECT_EQ(picture.image, logo);
    const auto& numbered = std::get<TextItem>(page.items[4]);
    // Page indexes start at 0 but printed numbers at 1, so page(1) reads 2. The count is 3
    // although only two pages existed when this one was added.
    EXPECT_EQ(numbered.text, "2/3");
    // Placed once worded: right-aligned in its box.
    EXPECT_NEAR(numbered.origin.x() + numbered.width, 190, 1e-9);
    EXPECT_GT(numbered.width, 0);
    EXPECT_EQ(std::get<TextItem>(document.page(2).items[4]).text, "3/3");

    const Document copy = document;  // copies share the pages
    EXPECT_EQ(std::get<TextItem>(copy.page(0).items[4]).text, "1/3");
    // Three pages have indexes 0 to 2, so 3 is the first one out of range.
    EXPECT_THROW(document.page(3), core::Error);
    EXPECT_EQ(Document().pageCount(), 0);
}

}  // namespace

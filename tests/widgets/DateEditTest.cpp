#include "widgets/DateEdit.h"
#include "EditInWindow.h"

#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

using widgets::DateEdit;

class DateEditTest : public EditInWindow<DateEdit> {
protected:
    // Clears the edit to its blank mask and types into it.
    void typeIntoBlank(const QString& keys)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, keys);
    }

    void typeAndLeave(const QString& keys)
    {
        typeIntoBlank(keys);
        QTest::keyClick(edit, Qt::Key_Tab);
        ASSERT_TRUE(next->hasFocus());
    }
};

TEST_F(DateEditTest, StartsEmptyWithTheBlankMask)
{
    EXPECT_TRUE(edit->isEmpty());
    EXPECT_EQ(edit->date(), DateEdit::emptyDate);
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(edit->displayText(), QStringLiteral("  /  /    "));
}

TEST_F(DateEditTest, TypingIntoTheBlankMaskStartsAtTheFirstDigitHoweverTheFocusCame)
{
    // The caret may sit anywhere in "  /  /    " as the focus arrives; the first digit
    // typed is the day's all the same.
    const std::function<void()> arrivals[] = {
        [&] { edit->setFocus(Qt::ActiveWindowFocusReason); },
        [&] {
            next->setFocus();
            QTest::keyClick(next, Qt::Key_Backtab);
        },
        [&] { QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 3, edit->height() / 2)); },
        [&] {
            edit->setFocus();
            edit->setCursorPosition(10);
        },
    };
    for (size_t i = 0; i < std::size(arrivals); ++i) {
        SCOPED_TRACE(i);
        edit->setDate(DateEdit::emptyDate);
        next->setFocus();
        arrivals[i]();
        ASSERT_TRUE(edit->hasFocus());
        QTest::keyClicks(edit, QStringLiteral("05032025"));
        EXPECT_EQ(edit->displayText(), QStringLiteral("05/03/2025"));
        EXPECT_EQ(edit->date(), core::DateTime::fromDate(2025, 3, 5));
    }
}

TEST_F(DateEditTest, SetDateShowsTheDayAndDropsTheTime)
{
    edit->setDate(core::DateTime(core::DateTime::fromDate(2025, 3, 5).days() + 0.75));
    EXPECT_EQ(edit->text(), QStringLiteral("05/03/2025"));
    EXPECT_EQ(edit->displayText(), QStringLiteral("05/03/2025"));
    EXPECT_EQ(edit->date(), core::DateTime::fromDate(2025, 3, 5));

    edit->setDate(DateEdit::emptyDate);
    EXPECT_TRUE(edit->isEmpty());
    EXPECT_EQ(edit->displayText(), QStringLiteral("  /  /    "));
}

TEST_F(DateEditTest, TypedDatesAreKeptOnlyWhenComplete)
{
    const auto before = core::DateTime::fromDate(2024, 1, 10);
    struct Case {
        const char* typed;
        core::DateTime expected;
        const char* shown;
    } cases[] = {
        {"29022024", core::DateTime::fromDate(2024, 2, 29), "29/02/2024"},
        {"31122025", core::DateTime::fromDate(2025, 12, 31), "31/12/2025"},
        {"29022023", before, "10/01/2024"},  // no such day: the last value stays
        {"32012024", before, "10/01/2024"},
        {"0102", before, "10/01/2024"},    // incomplete
        {"010220", before, "10/01/2024"},  // two-digit year
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        edit->setDate(before);
        typeAndLeave(QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->date(), c.expected);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(edit->displayText(), QString::fromLatin1(c.shown));
    }
}

TEST_F(DateEditTest, ClearingTheTextEmptiesTheValue)
{
    edit->setDate(core::DateTime::fromDate(2024, 1, 10));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_TRUE(edit->isEmpty());  // already while the control has the focus
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(edit->isEmpty());
    EXPECT_EQ(edit->text(), QString());
}

TEST_F(DateEditTest, WhileTypingDateGivesTheValueTheControlWillKeep)
{
    edit->setDate(core::DateTime::fromDate(2024, 1, 10));
    typeIntoBlank(QStringLiteral("15"));
    EXPECT_EQ(edit->date(), core::DateTime::fromDate(2024, 1, 10));
    QTest::keyClicks(edit, QStringLiteral("032024"));
    EXPECT_EQ(edit->date(), core::DateTime::fromDate(2024, 3, 15));
    EXPECT_EQ(edit->text(), QStringLiteral("15/03/2024"));
}

}  // namespace

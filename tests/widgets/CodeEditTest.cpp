/*
 * Types into an integer edit and checks its text and value, both while it has the focus and after
 * Tab has left it. Zero and the empty text stand for each other, refused keys leave no trace, and
 * leaving the edit tidies the text without changing the value.
 */
#include "widgets/CodeEdit.h"
#include "EditInWindow.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using widgets::CodeEdit;

using CodeEditTest = EditInWindow<CodeEdit>;

TEST_F(CodeEditTest, ZeroIsShownAsTheEmptyText)
{
    EXPECT_EQ(edit->value(), 0);
    EXPECT_EQ(edit->text(), QString());
    edit->setValue(-12);
    EXPECT_EQ(edit->text(), QStringLiteral("-12"));
    EXPECT_EQ(edit->value(), -12);
    edit->setValue(0);
    EXPECT_EQ(edit->text(), QString());
}

TEST_F(CodeEditTest, TypingTakesDigitsAndALeadingMinus)
{
    struct Case {
        const char* typed;
        const char* whileFocused;  // what the edit holds before it is left
        int value;
        const char* shown;  // after leaving
    } cases[] = {
        {"123", "123", 123, "123"},
        {"-45", "-45", -45, "-45"},
        {"12a3 ,.", "123", 123, "123"},  // letters, blanks and separators refused
        {"1-2", "12", 12, "12"},         // a minus only in front
        {"007", "007", 7, "7"},
        {"0", "0", 0, ""},
        {"-", "-", 0, ""},
        {"-0", "-0", 0, ""},
        {"21474836479", "2147483647", 2147483647, "2147483647"},  // beyond 32 bits refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Zero empties the text, so the keys of one case are not added to those of the case
        // before.
        edit->setValue(0);
        edit->setFocus();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.whileFocused));
        EXPECT_EQ(edit->value(), c.value);
        QTest::keyClick(edit, Qt::Key_Tab);
        ASSERT_TRUE(next->hasFocus());
        // The value is already final while typing; leaving only rewrites the text, as from "007"
        // to "7".
        EXPECT_EQ(edit->value(), c.value);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
    }
}

}  // namespace

/*
 * Drives a masked day/month/year edit by keys, mouse and its drop-down calendar, and checks the
 * value it holds against the text it shows. A value changes only once the typed date is complete
 * and possible, or when the text is cleared; until then date gives the last good one. The tests
 * share the window of EditInWindow, whose second edit takes the focus when the first one lets it
 * go. Warnings are caught by a message hook, which has to be removed again afterwards.
 */
#include "widgets/DateEdit.h"
#include "EditInWindow.h"
#include "widgets/MessageBox.h"

#include <QAction>
#include <QCalendarWidget>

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
        // Selecting everything before Delete blanks the whole mask, so the keys that follow do not
        // mix with digits of the earlier date.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, keys);
    }

    // Usable only for input the edit accepts, since an invalid date would hold the focus and fail
    // the assertion.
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
    // displayText includes the mask's separators and blanks, while text is empty for an empty
    // date.
    EXPECT_EQ(edit->displayText(), QStringLiteral("  /  /    "));
}

TEST_F(DateEditTest, TypingIntoTheBlankMaskStartsAtTheFirstDigitHoweverTheFocusCame)
{
    // The caret may sit anywhere in "  /  /    " as the focus arrives; the first digit
    // typed is the day's all the same.
    const std::function<void()> arrivals[] = {
        [&] { edit->setFocus(Qt::ActiveWindowFocusReason); },
        [&] {
            // The focus has to be on the next edit first, so that Backtab moves it backwards into
            // the date.
            next->setFocus();
            QTest::keyClick(next, Qt::Key_Backtab);
        },
        // Past the text, short of the calendar button at the right.
        [&] { QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 40, edit->height() / 2)); },
        [&] {
            edit->setFocus();
            // Position 10 is the very end of the ten-character mask, the furthest from the first
            // digit.
            edit->setCursorPosition(10);
        },
    };
    for (size_t i = 0; i < std::size(arrivals); ++i) {
        SCOPED_TRACE(i);
        // Each way in starts from a blank mask with the focus elsewhere, so it causes a real
        // change of focus and no digits remain from the round before.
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
    // Days are counted as a floating-point number, so adding 0.75 means 18:00 on 5 March; the
    // value read back must equal the bare day.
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The edit starts from a different valid date, so a typed date that was ignored would show
        // up as 10 January 2024.
        edit->setDate(before);
        typeAndLeave(QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->date(), c.expected);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(edit->displayText(), QString::fromLatin1(c.shown));
    }
}

// An impossible or partial date says so and keeps the focus, by Tab, Backtab or a click
// elsewhere; the value stays the last good one and the typed text stays for correcting.
TEST_F(DateEditTest, AnInvalidDateSaysSoAndKeepsTheFocus)
{
    QStringList messages;
    // The hook answers in place of a modal box, which would otherwise stop the test at the first
    // invalid date.
    widgets::setMessageHook([&messages](widgets::MessageKind, const QString&, const QString& text) {
        messages << text;
        return QMessageBox::Ok;
    });
    const auto before = core::DateTime::fromDate(2024, 1, 10);
    const std::function<void()> leavings[] = {
        [&] { QTest::keyClick(edit, Qt::Key_Tab); },
        [&] { QTest::keyClick(edit, Qt::Key_Backtab); },
        [&] { next->setFocus(Qt::MouseFocusReason); },
    };
    // 31 February, 29 February in a year that is not a leap year, and day 32 are impossible; the
    // last two stop before the year is complete.
    for (const char* typed : {"31022025", "29022023", "32012024", "0102", "010220"}) {
        for (size_t i = 0; i < std::size(leavings); ++i) {
            SCOPED_TRACE(std::string(typed) + " #" + std::to_string(i));
            messages.clear();
            edit->setDate(before);
            typeIntoBlank(QString::fromLatin1(typed));
            // Taken before the attempt to leave, to prove that the refusal does not rewrite what
            // was typed.
            const QString shown = edit->displayText();
            leavings[i]();
            // Comparing the whole list also proves that one attempt to leave gives exactly one
            // message, even though the focus goes out and comes back.
            EXPECT_EQ(messages, QStringList{QStringLiteral("Data inválida")});
            EXPECT_TRUE(edit->hasFocus());
            EXPECT_EQ(edit->date(), before);
            EXPECT_EQ(edit->displayText(), shown);
        }
    }
    // Closing the window is no leaving to be checked.
    messages.clear();
    // The partial "010220" of the last round is still in the edit, so a check on closing would add
    // a message here.
    window.close();
    EXPECT_TRUE(messages.isEmpty());
    window.show();
    // Hiding the window took its activation away, and key events depend on the focus, so both are
    // restored before typing goes on.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();

    // Corrected, it is left as usual.
    messages.clear();
    typeAndLeave(QStringLiteral("28022025"));
    EXPECT_EQ(edit->date(), core::DateTime::fromDate(2025, 2, 28));
    EXPECT_TRUE(messages.isEmpty());
    // The hook holds a reference to the local message list, so it must not outlive this test.
    widgets::setMessageHook({});
}

// The calendar drops down from the button or with Alt+Down; a day clicked or confirmed
// with Enter becomes the value, and Esc closes it without a change.
TEST_F(DateEditTest, TheCalendarDropsDownAndSetsTheDay)
{
    edit->setDate(core::DateTime::fromDate(2025, 3, 5));
    edit->setFocus();
    // The button is found by its object name, so renaming the action breaks this test.
    QAction* button = edit->findChild<QAction*>(QStringLiteral("calendario"));
    ASSERT_NE(button, nullptr);
    button->trigger();
    QCalendarWidget* calendar = edit->calendar();
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(calendar));
    EXPECT_EQ(calendar->selectedDate(), QDate(2025, 3, 5));
    EXPECT_GE(calendar->mapToGlobal(QPoint(0, 0)).y(), edit->mapToGlobal(QPoint(0, edit->height())).y())
        << "it drops below the field";
    // Emitting the signal stands in for a mouse click on a day cell, whose position depends on the
    // style.
    emit calendar->clicked(QDate(2025, 3, 18));
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(edit->date(), core::DateTime::fromDate(2025, 3, 18));

    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(calendar->isVisible());
    // The keys go to the child that holds the calendar's focus, if there is one. Right moves from
    // the 18th to the 19th and Return confirms it.
    QTest::keyClick(calendar->focusWidget() ? calendar->focusWidget() : calendar, Qt::Key_Right);
    QTest::keyClick(calendar->focusWidget() ? calendar->focusWidget() : calendar, Qt::Key_Return);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(edit->date(), core::DateTime::fromDate(2025, 3, 19));

    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(calendar->isVisible());
    // The 19th chosen before must survive, as Esc closes the calendar without taking a day.
    QTest::keyClick(calendar->focusWidget() ? calendar->focusWidget() : calendar, Qt::Key_Escape);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(edit->date(), core::DateTime::fromDate(2025, 3, 19));
}

// Unlike a partial date, a blank mask is a valid value, so Tab leaves it and the old date does not
// come back.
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
    // Two digits are not yet a date, so date still gives the old value. The next six complete
    // 15/03/2024 and the value changes at once, before the edit is left.
    typeIntoBlank(QStringLiteral("15"));
    EXPECT_EQ(edit->date(), core::DateTime::fromDate(2024, 1, 10));
    QTest::keyClicks(edit, QStringLiteral("032024"));
    EXPECT_EQ(edit->date(), core::DateTime::fromDate(2024, 3, 15));
    EXPECT_EQ(edit->text(), QStringLiteral("15/03/2024"));
}

}  // namespace

/*
 * Checks what Enter does in a grid, a memo and a line edit, and how the keyboard closes a single
 * window. Most tests set the focus on one field, send a key and look at where the focus or
 * selection ends up. Grid and memo are tried in both kinds of window, because Enter in a memo
 * differs between them while the grid step does not. Signal spies show whether the widget itself
 * also saw the key.
 */
#include "TestWindows.h"

#include <QSignalSpy>
#include <QToolButton>

namespace {

using testwindows::ReportWindow;
using testwindows::SingleWindow;
using EnterTest = testwindows::WindowTest;

// The grid step is the same in both kinds of window.
template <class Window>
void expectEnterMovesTheGridColumn(Window& window)
{
    // Return makes an item view emit activated, so this shows that the grid still gets the key
    // besides moving the column.
    QSignalSpy reachedGrid(window.grid, &QAbstractItemView::activated);
    window.grid->setFocus();
    // The model has three columns, so from column 2 the selection wraps to 0.
    const struct {
        int from;
        int to;
    } cases[] = {{0, 1}, {1, 2}, {2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        window.grid->setSelectedIndex(c.from);
        // The spy keeps counting across the cases, so each one is measured against its own
        // starting count.
        const qsizetype before = reachedGrid.count();
        QTest::keyClick(window.grid, Qt::Key_Return);
        EXPECT_EQ(window.grid->selectedIndex(), c.to);
        EXPECT_EQ(reachedGrid.count(), before + 1);
        EXPECT_TRUE(window.grid->hasFocus());
    }
}

TEST_F(EnterTest, InADataGridSelectsTheNextColumnAndWrapsAfterTheLast)
{
    {
        // The inner block destroys this window before the report window is shown and needs to be
        // the active one.
        SingleWindow single;
        showActive(single);
        expectEnterMovesTheGridColumn(single);
    }
    ReportWindow report;
    showActive(report);
    expectEnterMovesTheGridColumn(report);
}

TEST_F(EnterTest, InAMemoStartsANewLineOnlyInASingleWindow)
{
    {
        SingleWindow single;
        showActive(single);
        single.memo->setFocus();
        QTest::keyClicks(single.memo, QStringLiteral("a"));
        QTest::keyClick(single.memo, Qt::Key_Return);
        QTest::keyClicks(single.memo, QStringLiteral("b"));
        EXPECT_EQ(single.memo->toPlainText(), QStringLiteral("a\nb"));
        EXPECT_TRUE(single.memo->hasFocus());
    }
    ReportWindow report;
    showActive(report);
    report.memo->setFocus();
    QTest::keyClicks(report.memo, QStringLiteral("a"));
    QTest::keyClick(report.memo, Qt::Key_Return);
    EXPECT_EQ(report.memo->toPlainText(), QStringLiteral("a"));
    // In a report window Enter leaves the memo unchanged and goes on to the next tab stop, the
    // grid.
    EXPECT_TRUE(report.grid->hasFocus());
}

TEST_F(EnterTest, InAnEditMovesToTheNextTabStopAndWrapsFromTheLastToTheFirst)
{
    SingleWindow window;
    showActive(window);
    // Stays at 0 when the window takes the key before the edit can act on it.
    QSignalSpy firstSawEnter(window.first, &QLineEdit::returnPressed);
    QSignalSpy lastSawEnter(window.last, &QLineEdit::returnPressed);

    window.first->setFocus();
    QTest::keyClick(window.first, Qt::Key_Return);
    EXPECT_TRUE(window.memo->hasFocus());
    EXPECT_EQ(firstSawEnter.count(), 0);

    window.last->setFocus();
    // Enter on the keypad is a key of its own in Qt, different from Return, and must move the
    // focus as well.
    QTest::keyClick(window.last, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(window.first->hasFocus());
    EXPECT_EQ(lastSawEnter.count(), 0);
}

using SingleWindowTest = testwindows::WindowTest;

TEST_F(SingleWindowTest, EscAndAltSCloseItThroughTheExitButton)
{
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {{"Esc", Qt::Key_Escape, Qt::NoModifier}, {"Alt+S", Qt::Key_S, Qt::AltModifier}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new window because the key closes it.
        SingleWindow window;
        showActive(window);
        // Exactly one click proves that the key went through the exit button and did not close the
        // window directly.
        QSignalSpy exitClicked(window.B_Sair, &QToolButton::clicked);
        window.first->setFocus();
        QTest::keyClick(window.first, c.key, c.modifiers);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }));
        EXPECT_EQ(exitClicked.count(), 1);
    }
}

}  // namespace

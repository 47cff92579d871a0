/*
 * Sends real key and mouse events to a numeric line edit in a shown window and checks the text,
 * caret, selection, signals and beeps that result. The fixture places a plain line edit after it,
 * so focus can leave and come back, and a hook counts beeps in a member that prepare() sets to
 * zero. Brazilian settings must be in force before anything is parsed or painted, because the
 * expected texts use a comma for decimals and dots for groups. The table tests reuse one widget
 * for all their rows, so a row first sets the decimals or range it depends on.
 */
#include "NumEdit.h"
#include "ModalHelper.h"
#include "QtPrinting.h"
#include "core/Format.h"
#include "widgets/MessageBox.h"

#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class NumEditTest : public testing::Test {
protected:
    // A failed activation here is fatal and skips the test body, because key and focus checks mean
    // nothing in an inactive window.
    void SetUp() override
    {
        // The settings are reached through a reference and outlive the fixture, so they are set
        // here rather than taken from whichever test ran before.
        core::formatSettings() = core::FormatSettings::brazilian();
        // The hook captures this fixture, so TearDown must replace it before the object goes away.
        widgets::setBeepHook([this] { ++beeps; });
        auto* layout = new QVBoxLayout(&window);
        // Adding to the layout makes both edits children of the window, which deletes them; the
        // two pointers own nothing.
        layout->addWidget(edit = new TNumEdit);
        layout->addWidget(next = new QLineEdit);
        edit->setFixedWidth(200);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Focus starts in the other edit, so a test that focuses the number box causes a real
        // entry with its signal and rewriting.
        next->setFocus();
    }

    void TearDown() override
    {
        widgets::setBeepHook({});
        window.close();
        EXPECT_TRUE(support::openTopLevelWindows().isEmpty());
    }

    // Focused, holding text with the caret at caret (-1: all text selected).
    void prepare(const QString& text, int caret)
    {
        // Focus comes first because entering rewrites the text with fixed decimals and selects it;
        // done later, it would replace the text and caret of the case.
        edit->setFocus();
        edit->setText(text);
        if (caret < 0)
            edit->selectAll();
        else
            edit->setCursorPosition(caret);
        // Zeroed last, so only keys sent after the preparation are counted.
        beeps = 0;
    }

    // Tab goes through the ordinary key and focus handling, which gives the edit its chance to
    // refuse to be left.
    void leave() { QTest::keyClick(edit, Qt::Key_Tab); }

    QWidget window;
    TNumEdit* edit = nullptr;
    QLineEdit* next = nullptr;
    int beeps = 0;
};

TEST(NumEditText, TextToValueKeepsDigitsAndTheFirstSeparator)
{
    // This test has no fixture, so it sets the separators itself.
    core::formatSettings() = core::FormatSettings::brazilian();
    // Digits stay, the first comma becomes the decimal point and later ones are dropped: "1,2,3"
    // reads as 1.23. Dots vanish, so "-1.234,50" gives -1234.5. A minus counts in front but not
    // behind, and text without digits gives 0.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"", 0},         {"-", 0},   {"12,5", 12.5}, {"-1.234,50", -1234.5},
        {"1,2,3", 1.23}, {"5-", 5},  {"abc", 0},     {"012,", 12},
        {"-0", 0},       {" 7 ", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(TNumEdit::textToValue(QString::fromLatin1(c.text)), c.value);
    }
}

TEST_F(NumEditTest, TypingIsFilteredAndDecimalsAreHeld)
{
    // The result depends on caret and decimals together. For "1234" with the caret at 1, a comma
    // first splits it into "1" and "234", then two decimals cut the tail to "23", leaving "1,23"
    // with the caret at 2. A refused key leaves text and caret alone and beeps once, so "a 3x?"
    // beeps four times and adds only the 3.
    const struct {
        const char* text;
        int caret;  // -1: all selected
        int decimals;
        const char* typed;
        const char* result;
        int caretAfter;
        int beeps;
    } cases[] = {
        {"12", 2, 2, ".", "12,", 3, 0},       // '.' becomes the decimal separator
        {"12", 2, 2, "a 3x?", "123", 3, 4},   // letters, blanks, '?' refused
        {"12", 2, 0, ",", "12", 2, 1},        // no decimals: no separator
        {"12,34", 5, 2, "5", "12,34", 5, 1},  // decimal part full, caret at the end
        {"12,34", 5, 2, "\b", "12,3", 4, 0},  // Backspace still deletes
        {"12,34", 3, 2, "9", "12,93", 4, 0},  // pushes the last decimal out
        {"12,34", 3, 2, "\b", "123", 2, 0},   // last decimal out, then the separator
        {"12,34", 0, 2, ",", "12,34", 3, 0},  // jumps after the existing separator
        {"1234", 1, 2, ",", "1,23", 2, 0},    // at most Decimals digits follow it
        {"1234", -1, 2, ",", ",", 1, 0},      // replaces the whole text
        {"5", 0, 2, "-", "-5", 1, 0},         // sign toggled, caret beside the 5
        {"5", 1, 2, "-", "-5", 2, 0},
        {"5", 1, 2, "--", "5", 1, 0},  // toggled back
        {"5", -1, 2, "-", "-", 1, 0},  // replaces the selection
        {"0", 1, 2, "-", "0", 1, 0},   // zero has no sign
        {"", 0, 2, "-", "-", 1, 0},
        {"-5", 0, 2, "3", "-5", 0, 1},  // nothing in front of the minus
        {"-5", 2, 2, "3", "-53", 3, 0},
        {"12", 2, 2, "\r\x1b", "12", 2, 2},  // Enter and Escape are refused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " @" << c.caret << " + " << c.typed);
        // Set before the text, because changing the decimals rewrites whatever the edit holds.
        edit->setDecimals(c.decimals);
        prepare(QString::fromLatin1(c.text), c.caret);
        // Keys go in singly; QTest turns \b, \r and \x1b into Backspace, Return and Escape.
        for (const char* k = c.typed; *k; ++k)
            QTest::keyClick(edit, *k);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.result));
        EXPECT_EQ(edit->cursorPosition(), c.caretAfter);
        EXPECT_EQ(beeps, c.beeps);
    }
}

TEST_F(NumEditTest, ControlKeysAreFilteredButClipboardKeysWork)
{
    // Everything is selected beforehand, so the copy below takes the whole text even though Ctrl+A
    // is refused.
    prepare(QStringLiteral("12,5"), -1);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);  // select-all is refused
    EXPECT_EQ(beeps, 1);
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(widgets::clipboardText(), QStringLiteral("12,5"));
    // Moving the caret drops the selection, so each Delete removes one character: "12,5", "2,5",
    // ",5", "5".
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Delete);  // no character: Delete is not filtered
    EXPECT_EQ(edit->text(), QStringLiteral("2,5"));
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
    widgets::setClipboardText(QStringLiteral("x9y"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);  // pasted text is not filtered
    EXPECT_EQ(edit->text(), QStringLiteral("x9y5"));
    // Reading the value skips the pasted letters, so "x9y5" gives 95.
    EXPECT_DOUBLE_EQ(edit->value(), 95);
    // Still the one beep from Ctrl+A; copying, deleting and pasting added none.
    EXPECT_EQ(beeps, 1);
}

TEST_F(NumEditTest, EnteringShowsFixedTextSelectedAndLeavingPaintsItFormatted)
{
    edit->setValue(1234.5);
    // Replaces the text that setValue wrote, so entering has to parse the grouped form and write
    // it again without dots and with two decimals.
    edit->setText(QStringLiteral("1.234,5"));  // as typed or pasted while not focused
    QSignalSpy entered(edit, &TNumEdit::entered);
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(edit->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("1234,50"));

    leave();
    ASSERT_TRUE(next->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("1234,50"));  // the text stays, only the painting changes
    EXPECT_EQ(edit->shownText(), QStringLiteral("1.234,50"));
    // shownText() follows the current setting at once, with no focus change in between.
    edit->setShowSeparator(false);
    EXPECT_EQ(edit->shownText(), QStringLiteral("1234,50"));
    edit->setValue(-1234567.5);
    edit->setShowSeparator(true);
    EXPECT_EQ(edit->shownText(), QStringLiteral("-1.234.567,50"));
}

// Where the painted text starts and ends, in pixels from the left edge.
std::pair<int, int> inkColumns(const QImage& image, const QColor& ink)
{
    // Start values that any hit replaces; an image without ink returns its width and -1, so the
    // caller's check on the last column fails.
    int first = image.width();
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        // Only the middle half of the rows is searched, which keeps the frame's top and bottom
        // lines from counting as text.
        for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y) {
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are summed, so softened glyph edges count too: against
            // black, a grey of 49 gives 147 and is ink, while 50 gives 150 and is not.
            if (qAbs(c.red() - ink.red()) + qAbs(c.green() - ink.green()) + qAbs(c.blue() - ink.blue())
                < 150) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

TEST_F(NumEditTest, UnfocusedPaintingFollowsTheAlignment)
{
    // Fixed black on white keeps the colour test independent of the desktop theme.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    edit->setPalette(palette);
    edit->setValue(1234.5);
    // The grouped text is painted only while the edit lacks the focus.
    next->setFocus();
    const QFontMetrics metrics(edit->font());
    const int textWidth = metrics.horizontalAdvance(QStringLiteral("1.234,50"));

    const auto [rightFirst, rightLast] = inkColumns(edit->grab().toImage(), Qt::black);
    // Twelve pixels are allowed for frame and margins. With the fixed width of 200, the ink must
    // reach beyond column 188 and may not start further left than the text width explains.
    EXPECT_GT(rightFirst, edit->width() - textWidth - 12);
    EXPECT_GT(rightLast, edit->width() - 12);

    edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const auto [leftFirst, leftLast] = inkColumns(edit->grab().toImage(), Qt::black);
    EXPECT_LT(leftFirst, 12);
    EXPECT_LT(leftLast, textWidth + 12);
    // The grouped text is wider than the raw one would be.
    EXPECT_GT(leftLast - leftFirst, metrics.horizontalAdvance(QStringLiteral("1234,50")) - 4);
}

TEST_F(NumEditTest, LeavingOutOfRangeKeepsTheFocusAndSkipsTheExit)
{
    // Both limits at 0 mean no range, but a single 0 still limits: with -5 and 0, the value 1 is
    // refused. The limits themselves are allowed, as 10 shows.
    const struct {
        double min, max;
        const char* text;
        bool inRange;
    } cases[] = {
        {0, 0, "-99", true},  // no range
        {1, 10, "0", false}, {1, 10, "10", true}, {1, 10, "10,5", false},
        {-5, 0, "-3", true}, {-5, 0, "1", false}, {-5, 0, "-6", false},
    };
    QSignalSpy exited(edit, &TNumEdit::exited);
    // The spy is also a receiver of the signal, which is why no beep is expected in this test.
    QSignalSpy outOfRange(edit, &TNumEdit::outOfRange);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Spies collect over the whole loop, so both are emptied for the counts to belong to one
        // row.
        exited.clear();
        outOfRange.clear();
        edit->setMinValue(c.min);
        edit->setMaxValue(c.max);
        prepare(QString::fromLatin1(c.text), 0);
        leave();
        EXPECT_EQ(next->hasFocus(), c.inRange);
        EXPECT_EQ(exited.count(), c.inRange ? 1 : 0);
        EXPECT_EQ(outOfRange.count(), c.inRange ? 0 : 1);
        // The refused text is left selected, ready to be typed over.
        if (!c.inRange) {
            EXPECT_EQ(edit->selectedText(), edit->text());
        }
        EXPECT_EQ(beeps, 0);
    }
}

TEST_F(NumEditTest, OutOfRangeWithoutAReceiverBeeps)
{
    // No spy is attached to outOfRange here, so the edit has no listener and beeps instead.
    edit->setMinValue(1);
    edit->setMaxValue(10);
    prepare(QStringLiteral("11"), 0);
    leave();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(beeps, 1);
    // A value inside the range is enough to release the focus; nothing else has to be reset.
    edit->setText(QStringLiteral("7"));
    leave();
    EXPECT_TRUE(next->hasFocus());
}

TEST_F(NumEditTest, SettingValueAndDecimalsRewritesTheText)
{
    // Text equal to the object name counts as 0, although plain parsing would keep its digit and
    // give 1.
    edit->setObjectName(QStringLiteral("NumEdit1"));
    edit->setText(QStringLiteral("NumEdit1"));
    EXPECT_DOUBLE_EQ(edit->value(), 0);

    edit->setDecimals(3);
    edit->setValue(1.239);
    EXPECT_EQ(edit->text(), QStringLiteral("1,239"));
    // The existing value is written again at the new precision, so 1,239 is rounded to 1,24 rather
    // than cut.
    edit->setDecimals(2);
    EXPECT_EQ(edit->text(), QStringLiteral("1,24"));
    edit->setValue(-2.5);
    EXPECT_EQ(edit->text(), QStringLiteral("-2,50"));
    edit->setDecimals(0);
    EXPECT_EQ(edit->text(), QStringLiteral("-3"));  // halves away from zero

    edit->setDecimals(2);
    edit->setFocus();
    // Setting a value while focused also selects the new text, just as entering does.
    edit->setValue(3);
    EXPECT_EQ(edit->text(), QStringLiteral("3,00"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("3,00"));
}

TEST_F(NumEditTest, AClickThatBringsTheFocusSelectsEverything)
{
    edit->setValue(42);
    next->setFocus();
    // The click lands near the left edge, where it would otherwise put the caret and clear the
    // selection made on entry.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("42,00"));
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
    EXPECT_FALSE(edit->hasSelectedText());  // once focused, a click places the caret
}

}  // namespace

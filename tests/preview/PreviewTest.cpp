/*
 * Shows a report preview window modally over an in-memory cursor and drives it with keys and
 * clicks, checking page, zoom, scroll position and error reports. A test passes its steps to
 * preview(), which arms a helper, calls the blocking Execute() and lets the helper run the steps
 * inside the modal loop once the window is ready. The helper has to exist before Execute(), since
 * nothing after that call runs until the window closes. The fixture counts report runs and
 * collects error messages, so tests can tell a fresh generation from a mere change of focus or
 * page.
 */
#include "ModalHelper.h"
#include "NumEdit.h"
#include "QtPrinting.h"
#include "U_Preview.h"
#include "core/Application.h"
#include "core/Format.h"
#include "reporting/DataCursor.h"
#include "reporting/Report.h"
#include "reporting/Viewer.h"
#include "widgets/MessageBox.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using reporting::ScrollAxis;
using ZoomSetting = reporting::Viewer::ZoomSetting;

// One numbered row after another.
class CountingCursor : public reporting::DataCursor {
public:
    // Rows are numbered from 1 to the given count; with 0 the cursor is at its end from the start.
    explicit CountingCursor(int rows) : rows_(rows) {}
    void first() override { row_ = 1; }
    // The end is one step past the last row: with 50 rows, row 50 is still delivered and 51 ends
    // the data.
    bool eof() const override { return row_ > rows_; }
    void next() override { ++row_; }
    QStringList fieldNames() const override { return {QStringLiteral("SEQ")}; }
    // The column index is ignored because there is only one field.
    core::Variant value(int) const override { return core::Variant::fromInteger(row_); }

private:
    int rows_;
    int row_ = 1;
};

// The largest scroll position: a range of 1000 with 400 visible ends at 600.
int bottom(const ScrollAxis& axis)
{
    return axis.range() - axis.visibleSize();
}

// Five pages of ten 25 mm rows, each run counted.
class PreviewTest : public testing::Test {
protected:
    // The window is created last, when settings, error handler and report are in place. The error
    // handler and beforePrint capture this fixture, so neither may be called after it is gone.
    void SetUp() override
    {
        core::formatSettings() = core::FormatSettings::brazilian();
        widgets::setBeepHook([] {});
        core::Application::instance().setErrorHandler(
            [this](QObject*, const core::Error& error) { errors << error.message(); });
        report.setData(&data);
        // The five pages expected throughout come from this height together with the fifty rows of
        // data; changing either breaks the page numbers in the tests.
        report.detail.height = 25;
        report.detail.add<reporting::DataText>(QStringLiteral("seq"), QRectF(0, 0, 20, 5)).field =
            QStringLiteral("SEQ");
        // Called when a generation starts. The run is counted before the possible throw, so failed
        // attempts show in runs as well.
        report.beforePrint = [this] {
            ++runs;
            if (failRuns > 0) {
                --failRuns;
                throw core::Error(QStringLiteral("Falha ao ler os dados"));
            }
        };
        F_Preview = new TF_Preview;
    }

    void TearDown() override
    {
        // Deleted through the global pointer, which must read null afterwards; a window that
        // leaves it set fails the next line.
        delete F_Preview;
        EXPECT_EQ(F_Preview, nullptr);
        // Replaces the handler that captured this fixture, since the application object outlives
        // it.
        core::Application::instance().setErrorHandler({});
        widgets::setBeepHook({});
        EXPECT_TRUE(support::openTopLevelWindows().isEmpty());
    }

    // Runs steps inside the modal showing once the page box has the focus and the
    // generation has ended, then closes the window unless the steps did.
    void preview(const std::function<void(TF_Preview&)>& steps)
    {
        // Bound once at the start, so a test that swaps F_Preview must do so before calling
        // preview().
        TF_Preview& window = *F_Preview;
        // Remembered because errors may already hold entries; only a new one tells that this
        // generation has failed.
        const int errorsBefore = static_cast<int>(errors.size());
        // The first function holds the steps, the second tells whether the modal window is ready
        // for them.
        support::ModalHelper helper(
            [&](QWidget*) {
                steps(window);
                // Steps may have closed the window themselves, as the Escape case does.
                if (window.isVisible())
                    window.close();
            },
            [&](QWidget* modal) {
                // Offscreen, a window shown again sometimes misses its activation; do
                // what activation does.
                if (modal == &window && !window.isActiveWindow())
                    QApplication::setActiveWindow(&window);
                if (modal == &window && !QApplication::focusWidget())
                    window.NumEdit1->setFocus(Qt::ActiveWindowFocusReason);
                // Focus alone is not enough. Pages, or an error added since the start, show that
                // the generation is over; without the error part, a failed run would wait for the
                // timeout.
                return modal == &window && window.NumEdit1->hasFocus()
                       && (window.ppViewer1->pageCount() > 0 || errors.size() > errorsBefore);
            });
        // A window that never gets ready fails the test instead of hanging it.
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, &window, [&] {
            ADD_FAILURE() << "not ready: focus on "
                          << (QApplication::focusWidget()
                                  ? QApplication::focusWidget()->objectName().toStdString()
                                  : std::string("nothing"))
                          << ", " << window.ppViewer1->pageCount() << " pages";
            // Closing ends the modal loop, so Execute() returns and the remaining checks still
            // run.
            window.close();
        });
        // Started just before the blocking call, whose event loop delivers the timeout after ten
        // seconds. The timer is local, so it cannot fire once preview() has returned.
        giveUp.start(10000);
        window.Execute(report);
        // Shows that the steps really ran; a window that closed by itself would otherwise pass
        // with nothing checked.
        EXPECT_TRUE(helper.fired());
        EXPECT_FALSE(window.isVisible());
        // The window system's news of the closing arrives before any next showing.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() != &window; }));
    }

    static void typePage(TF_Preview& window, const char* page)
    {
        // Selecting first makes the typed digits replace the old page number instead of extending
        // it.
        window.NumEdit1->selectAll();
        QTest::keyClicks(window.NumEdit1, QString::fromLatin1(page));
        QTest::keyClick(window.NumEdit1, Qt::Key_Return);
    }

    // The page box must have the focus state the window expects after the previous step, because
    // the shortcut is sent to it and moves the focus to the zoom list.
    static void chooseZoom(TF_Preview& window, int item)
    {
        QTest::keyClick(window.NumEdit1, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(window.AdrockComboBox1->hasFocus());
        window.AdrockComboBox1->setCurrentIndex(item);
        // Setting the index from code does not emit activated(), which Qt reserves for a user's
        // choice, so it is emitted by hand.
        emit window.AdrockComboBox1->activated(item);
    }

    // Declared before the report and therefore destroyed after it, since the report is given its
    // address.
    CountingCursor data{50};
    reporting::Report report;
    int runs = 0;
    // How many of the coming generations are to throw; each failure takes one off.
    int failRuns = 0;
    QStringList errors;
};

TEST_F(PreviewTest, OpeningGeneratesOnceMaximisedOnThePageWidth)
{
    preview([&](TF_Preview& w) {
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Visualização"));
        EXPECT_EQ(w.ppViewer1->pageCount(), 5);
        EXPECT_EQ(w.ppViewer1->absolutePageNo(), 1);
        EXPECT_EQ(w.NumEdit1->text(), QStringLiteral("1"));
        EXPECT_EQ(w.L_Status->text(), QStringLiteral("Página 1 de 5"));
        EXPECT_EQ(w.AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
        EXPECT_EQ(w.ppViewer1->zoomSetting(), ZoomSetting::PageWidth);

        // Changing the zoom, leaving the box and entering it again must not generate once more
        // while pages exist, so runs stays at 1.
        chooseZoom(w, 5);
        QTest::keyClick(w.NumEdit1, Qt::Key_G, Qt::ControlModifier);
        QTest::keyClick(w.NumEdit1, Qt::Key_Tab);
        w.NumEdit1->setFocus(Qt::MouseFocusReason);
        EXPECT_TRUE(w.NumEdit1->hasFocus());
        EXPECT_EQ(runs, 1);
    });
    // Checked again after the return, so a generation set off by closing would show.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(PreviewTest, TypedPageAndArrowButtonsKeepBoxAndViewerTogether)
{
    preview([&](TF_Preview& w) {
        typePage(w, "3");
        EXPECT_EQ(w.ppViewer1->absolutePageNo(), 3);
        EXPECT_EQ(w.L_Status->text(), QStringLiteral("Página 3 de 5"));

        const struct {
            QToolButton* button;
            int page;
        } clicks[] = {{w.SpeedButton5, 4}, {w.SpeedButton4, 3}, {w.SpeedButton6, 5}, {w.SpeedButton3, 1}};
        // The clicks build on one another from page 3: next to 4, back to 3, last 5, first 1.
        for (const auto& c : clicks) {
            c.button->click();
            EXPECT_EQ(w.ppViewer1->absolutePageNo(), c.page);
            EXPECT_EQ(w.NumEdit1->text(), QString::number(c.page));
        }

        // Leaving the box goes to the page typed in it.
        w.NumEdit1->selectAll();
        QTest::keyClicks(w.NumEdit1, QStringLiteral("4"));
        // No Return is sent here, so losing the focus alone has to apply the number.
        QTest::keyClick(w.NumEdit1, Qt::Key_Tab);
        EXPECT_EQ(w.ppViewer1->absolutePageNo(), 4);
    });
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(PreviewTest, PageKeysScrollAndCrossToTheNeighbouringPage)
{
    preview([&](TF_Preview& w) {
        // Fetched once but read after many keys: the object reports the viewer's present position,
        // not the one at the time of the call.
        ScrollAxis vertical = w.ppViewer1->verticalScroll();
        ASSERT_GT(bottom(vertical), 10 * vertical.lineStep());  // the page is taller than the view

        QTest::keyClick(w.NumEdit1, Qt::Key_PageDown);
        EXPECT_EQ(vertical.position(), 10 * vertical.lineStep());
        EXPECT_EQ(w.ppViewer1->absolutePageNo(), 1);
        // The limit of 100 ends the loop if scrolling stalls short of the bottom; the assertion
        // after it then fails instead of the test hanging.
        for (int i = 0; i < 100 && vertical.position() != bottom(vertical); ++i)
            QTest::keyClick(w.NumEdit1, Qt::Key_PageDown);
        ASSERT_EQ(vertical.position(), bottom(vertical));
        EXPECT_EQ(w.ppViewer1->absolutePageNo(), 1);

        QTest::keyClick(w.NumEdit1, Qt::Key_PageDown);  // at the bottom: next page, its top
        EXPECT_EQ(w.ppViewer1->absolutePageNo(), 2);
        EXPECT_EQ(w.NumEdit1->text(), QStringLiteral("2"));
        EXPECT_EQ(vertical.position(), 0);

        QTest::keyClick(w.NumEdit1, Qt::Key_PageUp);  // at the top: prior page, its bottom
        EXPECT_EQ(w.ppViewer1->absolutePageNo(), 1);
        EXPECT_EQ(vertical.position(), bottom(vertical));
        QTest::keyClick(w.NumEdit1, Qt::Key_PageUp);
        // A second Page Up scrolls again, because the first one landed at the bottom of page 1 and
        // not at its top.
        EXPECT_EQ(vertical.position(), bottom(vertical) - 10 * vertical.lineStep());
        EXPECT_EQ(w.ppViewer1->absolutePageNo(), 1);
    });
}

TEST_F(PreviewTest, HomeEndAndArrowsNavigateOrScroll)
{
    preview([&](TF_Preview& w) {
        chooseZoom(w, 8);  // 150%: scrolls both ways
        ScrollAxis vertical = w.ppViewer1->verticalScroll();
        ScrollAxis horizontal = w.ppViewer1->horizontalScroll();
        // Without room for a full horizontal step, the Right key would be clamped and the position
        // check below would fail.
        ASSERT_GT(bottom(horizontal), horizontal.lineStep());

        QTest::keyClick(w.NumEdit1, Qt::Key_Down);
        QTest::keyClick(w.NumEdit1, Qt::Key_Down);
        EXPECT_EQ(vertical.position(), 2 * vertical.lineStep());
        QTest::keyClick(w.NumEdit1, Qt::Key_Up);
        EXPECT_EQ(vertical.position(), vertical.lineStep());
        QTest::keyClick(w.NumEdit1, Qt::Key_Right);
        EXPECT_EQ(horizontal.position(), horizontal.lineStep());
        QTest::keyClick(w.NumEdit1, Qt::Key_Left);
        QTest::keyClick(w.NumEdit1, Qt::Key_Left);
        EXPECT_EQ(horizontal.position(), 0);  // clamped

        // With Ctrl alone, Home and End change the page; without it they scroll within the page.
        QTest::keyClick(w.NumEdit1, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(w.ppViewer1->absolutePageNo(), 5);
        QTest::keyClick(w.NumEdit1, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(w.ppViewer1->absolutePageNo(), 1);

        // Goes to page 2, which is neither first nor last, so a wrong jump to either end would be
        // noticed.
        w.SpeedButton5->click();
        QTest::keyClick(w.NumEdit1, Qt::Key_End);
        EXPECT_EQ(vertical.position(), bottom(vertical));
        EXPECT_EQ(w.ppViewer1->absolutePageNo(), 2);
        // An extra Shift or Alt beside Ctrl turns the page jump back into scrolling.
        QTest::keyClick(w.NumEdit1, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(vertical.position(), 0);
        EXPECT_EQ(w.ppViewer1->absolutePageNo(), 2);
        QTest::keyClick(w.NumEdit1, Qt::Key_End, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(vertical.position(), bottom(vertical));
        EXPECT_EQ(w.ppViewer1->absolutePageNo(), 2);
    });
}

TEST_F(PreviewTest, EveryZoomChoiceAppliesAndReturnsToThePageBox)
{
    preview([&](TF_Preview& w) {
        // The page width comes last because the window opens with it, so choosing it here is a
        // real change. The percentage 0 of the two fitting modes is a filler that is not compared.
        const struct {
            int item;
            const char16_t* text;
            ZoomSetting setting;
            int percentage;
        } choices[] = {
            {1, u"Página Inteira", ZoomSetting::WholePage, 0},
            {2, u"Tamanho Normal", ZoomSetting::Percentage, 100},
            {3, u"10%", ZoomSetting::Percentage, 10},
            {4, u"25%", ZoomSetting::Percentage, 25},
            {5, u"50%", ZoomSetting::Percentage, 50},
            {6, u"75%", ZoomSetting::Percentage, 75},
            {7, u"100%", ZoomSetting::Percentage, 100},
            {8, u"150%", ZoomSetting::Percentage, 150},
            {0, u"Largura da Página", ZoomSetting::PageWidth, 0},
        };
        double normalScale = 0;
        for (const auto& c : choices) {
            SCOPED_TRACE(c.item);
            chooseZoom(w, c.item);
            EXPECT_EQ(w.AdrockComboBox1->currentText(), QString::fromUtf16(c.text));
            EXPECT_EQ(w.ppViewer1->zoomSetting(), c.setting);
            if (c.setting == ZoomSetting::Percentage) {
                EXPECT_EQ(w.ppViewer1->zoomPercentage(), c.percentage);
            }
            // Item 2 is visited before item 7, so the normal size is already recorded when 100% is
            // compared with it.
            if (c.item == 2)
                normalScale = w.ppViewer1->pixelsPerMm();
            if (c.item == 7) {
                EXPECT_DOUBLE_EQ(w.ppViewer1->pixelsPerMm(), normalScale);
            }
            // The next round relies on this too, as chooseZoom() sends its shortcut to the page
            // box.
            EXPECT_TRUE(w.NumEdit1->hasFocus());
        }
        EXPECT_EQ(runs, 1);
    });
}

TEST_F(PreviewTest, WindowKeysPrintOrCloseAndExecuteReturns)
{
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool prints;  // else it closes
    } keys[] = {
        {Qt::Key_P, Qt::ControlModifier, true},
        {Qt::Key_I, Qt::AltModifier, true},
        {Qt::Key_Escape, Qt::NoModifier, false},
        {Qt::Key_S, Qt::AltModifier, false},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(QKeySequence(k.key | k.modifiers).toString().toStdString());
        // Each key gets a new window in place of the fixture's; the last one is left for TearDown
        // to delete.
        delete F_Preview;
        F_Preview = new TF_Preview;
        preview([&](TF_Preview& w) {
            // Cancels the print dialog when it opens, so nothing is printed. It is created before
            // the key is sent because that dialog runs a modal loop of its own, and for the
            // closing keys it simply never fires.
            support::ModalHelper printDialog([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); },
                                             support::ModalHelper::ofClass("QPrintDialog"));
            QTest::keyClick(w.NumEdit1, k.key, k.modifiers);
            // A button's Alt key clicks it after a short animation.
            if (k.prints) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return printDialog.fired(); }));
                EXPECT_TRUE(w.isVisible());
            } else {
                EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }));
            }
        });
    }
}

TEST_F(PreviewTest, AFailedGenerationIsReportedAndTriedAgainOnTheNextEntry)
{
    // Only the first generation throws; the second finds the counter at 0 and succeeds.
    failRuns = 1;
    preview([&](TF_Preview& w) {
        EXPECT_EQ(errors, QStringList{QStringLiteral("Falha ao ler os dados")});
        EXPECT_EQ(w.ppViewer1->pageCount(), 0);
        EXPECT_TRUE(w.isVisible());

        // The focus is already in the box, so the shortcut causes no entry and no new attempt.
        QTest::keyClick(w.NumEdit1, Qt::Key_G, Qt::ControlModifier);  // still in the box
        EXPECT_EQ(runs, 1);
        // Moving to the zoom list and back makes a true entry, and with no pages present the
        // report is generated again.
        QTest::keyClick(w.NumEdit1, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(w.AdrockComboBox1, Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(w.ppViewer1->pageCount(), 5);
        EXPECT_EQ(w.L_Status->text(), QStringLiteral("Página 1 de 5"));
    });
    // Still only the first failure; the successful second run reported nothing.
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(PreviewTest, APageNumberThatIsNoIntegerIsReportedAndThePageKept)
{
    preview([&](TF_Preview& w) {
        typePage(w, "2");
        // Eleven digits exceed a 32-bit integer, whose largest value is 2147483647. Setting the
        // text directly bypasses the key filter.
        w.NumEdit1->setText(QStringLiteral("99999999999"));  // as pasted
        QTest::keyClick(w.NumEdit1, Qt::Key_Return);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(w.ppViewer1->absolutePageNo(), 2);
        // The number is valid but too high, so the viewer stops at page 5 and the box is rewritten
        // to match, with no need for an error.
        typePage(w, "9");  // beyond the report: the viewer decides
        EXPECT_EQ(w.ppViewer1->absolutePageNo(), 5);
        EXPECT_EQ(w.NumEdit1->text(), QStringLiteral("5"));
    });
}

}  // namespace

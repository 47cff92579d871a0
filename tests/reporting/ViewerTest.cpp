/*
 * Drives a real, visible Viewer over a small report and checks page display during layout,
 * navigation, zoom, scrolling, failed runs and the print dialog. The fixture only connects cursor,
 * report and viewer; no page exists until a test calls printToDevices(). That call runs to the end
 * before it returns, and its optional callback fires as a page starts, which is how the tests look
 * at the viewer halfway through. Expected texts are in Portuguese, and the figures rest on a
 * report of five pages measuring 210 x 297 mm.
 */
#include "Support.h"

#include "reporting/Viewer.h"

#include "core/Errors.h"

#include <QApplication>
#include <QPrintDialog>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <limits>

using namespace reporting;
using namespace reporting::test;
using core::Variant;

namespace {

// A 5-page report (ten 25 mm rows a page... minus the header) shown in an 800 x 600 viewer.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ten rows take 250 mm and the header 17 mm, 267 mm in all, while an eleventh row would
        // need 292 mm of the 297 mm page. The tests count on ten fitting and the eleventh not, so
        // 50 rows make 5 pages. A change to either height or to the row count changes the expected
        // numbers below.
        std::vector<std::vector<Variant>> rows;
        for (int i = 1; i <= 50; ++i)
            rows.push_back({Variant::fromInteger(i)});
        data = std::make_unique<MemoryCursor>(QStringList{"SEQ"}, rows);
        report.setData(data.get());
        report.pageHeader.height = 17;
        report.pageHeader.add<Label>("title", QRectF(0, 0, 100, 6)).caption = "Relação";
        report.pageHeader.add<SystemVariable>("pages", QRectF(100, 0, 60, 6)).kind =
            SystemVariable::Kind::PageNofM;
        report.detail.height = 25;
        report.detail.add<DataText>("seq", QRectF(0, 0, 20, 5)).field = "SEQ";
        viewer.setReport(&report);
        viewer.resize(800, 600);
        viewer.show();
        // Zoom and scroll tests measure the viewport and others grab the image, so a window that
        // never appears ends the test here, before its body runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    }

    // The report is given a bare pointer to the cursor and the viewer one to the report. Members
    // are destroyed in reverse order, so this order lets the viewer go first and the cursor last.
    std::unique_ptr<MemoryCursor> data;
    Report report;
    Viewer viewer;
};

// The page-count text of page index of the viewer's pages, as read now.
QString pageCountText(const Viewer& viewer, int index)
{
    // The title in the same header does not begin with this word, so the first match is the
    // page-count variable. A page without one gives an empty string.
    for (const Primitive& item : viewer.document().page(index).items) {
        const auto* text = std::get_if<TextItem>(&item);
        if (text && text->text.startsWith("Página"))
            return text->text;
    }
    return {};
}

TEST_F(ViewerTest, PageOneShowsWhileTheRestIsLaidOutThenTheCountIsWordedOnIt)
{
    QStringList statuses;
    QObject::connect(&viewer, &Viewer::statusChanged, [&](const QString& s) { statuses << s; });
    QSignalSpy pages(&viewer, &Viewer::pageChanged);
    // Page numbers start at 1; 0 means that no page is shown yet.
    EXPECT_EQ(viewer.absolutePageNo(), 0);
    QImage pageOneDuring;
    int started = 0;

    viewer.printToDevices([&](int page) {
        started = page;
        // When page 4 starts, pages 1 to 3 are complete, hence three laid out, while the total
        // still reads 0. These checks run inside printToDevices(), so they see the viewer in the
        // middle of its work.
        if (page != 4)
            return;
        EXPECT_TRUE(viewer.generating());
        EXPECT_EQ(viewer.absolutePageNo(), 1);
        EXPECT_EQ(viewer.pagesLaidOut(), 3);
        EXPECT_EQ(viewer.pageCount(), 0);  // not known yet
        EXPECT_EQ(viewer.status(), "Página 1 de …");
        EXPECT_EQ(pageCountText(viewer, 0), "Página 1 de …");
        pageOneDuring = viewer.grab().toImage();
    });

    EXPECT_EQ(started, 5);
    EXPECT_FALSE(viewer.generating());
    ASSERT_EQ(viewer.pageCount(), 5);
    EXPECT_EQ(statuses, QStringList({"Gerando página 1...", "Página 1 de …", "Página 1 de 5"}));
    // Learning the total rewords and redraws page 1 but does not change the page shown, so a
    // single signal is expected for the whole run.
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(pages.at(0).at(0).toInt(), 1);
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_EQ(pageCountText(viewer, 0), "Página 1 de 5");
    EXPECT_NE(viewer.grab().toImage(), pageOneDuring) << "page 1 was not drawn again with its count";
}

// A page asked for while the pages are laid out: shown at once when laid out, else when
// reached, or at the end for the last page and pages past it.
TEST_F(ViewerTest, APageNotLaidOutYetShowsWhenReached)
{
    struct Case {
        const char* name;
        std::function<void()> ask;  // as page 3 starts
        int waiting;                // then
        int onPage5;                // shown as page 5 starts
        int atEnd;
    };
    // With page 3 starting, page 2 is ready and nothing is left waiting. Page 4 is finished by the
    // time page 5 starts, so it already shows there. The last page waits as the largest int, a
    // number no page reaches, and so is settled only at the end, as is 99; both become 5. Going
    // back to the first page cancels the wait for page 5.
    const std::vector<Case> cases = {
        {"laid out", [&] { viewer.gotoPage(2); }, 0, 2, 2},
        {"ahead", [&] { viewer.gotoPage(4); }, 4, 4, 4},
        {"last", [&] { viewer.lastPage(); }, std::numeric_limits<int>::max(), 1, 5},
        {"past the end", [&] { viewer.gotoPage(99); }, 99, 1, 5},
        {"ahead, then back",
         [&] {
             viewer.gotoPage(5);
             viewer.firstPage();
         },
         0, 1, 1},
    };
    for (const Case& c : cases) {
        int onPage5 = 0;
        // The same viewer is generated again for each case. The case before "last" ends on page 4,
        // yet page 1 is expected while "last" runs, so a new run starts from page 1 and not from
        // the page shown before.
        viewer.printToDevices([&](int page) {
            if (page == 3) {
                c.ask();
                EXPECT_EQ(viewer.waitingFor(), c.waiting) << c.name;
                // While a page is awaited the status tells the progress of the layout instead of
                // the page shown. The cases with nothing awaited skip this check.
                if (c.waiting != 0) {
                    EXPECT_EQ(viewer.status(), "Gerando página 3...") << c.name;
                }
            }
            if (page == 5)
                onPage5 = viewer.absolutePageNo();
        });
        EXPECT_EQ(onPage5, c.onPage5) << c.name;
        EXPECT_EQ(viewer.absolutePageNo(), c.atEnd) << c.name;
        EXPECT_EQ(viewer.waitingFor(), 0) << c.name;
        EXPECT_EQ(viewer.status(), QStringLiteral("Página %1 de 5").arg(c.atEnd)) << c.name;
    }
}

TEST_F(ViewerTest, NavigationMovesBetweenPagesAndClampsOutsideTheReport)
{
    viewer.printToDevices();
    // The spy is attached after generation, so the signal for the first display of page 1 is not
    // among those counted.
    QSignalSpy pages(&viewer, &Viewer::pageChanged);
    struct Step {
        std::function<void()> action;
        int expected;
    };
    const std::vector<Step> steps = {
        {[&] { viewer.nextPage(); }, 2},   {[&] { viewer.nextPage(); }, 3},
        {[&] { viewer.priorPage(); }, 2},  {[&] { viewer.lastPage(); }, 5},
        {[&] { viewer.nextPage(); }, 5},   {[&] { viewer.firstPage(); }, 1},
        {[&] { viewer.priorPage(); }, 1},  {[&] { viewer.gotoPage(4); }, 4},
        {[&] { viewer.gotoPage(99); }, 5}, {[&] { viewer.gotoPage(0); }, 1},
        {[&] { viewer.gotoPage(-3); }, 1},
    };
    // Steps that stay on the same page add nothing here: next on page 5, prior on page 1, and
    // going to -3 while on page 1. The eleven steps therefore give eight signals: 2, 3, 2, 5, 1,
    // 4, 5, 1.
    QList<int> expectedSignals;
    int current = 1;
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].action();
        EXPECT_EQ(viewer.absolutePageNo(), steps[i].expected) << "step " << i;
        EXPECT_EQ(viewer.status(), QStringLiteral("Página %1 de 5").arg(steps[i].expected)) << "step " << i;
        if (steps[i].expected != current)
            expectedSignals << steps[i].expected;
        current = steps[i].expected;
    }
    QList<int> received;
    for (const auto& args : pages)
        received << args.at(0).toInt();
    EXPECT_EQ(received, expectedSignals);  // only real page changes are signalled
}

TEST_F(ViewerTest, ZoomSettingsFitThePageOrUseAPercentage)
{
    viewer.printToDevices();
    const QSize viewport = viewer.findChild<QScrollArea*>()->viewport()->size();
    // The dead space lies on both sides of the page, so it is taken off twice before the page
    // width is compared with what remains.
    const double room = viewport.width() - 2 * viewer.deadSpace();

    EXPECT_EQ(viewer.zoomSetting(), Viewer::ZoomSetting::PageWidth);
    const double pageWidthScale = viewer.pixelsPerMm();
    EXPECT_NEAR(pageWidthScale * 210, room, 1.0);

    viewer.setZoomSetting(Viewer::ZoomSetting::WholePage);
    // The viewport is measured again because its size can change when a scroll bar comes or goes
    // with the new zoom.
    const QSize wholeViewport = viewer.findChild<QScrollArea*>()->viewport()->size();
    // In a window wider than it is tall, the height of an upright page is what limits the scale.
    // Height must therefore match the room to within a pixel, while width only has to fit.
    EXPECT_NEAR(viewer.pixelsPerMm() * 297, wholeViewport.height() - 2 * viewer.deadSpace(), 1.0);
    EXPECT_LE(viewer.pixelsPerMm() * 210, wholeViewport.width() - 2 * viewer.deadSpace() + 1.0);
    EXPECT_EQ(viewer.verticalScroll().range(), viewer.verticalScroll().visibleSize());  // nothing to scroll

    viewer.setZoomPercentage(100);
    EXPECT_EQ(viewer.zoomSetting(), Viewer::ZoomSetting::Percentage);
    // One inch is 25.4 mm, so at 96 dots per inch 100% is about 3.78 pixels per mm and 150% about
    // 5.67.
    const double actualSize = viewer.logicalDpiX() / 25.4;
    EXPECT_DOUBLE_EQ(viewer.pixelsPerMm(), actualSize);
    viewer.setZoomPercentage(150);
    EXPECT_DOUBLE_EQ(viewer.pixelsPerMm(), 1.5 * actualSize);

    viewer.setZoomSetting(Viewer::ZoomSetting::PageWidth);
    viewer.resize(1000, 600);
    QCoreApplication::processEvents();
    EXPECT_GT(viewer.pixelsPerMm(), pageWidthScale);  // page width follows the window
}

TEST_F(ViewerTest, ScrollStateReportsAndClampsThePageView)
{
    viewer.printToDevices();
    viewer.setZoomPercentage(100);
    QCoreApplication::processEvents();
    // The axis is fetched once and must still give the right position after nextPage(), so it has
    // to follow the view and not keep a snapshot.
    ScrollAxis vertical = viewer.verticalScroll();
    // The height is rounded up to whole pixels before the dead space is added. At 96 dots per
    // inch, 297 mm is 1122.5 pixels and counts as 1123.
    const int pageHeight = qCeil(297 * viewer.pixelsPerMm()) + 2 * viewer.deadSpace();

    EXPECT_EQ(vertical.range(), pageHeight);
    EXPECT_EQ(vertical.visibleSize(), viewer.findChild<QScrollArea*>()->viewport()->height());
    EXPECT_GT(vertical.lineStep(), 0);
    // The range covers the whole content, so the furthest position is the range less the visible
    // part: 1100 with 580 visible would give 520. It must be above 0, or the clamping checks below
    // would prove nothing.
    const int bottom = vertical.range() - vertical.visibleSize();
    ASSERT_GT(bottom, 0);

    vertical.setPosition(40);
    EXPECT_EQ(vertical.position(), 40);
    vertical.setPosition(bottom + 500);
    EXPECT_EQ(vertical.position(), bottom);
    vertical.setPosition(-10);
    EXPECT_EQ(vertical.position(), 0);

    // Starting from the bottom makes sure that the 0 read afterwards comes from the page change.
    vertical.setPosition(bottom);
    viewer.nextPage();
    EXPECT_EQ(vertical.position(), 0);  // a new page shows from its top

    ScrollAxis horizontal = viewer.horizontalScroll();
    EXPECT_EQ(horizontal.visibleSize(), viewer.findChild<QScrollArea*>()->viewport()->width());
    horizontal.setPosition(100000);
    EXPECT_EQ(horizontal.position(), horizontal.range() - horizontal.visibleSize());
}

TEST_F(ViewerTest, AFailedGenerationKeepsThePagesShown)
{
    viewer.printToDevices();
    viewer.gotoPage(3);
    // The first run succeeded, so there are five pages to lose when this hook makes the second run
    // throw. Page 3 is chosen beforehand because a restart would show page 1.
    report.detail.beforePrint = [] { throw core::DatabaseError("ORA-00942"); };

    EXPECT_THROW(viewer.printToDevices(), core::DatabaseError);

    EXPECT_EQ(viewer.pageCount(), 5);
    EXPECT_EQ(viewer.absolutePageNo(), 3);
    Viewer empty;
    EXPECT_THROW(empty.printToDevices(), core::Error);  // no report given
}

TEST_F(ViewerTest, PrintOffersThePageRangeOfTheReport)
{
    viewer.printToDevices();
    bool offered = false;
    // print() blocks in the dialog's own event loop, so the check is queued beforehand and runs
    // once that loop turns. It must also close the dialog, or print() would not return.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        offered = true;
        EXPECT_TRUE(dialog->testOption(QAbstractPrintDialog::PrintPageRange));
        EXPECT_EQ(dialog->minPage(), 1);
        EXPECT_EQ(dialog->maxPage(), 5);
        dialog->reject();
    });

    viewer.print();

    // A failed ASSERT inside the lambda leaves only the lambda. This flag shows that the timer ran
    // and found the dialog.
    EXPECT_TRUE(offered);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace

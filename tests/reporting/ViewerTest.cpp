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

using namespace reporting;
using namespace reporting::test;
using core::Variant;

namespace {

// A 5-page report (ten 25 mm rows a page... minus the header) shown in an 800 x 600 viewer.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<std::vector<Variant>> rows;
        for (int i = 1; i <= 50; ++i)
            rows.push_back({Variant::fromInteger(i)});
        data = std::make_unique<MemoryCursor>(QStringList{"SEQ"}, rows);
        report.setData(data.get());
        report.pageHeader.height = 17;
        report.pageHeader.add<Label>("title", QRectF(0, 0, 100, 6)).caption = "Relação";
        report.detail.height = 25;
        report.detail.add<DataText>("seq", QRectF(0, 0, 20, 5)).field = "SEQ";
        viewer.setReport(&report);
        viewer.resize(800, 600);
        viewer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    }

    std::unique_ptr<MemoryCursor> data;
    Report report;
    Viewer viewer;
};

TEST_F(ViewerTest, GeneratingReportsProgressThenShowsThePageCountAndPageOne)
{
    QStringList statuses;
    QObject::connect(&viewer, &Viewer::statusChanged, [&](const QString& s) { statuses << s; });
    QSignalSpy pages(&viewer, &Viewer::pageChanged);
    EXPECT_EQ(viewer.absolutePageNo(), 0);

    viewer.printToDevices();

    ASSERT_EQ(viewer.pageCount(), 5);
    EXPECT_EQ(statuses, QStringList({"Gerando página 1...", "Gerando página 2...", "Gerando página 3...",
                                     "Gerando página 4...", "Gerando página 5...", "Página 1 de 5"}));
    EXPECT_EQ(viewer.status(), "Página 1 de 5");
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(pages.at(0).at(0).toInt(), 1);
    EXPECT_EQ(viewer.absolutePageNo(), 1);
}

TEST_F(ViewerTest, NavigationMovesBetweenPagesAndClampsOutsideTheReport)
{
    viewer.printToDevices();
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
    const double room = viewport.width() - 2 * viewer.deadSpace();

    EXPECT_EQ(viewer.zoomSetting(), Viewer::ZoomSetting::PageWidth);
    const double pageWidthScale = viewer.pixelsPerMm();
    EXPECT_NEAR(pageWidthScale * 210, room, 1.0);

    viewer.setZoomSetting(Viewer::ZoomSetting::WholePage);
    const QSize wholeViewport = viewer.findChild<QScrollArea*>()->viewport()->size();
    EXPECT_NEAR(viewer.pixelsPerMm() * 297, wholeViewport.height() - 2 * viewer.deadSpace(), 1.0);
    EXPECT_LE(viewer.pixelsPerMm() * 210, wholeViewport.width() - 2 * viewer.deadSpace() + 1.0);
    EXPECT_EQ(viewer.verticalScroll().range(), viewer.verticalScroll().visibleSize());  // nothing to scroll

    viewer.setZoomPercentage(100);
    EXPECT_EQ(viewer.zoomSetting(), Viewer::ZoomSetting::Percentage);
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
    ScrollAxis vertical = viewer.verticalScroll();
    const int pageHeight = qCeil(297 * viewer.pixelsPerMm()) + 2 * viewer.deadSpace();

    EXPECT_EQ(vertical.range(), pageHeight);
    EXPECT_EQ(vertical.visibleSize(), viewer.findChild<QScrollArea*>()->viewport()->height());
    EXPECT_GT(vertical.lineStep(), 0);
    const int bottom = vertical.range() - vertical.visibleSize();
    ASSERT_GT(bottom, 0);

    vertical.setPosition(40);
    EXPECT_EQ(vertical.position(), 40);
    vertical.setPosition(bottom + 500);
    EXPECT_EQ(vertical.position(), bottom);
    vertical.setPosition(-10);
    EXPECT_EQ(vertical.position(), 0);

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

    EXPECT_TRUE(offered);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace

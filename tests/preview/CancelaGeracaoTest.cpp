// The preview's pages: page 1 shows while the rest are made; a progress box is up until
// then and while the user waits for a page or for what needs every page. "Cancelar"
// stops the pages and closes the window, quietly; the next preview makes every page.

#include "ModalHelper.h"
#include "NumEdit.h"
#include "U_Preview.h"
#include "core/Application.h"
#include "core/Format.h"
#include "reporting/DataCursor.h"
#include "reporting/Report.h"
#include "reporting/Viewer.h"
#include "widgets/Progress.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <optional>

#include <gtest/gtest.h>

namespace {

// Numbered rows; remembers how far the report read.
class Rows : public reporting::DataCursor {
public:
    explicit Rows(int count) : count_(count) {}
    // Going back to the start leaves furthest_ alone, so that mark covers every run over the same
    // object.
    void first() override { row_ = 1; }
    bool eof() const override { return row_ > count_; }
    // Steps first and then records, so after a full run over 220 rows both numbers stand at 221.
    void next() override { furthest_ = std::max(furthest_, ++row_); }
    QStringList fieldNames() const override { return {QStringLiteral("SEQ")}; }
    core::Variant value(int) const override { return core::Variant::fromInteger(row_); }
    int row() const { return row_; }
    int furthest() const { return furthest_; }

private:
    int count_;
    int row_ = 1;
    int furthest_ = 1;
};

class CancelaGeracao : public testing::Test {
protected:
    // Errors are collected instead of shown, so a test can assert that cancelling stayed quiet.
    // With no delay the progress box appears at once and the tests need not wait for it.
    void SetUp() override
    {
        core::formatSettings() = core::FormatSettings::brazilian();
        core::Application::instance().setErrorHandler(
            [this](QObject*, const core::Error& error) { errors << error.message(); });
        widgets::Progress::setDelay(std::chrono::milliseconds(0));
        report.setData(&rows);
        // With eleven rows a page, 220 rows make 20 pages, and row r falls on page (r - 1) / 11 +
        // 1 in whole numbers: row 30 on page 3, row 60 on page 6, row 170 on page 16. The row
        // numbers in the tests rest on this height.
        report.detail.height = 25;  // eleven rows a page: 20 pages
        report.detail.add<reporting::DataText>(QStringLiteral("seq"), QRectF(0, 0, 20, 5)).field =
            QStringLiteral("SEQ");
    }

    void TearDown() override
    {
        // The delay and the error handler belong to the whole process. The handler captures this
        // fixture, so it must be removed before the object goes.
        widgets::Progress::setDelay(delay);
        core::Application::instance().setErrorHandler({});
        EXPECT_TRUE(support::openTopLevelWindows().isEmpty());
    }

    // Shows the window until steps close it (or ten seconds pass); the page box gets the
    // focus, which starts the pages, even where offscreen activation is missed.
    void preview(TF_Preview& window, const std::function<bool(TF_Preview&)>& done)
    {
        // The window runs modally inside Execute, so the test can only act from timers started
        // beforehand. Both are local and stop when the function returns.
        QTimer drive;
        QTimer giveUp;
        QObject::connect(&drive, &QTimer::timeout, &window, [&] {
            // While a progress box or another dialog is on top, the tick does nothing, so done is
            // asked only when the preview itself has the user's attention.
            if (QApplication::activeModalWidget() != &window)
                return;
            if (done(window)) {
                window.close();
                return;
            }
            QApplication::setActiveWindow(&window);
            window.NumEdit1->setFocus(Qt::ActiveWindowFocusReason);
        });
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, &window, [&] {
            ADD_FAILURE() << "the preview never finished";
            window.close();
        });
        drive.start(10);
        giveUp.start(10000);
        window.Execute(report);
    }

    // Read while the fixture is constructed, before SetUp changes the setting, so it holds the
    // value to restore.
    const std::chrono::milliseconds delay = widgets::Progress::delay();
    Rows rows{220};
    reporting::Report report;
    QStringList errors;
};

// Null when no modal widget is up or when it is some other window, such as the preview.
QProgressDialog* boxUp()
{
    return qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
}

TEST_F(CancelaGeracao, CancelarStopsThePagesAndClosesTheWindowQuietly)
{
    QString asked;
    QString button;
    // On page 1 the user presses "Cancelar" in the box that shows the pages being made.
    report.detail.beforePrint = [&] {
        auto* box = boxUp();
        // The hook runs for each row printed, in the middle of making the pages. Row 5 is on page
        // 1, when nothing can be read yet and the box must be up.
        if (rows.row() != 5 || !box)
            return;
        asked = box->labelText();
        auto* cancelar = box->findChild<QPushButton*>();
        button = cancelar->text();
        cancelar->click();
    };
    TF_Preview window;
    // The steps never ask to close, so only "Cancelar" can end the preview; if it fails to, the
    // ten-second limit reports it.
    preview(window, [](TF_Preview&) { return false; });

    EXPECT_EQ(asked, QStringLiteral("Gerando página 1..."));
    EXPECT_EQ(button, QStringLiteral("Cancelar"));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.ppViewer1->pageCount(), 0);
    // Pressed at row 5, the cancel may let page 1 run to its end at row 11, but a complete second
    // page would reach row 22.
    EXPECT_LT(rows.furthest(), 20) << "the pages went on after Cancelar";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();

    // The report runs again in full.
    report.detail.beforePrint = {};
    TF_Preview again;
    int pages = 0;
    // The viewer's page count stays 0 until the last page is made, so the tests take a count above
    // 0 as the sign of completion.
    preview(again, [&](TF_Preview& w) { return (pages = w.ppViewer1->pageCount()) > 0; });
    EXPECT_EQ(pages, 20);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(CancelaGeracao, PageOneIsReadWhileTheRestIsMadeThenTheCountShows)
{
    TF_Preview window;
    QString status;
    QString pageBox;
    QWidget* modal = nullptr;
    report.detail.beforePrint = [&] {
        if (rows.row() != 100)  // page 10
            return;
        // Noted here and checked after the preview, because these states exist only while pages
        // are still being made.
        status = window.L_Status->text();
        pageBox = window.NumEdit1->text();
        modal = QApplication::activeModalWidget();
        // Page 2 is long since made at this point. The viewer must still be on it at the end, so
        // finishing the pages may not throw the user back to page 1.
        window.SpeedButton5->click();  // the user turns to page 2 meanwhile
    };
    preview(window, [](TF_Preview& w) { return w.ppViewer1->pageCount() > 0; });

    EXPECT_EQ(status, QStringLiteral("Página 1 de …"));
    EXPECT_EQ(pageBox, QStringLiteral("1"));
    EXPECT_EQ(modal, &window) << "a box is still up over page 1";
    EXPECT_EQ(window.ppViewer1->pageCount(), 20);
    EXPECT_EQ(window.ppViewer1->absolutePageNo(), 2);
    EXPECT_EQ(window.L_Status->text(), QStringLiteral("Página 2 de 20"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// Page 15 typed while page 3 is made: the box is up from page 6 until page 15 shows;
// "Cancelar" there closes the window.
TEST_F(CancelaGeracao, APageNotMadeYetIsWaitedForUnderTheBox)
{
    for (const bool cancela : {false, true}) {
        // A new cursor for each pass: the uncancelled pass reads to the end, and its furthest mark
        // would break the limit checked after the cancel.
        Rows rows{220};
        report.setData(&rows);
        TF_Preview window;
        QString waiting;
        QWidget* modalAfter = nullptr;
        report.detail.beforePrint = [&] {
            if (rows.row() == 30) {
                // Setting the value is not enough; the exit handler is called directly to stand
                // for the user leaving the box.
                window.NumEdit1->setValue(15);
                window.NumEdit1Exit(window.NumEdit1);
            } else if (rows.row() == 60 && boxUp()) {
                waiting = boxUp()->labelText();
                if (cancela)
                    boxUp()->findChild<QPushButton*>()->click();
            } else if (rows.row() == 170) {  // page 16
                // Page 15 ends at row 165, so by row 170 it can be shown and the box must have
                // given way to the preview.
                modalAfter = QApplication::activeModalWidget();
            }
        };
        preview(window, [](TF_Preview& w) { return w.ppViewer1->pageCount() > 0; });

        EXPECT_EQ(waiting, QStringLiteral("Gerando página 6...")) << cancela;
        if (cancela) {
            EXPECT_FALSE(window.isVisible());
            EXPECT_EQ(window.ppViewer1->pageCount(), 0);
            // The cancel comes at row 60. Page 6 ends at row 66 and page 7 at row 77, so 80 leaves
            // room for the work under way but not for the pages up to 15.
            EXPECT_LT(rows.furthest(), 80) << "the pages went on after Cancelar";
        } else {
            EXPECT_EQ(modalAfter, &window) << "the box stayed up after page 15 showed";
            EXPECT_EQ(window.ppViewer1->absolutePageNo(), 15);
            EXPECT_EQ(window.NumEdit1->text(), QStringLiteral("15"));
            EXPECT_EQ(window.L_Status->text(), QStringLiteral("Página 15 de 20"));
        }
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    }
}

// Print and "Salvar como..." asked for on page 3 wait, under the box, for the last page.
TEST_F(CancelaGeracao, PrintAndSaveWaitForTheLastPage)
{
    TF_Preview window;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("paginas.pdf"));
    // The starting values are the failing ones, here and in the two flags below, so a hook that is
    // never reached cannot pass unnoticed.
    int pagesAtSave = -1;
    int pagesAtPrint = -1;
    bool fileDuringPages = true;
    bool boxWhileWaiting = false;
    // Answers the file dialog in the user's place.
    window.RespondeArquivo = [&](QFileDialog& dialog) {
        pagesAtSave = window.ppViewer1->pageCount();
        dialog.selectFile(file);
        return true;
    };
    // The print dialog is modal, so a timer has to find it. It notes the highest page offered and
    // rejects the dialog, so nothing is printed.
    QTimer printer;
    QObject::connect(&printer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            pagesAtPrint = dialog->maxPage();
            dialog->reject();
        }
    });
    printer.start(5);
    report.detail.beforePrint = [&] {
        // Both requests are made while page 3 is under way. At row 170 they must still be waiting:
        // box up, no file written.
        if (rows.row() == 30) {
            window.B_SalvaComo->click();
            window.B_Imprime->click();
        } else if (rows.row() == 170) {
            boxWhileWaiting = boxUp() != nullptr;
            fileDuringPages = QFile::exists(file);
        }
    };
    preview(window, [&](TF_Preview&) { return pagesAtPrint >= 0; });

    EXPECT_TRUE(boxWhileWaiting) << "no box while Print waited";
    EXPECT_FALSE(fileDuringPages);
    EXPECT_EQ(pagesAtSave, 20);
    EXPECT_EQ(pagesAtPrint, 20);
    EXPECT_TRUE(QFileInfo(file).size() > 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// The box of the work that opened the preview stays, the same box in the same place, until
// page 1 shows; a click on its "Cancelar" as the preview opens is not lost behind it.
TEST_F(CancelaGeracao, TheCallersBoxStaysUpOverThePreviewUntilPageOne)
{
    for (const bool cancela : {false, true}) {
        Rows rows{220};
        report.setData(&rows);
        QWidget criteria;
        criteria.resize(600, 400);
        criteria.show();
        // Held in an optional so that the test decides when it ends: it is still alive when the
        // box is checked after the preview, so the box must have been taken down by page 1 and not
        // by this object's destruction.
        std::optional<widgets::Progress> progress(std::in_place, &criteria,
                                                  QStringLiteral("Executando a consulta..."));
        progress->poll();
        auto* box = criteria.findChild<QProgressDialog*>();
        ASSERT_NE(box, nullptr);
        // Turns null if the box is deleted, so the checks after the preview never touch a dead
        // widget.
        const QPointer<QProgressDialog> watched(box);
        const QPoint at = box->pos();

        TF_Preview window(&criteria);
        // The preview gets only a pointer, so the progress object has to outlive the window's run.
        window.Andamento = &*progress;
        bool sameBox = false;
        report.detail.beforePrint = [&] {
            if (rows.row() != 1)
                return;
            // Exactly one box under the owner, in its old place, rules out a second one opened on
            // top or a replacement.
            sameBox = watched && watched->isVisible() && watched->pos() == at
                      && criteria.findChildren<QProgressDialog*>().size() == 1;
            if (cancela)
                QTest::mouseClick(watched->findChild<QPushButton*>(), Qt::LeftButton);
        };
        preview(window, [](TF_Preview& w) { return w.ppViewer1->pageCount() > 0; });

        EXPECT_TRUE(sameBox) << cancela;
        EXPECT_EQ(window.ppViewer1->pageCount(), cancela ? 0 : 20);
        EXPECT_EQ(window.isVisible(), false);
        if (cancela) {
            // Cancelled at row 1, the report may finish page 1; after its eleven rows the cursor
            // stands at 12.
            EXPECT_LE(rows.furthest(), 12) << "the pages went on after Cancelar";
        }
        EXPECT_FALSE(watched && watched->isVisible()) << "the box outlived page 1";
        progress.reset();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    }
}

}  // namespace

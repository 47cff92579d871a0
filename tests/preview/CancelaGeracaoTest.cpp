// The preview's pages made under a progress box: "Cancelar" stops them and closes the
// window, quietly; the next preview of the same report makes every page.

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
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Numbered rows; remembers how far the report read.
class Rows : public reporting::DataCursor {
public:
    explicit Rows(int count) : count_(count) {}
    void first() override { row_ = 1; }
    bool eof() const override { return row_ > count_; }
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
    void SetUp() override
    {
        core::formatSettings() = core::FormatSettings::brazilian();
        core::Application::instance().setErrorHandler(
            [this](QObject*, const core::Error& error) { errors << error.message(); });
        widgets::Progress::setDelay(std::chrono::milliseconds(0));
        report.setData(&rows);
        report.detail.height = 25;  // eleven rows a page: 20 pages
        report.detail.add<reporting::DataText>(QStringLiteral("seq"), QRectF(0, 0, 20, 5)).field =
            QStringLiteral("SEQ");
    }

    void TearDown() override
    {
        widgets::Progress::setDelay(delay);
        core::Application::instance().setErrorHandler({});
        EXPECT_TRUE(support::openTopLevelWindows().isEmpty());
    }

    // Shows the window until steps close it (or ten seconds pass); the page box gets the
    // focus, which starts the pages, even where offscreen activation is missed.
    void preview(TF_Preview& window, const std::function<bool(TF_Preview&)>& done)
    {
        QTimer drive;
        QTimer giveUp;
        QObject::connect(&drive, &QTimer::timeout, &window, [&] {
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

    const std::chrono::milliseconds delay = widgets::Progress::delay();
    Rows rows{220};
    reporting::Report report;
    QStringList errors;
};

TEST_F(CancelaGeracao, CancelarStopsThePagesAndClosesTheWindowQuietly)
{
    QString asked;
    QString button;
    // On page 3 the user presses "Cancelar" in the box that shows the pages being made.
    report.detail.beforePrint = [&] {
        auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (rows.row() != 25 || !box)
            return;
        asked = box->labelText();
        auto* cancelar = box->findChild<QPushButton*>();
        button = cancelar->text();
        cancelar->click();
    };
    TF_Preview window;
    preview(window, [](TF_Preview&) { return false; });

    EXPECT_EQ(asked, QStringLiteral("Gerando página 3..."));
    EXPECT_EQ(button, QStringLiteral("Cancelar"));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.ppViewer1->pageCount(), 0);
    EXPECT_LT(rows.furthest(), 40) << "the pages went on after Cancelar";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();

    // The report runs again in full.
    report.detail.beforePrint = {};
    TF_Preview again;
    int pages = 0;
    preview(again, [&](TF_Preview& w) { return (pages = w.ppViewer1->pageCount()) > 0; });
    EXPECT_EQ(pages, 20);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

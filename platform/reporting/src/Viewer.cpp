/*
 * Shows a document one page at a time in a scroll area, and can do so while a report is still
 * being laid out. printToDevices runs generate, which hands over finished pages; the first is
 * shown at once and the rest are collected in document_. page_ is the page on show, counted from
 * 1, and wanted_ a page asked for before it exists; 0 means none for both. A change of page goes
 * through showPage, loadPage and applyZoom to PageView, which does the drawing.
 */
#include "reporting/Viewer.h"

#include "reporting/Devices.h"
#include "reporting/Report.h"

#include "core/Errors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace reporting {

namespace {
constexpr double kMmPerInch = 25.4;
constexpr double kMinimumScale = 0.05;  // pixels per mm, keeps a tiny window from collapsing the page
}  // namespace

// The scrolled widget: one page drawn at the viewer's zoom, with dead space around it.
class PageView : public QWidget {
public:
    using QWidget::QWidget;

    // Neither resizes nor repaints: a setScale call must follow, as applyZoom makes.
    void setPage(std::optional<Page> page) { page_ = std::move(page); }
    const std::optional<Page>& page() const { return page_; }

    void setScale(double scale, int deadSpace)
    {
        scale_ = scale;
        deadSpace_ = deadSpace;
        // Rounded up so that no part of the page is cut off. A 210 x 297 mm page at 3 pixels per
        // mm with a dead space of 10 makes a widget of 650 x 911.
        const QSize pageSize =
            page_ ? QSize(qCeil(page_->size.width() * scale), qCeil(page_->size.height() * scale)) : QSize();
        resize(pageSize + QSize(2 * deadSpace, 2 * deadSpace));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!page_)
            return;
        QPainter painter(this);
        painter.translate(deadSpace_, deadSpace_);
        painter.fillRect(QRectF(QPointF(), page_->size * scale_), palette().color(QPalette::Base));
        // From here on the painter's unit is the millimetre, while the background above was filled
        // in pixels.
        painter.scale(scale_, scale_);
        paintPage(*page_, painter);
    }

private:
    std::optional<Page> page_;
    double scale_ = 1.0;
    int deadSpace_ = 0;
};

int ScrollAxis::position() const
{
    return bar_->value();
}
int ScrollAxis::lineStep() const
{
    return bar_->singleStep();
}
int ScrollAxis::range() const
{
    // A scroll bar's maximum is the last start position, not the length: 900 pixels seen through
    // 300 have a maximum of 600, and adding the page step gives back 900.
    return bar_->maximum() + bar_->pageStep();
}
int ScrollAxis::visibleSize() const
{
    return bar_->pageStep();
}
void ScrollAxis::setPosition(int position)
{
    bar_->setValue(position);
}  // the bar clamps

Viewer::Viewer(QWidget* parent) : QWidget(parent), area_(new QScrollArea(this)), view_(new PageView)
{
    area_->setWidget(view_);
    // PageView sets its own size from the zoom, so the scroll area must not stretch it.
    area_->setWidgetResizable(false);
    area_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    area_->setBackgroundRole(QPalette::Dark);
    area_->setFrameShape(QFrame::NoFrame);
    area_->viewport()->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area_);
}

Viewer::~Viewer() = default;

void Viewer::printToDevices(const std::function<void(int pageNumber)>& progress)
{
    if (!report_)
        throw core::Error(QStringLiteral("O visualizador não tem relatório para gerar"));
    Q_ASSERT(!generating_);
    // Kept so that a failed run can put back the document and page shown before.
    const Document before = document_;
    const int pageBefore = page_;
    document_ = Document(report_->documentName);
    document_.setPageCountKnown(false);
    // With no page on show, the first one laid out is displayed as soon as it arrives.
    page_ = 0;
    wanted_ = 0;
    generating_ = true;
    GenerateOptions options;
    options.progress = [this, &progress](int page) {
        // Progress is reported only while nothing is shown or a page is being waited for;
        // otherwise the position of the page on show stays.
        if (page_ == 0 || wanted_ != 0)
            setStatus(QStringLiteral("Gerando página %1...").arg(page));
        // Without a callback, events run here so that the window keeps repainting. Clicks and keys
        // are held back, so they can't start a second run in the middle of this one.
        if (progress)
            progress(page);
        else
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const auto output = [this](const Page& page, std::vector<PendingPageText> pageTexts) {
        document_.addPage(page, std::move(pageTexts));
        if (page_ == 0)
            showPage(1);
        else if (wanted_ != 0 && wanted_ <= document_.pageCount())
            showPage(wanted_);
    };
    try {
        generate(*report_, output, options);
    } catch (...) {
        // Cleared before showPage, which would otherwise treat the run as still going. page_ goes
        // to 0 because showPage doesn't reload a page it believes is on show.
        generating_ = false;
        document_ = before;
        page_ = 0;
        view_->setPage(std::nullopt);
        showPage(pageBefore);
        throw;
    }
    generating_ = false;
    document_.setPageCountKnown(true);
    // The last page, or one asked for past the end, is shown now; the page shown is
    // drawn again with its page count.
    const int target = wanted_ != 0 ? std::min(wanted_, pageCount()) : page_;
    wanted_ = 0;
    // showPage would only refresh the status for the page already on show, so it is reloaded here,
    // without jumping to the top.
    if (target != 0 && target == page_) {
        loadPage();
        showPosition();
    } else if (target != 0) {
        showPage(target);
    } else {
        applyZoom();
    }
}

void Viewer::setDocument(Document document)
{
    Q_ASSERT(!generating_);
    document_ = std::move(document);
    // Forces a load even if page 1 of the previous document was on show.
    page_ = 0;
    view_->setPage(std::nullopt);
    // showPage returns early for an empty document, so the emptied view is redrawn here.
    if (pageCount() == 0)
        applyZoom();
    showPage(1);
}

void Viewer::firstPage()
{
    showPage(1);
}
void Viewer::priorPage()
{
    // On page 1 this asks for page 0, which showPage brings back to 1.
    showPage(page_ - 1);
}
void Viewer::nextPage()
{
    showPage(page_ + 1);
}
void Viewer::lastPage()
{
    // The count isn't final during a run, so a number past any page is asked for and the wait
    // lasts until the end.
    showPage(generating_ ? std::numeric_limits<int>::max() : pageCount());
}
void Viewer::gotoPage(int pageNo)
{
    showPage(pageNo);
}

// A page not laid out yet is waited for; any page within reach ends the wait.
void Viewer::showPage(int pageNo)
{
    const int laidOut = document_.pageCount();
    // With 5 pages laid out, asking for page 8 sets wanted_ to 8 and leaves the current page up
    // until the eighth arrives. Before the first page is shown no wait is recorded.
    if (generating_ && pageNo > laidOut && page_ != 0) {
        wanted_ = pageNo;
        setStatus(QStringLiteral("Gerando página %1...").arg(laidOut + 1));
        return;
    }
    wanted_ = 0;
    if (laidOut == 0)
        return;
    pageNo = std::clamp(pageNo, 1, laidOut);
    if (pageNo == page_) {
        showPosition();
        return;
    }
    page_ = pageNo;
    loadPage();
    area_->verticalScrollBar()->setValue(0);
    emit pageChanged(page_);
    showPosition();
}

void Viewer::loadPage()
{
    // Document counts pages from 0, the viewer from 1.
    view_->setPage(document_.page(page_ - 1));
    applyZoom();
}

void Viewer::showPosition()
{
    const QString count = generating_ ? QStringLiteral("…") : QString::number(pageCount());
    setStatus(QStringLiteral("Página %1 de %2").arg(page_).arg(count));
}

void Viewer::setStatus(const QString& status)
{
    // Listeners hear of a status only when its wording changes.
    if (status == status_)
        return;
    status_ = status;
    emit statusChanged(status_);
}

void Viewer::setZoomSetting(ZoomSetting setting)
{
    zoomSetting_ = setting;
    applyZoom();
}

void Viewer::setZoomPercentage(int percentage)
{
    zoomPercentage_ = percentage;
    zoomSetting_ = ZoomSetting::Percentage;
    applyZoom();
}

void Viewer::setDeadSpace(int pixels)
{
    deadSpace_ = pixels;
    applyZoom();
}

void Viewer::applyZoom()
{
    if (!view_->page()) {
        view_->setScale(scale_, deadSpace_);
        return;
    }
    const Page& page = *view_->page();
    // The dead space on both sides comes off first: a viewport 800 pixels wide with 10 on each
    // side leaves 780, or about 3.71 pixels per mm for a 210 mm page.
    const QSize room = area_->viewport()->size() - QSize(2 * deadSpace_, 2 * deadSpace_);
    const double widthScale = room.width() / page.size.width();
    switch (zoomSetting_) {
    case ZoomSetting::PageWidth:
        scale_ = widthScale;
        break;
    case ZoomSetting::WholePage:
        scale_ = std::min(widthScale, room.height() / page.size.height());
        break;
    case ZoomSetting::Percentage:
        // At 100 % and 96 dpi this is about 3.78 pixels per mm, the page's real size by the
        // screen's logical resolution.
        scale_ = zoomPercentage_ / 100.0 * logicalDpiX() / kMmPerInch;
        break;
    }
    // Also catches a window smaller than its dead space, where the room is zero or negative.
    scale_ = std::max(scale_, kMinimumScale);
    view_->setScale(scale_, deadSpace_);
}

ScrollAxis Viewer::verticalScroll() const
{
    return ScrollAxis(area_->verticalScrollBar());
}
ScrollAxis Viewer::horizontalScroll() const
{
    return ScrollAxis(area_->horizontalScrollBar());
}

void Viewer::print()
{
    Q_ASSERT(!generating_);
    // Lays the report out first if nothing is there to print; an error from that run leaves before
    // the dialog opens.
    if (pageCount() == 0 && report_)
        printToDevices();
    printWithDialog(document_, this);
}

bool Viewer::eventFilter(QObject* watched, QEvent* event)
{
    // Page width and whole page follow the size of the visible area.
    if (watched == area_->viewport() && event->type() == QEvent::Resize
        && zoomSetting_ != ZoomSetting::Percentage)
        applyZoom();
    // The event is only watched here, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

}  // namespace reporting

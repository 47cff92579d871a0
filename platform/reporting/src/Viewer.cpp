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

    void setPage(std::optional<Page> page) { page_ = std::move(page); }
    const std::optional<Page>& page() const { return page_; }

    void setScale(double scale, int deadSpace)
    {
        scale_ = scale;
        deadSpace_ = deadSpace;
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
    GenerateOptions options;
    options.progress = [this, &progress](int page) {
        setStatus(QStringLiteral("Gerando página %1...").arg(page));
        if (progress)
            progress(page);
        else
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    setDocument(generate(*report_, options));
}

void Viewer::setDocument(Document document)
{
    document_ = std::move(document);
    page_ = 0;
    view_->setPage(std::nullopt);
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
    showPage(page_ - 1);
}
void Viewer::nextPage()
{
    showPage(page_ + 1);
}
void Viewer::lastPage()
{
    showPage(pageCount());
}
void Viewer::gotoPage(int pageNo)
{
    showPage(pageNo);
}

void Viewer::showPage(int pageNo)
{
    if (pageCount() == 0)
        return;
    pageNo = std::clamp(pageNo, 1, pageCount());
    if (pageNo == page_)
        return;
    page_ = pageNo;
    view_->setPage(document_.page(page_ - 1));
    applyZoom();
    area_->verticalScrollBar()->setValue(0);
    emit pageChanged(page_);
    setStatus(QStringLiteral("Página %1 de %2").arg(page_).arg(pageCount()));
}

void Viewer::setStatus(const QString& status)
{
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
        scale_ = zoomPercentage_ / 100.0 * logicalDpiX() / kMmPerInch;
        break;
    }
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
    return QWidget::eventFilter(watched, event);
}

}  // namespace reporting

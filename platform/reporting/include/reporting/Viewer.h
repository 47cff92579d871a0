#pragma once

#include "reporting/Page.h"

#include <QString>
#include <QWidget>
#include <functional>

class QScrollArea;
class QScrollBar;

namespace reporting {

class Report;
class PageView;

// Scroll state of one axis of the viewer's page view, in pixels.
class ScrollAxis {
public:
    explicit ScrollAxis(QScrollBar* bar) : bar_(bar) {}
    int position() const;
    int lineStep() const;
    int range() const;               // extent of the page view; range() - visibleSize() is the last position
    int visibleSize() const;         // visible height (vertical) or width (horizontal)
    void setPosition(int position);  // clamped to 0 .. range() - visibleSize()

private:
    QScrollBar* bar_;
};

// Shows the pages of a report one at a time. Page numbers are 1-based; a page number
// outside the report given to gotoPage() is clamped to the first or last page.
class Viewer : public QWidget {
    Q_OBJECT

public:
    enum class ZoomSetting { PageWidth, WholePage, Percentage };

    explicit Viewer(QWidget* parent = nullptr);
    ~Viewer() override;

    // The report printToDevices() lays out; not owned.
    void setReport(Report* report) { report_ = report; }
    Report* report() const { return report_; }

    // Lays the report out into the viewer. Page 1 shows as soon as it is laid out and the
    // pages laid out can be visited while the rest are made; their page count reads "…"
    // until the last one. A page asked for beyond them shows when it is reached. Errors
    // pass through and the viewer keeps the pages it had. The caller's progress is told
    // each page as it starts and may raise to stop; it also lets the user's input through
    // when it wants the pages visited meanwhile. Without one the screen is kept up to date.
    void printToDevices(const std::function<void(int pageNumber)>& progress = {});
    // Shows pages made elsewhere.
    void setDocument(Document document);
    const Document& document() const { return document_; }

    bool generating() const { return generating_; }
    int pageCount() const { return generating_ ? 0 : document_.pageCount(); }  // 0 until known
    int pagesLaidOut() const { return document_.pageCount(); }
    // The page asked for that is not laid out yet (INT_MAX: the last); 0 when none.
    int waitingFor() const { return wanted_; }
    int absolutePageNo() const { return page_; }  // 0 when there are no pages
    QString status() const { return status_; }

    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void gotoPage(int pageNo);

    ZoomSetting zoomSetting() const { return zoomSetting_; }
    void setZoomSetting(ZoomSetting setting);
    int zoomPercentage() const { return zoomPercentage_; }
    void setZoomPercentage(int percentage);        // also switches to ZoomSetting::Percentage
    double pixelsPerMm() const { return scale_; }  // the zoom in effect

    int deadSpace() const { return deadSpace_; }
    void setDeadSpace(int pixels);  // margin around the page image

    ScrollAxis verticalScroll() const;
    ScrollAxis horizontalScroll() const;

    // Offers the print dialog for the pages shown, laying the report out first if needed.
    void print();

signals:
    void pageChanged(int pageNo);
    void statusChanged(const QString& status);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPage(int pageNo);
    void loadPage();
    void showPosition();
    void setStatus(const QString& status);
    void applyZoom();

    Report* report_ = nullptr;
    Document document_;
    QScrollArea* area_;
    PageView* view_;
    int page_ = 0;
    int wanted_ = 0;
    bool generating_ = false;
    QString status_;
    ZoomSetting zoomSetting_ = ZoomSetting::PageWidth;
    int zoomPercentage_ = 100;
    int deadSpace_ = 30;
    double scale_ = 1.0;
};

}  // namespace reporting

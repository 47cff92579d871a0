#include "OnExit.h"

#include "core/Application.h"

#include <QApplication>
#include <QFocusEvent>
#include <QWidget>

namespace forms {

namespace {

bool exitRunning = false;
int exitFailures = 0;

class ExitFilter : public QObject {
public:
    ExitFilter(QWidget* control, std::function<void()> handler)
        : QObject(control), control_(control), handler_(std::move(handler))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != control_ || event->type() != QEvent::FocusOut
            || !leavesForTheSameWindow(static_cast<QFocusEvent*>(event)))
            return false;
        // The control finishes its own focus loss (normalising its text) before the
        // handler reads it and perhaps gives the focus back.
        static_cast<QObject*>(control_)->event(event);
        runHandler();
        return true;
    }

private:
    bool leavesForTheSameWindow(const QFocusEvent* event) const
    {
        if (exitRunning || event->reason() == Qt::ActiveWindowFocusReason
            || event->reason() == Qt::PopupFocusReason)
            return false;
        const QWidget* next = QApplication::focusWidget();
        return next == nullptr || next->window() == control_->window();
    }

    void runHandler()
    {
        exitRunning = true;
        const bool ok = core::Application::instance().guard(control_, handler_);
        if (!ok) {
            ++exitFailures;
            // The message box took the activation with it; the window gets it back, so
            // the focus frame shows and the keys reach the control again.
            QWidget* window = control_->window();
            if (!window->isActiveWindow())
                window->activateWindow();
            control_->setFocus(Qt::OtherFocusReason);
        }
        exitRunning = false;
    }

    QWidget* control_;
    std::function<void()> handler_;
};

}  // namespace

void onExit(QWidget* control, std::function<void()> handler)
{
    new ExitFilter(control, std::move(handler));
}

bool leaveActiveControl(QWidget* window)
{
    QWidget* focused = window->focusWidget();
    if (!focused)
        return true;
    const int failuresBefore = exitFailures;
    focused->clearFocus();
    // A control that refuses to be left by itself (a date edit) takes the focus back.
    return exitFailures == failuresBefore && window->focusWidget() != focused;
}

}  // namespace forms

#include "widgets/KeyPreview.h"

#include "core/Application.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace widgets {

KeyPreview::KeyPreview(QWidget* window, Handler handler)
    : QObject(window), window_(window), handler_(std::move(handler))
{
    qApp->installEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !isFirstReceiver(watched))
        return false;
    auto* target = static_cast<QWidget*>(watched);
    bool consumed = true;
    core::Application::instance().guard(window_,
                                        [&] { consumed = handler_(target, static_cast<QKeyEvent*>(event)); });
    return consumed;
}

// A key the focused control ignores travels on to its parents; the window previews it
// once, on its way to the control that has the focus.
bool KeyPreview::isFirstReceiver(QObject* watched) const
{
    if (!window_ || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != window_)
        return false;
    QWidget* focus = QApplication::focusWidget();
    return focus ? widget == focus : widget == window_;
}

}  // namespace widgets

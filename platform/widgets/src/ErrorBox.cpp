/*
 * Makes the application's default error handler show the message in a box over the sender's
 * window, parentless for non-widget senders.
 */
#include "widgets/ErrorBox.h"

#include "core/Application.h"
#include "widgets/MessageBox.h"

#include <QWidget>

namespace widgets {

void installDefaultErrorBox()
{
    core::Application::instance().setDefaultErrorHandler([](QObject* sender, const core::Error& e) {
        const auto* widget = qobject_cast<QWidget*>(sender);
        error(widget ? widget->window() : nullptr, e.message());
    });
}

}  // namespace widgets

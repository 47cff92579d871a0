#pragma once

#include "core/Application.h"

#include <QObject>
#include <utility>

namespace widgets {

// Connects signal of sender to handler so that the handler runs through the application's
// guard: Qt lets no exception cross its event loop. The signal's arguments are dropped;
// the sender is what the error handler is told. context ends the connection when destroyed.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, const QObject* context, Handler handler)
{
    return QObject::connect(sender, signal, context, [sender, handler = std::move(handler)]() {
        core::Application::instance().guard(sender, handler);
    });
}

}  // namespace widgets

#pragma once

#include "core/Errors.h"

#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <vector>

namespace core {

// The module's application object: owns the module-wide objects, holds the handler of
// unhandled errors, and offers the guard every window handler runs through. Qt lets no
// exception cross its event loop, so each handler bound to a signal or event is wrapped
// in guard(): the quiet abort is dropped, any other error reaches the handler.
class Application {
public:
    using ErrorHandler = std::function<void(QObject* sender, const Error& error)>;

    static Application& instance();

    // The handler installed by the module (the error window once synchronised). It is
    // never entered twice: an error that arrives while it runs (from a window it shows)
    // waits and is handled after it, in order. When it fails itself, the default handler
    // shows the error, followed by the handler's own failure.
    void setErrorHandler(ErrorHandler handler);
    bool hasErrorHandler() const { return static_cast<bool>(handler_); }
    // Shown when no handler is installed (a platform error box; stderr until one is set).
    void setDefaultErrorHandler(ErrorHandler handler);

    // Call inside a catch block: routes the error in flight. Never throws.
    void handleCurrentException(QObject* sender) noexcept;

    // Runs f; returns false when it ended in an error (which has been routed).
    template <class F>
    bool guard(QObject* sender, F&& f) noexcept
    {
        try {
            std::forward<F>(f)();
            return true;
        } catch (...) {
            handleCurrentException(sender);
            return false;
        }
    }

    // Lets the application process every pending event.
    static void processMessages();

    // Module-wide objects, freed by freeOwned() in creation order unless released first.
    void own(QObject* object);
    // Takes one object out of the owned list and destroys it; an object not in the list
    // is left alone.
    void release(QObject* object);
    void freeOwned();
    // Entries turn null when Qt destroys an object first (a parent freed before it).
    const std::vector<QPointer<QObject>>& owned() const { return owned_; }

private:
    Application() = default;
    struct Pending {
        QPointer<QObject> sender;
        Error error;
    };

    void dispatch(QObject* sender, const Error& error) noexcept;
    void handleOne(QObject* sender, const Error& error) noexcept;

    ErrorHandler handler_;
    bool handling_ = false;
    std::deque<Pending> pending_;
    ErrorHandler defaultHandler_;
    std::vector<QPointer<QObject>> owned_;
};

}  // namespace core

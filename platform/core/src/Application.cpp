#include "core/Application.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

namespace core {

namespace {

void printError(const char* message) noexcept
{
    std::fprintf(stderr, "%s\n", message);
}

// Runs one handler (stderr when there is none); whatever it throws stays here. When it
// fails, the fallback gets the error followed by the failure.
void runHandler(const Application::ErrorHandler& handler, const Application::ErrorHandler& fallback,
                QObject* sender, const Error& error) noexcept
{
    try {
        if (handler)
            handler(sender, error);
        else
            printError(error.what());
    } catch (const Abort&) {
        // a handler may end quietly too
    } catch (const std::exception& failure) {
        const QString why = QString::fromUtf8(failure.what());
        const bool same = why.isEmpty() || why == error.message();
        runHandler(fallback, {}, sender, same ? error : Error(error.message() + QStringLiteral("\n") + why));
    } catch (...) {
        runHandler(fallback, {}, sender, error);
    }
}

}  // namespace

Application& Application::instance()
{
    static Application application;
    return application;
}

void Application::setErrorHandler(ErrorHandler handler)
{
    handler_ = std::move(handler);
}

void Application::setDefaultErrorHandler(ErrorHandler handler)
{
    defaultHandler_ = std::move(handler);
}

void Application::handleCurrentException(QObject* sender) noexcept
{
    if (!std::current_exception())
        return;
    try {
        throw;
    } catch (const Abort&) {
        // the user has been told already, or nothing is to be said
    } catch (const Error& error) {
        dispatch(sender, error);
    } catch (const std::exception& error) {
        dispatch(sender, Error(QString::fromUtf8(error.what())));
    } catch (...) {
        // Not an error at all: only the platform's own box shows it.
        runHandler(defaultHandler_, {}, sender, Error(QStringLiteral("Erro desconhecido")));
    }
}

void Application::dispatch(QObject* sender, const Error& error) noexcept
{
    if (!handler_) {
        runHandler(defaultHandler_, {}, sender, error);
        return;
    }
    if (handling_) {
        pending_.push_back({sender, error});
        return;
    }
    handling_ = true;
    handleOne(sender, error);
    while (!pending_.empty()) {
        const Pending next = std::move(pending_.front());
        pending_.pop_front();
        handleOne(next.sender.data(), next.error);
    }
    handling_ = false;
}

void Application::handleOne(QObject* sender, const Error& error) noexcept
{
    // A copy: the handler may be replaced while it runs (a window it shows runs events).
    const ErrorHandler handler = handler_ ? handler_ : defaultHandler_;
    runHandler(handler, defaultHandler_, sender, error);
}

void Application::processMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void Application::own(QObject* object)
{
    if (object)
        owned_.emplace_back(object);
}

void Application::release(QObject* object)
{
    const auto it = std::find(owned_.begin(), owned_.end(), object);
    if (object == nullptr || it == owned_.end())
        return;
    owned_.erase(it);
    delete object;
}

void Application::freeOwned()
{
    // Taken out first: a destructor that reaches back here finds an empty list.
    std::vector<QPointer<QObject>> objects;
    objects.swap(owned_);
    for (const QPointer<QObject>& object : objects)
        delete object.data();
}

}  // namespace core

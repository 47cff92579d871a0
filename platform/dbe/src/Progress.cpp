/*
 * Limits how often a connection's progress handler is asked and keeps the answer that stopped a
 * statement. goOn asks while a statement runs, whileStopping goes on asking after a stop, and
 * raiseStop turns the kept state into an exception. depth_ counts nested statements, so that only
 * an outermost one clears an earlier stop.
 */
#include "Progress.h"

#include "core/Errors.h"

namespace dbe {

void ProgressWatch::setHandler(ProgressHandler handler)
{
    handler_ = std::move(handler);
    asked_ = std::chrono::steady_clock::now();
    stopped_ = false;
    failure_ = nullptr;
}

ProgressWatch::Running::Running(ProgressWatch& watch) : watch_(watch)
{
    if (watch_.depth_++ == 0) {
        watch_.stopped_ = false;
        watch_.failure_ = nullptr;
    }
}

bool ProgressWatch::goOn()
{
    if (stopped_)
        return false;
    if (!handler_ || asking_)
        return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - asked_ < kInterval)
        return true;
    asking_ = true;
    try {
        stopped_ = !handler_();
    } catch (...) {
        // Held for raiseStop rather than thrown through the code that called goOn.
        failure_ = std::current_exception();
        stopped_ = true;
    }
    asking_ = false;
    // The interval counts from the handler's return, so a slow handler is not asked again at once.
    asked_ = std::chrono::steady_clock::now();
    return !stopped_;
}

void ProgressWatch::whileStopping()
{
    Q_ASSERT(stopped_);
    const auto now = std::chrono::steady_clock::now();
    if (!handler_ || asking_ || now - asked_ < kInterval)
        return;
    asking_ = true;
    try {
        handler_();
    } catch (...) {  // the first stop's reason is the one raised
    }
    asking_ = false;
    asked_ = std::chrono::steady_clock::now();
}

void ProgressWatch::refuseWhileAsking() const
{
    if (asking_)
        throw core::DatabaseError(
            QStringLiteral("Instrução SQL iniciada enquanto outra da mesma conexão está em andamento"));
}

void ProgressWatch::raiseStop() const
{
    if (failure_)
        std::rethrow_exception(failure_);
    core::quietAbort();
}

}  // namespace dbe

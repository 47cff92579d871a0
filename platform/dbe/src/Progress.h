#pragma once

#include "dbe/Driver.h"

#include <chrono>
#include <exception>

namespace dbe {

// A connection's progress handler as its driver calls it: at most once an interval, never
// from a statement the handler runs itself. The answer that stopped a statement is kept
// until the next statement starts, so the driver raises the stop rather than the server's
// error about it.
class ProgressWatch {
public:
    // How often the handler is asked; the driver waits on the server no longer than this.
    static constexpr std::chrono::milliseconds kInterval{40};

    void setHandler(ProgressHandler handler);
    bool active() const { return static_cast<bool>(handler_); }

    // Marks a statement running while it lives. One that starts on its own forgets an
    // earlier stop; one the server starts inside another (from a function) keeps it.
    class Running {
    public:
        explicit Running(ProgressWatch& watch);
        ~Running() { --watch_.depth_; }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        ProgressWatch& watch_;
    };
    // Asks the handler whether to go on, once the interval has passed since it was last
    // asked; false from then on once it said stop or raised.
    bool goOn();
    bool stopped() const { return stopped_; }
    // After a stop, while the server has yet to give up: the handler is asked again at the
    // interval, so that a progress box keeps painting; its answers change nothing.
    void whileStopping();
    // Raises core::DatabaseError while the handler runs: a statement it starts on the
    // connection would run inside the one it watches, which no backend allows (libpq
    // would wait for the running one to end).
    void refuseWhileAsking() const;
    // After a stopped statement failed: raises the handler's error, else core::Abort.
    [[noreturn]] void raiseStop() const;

private:
    ProgressHandler handler_;
    std::chrono::steady_clock::time_point asked_;
    std::exception_ptr failure_;
    int depth_ = 0;  // statements running, one inside the other
    bool stopped_ = false;
    bool asking_ = false;
};

}  // namespace dbe

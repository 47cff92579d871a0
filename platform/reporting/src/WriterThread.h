#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace reporting::detail {

// A file written on a thread of its own from jobs the caller fills while the thread writes
// the ones before. Only a few jobs wait, so memory stays that of a few. Jobs written go back
// to the caller to be filled again: memory is best freed by the thread that allocated it,
// and a job keeps its capacity. The writer's error is raised to the caller at its next call.
template <typename Job>
class WriterThread {
public:
    // Made, fed and finished on the thread alone.
    class Writer {
    public:
        virtual ~Writer() = default;
        virtual void write(Job& job) = 0;
        virtual void finish() = 0;
    };

    WriterThread(size_t waiting, std::function<std::unique_ptr<Writer>()> open)
        : waiting_(waiting), thread_([this, open = std::move(open)] { work(open); })
    {}

    // Without a successful finish(), the thread stops and the writer is dropped unfinished.
    ~WriterThread() { abandon(); }

    WriterThread(const WriterThread&) = delete;
    WriterThread& operator=(const WriterThread&) = delete;

    // Hands fill a job to fill (a written one when there is) and queues it.
    template <typename Fill>
    void put(Fill&& fill)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return jobs_.size() < waiting_ || error_; });
        if (error_)
            std::rethrow_exception(error_);
        Job job;
        if (!spare_.empty()) {
            job = std::move(spare_.back());
            spare_.pop_back();
        }
        lock.unlock();
        fill(job);
        lock.lock();
        jobs_.push_back(std::move(job));
        changed_.notify_all();
    }

    // Waits for every job to be written, then finishes the writer.
    void finish()
    {
        {
            const std::lock_guard lock(mutex_);
            closing_ = true;
        }
        changed_.notify_all();
        thread_.join();
        if (error_)
            std::rethrow_exception(error_);
    }

private:
    void abandon()
    {
        if (!thread_.joinable())
            return;
        {
            const std::lock_guard lock(mutex_);
            closing_ = abandoned_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    void work(const std::function<std::unique_ptr<Writer>()>& open)
    {
        try {
            const std::unique_ptr<Writer> writer = open();
            std::deque<Job> taken;
            for (;;) {
                {
                    std::unique_lock lock(mutex_);
                    for (Job& job : taken)
                        spare_.push_back(std::move(job));
                    taken.clear();
                    changed_.wait(lock, [this] { return !jobs_.empty() || closing_; });
                    if (abandoned_)
                        return;
                    if (jobs_.empty())
                        break;
                    taken.swap(jobs_);
                }
                changed_.notify_all();
                for (Job& job : taken)
                    writer->write(job);
            }
            writer->finish();
        } catch (...) {
            const std::lock_guard lock(mutex_);
            error_ = std::current_exception();
            changed_.notify_all();
        }
    }

    const size_t waiting_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;    // waiting to be written
    std::vector<Job> spare_;  // written, to be filled again
    bool closing_ = false;    // no more jobs come
    bool abandoned_ = false;  // the file is not wanted
    std::exception_ptr error_;
    std::thread thread_;  // last: starts once the rest is made
};

}  // namespace reporting::detail

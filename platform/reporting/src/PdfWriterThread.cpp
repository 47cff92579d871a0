/*
 * Runs a PdfWriter on its own thread, fed through a bounded queue. addPage() copies a page into a
 * used job and queues it; work() takes the whole queue at once, writes it without the lock and
 * gives the jobs back. One mutex guards the queue, the spare jobs, the flags and the error, and
 * one condition variable tells both sides of changes.
 */
#include "PdfWriterThread.h"

#include "PdfWriter.h"

namespace reporting::detail {

namespace {

// Enough to ride over a page that is slow to lay out or to write.
constexpr size_t kWaitingPages = 8;

}  // namespace

PdfWriterThread::PdfWriterThread(const QString& fileName, const QString& title)
    : thread_([this, fileName, title] { work(fileName, title); })
{}

PdfWriterThread::~PdfWriterThread()
{
    stop();
}

void PdfWriterThread::addPage(const Page& page, std::vector<PendingPageText> pageTexts)
{
    std::unique_lock lock(mutex_);
    // The error is part of the condition because a failed writer takes no more jobs, and a caller
    // waiting for room would hang. Up to 8 pages can wait here while another 8 are being written.
    changed_.wait(lock, [this] { return jobs_.size() < kWaitingPages || error_; });
    if (error_)
        std::rethrow_exception(error_);
    Job job;
    if (!spare_.empty()) {
        job = std::move(spare_.back());
        spare_.pop_back();
    }
    // The page is copied without the lock, so the writer is not held up. With a single caller the
    // queue can only shrink meanwhile, and the limit still holds.
    lock.unlock();
    job.page.size = page.size;
    job.page.items = page.items;
    job.pageTexts = std::move(pageTexts);
    lock.lock();
    jobs_.push_back(std::move(job));
    changed_.notify_all();
}

void PdfWriterThread::finish()
{
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    // After the join nothing else touches error_, so it is read without the lock.
    thread_.join();
    if (error_)
        std::rethrow_exception(error_);
}

void PdfWriterThread::stop()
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

void PdfWriterThread::work(const QString& fileName, const QString& title)
{
    try {
        PdfWriter writer(fileName, title);
        std::deque<Job> taken;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                for (Job& job : taken)
                    spare_.push_back(std::move(job));
                taken.clear();
                changed_.wait(lock, [this] { return !jobs_.empty() || closing_; });
                // Checked before the queue, so an abandoned file drops its waiting pages. A plain
                // close leaves the loop only once the queue is empty.
                if (abandoned_)
                    return;
                if (jobs_.empty())
                    break;
                taken.swap(jobs_);
            }
            changed_.notify_all();
            for (Job& job : taken)
                writer.addPage(job.page, std::move(job.pageTexts));
        }
        writer.finish();
    } catch (...) {
        const std::lock_guard lock(mutex_);
        error_ = std::current_exception();
        changed_.notify_all();
    }
}

}  // namespace reporting::detail

#pragma once

#include "reporting/Page.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace reporting::detail {

// A PDF written on a thread of its own: pages handed over are written while the caller lays
// out the next ones. Only a few pages wait, so memory stays that of a few pages.
class PdfWriterThread {
public:
    PdfWriterThread(const QString& fileName, const QString& title);
    // Without a successful finish(), the thread stops and nothing reaches the file.
    ~PdfWriterThread();
    PdfWriterThread(const PdfWriterThread&) = delete;
    PdfWriterThread& operator=(const PdfWriterThread&) = delete;

    // Raises the writer's error when an earlier page failed.
    void addPage(const Page& page, std::vector<PendingPageText> pageTexts);
    // Waits for every page, then finishes the file; raises the writer's error.
    void finish();

private:
    struct Job {
        Page page;
        std::vector<PendingPageText> pageTexts;
    };

    void work(const QString& fileName, const QString& title);
    void stop();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;  // waiting to be written
    // Written, given back to be filled again here: memory is best freed by the thread that
    // allocated it, and a page's display list keeps its capacity.
    std::vector<Job> spare_;
    bool closing_ = false;    // no more pages come
    bool abandoned_ = false;  // the file is not wanted
    std::exception_ptr error_;
    std::thread thread_;
};

}  // namespace reporting::detail

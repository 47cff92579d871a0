#include "widgets/Progress.h"

#include "core/Errors.h"
#include "dbe/Driver.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QWindow>

namespace widgets {

namespace {

using Clock = std::chrono::steady_clock;

// Long enough that a report of a few pages never flashes the box, short enough that the
// user sees the work acknowledged within half a second of the click (the work polls at
// least every few hundredths of a second).
std::chrono::milliseconds boxDelay{300};
// The screen is brought up to date no more often than this: events cost more than pages.
constexpr std::chrono::milliseconds kRefresh{30};

}  // namespace

std::chrono::milliseconds Progress::delay()
{
    return boxDelay;
}

void Progress::setDelay(std::chrono::milliseconds delay)
{
    boxDelay = delay;
}

// The first poll lets the screen catch up at once, as pending activation and focus
// events of the window at work would otherwise wait for the box.
Progress::Progress(QWidget* parent, const QString& text)
    : parent_(parent), text_(text), started_(Clock::now()), refreshed_(started_ - kRefresh)
{}

Progress::~Progress()
{
    finish();
}

void Progress::finish()
{
    setShown(false);
    if (watched_)
        watched_->setProgressHandler({});
    watched_ = nullptr;
}

void Progress::setShown(bool shown)
{
    if (shown == !hidden_)
        return;
    hidden_ = !shown;
    if (hidden_ && dialog_) {
        cancelled_ = cancelled_ || dialog_->wasCanceled();
        // Gone once the window system's news of it is handled.
        dialog_->hide();
        dialog_.release()->deleteLater();
    } else if (!hidden_) {
        show();
    }
}

void Progress::keepOver(QWidget* window)
{
    over_ = window;
    // A modal window does not block the windows that are transient for it.
    if (dialog_ && dialog_->windowHandle())
        dialog_->windowHandle()->setTransientParent(window->windowHandle());
}

void Progress::setText(const QString& text)
{
    text_ = text;
    if (dialog_)
        dialog_->setLabelText(text);
}

void Progress::setLastStep(const QString& text)
{
    setText(text);
    cancellable_ = false;
    if (dialog_)
        dialog_->setCancelButton(nullptr);
}

bool Progress::cancelled() const
{
    return cancelled_ || (dialog_ && dialog_->wasCanceled());
}

bool Progress::poll()
{
    const Clock::time_point now = Clock::now();
    if (!dialog_ && !hidden_ && now - started_ >= boxDelay)
        show();
    else if (now - refreshed_ < kRefresh)
        return !cancelled();
    refreshed_ = now;
    // Until the box is up and modal, the user's input waits: it must not reach the window
    // whose work is running, unless that work runs behind the windows.
    QCoreApplication::processEvents(dialog_ || hidden_ ? QEventLoop::AllEvents
                                                       : QEventLoop::ExcludeUserInputEvents);
    return !cancelled();
}

// Made only when shown: quick work leaves no window behind to disturb the focus.
void Progress::show()
{
    dialog_ = std::make_unique<QProgressDialog>(text_, cancellable_ ? QStringLiteral("Cancelar") : QString(),
                                                0, 0, parent_);
    dialog_->setObjectName(QStringLiteral("Andamento"));
    dialog_->setWindowTitle(QStringLiteral("Aguarde"));
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    // It shows now, never again on its own timer.
    dialog_->setMinimumDuration(std::numeric_limits<int>::max());
    dialog_->setMinimumWidth(320);
    // The window at work keeps the focus: it gets it back unchanged when the box goes,
    // and meanwhile the modal box blocks its input. "Cancelar" takes a click.
    dialog_->setAttribute(Qt::WA_ShowWithoutActivating);
    dialog_->show();
    if (over_)
        keepOver(over_);
}

void Progress::check()
{
    if (!poll())
        core::quietAbort();
}

void Progress::watch(dbe::Connection& connection)
{
    connection.setProgressHandler([this] { return poll(); });
    watched_ = &connection;
}

}  // namespace widgets

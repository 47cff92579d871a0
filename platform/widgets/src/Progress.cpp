#include "widgets/Progress.h"

#include "core/Errors.h"
#include "dbe/Driver.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace widgets {

namespace {

using Clock = std::chrono::steady_clock;

// Long enough that a report of a few pages never flashes the box, short enough that the
// user sees the work acknowledged well within half a second of the click.
std::chrono::milliseconds boxDelay{250};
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

Progress::Progress(QWidget* parent, const QString& text)
    : dialog_(std::make_unique<QProgressDialog>(text, QStringLiteral("Cancelar"), 0, 0, parent)),
      started_(Clock::now()), refreshed_(started_)
{
    dialog_->setObjectName(QStringLiteral("Andamento"));
    dialog_->setWindowTitle(QStringLiteral("Aguarde"));
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    // The box shows when poll() says so, never on its own timer.
    dialog_->setMinimumDuration(std::numeric_limits<int>::max());
    dialog_->setMinimumWidth(320);
}

Progress::~Progress()
{
    if (watched_)
        watched_->setProgressHandler({});
}

void Progress::setText(const QString& text)
{
    dialog_->setLabelText(text);
}

QString Progress::text() const
{
    return dialog_->labelText();
}

bool Progress::cancelled() const
{
    return dialog_->wasCanceled();
}

bool Progress::poll()
{
    const Clock::time_point now = Clock::now();
    if (!dialog_->isVisible() && now - started_ >= boxDelay)
        dialog_->show();
    else if (now - refreshed_ < kRefresh)
        return !cancelled();
    refreshed_ = now;
    // Until the box is up and modal, the user's input waits: it must not reach the window
    // whose work is running.
    QCoreApplication::processEvents(dialog_->isVisible() ? QEventLoop::AllEvents
                                                         : QEventLoop::ExcludeUserInputEvents);
    return !cancelled();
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

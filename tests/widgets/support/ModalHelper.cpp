/*
 * Runs the QApplication that widget tests share, drives modal dialogs from a polling timer, and
 * lists windows left open. The helper's timer fires only while an event loop runs, which the
 * dialog's own loop provides.
 */
#include "ModalHelper.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

namespace support {

namespace {
// QApplication keeps references to argc and argv, so they must outlive it.
int argc = 1;
char programName[] = "orvek-tests";
char* argv[] = {programName, nullptr};
QApplication* application = nullptr;
QTemporaryDir* userState = nullptr;
}  // namespace

void QtApplication::SetUp()
{
    application = new QApplication(argc, argv);
    // What the windows remember for the user stays out of the real home.
    userState = new QTemporaryDir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userState->path());
}

void QtApplication::TearDown()
{
    // The application goes first, while the settings directory still exists.
    delete application;
    application = nullptr;
    delete userState;
    userState = nullptr;
}

ModalHelper::ModalHelper(Action action, Match match) : action_(std::move(action)), match_(std::move(match))
{
    connect(&timer_, &QTimer::timeout, this, &ModalHelper::poll);
    timer_.start(10);
}

void ModalHelper::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || (match_ && !match_(modal)))
        return;
    // Stopped before the action runs, since an action that spins an event loop would otherwise be
    // polled into a second call.
    timer_.stop();
    fired_ = true;
    action_(modal);
}

ModalHelper::Match ModalHelper::ofClass(const char* className)
{
    return [className](QWidget* w) { return w->inherits(className); };
}

QStringList openTopLevelWindows()
{
    // processEvents() alone may leave deleteLater() objects alive, so they are flushed explicitly
    // first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            names << QStringLiteral("%1 %2").arg(w->metaObject()->className(), w->objectName());
    }
    return names;
}

}  // namespace support

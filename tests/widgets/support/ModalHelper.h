#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

#include <gtest/gtest.h>

class QWidget;

namespace support {

// The QApplication of a widget test program, created before the first test and destroyed
// after the last. Linking orvek_test_support registers it.
class QtApplication : public testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

// Acts on a modal dialog from inside its event loop: waits until the application's
// active modal widget passes match (any modal widget when match is empty), runs action
// on it once, and records that it fired. Create it before the call that opens the dialog.
class ModalHelper : public QObject {
    Q_OBJECT
public:
    using Match = std::function<bool(QWidget*)>;
    using Action = std::function<void(QWidget*)>;

    explicit ModalHelper(Action action, Match match = {});

    bool fired() const { return fired_; }

    // Matches dialogs of that class or of a class derived from it.
    static Match ofClass(const char* className);

private:
    void poll();

    Action action_;
    Match match_;
    QTimer timer_;
    bool fired_ = false;
};

// Names (class and object name) of the visible top-level windows, after pending
// deletions ran. Each widget test ends expecting this to be empty.
QStringList openTopLevelWindows();

}  // namespace support

#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QKeyEvent;
class QWidget;

namespace widgets {

// Key preview of a window: every key press aimed at the window or at one of its controls
// reaches the handler before the control sees it. The handler runs through the
// application's guard and returns true to consume the key (an error consumes it too).
// Owned by the window; it watches the application's event stream while it lives.
class KeyPreview : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(QWidget* target, QKeyEvent* event)>;

    KeyPreview(QWidget* window, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isFirstReceiver(QObject* watched) const;

    QPointer<QWidget> window_;
    Handler handler_;
};

}  // namespace widgets

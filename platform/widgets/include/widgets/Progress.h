#pragma once

#include <QString>
#include <chrono>
#include <memory>

class QProgressDialog;
class QWidget;

namespace dbe {
class Connection;
}

namespace widgets {

// Long work on the user-interface thread, watched by the user: a modal box (a
// QProgressDialog named "Andamento") with the work's text, a busy bar and "Cancelar".
// The box shows once the work has lasted delay() (quicker work ends unseen); while it is
// up the screen stays alive. The work calls poll() or check() every few hundredths of a
// second.
class Progress {
public:
    Progress(QWidget* parent, const QString& text);
    ~Progress();  // closes the box and lets a watched connection go
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void setText(const QString& text);
    // The work can no longer be cancelled: the text, without "Cancelar".
    void setLastStep(const QString& text);
    // Lets the screen catch up (at most every few hundredths of a second); false once the
    // user cancelled: "Cancelar" or closing the box.
    bool poll();
    // As poll(), ending the work with the quiet abort once the user cancelled.
    void check();
    bool cancelled() const;
    // Until this progress ends, statements of the connection poll it while they run, and
    // cancelling stops them with the quiet abort.
    void watch(dbe::Connection& connection);
    // Whether the box is up while the work goes on. Hidden, the work goes on behind the
    // windows: poll() lets the user's input through and never shows the box. Shown again,
    // it comes up at once. A cancel made before hiding still counts.
    void setShown(bool shown);
    // The box stays over window, a modal window shown after the box was made: it would
    // otherwise block the box, "Cancelar" included. Same box, same place.
    void keepOver(QWidget* window);
    // The work is over for the user: the box goes and a watched connection is let go.
    void finish();

    static std::chrono::milliseconds delay();
    static void setDelay(std::chrono::milliseconds delay);

private:
    void show();

    QWidget* parent_;
    QWidget* over_ = nullptr;
    QString text_;
    bool cancellable_ = true;
    bool hidden_ = false;
    bool cancelled_ = false;                   // in a box since closed
    std::unique_ptr<QProgressDialog> dialog_;  // made when the box shows
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point refreshed_;
    dbe::Connection* watched_ = nullptr;
};

}  // namespace widgets

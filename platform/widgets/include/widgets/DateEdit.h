#pragma once

#include "core/DateTime.h"

#include <QLineEdit>

class QCalendarWidget;

namespace widgets {

// Masked date input "dd/mm/yyyy" that may hold no date: the blank mask "  /  /    ".
// The empty value is day 0 (core::DateTime()), so 30/12/1899 cannot be held as a date.
// Typing is checked when the control is left: a blank mask empties it, a complete valid
// date becomes its value; anything else (partial or impossible dates) says "Data
// inválida" and keeps the focus, the typed text kept for correcting. Leaving for another
// window or a menu checks nothing. While typing, date() gives the value the control
// will keep. A calendar drops down from the button at the right or with Alt+Down.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    static constexpr core::DateTime emptyDate{};

    core::DateTime date() const;
    void setDate(core::DateTime date);  // the time of day is dropped
    bool isEmpty() const { return date() == emptyDate; }

    // The date as shown, "dd/mm/yyyy", or the empty text when there is none. Hides
    // QLineEdit::text(), which gives the masked input with its separators.
    QString text() const;

    // Drops the calendar down on the current date (today when empty); a day clicked or
    // confirmed with Enter becomes the value, Esc closes it.
    void showCalendar();
    // The drop-down calendar, created at the first drop.
    QCalendarWidget* calendar() const { return calendar_; }

protected:
    // A blank mask is typed from its first place, wherever the caret was put: a click
    // past the text, Tab, Backtab or the window's activation.
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Tab and Backtab do not leave a date that is not valid.
    bool focusNextPrevChild(bool next) override;

private:
    // The value of the typed text: the empty date for a blank mask, false when the text
    // is neither blank nor a valid complete date.
    bool typedDate(core::DateTime& out) const;
    void display(core::DateTime date);
    bool blank() const;
    void caretToStartIfBlank();
    // False, after saying "Data inválida", when the typed text is no date.
    bool accepted();

    core::DateTime date_;
    QCalendarWidget* calendar_ = nullptr;
};

}  // namespace widgets

/*
 * Edits a date as masked dd/MM/yyyy text, typed or picked from a drop-down calendar. The
 * characters in the field and date_, the last accepted date, are separate: accepted() turns the
 * first into the second when the focus leaves, or reports an error and holds the focus. An empty
 * field is valid and stands for emptyDate. text() here replaces the base class's, so code that
 * needs the raw characters calls QLineEdit::text().
 */
#include "widgets/DateEdit.h"

#include "widgets/MessageBox.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDate>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>

namespace widgets {

namespace {
const QString kDisplayFormat = QStringLiteral("dd/MM/yyyy");

// The drop-down button's picture: a small downward triangle.
QIcon arrowDown(const QColor& colour)
{
    QPixmap picture(12, 12);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(QPolygonF({QPointF(2, 4), QPointF(10, 4), QPointF(6, 9)}));
    return QIcon(picture);
}
}  // namespace

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent)
{
    // '0' digits are optional, so a partly typed date still leaves the control.
    setInputMask(QStringLiteral("00/00/0000; "));
    display(emptyDate);
    QAction* drop = addAction(arrowDown(palette().color(QPalette::Text)), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("calendario"));
    drop->setToolTip(QStringLiteral("Calendário (Alt+Seta para baixo)"));
    connect(drop, &QAction::triggered, this, &DateEdit::showCalendar);
}

void DateEdit::showCalendar()
{
    // Built on first use and kept; as a child it dies with the control, while the Popup flag makes
    // it a window placed in screen coordinates.
    if (!calendar_) {
        calendar_ = new QCalendarWidget(this);
        calendar_->setWindowFlags(Qt::Popup);
        calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar_->setGridVisible(true);
        const auto choose = [this](QDate day) {
            setDate(core::DateTime::fromDate(day));
            calendar_->hide();
            setFocus(Qt::PopupFocusReason);
        };
        connect(calendar_, &QCalendarWidget::clicked, this, choose);
        connect(calendar_, &QCalendarWidget::activated, this, choose);
    }
    const core::DateTime current = date();
    // An empty field opens the calendar on today, but nothing is stored until a day is chosen.
    calendar_->setSelectedDate(current == emptyDate ? QDate::currentDate() : current.date());
    calendar_->adjustSize();
    calendar_->move(mapToGlobal(QPoint(0, height())));
    calendar_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

// A complete typed date counts even before the focus leaves. With 05/03/2024 accepted and "12/0"
// typed over it, the result is still 05/03/2024.
core::DateTime DateEdit::date() const
{
    core::DateTime typed;
    return typedDate(typed) ? typed : date_;
}

void DateEdit::setDate(core::DateTime date)
{
    date_ = date.dateOnly();
    display(date_);
}

QString DateEdit::text() const
{
    const core::DateTime d = date();
    return d == emptyDate ? QString() : d.date().toString(kDisplayFormat);
}

void DateEdit::focusInEvent(QFocusEvent* event)
{
    // The base class places the caret itself, so ours must be set afterwards; otherwise typing in
    // a blank mask could begin in the middle.
    QLineEdit::focusInEvent(event);
    caretToStartIfBlank();
}

void DateEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    caretToStartIfBlank();
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier) {
        showCalendar();
        return;
    }
    // Arrow keys may have moved the caret in a blank field; the first digit still goes to the day.
    if (!event->text().isEmpty() && event->text().front().isDigit())
        caretToStartIfBlank();
    QLineEdit::keyPressEvent(event);
}

bool DateEdit::blank() const
{
    // Without the mask's blanks the input is "//" when nothing was typed.
    return QLineEdit::text() == QLatin1String("//");
}

void DateEdit::caretToStartIfBlank()
{
    if (blank())
        setCursorPosition(0);
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Switching windows or opening the calendar is not leaving the field, so a half-typed date
    // raises no error then.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (accepted())
        return;
    setFocus(Qt::OtherFocusReason);
}

bool DateEdit::focusNextPrevChild(bool next)
{
    // Returning true tells Qt the Tab was handled, which keeps the focus here after a refused
    // date.
    return accepted() ? QLineEdit::focusNextPrevChild(next) : true;
}

// A refused text stays in the field for correction, and date_ keeps its former value.
bool DateEdit::accepted()
{
    core::DateTime typed;
    if (!typedDate(typed)) {
        error(this, QStringLiteral("Data inválida"));
        return false;
    }
    date_ = typed;
    display(date_);
    return true;
}

// Leaves out untouched when it returns false.
bool DateEdit::typedDate(core::DateTime& out) const
{
    if (blank()) {
        out = emptyDate;
        return true;
    }
    const QString raw = QLineEdit::text();
    static const QRegularExpression complete(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    if (!complete.match(raw).hasMatch())
        return false;
    // The pattern only ensures that all the digits are there; 31/02/2024 passes it and is refused
    // by isValid().
    const QDate d = QDate::fromString(raw, kDisplayFormat);
    if (!d.isValid())
        return false;
    out = core::DateTime::fromDate(d);
    return true;
}

void DateEdit::display(core::DateTime date)
{
    QLineEdit::setText(date == emptyDate ? QString() : date.date().toString(kDisplayFormat));
}

}  // namespace widgets

#include "widgets/DateEdit.h"

#include <QDate>
#include <QKeyEvent>
#include <QRegularExpression>

namespace widgets {

namespace {
const QString kDisplayFormat = QStringLiteral("dd/MM/yyyy");
}

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent)
{
    // '0' digits are optional, so a partly typed date still leaves the control.
    setInputMask(QStringLiteral("00/00/0000; "));
    display(emptyDate);
}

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
    core::DateTime typed;
    if (typedDate(typed))
        date_ = typed;
    display(date_);
    QLineEdit::focusOutEvent(event);
}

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

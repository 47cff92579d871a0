/*
 * Edits one number as text, filtering key presses before QLineEdit sees them and painting a
 * formatted copy while unfocused. keyPressEvent turns a press into a character, keyPress runs it
 * through the filter steps, and what remains goes to QLineEdit; a step may rewrite the text itself
 * and clear the key when nothing is left to type. The focus events use entered_ to tell a real
 * entry or exit from a switch of window, and an exit is held back while the value is out of range.
 */
#include "NumEdit.h"

#include "core/Format.h"
#include "widgets/MessageBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <cmath>
#include <optional>

namespace {

constexpr double kLargestFixed = 1e18;  // beyond 18 integer digits the text is scientific
constexpr int kHorizontalMargin = 2;    // where QLineEdit itself starts its text

QChar decimalSeparator()
{
    return core::formatSettings().decimalSeparator;
}

QString formatted(double value, int decimals, bool grouped)
{
    if (std::fabs(value) >= kLargestFixed)
        return core::floatToStr(value);
    // Two decimals give the mask #,0.00 when grouped and 0.00 when not; zero decimals leave out
    // the point.
    QString mask = grouped ? QStringLiteral("#,0") : QStringLiteral("0");
    if (decimals > 0)
        mask += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return core::formatFloat(mask, value);
}

// The character a key press types, as the platform's character messages give it:
// Ctrl with a letter is its control code; keys that type nothing (Delete, arrows,
// Alt combinations) give none.
std::optional<QChar> typedCharacter(const QKeyEvent* event)
{
    const QString text = event->text();
    if (text.size() != 1 || event->key() == Qt::Key_Delete || text[0] == QChar(0x7f)
        || (event->modifiers() & (Qt::AltModifier | Qt::MetaModifier)))
        return std::nullopt;
    const QChar c = text[0];
    // Ctrl+C gives 'c' - 'a' + 1 = 3, one of the control codes isAllowed lets through.
    if ((event->modifiers() & Qt::ControlModifier) && c.toLatin1() >= 'a' && c.toLatin1() <= 'z')
        return QChar(c.toLatin1() - 'a' + 1);
    if ((event->modifiers() & Qt::ControlModifier) && c.toLatin1() >= 'A' && c.toLatin1() <= 'Z')
        return QChar(c.toLatin1() - 'A' + 1);
    return c;
}

bool isAllowed(QChar key)
{
    static const QString allowed = QStringLiteral("\x03\x08\x16\x18,-.0123456789");
    return allowed.contains(key);
}

}  // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Characters reach the control only as key presses, through the filter.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void TNumEdit::setDecimals(int decimals)
{
    // Read before the text is replaced, since the text is the only store of the number. Going to
    // fewer places therefore drops the extra digits for good.
    const double current = value();
    decimals_ = decimals;
    setText(formatted(current, decimals_, false));
    selectAllIfFocused();
    update();
}

void TNumEdit::setShowSeparator(bool show)
{
    if (show == showSeparator_)
        return;
    showSeparator_ = show;
    update();
}

double TNumEdit::value() const
{
    return text() == objectName() ? 0.0 : textToValue(text());
}

void TNumEdit::setValue(double value)
{
    setText(formatted(value, decimals_, false));
    selectAllIfFocused();
    update();
}

QString TNumEdit::shownText() const
{
    return formatted(value(), decimals_, showSeparator_);
}

double TNumEdit::textToValue(const QString& text)
{
    const QChar separator = decimalSeparator();
    // The leading zero makes empty text parse as 0. With a comma as separator, -1.234,50 collects
    // 01234,50 and gives -1234.5; a lone minus leaves just 0 and stays unsigned.
    QString digits = QStringLiteral("0");
    for (const QChar c : text) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || (c == separator && !digits.contains(separator)))
            digits += c;
    }
    const double number = core::strToFloat(digits);
    const bool negative = digits != QLatin1String("0") && text.startsWith(QLatin1Char('-'));
    return negative ? -number : number;
}

bool TNumEdit::event(QEvent* event)
{
    // The window's shortcuts come before the edit's own key sequences.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting this event would claim the key for the edit; ignored, it goes to a matching
        // shortcut first and otherwise arrives as a normal key press.
        event->ignore();
        return true;
    }
    return QLineEdit::event(event);
}

void TNumEdit::keyPressEvent(QKeyEvent* event)
{
    emit keyDown(event->key(), event->modifiers());
    const std::optional<QChar> typed = typedCharacter(event);
    if (!typed) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QChar key = *typed;
    keyPress(key);
    if (key.isNull()) {
        event->accept();
        return;
    }
    if (key == *typed) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // QLineEdit inserts the event's text, so a replaced character, such as a comma turned into a
    // point, needs an event of its own. The accepted state is copied back because Qt looks at the
    // original to decide whether the parent gets the key.
    QKeyEvent changed(event->type(), event->key(), event->modifiers(), QString(key), event->isAutoRepeat(),
                      event->count());
    QLineEdit::keyPressEvent(&changed);
    event->setAccepted(changed.isAccepted());
}

void TNumEdit::keyPress(QChar& key)
{
    // filterKey has to run first: it maps both comma and point to the decimal separator that the
    // later steps compare with. Once a step clears the key, the remaining ones do nothing.
    if (!key.isNull())
        filterKey(key);
    if (key == QLatin1Char('-'))
        toggleSign(key);
    if (!key.isNull() && key == decimalSeparator())
        enterDecimalSeparator(key);
    if (!key.isNull())
        limitDecimals(key);
}

void TNumEdit::filterKey(QChar& key)
{
    if (key == QLatin1Char(',') || key == QLatin1Char('.'))
        key = decimalSeparator();
    if (!isAllowed(key))
        return refuse(key);
    // Nothing may be typed in front of the minus sign.
    if (value() < 0 && selStart() == 0 && selLength() == 0 && key != QLatin1Char('-'))
        return refuse(key);
    if (key == decimalSeparator() && decimals_ == 0)
        refuse(key);
}

void TNumEdit::toggleSign(QChar& key)
{
    const int length = static_cast<int>(text().size());
    // Also true for empty text, where both lengths are 0 and the '-' is typed as the first
    // character.
    if (selLength() == length)
        return;  // the '-' replaces the whole text
    const int start = selStart();
    const double current = value();
    if (current > 0)
        setText(QLatin1Char('-') + text());
    else if (current < 0)
        setText(text().mid(1));
    // Keeps the caret by the same digit: in 12.5 with the caret at 2, the text grows from 4 to 5
    // characters and the caret goes to 3. A value of 0 leaves the text unchanged, yet the key is
    // still taken.
    setCaret(start + static_cast<int>(text().size()) - length);
    key = QChar();
}

void TNumEdit::enterDecimalSeparator(QChar& key)
{
    const int length = static_cast<int>(text().size());
    const int separatorAt = static_cast<int>(text().indexOf(decimalSeparator())) + 1;  // 1-based
    if (selLength() == length)
        return;  // the separator replaces the whole text
    const int start = selStart();
    if (separatorAt > 0) {
        setCaret(separatorAt);
        key = QChar();
    } else if (start + decimals_ < length) {
        // Keeps at most decimals_ digits after the caret: with two places, 12345 and the caret at
        // 1 become 123, and the separator then typed makes 1.23.
        setText(text().left(start + decimals_));
        setCaret(start);
    }
}

void TNumEdit::limitDecimals(QChar& key)
{
    const int length = static_cast<int>(text().size());
    const int separatorAt = static_cast<int>(text().indexOf(decimalSeparator())) + 1;  // 1-based
    const int start = selStart();
    // There is nothing to limit without a separator, with the caret in the integer part, with
    // decimals to spare, or when a selection will be replaced.
    if (separatorAt == 0 || start < separatorAt || length - separatorAt < decimals_ || selLength() > 0)
        return;
    // With two places, 1.25 and the caret at 2 first become 1.2, and typing 7 gives 1.72. At the
    // end of the text only Backspace, character 8, goes through.
    if (start < length) {
        // The new character pushes the last decimal out.
        setText(text().left(length - 1));
        setCaret(start);
    } else if (key != QChar(8)) {
        refuse(key);
    }
}

bool TNumEdit::checkRange()
{
    if (minValue_ == 0.0 && maxValue_ == 0.0)
        return true;
    const double current = value();
    if (current >= minValue_ && current <= maxValue_)
        return true;
    if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::outOfRange)))
        emit outOfRange();
    else
        widgets::beep();
    // Taking the focus back leaves entered_ true, so this return does not count as a new entry,
    // and exited() waits for a later exit with the value in range.
    selectAll();
    setFocus(Qt::OtherFocusReason);
    return false;
}

void TNumEdit::refuse(QChar& key)
{
    widgets::beep();
    key = QChar();
}

int TNumEdit::selStart() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

int TNumEdit::selLength() const
{
    return hasSelectedText() ? selectionLength() : 0;
}

void TNumEdit::setCaret(int position)
{
    deselect();
    setCursorPosition(position);
}

void TNumEdit::selectAllIfFocused()
{
    if (hasFocus())
        selectAll();
}

void TNumEdit::focusInEvent(QFocusEvent* event)
{
    // Coming back from another window or a menu is not entering the control.
    if (entered_) {
        QLineEdit::focusInEvent(event);
        return;
    }
    entered_ = true;
    focusedByMouse_ = event->reason() == Qt::MouseFocusReason;
    setText(formatted(value(), decimals_, false));
    QLineEdit::focusInEvent(event);
    emit entered();
    selectAll();
}

void TNumEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    update();
    // The focus has not moved to another control here, so the range is not checked and entered_
    // stays true.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (!checkRange())
        return;
    entered_ = false;
    emit exited();
}

void TNumEdit::mousePressEvent(QMouseEvent* event)
{
    // The base call puts the caret at the click and drops the selection made on entry, so the
    // selection has to be made again after it. The next click places the caret normally.
    QLineEdit::mousePressEvent(event);
    // The click that brings the focus selects the whole content, not a caret position.
    if (focusedByMouse_ && event->button() == Qt::LeftButton)
        selectAll();
    focusedByMouse_ = false;
}

void TNumEdit::hideEvent(QHideEvent* event)
{
    // A window shown again enters its focused control again.
    entered_ = false;
    QLineEdit::hideEvent(event);
}

void TNumEdit::paintEvent(QPaintEvent* event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    // Draws the formatted number without storing it, so painting puts no grouping marks into the
    // text that value() parses.
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);

    const QRect contents = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                               .marginsRemoved(textMargins())
                               .adjusted(kHorizontalMargin, 0, -kHorizontalMargin, 0);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.setPen(palette().color(group, QPalette::Text));
    painter.setClipRect(contents);
    painter.drawText(contents, static_cast<int>((alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter),
                     shownText());
}

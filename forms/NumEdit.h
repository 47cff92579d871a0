#pragma once

#include <QLineEdit>

class QChar;

// Single-line edit for one number. While focused it shows plain fixed-point text and
// filters typed characters: digits, one decimal separator, a leading minus and the
// clipboard keys, holding the decimal part at decimals() places. While not focused it
// paints the value formatted (thousands separators when showSeparator()). The number
// lives in the text: value() parses it, setValue() formats it. Separators are those of
// core::formatSettings(), read at each use. The alignment is the edit's own
// (right-aligned at creation).
//
// Window shortcuts take precedence over the edit's own key sequences (so a window's
// Ctrl+Z is not the edit's undo). Keys the edit refuses sound widgets::beep().
class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* parent = nullptr);

    int decimals() const { return decimals_; }
    // Re-formats the current value with the new number of places.
    void setDecimals(int decimals);

    // The range checked when the focus leaves; both 0 means no range.
    double minValue() const { return minValue_; }
    void setMinValue(double value) { minValue_ = value; }
    double maxValue() const { return maxValue_; }
    void setMaxValue(double value) { maxValue_ = value; }

    bool showSeparator() const { return showSeparator_; }
    void setShowSeparator(bool show);

    // 0 when the text equals the control's object name.
    double value() const;
    void setValue(double value);

    // What the control paints while it does not have the focus.
    QString shownText() const;

    // Parses text as the control reads it: digits and the first decimal separator are
    // kept, everything else skipped; negative when the text starts with '-'.
    static double textToValue(const QString& text);

signals:
    // The focus came into the control from another control of its window; the text is
    // already the fixed text of the value.
    void entered();
    // The focus left for another control of its window with the value in range.
    void exited();
    // The value was out of range when the focus tried to leave. Without a receiver
    // the control beeps instead.
    void outOfRange();
    // Every key press, before the control handles it.
    void keyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The typed-character filter; a null character is refused.
    void keyPress(QChar& key);
    void filterKey(QChar& key);
    void toggleSign(QChar& key);
    void enterDecimalSeparator(QChar& key);
    void limitDecimals(QChar& key);
    bool checkRange();
    void refuse(QChar& key);

    int selStart() const;
    int selLength() const;
    void setCaret(int position);
    void selectAllIfFocused();

    int decimals_ = 2;
    double minValue_ = 0.0;
    double maxValue_ = 0.0;
    bool showSeparator_ = true;
    bool entered_ = false;         // the focus came in and has not left for another control
    bool focusedByMouse_ = false;  // the click that brought the focus selects all
};

#pragma once

#include <QLineEdit>

namespace widgets {

// Integer edit for codes: digits with an optional leading '-', no decimals, display format
// "0", and the value 0 shown as the empty text. Text that would not be such an integer
// (letters, a '-' after digits, more than a 32-bit value) is refused while typing. The
// value is read from the text; leaving the control shows it normalised ("007" -> "7",
// "-" and "0" -> ""). text() is the shown text.
class CodeEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CodeEdit(QWidget* parent = nullptr);

    int value() const;
    void setValue(int value);

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace widgets

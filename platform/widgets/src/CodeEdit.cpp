#include "widgets/CodeEdit.h"

#include <QRegularExpression>
#include <QValidator>

namespace widgets {

namespace {

// "" and "-" stand for 0, so every state on the way to a number is acceptable.
class CodeValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override
    {
        static const QRegularExpression shape(QStringLiteral("^-?[0-9]*$"));
        if (!shape.match(input).hasMatch())
            return Invalid;
        if (input.isEmpty() || input == QLatin1String("-"))
            return Acceptable;
        bool ok = false;
        input.toInt(&ok);
        return ok ? Acceptable : Invalid;
    }
};

QString shown(int value)
{
    return value == 0 ? QString() : QString::number(value);
}

}  // namespace

CodeEdit::CodeEdit(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new CodeValidator(this));
}

int CodeEdit::value() const
{
    // The validator lets in only texts that convert, or "" and "-" which give 0.
    return text().toInt();
}

void CodeEdit::setValue(int value)
{
    setText(shown(value));
}

void CodeEdit::focusOutEvent(QFocusEvent* event)
{
    const QString normal = shown(value());
    if (text() != normal)
        setText(normal);
    QLineEdit::focusOutEvent(event);
}

}  // namespace widgets

/*
 * Lets a form see typed characters before the focused control does, and turns Enter into a step to
 * the next grid column or the next control.
 */
#include "EnterKey.h"

#include "widgets/DataGrid.h"
#include "widgets/KeyPreview.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace forms {

namespace {

constexpr QChar kEnter(13);

bool isMemo(const QWidget* w)
{
    return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

}  // namespace

void installKeyPreview(QWidget* window, std::function<void(QChar& key)> formKeyPress)
{
    new widgets::KeyPreview(window, [formKeyPress = std::move(formKeyPress)](QWidget*, QKeyEvent* e) {
        // Keys that type nothing, such as the arrows, pass straight to the control.
        if (e->text().size() != 1)
            return false;
        QChar key = e->text().front();
        formKeyPress(key);
        return key.isNull();
    });
}

void handleEnter(QWidget* focused, QChar& key, bool memoTakesEnter, const std::function<void()>& nextControl)
{
    if (key != kEnter)
        return;
    if (auto* grid = qobject_cast<widgets::DataGrid*>(focused)) {
        const int column = grid->selectedIndex();
        // With three fields the selection goes 0, 1, 2, 0; a grid without fields gets 0.
        grid->setSelectedIndex(column < grid->fieldCount() - 1 ? column + 1 : 0);
        return;
    }
    if (memoTakesEnter && isMemo(focused))
        return;
    key = QChar();
    nextControl();
}

}  // namespace forms

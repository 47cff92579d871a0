#pragma once

#include <QChar>
#include <functional>

class QWidget;

namespace forms {

// The key preview of a base window: formKeyPress receives every character typed in the
// window before the focused control sees it; clearing it (a null QChar) takes the key
// from the control.
void installKeyPreview(QWidget* window, std::function<void(QChar& key)> formKeyPress);

// Enter (character 13) as the base windows treat it, for the window's focused control:
// - a data grid moves its selected column to the next one, from the last to the first,
//   and still receives the Enter;
// - a memo receives it (a new line) when memoTakesEnter;
// - any other control never sees it: the key is cleared and nextControl, the window's
//   request for the next control in tab order, runs.
// Other characters are left alone.
void handleEnter(QWidget* focused, QChar& key, bool memoTakesEnter, const std::function<void()>& nextControl);

}  // namespace forms

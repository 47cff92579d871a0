#pragma once

#include <functional>

class QWidget;

namespace forms {

// Exit handling of a control, as the module's windows validate fields.
//
// handler runs when control loses the focus to another control of its window or to none,
// after the control itself has handled the loss; not when another window (a message
// box, a dialog) or a menu takes the focus. It runs through the application's guard.
// When it fails - a quiet abort after telling the user, or any other error, which the
// guard hands on - the focus goes back to control and the action that moved the focus
// goes no further. Exit handlers do not nest: focus changes made while one runs (its
// message box, its return of the focus) run no other exit handler.
void onExit(QWidget* control, std::function<void()> handler);

// Takes the focus from the window's focused control, leaving no control focused, so the
// control's exit handler runs. False when that handler failed or the control took the
// focus back: the focus is then back on the control.
bool leaveActiveControl(QWidget* window);

}  // namespace forms

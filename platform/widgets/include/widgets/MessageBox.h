#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace widgets {

// Standard message boxes with fixed titles: errors "Erro", warnings "Atenção",
// information "Informação", confirmations "Confirmação".
enum class MessageKind { Error, Warning, Information, Confirmation };

QString messageTitle(MessageKind kind);

// When set, every box goes to the hook instead of being shown: it receives the kind, the
// title and the text and returns the button the user would have pressed. Tests observe
// and answer messages through it. An empty hook restores the real boxes.
using MessageHook =
    std::function<QMessageBox::StandardButton(MessageKind, const QString& title, const QString& text)>;
void setMessageHook(MessageHook hook);

// One OK button each; they return when the user closes the box. An error's details (a
// server's own words, say) stay behind the box's details button.
void error(QWidget* parent, const QString& text, const QString& details = {});
void warning(QWidget* parent, const QString& text);
void information(QWidget* parent, const QString& text);

// Yes and No buttons, No the default; true when the user answers Yes.
bool confirm(QWidget* parent, const QString& text);

// The system's default beep. A hook, when set, is called instead (for tests).
void beep();
void setBeepHook(std::function<void()> hook);

// Qt's own texts (box buttons, print and file dialogs, edit menus) in Brazilian
// Portuguese, for the running application; once per application, later calls do nothing.
// Debian ships no Qt 6 catalogue: Qt 5's qtbase catalogue serves the same dialogs, and a
// few texts of our own fill what Qt 6 asks under new names. The default locale becomes
// Brazilian Portuguese (month names, file kinds). False when no catalogue is found (the
// texts stay in English).
bool installQtTranslations();

// Plain text on the system clipboard.
void setClipboardText(const QString& text);
QString clipboardText();

}  // namespace widgets

/*
 * Gives the program its message boxes, beep, clipboard access and Brazilian Portuguese texts for
 * Qt. The four box functions all go through show(), where a hook, if set, answers in place of a
 * dialog; beep() has a hook of its own. Both hooks are shared by the whole process and last until
 * replaced.
 */
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace widgets {

namespace {

// A static inside the function exists from its first use, whatever the order of initialisation
// across files; the reference lets the setter assign to it.
MessageHook& messageHook()
{
    static MessageHook hook;
    return hook;
}

std::function<void()>& beepHook()
{
    static std::function<void()> hook;
    return hook;
}

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton show(QWidget* parent, MessageKind kind, const QString& text,
                                 QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton defaultButton, const QString& details = {})
{
    const QString title = messageTitle(kind);
    // The hook's result counts as the button pressed. It is not given the details, the buttons
    // offered or the default.
    if (messageHook())
        return messageHook()(kind, title, text);
    QMessageBox box(iconOf(kind), title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    box.setDetailedText(details);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

QString messageTitle(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error:
        return QStringLiteral("Erro");
    case MessageKind::Warning:
        return QStringLiteral("Atenção");
    case MessageKind::Information:
        return QStringLiteral("Informação");
    case MessageKind::Confirmation:
        return QStringLiteral("Confirmação");
    }
    return {};
}

// An empty hook brings the real dialogs back.
void setMessageHook(MessageHook hook)
{
    messageHook() = std::move(hook);
}

void error(QWidget* parent, const QString& text, const QString& details)
{
    show(parent, MessageKind::Error, text, QMessageBox::Ok, QMessageBox::Ok, details);
}

void warning(QWidget* parent, const QString& text)
{
    show(parent, MessageKind::Warning, text, QMessageBox::Ok, QMessageBox::Ok);
}

void information(QWidget* parent, const QString& text)
{
    show(parent, MessageKind::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

// "No" is the default button, so a hasty Enter declines; any result but Yes counts as a refusal.
bool confirm(QWidget* parent, const QString& text)
{
    return show(parent, MessageKind::Confirmation, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void beep()
{
    if (beepHook())
        beepHook()();
    else
        QApplication::beep();
}

void setBeepHook(std::function<void()> hook)
{
    beepHook() = std::move(hook);
}

// What Qt 6 asks under contexts Qt 5's catalogue does not know.
class OwnCatalogue : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* source, const char*, int) const override
    {
        static const QHash<QByteArray, QString> texts{
            {"QAbstractFileIconProvider|Folder", QStringLiteral("Pasta")},
            {"QAbstractFileIconProvider|Drive", QStringLiteral("Unidade")},
            {"QAbstractFileIconProvider|File", QStringLiteral("Arquivo")},
        };
        // A text not in the table gives a null string, which makes Qt ask the next translator.
        return texts.value(QByteArray(context) + '|' + source);
    }
    // With no file loaded the base class would report itself empty, and installTranslator would
    // then return false and announce no language change.
    bool isEmpty() const override { return false; }
};

bool installQtTranslations()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    // The name also marks the installed translator, so a second call finds it and returns true
    // without installing again.
    const QString name = QStringLiteral("qtbase_pt_BR");
    if (application->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly))
        return true;
    // Month and weekday names, sizes and file kinds of Qt's dialogs and calendars follow
    // the default locale.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Qt asks the latest installed translator first, so this one answers only what the catalogue
    // loaded below leaves untranslated.
    QCoreApplication::installTranslator(new OwnCatalogue(application));
    auto* translator = new QTranslator(application);
    translator->setObjectName(name);
    for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                  QStringLiteral("/usr/share/qt5/translations")}) {
        if (translator->load(name, folder))
            return QCoreApplication::installTranslator(translator);
    }
    // False means only that no catalogue file was loaded: the default locale and OwnCatalogue
    // remain in force.
    delete translator;
    return false;
}

void setClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

}  // namespace widgets

/*
 * Looks up an application's settings, first in environment variables and then in an INI file, with
 * the caller's fallback last. Both the variable names and the file's place derive from the
 * application name.
 */
#include "core/Settings.h"

#include <QDir>
#include <QSettings>
#include <QStringList>

namespace core {

namespace {

// "orvek", "mat/pg host" -> "ORVEK_MAT_PG_HOST": letters upper-cased, anything
// outside A-Z, 0-9 and '_' written as '_'.
QString environmentName(const QString& application, const QString& key)
{
    QString name = application + QLatin1Char('_') + key;
    for (QChar& c : name) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
        else if (!(c >= QLatin1Char('A') && c <= QLatin1Char('Z')) && !c.isDigit())
            c = QLatin1Char('_');
    }
    return name;
}

}  // namespace

Settings::Settings(QString application) : application_(std::move(application)) {}

QString Settings::filePath() const
{
    // This variable names the whole file path; when empty it counts as unset and the path is built
    // under the user's configuration folder.
    const QString configured = qEnvironmentVariable(
        environmentName(application_, QStringLiteral("CONFIG")).toLocal8Bit().constData());
    if (!configured.isEmpty())
        return configured;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QLatin1Char('/') + application_ + QLatin1Char('/') + application_ + QStringLiteral(".conf");
}

QString Settings::value(const QString& key, const QString& fallback) const
{
    const QByteArray variable = environmentName(application_, key).toLocal8Bit();
    // A variable that is set but empty still wins and gives an empty string, not the file's value
    // or the fallback.
    if (qEnvironmentVariableIsSet(variable.constData()))
        return qEnvironmentVariable(variable.constData());
    // The file is asked for the key as the caller wrote it, where QSettings takes '/' as a group
    // separator; only the variable name is rewritten.
    const QSettings file(filePath(), QSettings::IniFormat);
    const QVariant value = file.value(key);
    if (!value.isValid())
        return fallback;
    // An unquoted value with commas reads back as a list; the text is what was written.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

}  // namespace core

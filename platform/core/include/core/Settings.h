#pragma once

#include <QString>

namespace core {

// Configuration values of an application, never built into the code. Read from the INI
// file named by the environment variable <APP>_CONFIG, else
// $XDG_CONFIG_HOME/<app>/<app>.conf (~/.config when unset). An environment variable
// <APP>_<SECTION>_<KEY> (upper-cased, '/' and blanks as '_') overrides the file.
class Settings {
public:
    explicit Settings(QString application);
    QString value(const QString& key, const QString& fallback = {}) const;  // "section/key"
    QString filePath() const;

private:
    QString application_;
};

}  // namespace core

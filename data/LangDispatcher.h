#pragma once

#include <QString>

// The module's user-interface language: 1 "Portuguese", 2 "Spanish", 3 "English".
class LangDispatcher {
public:
    int activeLanguage() const { return numero_; }
    const QString& languageName() const { return nome_; }

    // Sets the number and its name. A number outside 1-3 names no language this module
    // knows, so the current language stays.
    void setActiveLanguage(int numero);

private:
    int numero_ = 1;
    QString nome_ = QStringLiteral("Portuguese");
};

#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

// Translations of the grid and editor suite's built-in texts. The file is INI-like: a
// "[language]" line opens each language, in the file's order; each following line is
// "identifier=text"; blank lines and lines starting with ';' or '#' are ignored.
class SuiteLocalizer {
public:
    // Replaces the languages with the file's; raises core::Error when the file cannot be
    // read or a line is neither a section, an entry, a comment nor blank.
    void loadFromFile(const QString& caminho);

    QStringList languages() const;
    // Index counted from 0; an index beyond the last language selects the last one.
    void setLanguageIndex(int indice);
    int languageIndex() const { return indice_; }  // -1 with no language

    void activate() { ativo_ = true; }
    bool active() const { return ativo_; }

    // The identifier's text in the selected language once active, else the built-in text.
    QString text(const QString& identificador, const QString& padrao) const;

private:
    struct Idioma {
        QString nome;
        QHash<QString, QString> textos;
    };
    std::vector<Idioma> idiomas_;
    int indice_ = -1;
    bool ativo_ = false;
};

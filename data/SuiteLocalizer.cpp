/*
 * Parses a translation file into an ordered list of languages and answers text lookups from the
 * selected one. Loading replaces the list and selects its first language; lookups return the
 * caller's default until activate() has been called.
 */
#include "SuiteLocalizer.h"

#include "core/Errors.h"

#include <QFile>
#include <QTextStream>
#include <algorithm>

void SuiteLocalizer::loadFromFile(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        throw core::Error(QStringLiteral("Não foi possível ler o arquivo de tradução %1.").arg(caminho));
    // Sections are gathered in a local list, so an exception part-way leaves the current languages
    // and index unchanged.
    std::vector<Idioma> lidos;
    QTextStream entrada(&arquivo);
    for (int numero = 1; !entrada.atEnd(); ++numero) {
        const QString linha = entrada.readLine().trimmed();
        if (linha.isEmpty() || linha.startsWith(QLatin1Char(';')) || linha.startsWith(QLatin1Char('#')))
            continue;
        if (linha.startsWith(QLatin1Char('[')) && linha.endsWith(QLatin1Char(']'))) {
            lidos.push_back({linha.mid(1, linha.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        // Position 0 means an empty identifier, and an entry before the first section has no
        // language to go into.
        if (igual <= 0 || lidos.empty())
            throw core::Error(
                QStringLiteral("Arquivo de tradução %1 inválido na linha %2.").arg(caminho).arg(numero));
        // Only the first '=' splits, so "a=b=c" stores "b=c" under "a"; a repeated identifier
        // keeps its last text.
        lidos.back().textos.insert(linha.left(igual).trimmed(), linha.mid(igual + 1).trimmed());
    }
    idiomas_ = std::move(lidos);
    indice_ = idiomas_.empty() ? -1 : 0;
}

QStringList SuiteLocalizer::languages() const
{
    QStringList nomes;
    for (const Idioma& idioma : idiomas_)
        nomes << idioma.nome;
    return nomes;
}

void SuiteLocalizer::setLanguageIndex(int indice)
{
    // With no languages the upper bound below would be -1, under the lower bound, which std::clamp
    // does not allow.
    if (idiomas_.empty())
        return;
    indice_ = std::clamp(indice, 0, static_cast<int>(idiomas_.size()) - 1);
}

QString SuiteLocalizer::text(const QString& identificador, const QString& padrao) const
{
    if (!ativo_ || indice_ < 0)
        return padrao;
    return idiomas_[static_cast<size_t>(indice_)].textos.value(identificador, padrao);
}

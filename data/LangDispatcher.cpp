/*
 * Keeps the active number and name in step by reading the name from a table indexed from zero.
 */
#include "LangDispatcher.h"

#include <array>

void LangDispatcher::setActiveLanguage(int numero)
{
    static const std::array<const char*, 3> nomes = {"Portuguese", "Spanish", "English"};
    if (numero < 1 || numero > static_cast<int>(nomes.size()))
        return;
    numero_ = numero;
    nome_ = QString::fromLatin1(nomes[static_cast<size_t>(numero - 1)]);
}

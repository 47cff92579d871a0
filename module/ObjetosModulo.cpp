/*
 * Creates and frees the module-wide objects by walking one table, whose entries hide each object's
 * type behind three functions. Both directions use the same order. The global variables are the
 * only record of what is alive, so criaObjetos can be called again to add what is still null.
 */
#include "ObjetosModulo.h"

#include "Eventos.h"
#include "JanelaAplicacao.h"

#include "C_PesquisaGlobal.h"
#include "C_PesquisaGlobal2.h"
#include "C_PesquisaGlobal5.h"
#include "C_PesquisaGlobal5Report.h"
#include "U_Datamodule_Library.h"
#include "U_Erro.h"
#include "core/Application.h"

#include <QObject>
#include <functional>
#include <utility>
#include <vector>

namespace modulo {

namespace {

struct ObjetoModulo {
    QString nome;
    bool janela;                      // needs a widget application
    std::function<QObject*()> cria;   // creates it and sets the variable
    std::function<QObject*()> solta;  // clears the variable, gives the object back
    std::function<bool()> vivo;
};

// The functions capture the variable by reference, so it must outlive the table, as a module-wide
// variable does.
template <class T>
ObjetoModulo objeto(const char* nome, T*& variavel, bool janela)
{
    return {QString::fromLatin1(nome), janela, [&variavel] { return variavel = new T(); },
            [&variavel] { return std::exchange(variavel, nullptr); },
            [&variavel] { return variavel != nullptr; }};
}

// Creation order. The lookup dialogs and the error window come before the data module.
const std::vector<ObjetoModulo>& objetosModulo()
{
    static const std::vector<ObjetoModulo> tabela = {
        objeto("F_PesquisaGlobal", F_PesquisaGlobal, true),
        objeto("F_PesquisaGlobal2", F_PesquisaGlobal2, true),
        objeto("F_PesquisaGlobal5", F_PesquisaGlobal5, true),
        objeto("F_PesquisaGlobal5Report", F_PesquisaGlobal5Report, true),
        objeto("F_Erro", F_Erro, true),
        objeto("DataModule_Library", DataModule_Library, false),
    };
    return tabela;
}

}  // namespace

void criaObjetos()
{
    const bool comJanelas = aplicacaoComJanelas();
    for (const ObjetoModulo& o : objetosModulo()) {
        // Without a QApplication the first call creates just DataModule_Library; a later call with
        // one skips it and creates the five windows.
        if (o.vivo() || (o.janela && !comJanelas))
            continue;
        QObject* criado = o.cria();
        core::Application::instance().own(criado);
        registraEvento(QStringLiteral("cria:") + o.nome);
        // The name is copied into the handler, which runs when the object is destroyed, long after
        // this loop.
        QObject::connect(criado, &QObject::destroyed,
                         [nome = o.nome] { registraEvento(QStringLiteral("destroi:") + nome); });
    }
}

void liberaObjetos()
{
    for (const ObjetoModulo& o : objetosModulo()) {
        // Objects that were never created give null here and are passed over, so a second call
        // frees nothing.
        if (QObject* solto = o.solta())
            core::Application::instance().release(solto);
    }
}

}  // namespace modulo

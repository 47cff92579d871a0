#pragma once

#include "ModuloTeste.h"

#include "Ciclo.h"

#include <QApplication>
#include <memory>

// The module loaded (start-up block run) into a host that runs a QApplication.
class ModuloCarregado : public BancoHospedeiro {
protected:
    void SetUp() override
    {
        BancoHospedeiro::SetUp();
        static int argc = 1;
        static char nome[] = "host";
        static char* argv[] = {nome, nullptr};
        aplicacao = std::make_unique<QApplication>(argc, argv);
        modulo::inicia();
    }
    void TearDown() override
    {
        modulo::encerra();
        conexao.reset();
        aplicacao.reset();
    }

    std::unique_ptr<QApplication> aplicacao;
};

#pragma once

#include "BancoEstoque.h"
#include "U_Erro.h"

#include <QStringList>

// A stock database on either backend with the data module on it, and the error window installed as the
// application's handler of unhandled errors, with the platform's error box behind it. Boxes are not shown:
// their texts are collected.
class BancoErros : public BancoEstoque {
protected:
    BancoErros();

    void SetUp() override;
    void TearDown() override;

    // The first column of the first row of a query on "Data_Base", as an integer.
    static int conta(const QString& sql);
    // Raises an error inside a window handler, as the module's windows do.
    static void erroNoEvento(const QString& texto);
    // Two movements that the server records as accounting inconsistencies: an exit that
    // leaves the balance negative (03/01/2024) and an entry without unit value (05/01/2024).
    void movimentosInconsistentes();

    QStringList caixas;  // texts of the platform's error boxes, in order
};

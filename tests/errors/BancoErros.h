#pragma once

#include "PgTestDatabase.h"
#include "U_Datamodule_Library.h"
#include "U_Erro.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable texts in assertion messages.
inline void PrintTo(const QString& texto, std::ostream* os)
{
    *os << '"' << texto.toStdString() << '"';
}

// A stock database on the backend the test is given ("sqlite" or "postgresql"), the data
// module on it as in production, and the error window installed as the application's
// handler of unhandled errors, with the platform's error box behind it. Boxes are not
// shown: their texts are collected.
class BancoErros : public ::testing::TestWithParam<const char*> {
protected:
    static constexpr const char* SenhaPapel = "PAPELDOSERROS0123456789ABCDEFG";

    void SetUp() override;
    void TearDown() override;

    // Runs a statement as the owner of the data (on its own connection).
    void carga(const QString& sql);
    // The first column of the first row of a query on "Data_Base", as an integer.
    static int conta(const QString& sql);
    // Raises an error inside a window handler, as the module's windows do.
    static void erroNoEvento(const QString& texto);
    // Two movements that the server records as accounting inconsistencies: an exit that
    // leaves the balance negative (03/01/2024) and an entry without unit value (05/01/2024).
    void movimentosInconsistentes();

    QTemporaryDir pasta;
    QStringList caixas;  // texts of the platform's error boxes, in order

private:
    QString alvo;
    std::unique_ptr<orvek::pgtest::PgTestDatabase> pg;
    std::unique_ptr<TDataModule_Library> dataModule;
};

// Both backends; PostgreSQL runs only with a test cluster (ORVEK_TEST_PG).
#define ORVEK_NOS_DOIS_BANCOS(Suite) \
    INSTANTIATE_TEST_SUITE_P(Bancos, Suite, ::testing::Values("sqlite", "postgresql"), \
                             [](const auto& info) { return std::string(info.param); })

#pragma once

#include "U_Datamodule_Library.h"
#include "core/Variant.h"
#include "dbe/Database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A fresh SQLite stock database per test. The data module reaches it through its own
// connection, configured by the settings as in production.
class BancoTeste : public ::testing::Test {
protected:
    static constexpr const char* SenhaPapel = "PAPELDETESTE0123456789ABCDEFG";

    void SetUp() override;

    // Runs a statement on "Data_Base" with its parameters bound in order of appearance.
    void executa(const QString& sql, const std::vector<core::Variant>& valores = {});
    // The first column of the first row of a query on "Data_Base".
    core::Variant valor(const QString& sql);
    void insereEmpresa(int codigo, const QString& razaoSocial, const QByteArray& logotipo = {});

    // A second connection of the engine's default session, as a host would hold it.
    std::unique_ptr<dbe::Database> abreConexaoHospedeira();

    QTemporaryDir pasta;
    QString arquivo;
    std::unique_ptr<TDataModule_Library> dataModule;
};

#pragma once

#include "PgTestDatabase.h"
#include "U_Datamodule_Library.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <span>

#include "QtPrinting.h"

// A stock database on the backend the test is given ("sqlite" or "postgresql") holding the
// fixture's catalogue, and the data module on it as in production: "Data_Base" configured
// by the settings, with the fixture's role password. Derived fixtures return from their
// SetUp when this one skipped or failed.
class BancoEstoque : public ::testing::TestWithParam<const char*> {
protected:
    BancoEstoque(const char* senhaPapel, std::span<const char* const> cadastro)
        : senhaPapel(senhaPapel), cadastro(cadastro)
    {}

    void SetUp() override;
    void TearDown() override;

    // Runs statements as the owner of the data, on a connection of their own: the
    // module's role only reads.
    void carga(std::span<const char* const> sqls);
    void carga(const QString& sql);

    QTemporaryDir pasta;

private:
    const char* senhaPapel;
    std::span<const char* const> cadastro;
    QString alvo;
    std::unique_ptr<orvek::pgtest::PgTestDatabase> pg;
    std::unique_ptr<TDataModule_Library> dataModule;
};

// Both backends; PostgreSQL runs only with a test cluster (ORVEK_TEST_PG).
#define ORVEK_NOS_DOIS_BANCOS(Suite)                                                                         \
    INSTANTIATE_TEST_SUITE_P(Bancos, Suite, ::testing::Values("sqlite", "postgresql"),                       \
                             [](const auto& info) { return std::string(info.param); })

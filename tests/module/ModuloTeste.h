/*
 * Gives each test its own SQLite file in a temporary directory, points the environment variables
 * at it, then opens the host's connection through alvo. A fixture that loads the module calls this
 * SetUp first, because the file has to exist by then.
 */
#pragma once

#include "ConexaoHospedeira.h"

#include "core/Settings.h"
#include "dbe/Query.h"
#include "server_sqlite/SqliteServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A fresh SQLite stock database and the host's connection to it, with the settings the
// module reads pointing at it.
class BancoHospedeiro : public ::testing::Test {
protected:
    // Creates the database and fills the environment variable, so the two agree.
    static constexpr const char* SenhaPapel = "PAPELDETESTE0123456789ABCDEFG";

    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        const QString arquivo = pasta.filePath(QStringLiteral("estoque.db"));
        orvek::server::registerSqliteServer();
        orvek::server::createSqliteDatabase(arquivo, QString::fromLatin1(SenhaPapel));
        qputenv("ORVEK_CONFIG", pasta.filePath(QStringLiteral("ausente.conf")).toUtf8());
        qputenv("ORVEK_DATABASE_SERVER", "sqlite:" + arquivo.toUtf8());
        qputenv("ORVEK_DATABASE_ROLE_PASSWORD", SenhaPapel);
        alvo = QStringLiteral("sqlite:") + arquivo;
        conexao = std::make_unique<host::ConexaoHospedeira>(alvo, config);
    }

    // Hand-over rows still in the connection's orvek.orvek_session.
    static int linhasDeixadas(host::ConexaoHospedeira& conexao)
    {
        // Runs on the connection passed in, since hand-over rows are visible only to the
        // connection that wrote them.
        dbe::Query q(conexao.database().session(), conexao.database().databaseName());
        q.setText(QStringLiteral("select count(*) from orvek.orvek_session"));
        q.open();
        return q.field(0).asInteger();
    }

    // Declared before conexao: members are destroyed in reverse order, so the connection closes
    // before its directory goes.
    QTemporaryDir pasta;
    QString alvo;
    const core::Settings config{QStringLiteral("orvek")};
    std::unique_ptr<host::ConexaoHospedeira> conexao;
};

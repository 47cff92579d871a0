/*
 * Checks how an SQL function turns raw error texts into Portuguese messages for the user, first
 * with texts written by hand and then with the error of a real duplicate insert.
 */
#include "SqliteTestDb.h"

#include <gtest/gtest.h>

namespace {

const char* const kMensagem = "select orvek__pkg_erro__mensagem_erro(?1) mensagem";

TEST(ErrorMessage, KnownPatternsAndDefault)
{
    ServerFile file;
    Db db(file.path());
    // The foreign key text has a prefix and mixed capitals, so matching must look inside the text
    // and ignore case there. An unknown error gets a general sentence followed by its own first
    // line only: "at page 12" is dropped. Null stays null.
    struct Case {
        QVariant raw;
        QVariant shown;
    } cases[] = {
        {"UNIQUE constraint failed: orvek_fis__empresa.codigo_empresa",
         "Registro já cadastrado: a informação não pode ser duplicada."},
        {"Erro 19: foreign key CONSTRAINT failed",
         "Operação não permitida: o registro está relacionado a outras informações."},
        {"invalid number: '1,2,3'", "Número inválido."},
        {"role not enabled: invalid password for role 'ORVEK_USER'",
         "Não foi possível habilitar a função de acesso do sistema."},
        {"disk I/O error\nat page 12", "Ocorreu um erro no banco de dados.\ndisk I/O error"},
        {QVariant(), QVariant()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db.value(kMensagem, {c.raw}), c.shown) << c.raw.toString().toStdString();

    // A real failure of the server, translated.
    db.exec("INSERT INTO orvek_fis__empresa (codigo_empresa, razao_social) VALUES (1, 'Alfa')");
    // Repeats company code 1 from the row above, so the text comes from the constraint itself.
    const std::string raw =
        db.error("INSERT INTO orvek_fis__empresa (codigo_empresa, razao_social) VALUES (1, 'B')");
    EXPECT_EQ(db.value(kMensagem, {QString::fromStdString(raw)}).toString(),
              "Registro já cadastrado: a informação não pode ser duplicada.");
}

}  // namespace

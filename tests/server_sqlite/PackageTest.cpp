#include "SqliteTestDb.h"

#include <gtest/gtest.h>

namespace {

const char* const kMensagem = "select orvek__pkg_erro__mensagem_erro(?1) mensagem";

TEST(ErrorMessage, KnownPatternsAndDefault)
{
    ServerFile file;
    Db db(file.path());
    struct Case {
        QVariant raw;
        QVariant shown;
    } cases[] = {
        {"UNIQUE constraint failed: orvek_fis__empresa.codigo_empresa",
         "Registro já cadastrado: a informação não pode ser duplicada."},
        {"Erro 19: foreign key CONSTRAINT failed", "Operação não permitida: o registro está relacionado a outras informações."},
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
    const std::string raw = db.error("INSERT INTO orvek_fis__empresa (codigo_empresa, razao_social) VALUES (1, 'B')");
    EXPECT_EQ(db.value(kMensagem, {QString::fromStdString(raw)}).toString(),
              "Registro já cadastrado: a informação não pode ser duplicada.");
}

TEST(Inconsistencies, RecordedForTheCurrentCompanyThenCleared)
{
    ServerFile file;
    Db db(file.path());
    db.exec("INSERT INTO orvek_fis__empresa (codigo_empresa, razao_social) VALUES (1, 'Alfa'), (2, 'Beta')");
    db.exec("INSERT INTO orvek_mat__unidade_medida VALUES ('UN', 'Unidade')");
    db.exec("INSERT INTO orvek_mat__familia VALUES (1, 'F')");
    db.exec("INSERT INTO orvek_mat__grupo VALUES (1, 1, 'G')");
    db.exec("INSERT INTO orvek_mat__material (codigo_material, nome, codigo_unidade_medida, codigo_familia,"
            " codigo_grupo) VALUES (10, 'M', 'UN', 1, 1)");
    db.exec("INSERT INTO orvek_mat__almoxarifado (codigo_almoxarifado, codigo_empresa, nome, descricao)"
            " VALUES (1, 1, 'A', 'A'), (2, 2, 'B', 'B')");
    // Company 1: an entry without value, then an exit beyond the stock. Company 2: fine.
    db.exec("INSERT INTO orvek_mat__conta_corrente_estoque (sequencial_material, codigo_empresa, codigo_material,"
            " codigo_almoxarifado, data_saldo, documento, operacao, especie, quantidade, valor_unitario) VALUES"
            " (1, 1, 10, 1, '2024-01-02', 'N1', 'E', 'AJE', 5, NULL),"
            " (2, 1, 10, 1, '2024-01-03', 'R1', 'S', 'REQ', 8, 1),"
            " (3, 2, 10, 2, '2024-01-02', 'N2', 'E', 'NFE', 5, 3)");
    const char* const count = "SELECT count(*) FROM orvek_fis__inconsistencia_contabilizacao";

    db.exec("SELECT orvek__pkg_orvek__set_empresa(2)");
    db.exec("SELECT orvek_fis__pkg_inconsistencia_contabil__grava_inconsistencia()");
    EXPECT_EQ(db.value(count).toInt(), 0);

    db.exec("SELECT orvek__pkg_orvek__set_empresa(1)");
    db.exec("SELECT orvek_fis__pkg_inconsistencia_contabil__grava_inconsistencia()");
    db.exec("SELECT orvek_fis__pkg_inconsistencia_contabil__grava_inconsistencia()");
    EXPECT_EQ(db.value(count).toInt(), 2) << "recording again replaces, not adds";
    EXPECT_EQ(db.value("SELECT descricao_erro FROM orvek_fis__inconsistencia_contabilizacao WHERE chave = 2")
                  .toString(),
              "Saldo negativo do material 10 no almoxarifado 1 após o movimento: -3,00.");
    EXPECT_EQ(db.value("SELECT data FROM orvek_fis__inconsistencia_contabilizacao WHERE chave = 1").toString(),
              "2024-01-02");

    db.exec("SELECT orvek_fis__pkg_inconsistencia_contabil__zera_inconsistencia()");
    EXPECT_EQ(db.value(count).toInt(), 0);
}

}  // namespace

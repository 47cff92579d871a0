/*
 * Generates demonstration databases from a seed and checks two promises: the same seed gives the
 * same content, and one database contains each kind of data the queries look for. A helper class
 * creates the file, lets the model write into it and reopens it read-only. The tests then see it
 * only through single counts or through a hash of its content. Each helper owns a temporary
 * directory, so databases of different seeds never meet.
 */
#include "Model.h"
#include "SqliteWriter.h"

#include "server_sqlite/SqliteServer.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

namespace {

constexpr qint64 kMovements = 3000;

// The directory is declared before the path made from it, and members are destroyed after the
// destructor body, so the connection is closed before the directory is removed.
class DemoDatabase {
public:
    DemoDatabase(std::uint64_t seed, qint64 movements = kMovements)
        : path_(dir_.filePath(QStringLiteral("demo.db")))
    {
        // The file has to be created before the writer is given its path, and the model must
        // finish before the checks read it.
        orvek::server::registerSqliteServer();
        orvek::server::createSqliteDatabase(path_, QStringLiteral("SENHA-DE-TESTE"));
        orvek::demo::SqliteWriter writer(path_);
        orvek::demo::Model({seed, movements}).write(writer);
        sqlite3_open_v2(path_.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
    }
    ~DemoDatabase() { sqlite3_close(db_); }

    // Returns the first column of the first row. An SQL error or an empty result gives -1, which
    // fails both the exact and the greater-than-zero checks below.
    qint64 count(const char* sql) const
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
            return -1;
        }
        const qint64 n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
        sqlite3_finalize(s);
        return n;
    }

    // Every row of every table except the role's (its salt is random by design).
    QByteArray contentHash() const
    {
        // Tables go by name and rows by rowid, so the digest does not hang on the order in which
        // SQLite happens to return them.
        QCryptographicHash hash(QCryptographicHash::Sha256);
        sqlite3_stmt* tables = nullptr;
        sqlite3_prepare_v2(db_,
                           "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'orvek__papel'"
                           " ORDER BY name",
                           -1, &tables, nullptr);
        while (sqlite3_step(tables) == SQLITE_ROW) {
            // The name is copied because SQLite's pointer lasts only until the next step or
            // finalize.
            const QByteArray name = reinterpret_cast<const char*>(sqlite3_column_text(tables, 0));
            // Hashing the name lets even an empty table count.
            hash.addData(name);
            sqlite3_stmt* rows = nullptr;
            sqlite3_prepare_v2(db_, ("SELECT * FROM " + name + " ORDER BY rowid").constData(), -1, &rows,
                               nullptr);
            while (sqlite3_step(rows) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(rows); ++c) {
                    // The type tells integer 1 from text '1', and NULL from an empty string, whose
                    // bytes are alike. It is read before the blob call, since a conversion there
                    // leaves the type undefined.
                    hash.addData(QByteArray::number(sqlite3_column_type(rows, c)));
                    hash.addData(QByteArray(static_cast<const char*>(sqlite3_column_blob(rows, c)),
                                            sqlite3_column_bytes(rows, c)));
                }
            sqlite3_finalize(rows);
        }
        sqlite3_finalize(tables);
        return hash.result();
    }

private:
    QTemporaryDir dir_;
    QString path_;
    sqlite3* db_ = nullptr;
};

TEST(DemoGenerator, SameSeedSameContent)
{
    // Each call builds a new database in its own directory, so equal hashes mean repeatable
    // generation and not a shared file.
    const QByteArray first = DemoDatabase(7).contentHash();
    EXPECT_EQ(first, DemoDatabase(7).contentHash());
    EXPECT_NE(first, DemoDatabase(8).contentHash());
}

TEST(DemoGenerator, ProducesEveryKindOfData)
{
    const DemoDatabase db(11);
    EXPECT_EQ(db.count("SELECT count(*) FROM orvek_mat__conta_corrente_estoque"), kMovements);
    // The dates compare as text, which follows time order in ISO form. A time on the last day,
    // such as '2025-12-31 08:00:00', sorts after '2025-12-31' and would count as outside.
    EXPECT_EQ(db.count("SELECT count(*) FROM orvek_mat__conta_corrente_estoque"
                       " WHERE data_saldo < '2024-01-01' OR data_saldo > '2025-12-31'"),
              0);
    // Each query counts one kind, and one match is enough. The unit count subtracts 1, so a single
    // distinct unit gives 0 and fails. The logo query casts 'BM' to a blob because SQLite never
    // treats a text and a blob as equal.
    const struct {
        const char* what;
        const char* sql;
    } kinds[] = {
        {"TRA entries",
         "SELECT count(*) FROM orvek_mat__v_conta_corrente_estoque WHERE especie = 'TRA' AND operacao = 'E'"},
        {"TRA exits",
         "SELECT count(*) FROM orvek_mat__v_conta_corrente_estoque WHERE especie = 'TRA' AND operacao = 'S'"},
        {"TRM entries",
         "SELECT count(*) FROM orvek_mat__v_conta_corrente_estoque WHERE especie = 'TRM' AND operacao = 'E'"},
        {"TRM exits",
         "SELECT count(*) FROM orvek_mat__v_conta_corrente_estoque WHERE especie = 'TRM' AND operacao = 'S'"},
        {"supplier invoice entries",
         "SELECT count(*) FROM orvek_mat__v_conta_corrente_estoque c"
         " JOIN orvek_mat__item_entrada i ON i.sequencial_material = c.sequencial_material"
         " JOIN orvek_mat__nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada"
         " JOIN orvek_mat__fornecedor f ON f.codigo_fornecedor = n.codigo_fornecedor WHERE c.operacao = 'E'"},
        {"customer returns",
         "SELECT count(*) FROM orvek_mat__v_conta_corrente_estoque c"
         " JOIN orvek_mat__item_entrada i ON i.sequencial_material = c.sequencial_material"
         " JOIN orvek_mat__nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada"
         " JOIN orvek_fin__cliente k ON k.codigo_cliente = n.codigo_cliente WHERE c.operacao = 'E'"},
        {"other entries without an invoice item",
         "SELECT count(*) FROM orvek_mat__v_conta_corrente_estoque c"
         " JOIN orvek_mat__tipo_movimentacao t ON t.codigo_tipo_movimentacao = c.codigo_tipo_movimentacao"
         " WHERE c.operacao = 'E' AND c.especie IN ('AJE', 'INV') AND NOT EXISTS"
         " (SELECT 1 FROM orvek_mat__item_entrada it WHERE it.sequencial_material = c.sequencial_material)"},
        {"exits with a cost object", "SELECT count(*) FROM orvek_mat__v_conta_corrente_estoque c"
                                     " JOIN orvek_ger__objeto_custo o ON o.codigo_objeto_custo = "
                                     "c.codigo_objeto_custo WHERE c.operacao = 'S'"},
        {"exits without a cost object",
         "SELECT count(*) FROM orvek_mat__v_conta_corrente_estoque WHERE operacao = 'S'"
         " AND especie NOT IN ('TRA', 'TRM') AND codigo_objeto_custo IS NULL AND codigo_tipo_movimentacao IS "
         "NOT NULL"},
        {"quantity 0", "SELECT count(*) FROM orvek_mat__conta_corrente_estoque WHERE quantidade = 0"},
        {"exits beyond the stock", "SELECT count(*) FROM orvek_mat__conta_corrente_estoque WHERE operacao = "
                                   "'S' AND saldo_almoxarifado < 0"},
        {"movements of inactive warehouses",
         "SELECT count(*) FROM orvek_mat__conta_corrente_estoque c JOIN orvek_mat__almoxarifado a"
         " ON a.codigo_almoxarifado = c.codigo_almoxarifado WHERE a.ativo = 0"},
        {"active warehouses", "SELECT count(*) FROM orvek_mat__almoxarifado WHERE ativo = 1"},
        {"warehouses sharing a description",
         "SELECT count(*) FROM (SELECT descricao FROM orvek_mat__almoxarifado GROUP BY descricao HAVING "
         "count(*) > 1)"},
        {"materials sharing a name",
         "SELECT count(*) FROM (SELECT nome FROM orvek_mat__material GROUP BY nome HAVING count(*) > 1)"},
        {"materials of direct application",
         "SELECT count(*) FROM orvek_mat__material WHERE aplicacao_direta = 1"},
        {"units beyond UN", "SELECT count(DISTINCT codigo_unidade_medida) - 1 FROM orvek_mat__material"},
        {"company logos in BMP",
         "SELECT count(*) FROM orvek_fis__empresa WHERE substr(logotipo, 1, 2) = CAST('BM' AS BLOB)"},
    };
    for (const auto& k : kinds)
        EXPECT_GT(db.count(k.sql), 0) << k.what;
    EXPECT_EQ(db.count("SELECT count(*) FROM orvek_fis__empresa"), 2);
}

}  // namespace

/*
 * Lets tests ask SQLite itself whether it accepts a translated statement and what rows it returns.
 * The constructor opens a memory database, registers the stub functions and then loads the schema
 * script, so statements can name these objects. prepareError and rows both pass the text through
 * toPositional before compiling it; the first stops there and reports the error, the second goes
 * on to bind values by position and collect the rows as text.
 */
#include "SqliteCheck.h"

#include "dbe/dialect/Parameters.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace dialect_test {

namespace {

void returnsNull(sqlite3_context* context, int, sqlite3_value**)
{
    sqlite3_result_null(context);
}

const char* const stubFunctions[] = {
    "orvek_mat__saldo_anterior",
    "orvek_mat__estoque_atual_almoxarifado",
    "orvek_mat__custo_medio",
    "orvek_mat__custo_medio_anterior",
    "orvek__pkg_orvek__get_empresa",
    "orvek__pkg_orvek__set_empresa",
    "orvek__set_nls_parameters",
    "orvek__pkg_erro__mensagem_erro",
    "orvek_fis__pkg_inconsistencia_contabil__grava_inconsistencia",
    "orvek_fis__pkg_inconsistencia_contabil__zera_inconsistencia",
    "set_role",
};

using StatementPtr = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

}  // namespace

StubDatabase::StubDatabase()
{
    sqlite3_open(":memory:", &db_);
    // An argument count of -1 makes SQLite accept the name with however many arguments a statement
    // passes, so one registration per function is enough.
    for (const char* name : stubFunctions)
        sqlite3_create_function_v2(db_, name, -1, SQLITE_UTF8, nullptr, returnsNull, nullptr, nullptr,
                                   nullptr);
    QFile schema(QStringLiteral(DIALECT_DATA_DIR "/stub_schema.sql"));
    EXPECT_TRUE(schema.open(QIODevice::ReadOnly));
    exec(schema.readAll().constData());
}

StubDatabase::~StubDatabase()
{
    sqlite3_close(db_);
}

void StubDatabase::exec(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        ADD_FAILURE() << error;
        sqlite3_free(error);
    }
}

std::string StubDatabase::prepareError(const QString& backendSql)
{
    const QByteArray sql = dbe::dialect::toPositional(backendSql, dbe::Dialect::SQLite).sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &raw, &tail);
    StatementPtr statement(raw, sqlite3_finalize);
    if (rc != SQLITE_OK)
        return sqlite3_errmsg(db_);
    // Text holding just blanks or comments compiles with SQLITE_OK but yields a null statement, so
    // the return code alone would let it pass.
    if (!statement)
        return "no statement";
    // SQLite compiles the first statement and points tail past it: "SELECT 1; SELECT 2" leaves "
    // SELECT 2", which is an error here, while trailing blanks are accepted.
    if (QByteArray(tail).trimmed().size() > 0)
        return "text left after the statement: " + std::string(tail);
    return {};
}

QStringList StubDatabase::rows(const QString& backendSql, const QVariantMap& values)
{
    const dbe::dialect::Positional positional = dbe::dialect::toPositional(backendSql, dbe::Dialect::SQLite);
    const QByteArray sql = positional.sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db_);
        return {};
    }
    StatementPtr statement(raw, sqlite3_finalize);
    // SQLite numbers parameters from 1, so parameters[0] is bound at index 1. An invalid QVariant
    // is not bound at all, and SQLite reads an unbound parameter as NULL.
    for (int i = 0; i < positional.parameters.size(); ++i) {
        const QVariant value = values.value(positional.parameters[i]);
        if (value.typeId() == QMetaType::Int) {
            sqlite3_bind_int(raw, i + 1, value.toInt());
        } else if (value.isValid()) {
            const QByteArray text = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because text is destroyed at the end
            // of this branch, before sqlite3_step reads the value.
            sqlite3_bind_text(raw, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
    QStringList out;
    while (sqlite3_step(raw) == SQLITE_ROW) {
        QStringList columns;
        for (int c = 0; c < sqlite3_column_count(raw); ++c)
            columns.append(
                sqlite3_column_type(raw, c) == SQLITE_NULL
                    ? QStringLiteral("NULL")
                    : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, c))));
        out.append(columns.join(u'|'));
    }
    return out;
}

}  // namespace dialect_test

/*
 * Creates the database file, runs the schema in it and closes it again, throwing when either step
 * fails.
 */
#include "SqliteFile.h"

#include <sqlite3.h>
#include <stdexcept>
#include <string>

SqliteFile::SqliteFile(const char* schemaSql)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path().toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char* error = nullptr;
    if (rc != SQLITE_OK || sqlite3_exec(db, schemaSql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The text is copied first, since freeing and closing invalidate it.
        const std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        sqlite3_close(db);
        throw std::runtime_error(message);
    }
    sqlite3_close(db);
}

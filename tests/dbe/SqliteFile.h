#pragma once

#include <QString>
#include <QTemporaryDir>

// A throwaway SQLite database file holding the given schema.
class SqliteFile {
public:
    explicit SqliteFile(const char* schemaSql);
    QString path() const { return dir_.filePath(QStringLiteral("teste.db")); }
    QString target() const { return QStringLiteral("sqlite:") + path(); }

private:
    QTemporaryDir dir_;
};

#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <sqlite3.h>

#include <initializer_list>
#include <string>

// A fresh server database in a temporary folder, and raw connections to it.
class ServerFile {
public:
    ServerFile();
    const QString& path() const { return path_; }
    const QString& rolePassword() const { return password_; }

private:
    QTemporaryDir dir_;
    QString path_;
    QString password_;
};

// One raw connection; statements are written as the dialect adapter emits them.
class Db {
public:
    explicit Db(const QString& path);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Runs sql with positional values (int, double, QString, null QVariant); returns the
    // first column of the first row (invalid QVariant without a row or for NULL).
    QVariant value(const char* sql, std::initializer_list<QVariant> params = {});
    // Runs sql expecting it to fail; returns the error text ("" when it succeeded).
    std::string error(const char* sql, std::initializer_list<QVariant> params = {});
    void exec(const char* sql, std::initializer_list<QVariant> params = {}) { value(sql, params); }
    sqlite3* handle() const { return db_; }

private:
    int run(const char* sql, std::initializer_list<QVariant> params, QVariant* first);
    sqlite3* db_ = nullptr;
};

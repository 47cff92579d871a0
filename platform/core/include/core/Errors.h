#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace core {

// Base of every error the system raises; the message is what a user may be shown.
class Error : public std::exception {
public:
    explicit Error(QString message);
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// Raised only to end an operation after the user has been told; never shown.
class Abort : public Error {
public:
    Abort();
};

[[noreturn]] void quietAbort();

// Why a system call on a file failed (its errno), as a user reads it.
QString systemReason(int errnum);

// A failure reported by a database server or driver; the message is the server's raw text.
class DatabaseError : public Error {
public:
    using Error::Error;
};

// A text or value that does not convert to the requested kind.
class ConvertError : public Error {
public:
    using Error::Error;
};

}  // namespace core

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QSaveFile>
#include <QString>

#include <cmath>
#include <vector>

namespace reporting::detail {

// The objects of a PDF file and the bytes they are written in.

// Appends v with at most three decimals and no exponent. Pages hold thousands of numbers;
// the general formatters showed at the top of the profile.
template <class Bytes>
inline void appendNumber(Bytes& out, double v)
{
    long long n = std::llround(v * 1000.0);
    char buffer[32];
    char* const end = buffer + sizeof buffer;
    char* p = end;
    const bool negative = n < 0;
    if (negative)
        n = -n;
    long long whole = n / 1000;
    int fraction = static_cast<int>(n % 1000);
    if (fraction != 0) {
        int digits = 3;
        for (; fraction % 10 == 0; --digits)
            fraction /= 10;
        for (int i = 0; i < digits; ++i, fraction /= 10)
            *--p = static_cast<char>('0' + fraction % 10);
        *--p = '.';
    }
    do {
        *--p = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (negative)
        *--p = '-';
    out.append(p, end - p);
}

inline QByteArray number(double v)
{
    QByteArray out;
    appendNumber(out, v);
    return out;
}

template <class Bytes>
inline void appendHex4(Bytes& out, unsigned v)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const char hex[4] = {digits[(v >> 12) & 15], digits[(v >> 8) & 15], digits[(v >> 4) & 15],
                         digits[v & 15]};
    out.append(hex, 4);
}

// A code point as UTF-16 code units in hex, as text strings and ToUnicode maps want it.
void appendUtf16Hex(QByteArray& out, char32_t c);

// A reference to an object.
QByteArray ref(int object);

// Compresses data into out (Flate in a zlib wrapper, fastest level).
void deflate(QByteArrayView data, QByteArray& out);
QByteArray deflated(QByteArrayView data);

// The file being written, with the offset of every object for the cross-reference table.
// Every write failure raises core::Error.
class PdfFile {
public:
    // Nothing reaches fileName before finish().
    explicit PdfFile(const QString& fileName);

    // A new object number; every number handed out must be written before finish().
    int reserve()
    {
        offsets_.push_back(-1);
        return static_cast<int>(offsets_.size());
    }

    void object(int number, QByteArrayView body);
    // A stream object; entries are the dictionary entries besides its length.
    void stream(int number, QByteArrayView entries, QByteArrayView data);
    // Writes the cross-reference table and the trailer, then commits the file.
    void finish(int root, int info);

private:
    void begin(int number);
    void write(QByteArrayView bytes);
    [[noreturn]] void fail() const;

    QSaveFile file_;
    QString fileName_;
    qint64 position_ = 0;
    std::vector<qint64> offsets_;  // by object number - 1
};

}  // namespace reporting::detail

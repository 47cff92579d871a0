#pragma once

#include "WriteError.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace reporting::detail {

// Raw deflate (no header, no checksum), as a zip entry holds it. Pieces compressed by
// separate streams join into one entry when each but the last ends with end(false).
class Deflater {
public:
    // Called with each run of compressed bytes.
    using Output = std::function<void(const char* data, qint64 size)>;

    Deflater(int level, Output output);
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void add(QByteArrayView data);
    // last: ends the entry's data; otherwise ends on a byte boundary for a piece to follow.
    void end(bool last);

private:
    void run(QByteArrayView data, int flush);

    struct Stream;
    std::unique_ptr<Stream> stream_;
    Output output_;
    QByteArray buffer_;
};

// The deflate of data at the fastest level, as one whole entry or its last piece.
QByteArray rawDeflated(QByteArrayView data, bool last = true);

// A zip archive written entry after entry; nothing reaches fileName before finish().
// Entries of 4 GiB or more and archives of that size are refused (no ZIP64).
class ZipWriter {
public:
    // failure: the text of the error, the reason follows (e.g. "Não foi possível gravar X").
    ZipWriter(const QString& fileName, QString failure);

    struct Entry {
        uint32_t crc = 0;
        qint64 size = 0;            // uncompressed
        qint64 compressedSize = 0;  // the bytes write() must then be given, in all
    };
    // Starts an entry whose deflated data the caller then writes.
    void begin(const QString& name, const Entry& entry);
    void write(QByteArrayView bytes);
    // A whole entry from memory.
    void add(const QString& name, QByteArrayView data);

    void finish();

private:
    struct Written {
        QByteArray name;
        Entry entry;
        qint64 offset = 0;
    };

    void put(QByteArrayView bytes);
    [[noreturn]] void fail(int reason) const { raiseWriteError(failure_, reason); }

    QSaveFile file_;
    QString failure_;
    qint64 position_ = 0;
    std::vector<Written> entries_;
    uint16_t time_ = 0, date_ = 0;  // MS-DOS form
};

}  // namespace reporting::detail

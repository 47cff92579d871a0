/*
 * Compresses data to raw deflate with zlib and lays it out as a zip archive. Deflater pushes its
 * output to a callback as it is produced, and rawDeflated() gathers that into one array. ZipWriter
 * puts a local header and then the data for each entry, remembering name, sizes and offset;
 * finish() turns those records into the central directory and commits the file. All archive bytes
 * pass through put(), whose running position_ supplies the offsets, so entries must be complete
 * before the next begin() or finish().
 */
#include "ZipWriter.h"

#include <QDateTime>

#include <zlib.h>

#include <cerrno>
#include <limits>
#include <new>

namespace reporting::detail {

namespace {

// Sizes and offsets are 32-bit fields, and the largest value, 4294967295, is itself refused
// because ZIP64 reserves it as a marker.
constexpr qint64 kZipLimit = std::numeric_limits<uint32_t>::max();

// Lowest byte first whatever the machine's order: 0x0800 as uint16_t goes out as 00 08. T sets the
// field's width, so callers passing literals must name it.
template <typename T>
void appendLittleEndian(QByteArray& out, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        out += static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF);
}

}  // namespace

struct Deflater::Stream {
    z_stream z{};
};

Deflater::Deflater(int level, Output output) : stream_(std::make_unique<Stream>()), output_(std::move(output))
{
    // Negative window bits: raw deflate, as zip entries hold it.
    if (deflateInit2(&stream_->z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    buffer_.resize(1 << 16);
}

Deflater::~Deflater()
{
    deflateEnd(&stream_->z);
}

void Deflater::add(QByteArrayView data)
{
    run(data, Z_NO_FLUSH);
}

void Deflater::end(bool last)
{
    // Z_SYNC_FLUSH leaves the final-block bit unset, so another piece can be appended; Z_FINISH
    // sets it and closes the stream to further input.
    run({}, last ? Z_FINISH : Z_SYNC_FLUSH);
}

void Deflater::run(QByteArrayView data, int flush)
{
    z_stream& z = stream_->z;
    // zlib declares next_in non-const but only reads through it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    // A full output buffer may mean more is pending, so deflate runs again until it leaves room.
    // When the output had ended exactly at the buffer's end, the extra call may produce nothing,
    // hence the check on produced.
    do {
        z.next_out = reinterpret_cast<Bytef*>(buffer_.data());
        z.avail_out = static_cast<uInt>(buffer_.size());
        deflate(&z, flush);  // cannot fail on a stream set up here with room to write
        const qint64 produced = buffer_.size() - z.avail_out;
        if (produced > 0)
            output_(buffer_.constData(), produced);
    } while (z.avail_out == 0 || z.avail_in > 0);
}

QByteArray rawDeflated(QByteArrayView data, bool last)
{
    QByteArray out;
    Deflater deflater(Z_BEST_SPEED, [&out](const char* bytes, qint64 size) { out.append(bytes, size); });
    deflater.add(data);
    deflater.end(last);
    return out;
}

ZipWriter::ZipWriter(const QString& fileName, QString failure) : file_(fileName), failure_(std::move(failure))
{
    if (!file_.open(QIODevice::WriteOnly))
        fail(errno);
    // Taken once, so every entry carries the same time.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate day = now.date();
    const QTime time = now.time();
    // Year since 1980 in the top 7 bits, then 4 for the month and 5 for the day: 17/05/2024 gives
    // 44 << 9 | 5 << 5 | 17 = 22705. Years before 1980 count as 1980.
    date_ =
        static_cast<uint16_t>(((std::max(day.year(), 1980) - 1980) << 9) | (day.month() << 5) | day.day());
    // Seconds are held in steps of two to fit 5 bits: 13:45:30 stores 15.
    time_ = static_cast<uint16_t>((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2));
}

void ZipWriter::begin(const QString& name, const Entry& entry)
{
    if (entry.size >= kZipLimit || entry.compressedSize >= kZipLimit || position_ >= kZipLimit)
        fail(EFBIG);
    // The offset is taken before put() moves position_, as the directory must point at the
    // header's first byte.
    Written written{name.toUtf8(), entry, position_};
    QByteArray header;
    appendLittleEndian<uint32_t>(header, 0x04034b50);
    appendLittleEndian<uint16_t>(header, 20);      // version needed: deflate
    appendLittleEndian<uint16_t>(header, 0x0800);  // names in UTF-8
    appendLittleEndian<uint16_t>(header, Z_DEFLATED);
    appendLittleEndian(header, time_);
    appendLittleEndian(header, date_);
    appendLittleEndian(header, entry.crc);
    appendLittleEndian(header, static_cast<uint32_t>(entry.compressedSize));
    appendLittleEndian(header, static_cast<uint32_t>(entry.size));
    appendLittleEndian(header, static_cast<uint16_t>(written.name.size()));
    appendLittleEndian<uint16_t>(header, 0);  // no extra field
    header += written.name;
    put(header);
    entries_.push_back(std::move(written));
}

void ZipWriter::write(QByteArrayView bytes)
{
    put(bytes);
}

void ZipWriter::add(const QString& name, QByteArrayView data)
{
    // Compressed first because the header, written ahead of the data, already holds the compressed
    // size.
    const QByteArray compressed = rawDeflated(data);
    Entry entry;
    entry.crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    entry.size = data.size();
    entry.compressedSize = compressed.size();
    begin(name, entry);
    write(compressed);
}

void ZipWriter::finish()
{
    const qint64 start = position_;
    QByteArray directory;
    for (const Written& w : entries_) {
        appendLittleEndian<uint32_t>(directory, 0x02014b50);
        appendLittleEndian<uint16_t>(directory, 20);  // made by: MS-DOS attributes, version 2.0
        appendLittleEndian<uint16_t>(directory, 20);
        appendLittleEndian<uint16_t>(directory, 0x0800);
        appendLittleEndian<uint16_t>(directory, Z_DEFLATED);
        appendLittleEndian(directory, time_);
        appendLittleEndian(directory, date_);
        appendLittleEndian(directory, w.entry.crc);
        appendLittleEndian(directory, static_cast<uint32_t>(w.entry.compressedSize));
        appendLittleEndian(directory, static_cast<uint32_t>(w.entry.size));
        appendLittleEndian(directory, static_cast<uint16_t>(w.name.size()));
        appendLittleEndian<uint16_t>(directory, 0);  // extra field
        appendLittleEndian<uint16_t>(directory, 0);  // comment
        appendLittleEndian<uint16_t>(directory, 0);  // disk
        appendLittleEndian<uint16_t>(directory, 0);  // internal attributes
        appendLittleEndian<uint32_t>(directory, 0);  // external attributes
        appendLittleEndian(directory, static_cast<uint32_t>(w.offset));
        directory += w.name;
    }
    if (start + directory.size() >= kZipLimit)
        fail(EFBIG);
    // Taken before the end record joins the same array, since its size field covers the directory
    // entries alone.
    const auto count = static_cast<uint16_t>(entries_.size());
    const auto size = static_cast<uint32_t>(directory.size());
    appendLittleEndian<uint32_t>(directory, 0x06054b50);
    appendLittleEndian<uint16_t>(directory, 0);  // this disk
    appendLittleEndian<uint16_t>(directory, 0);  // the directory's disk
    appendLittleEndian(directory, count);
    appendLittleEndian(directory, count);
    appendLittleEndian(directory, size);
    appendLittleEndian(directory, static_cast<uint32_t>(start));
    appendLittleEndian<uint16_t>(directory, 0);  // comment
    put(directory);
    if (!file_.commit())
        fail(errno);
}

void ZipWriter::put(QByteArrayView bytes)
{
    // A short write counts as a failure, so position_ advances only by bytes fully accepted.
    if (file_.write(bytes.data(), bytes.size()) != bytes.size())
        fail(errno);
    position_ += bytes.size();
}

}  // namespace reporting::detail

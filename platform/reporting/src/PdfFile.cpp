/*
 * Writes numbered PDF objects one after another through a QSaveFile and closes them with a
 * cross-reference table. Bytes pass through write(), which advances position_; begin() stores that
 * position as the object's offset, and finish() turns the offsets into the table. A number has to
 * come from reserve() before its object is written, but objects may follow in any order. The free
 * functions encode hex text, references and zlib data for use inside those objects.
 */
#include "PdfFile.h"

#include "WriteError.h"

#include <libdeflate.h>

#include <cerrno>
#include <memory>
#include <new>

namespace reporting::detail {

// Characters above U+FFFF need a surrogate pair: U+1F600 becomes D83DDE00, while U+0041 stays
// 0041.
void appendUtf16Hex(QByteArray& out, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        appendHex4(out, QChar::highSurrogate(c));
        appendHex4(out, QChar::lowSurrogate(c));
    } else {
        appendHex4(out, c);
    }
}

QByteArray ref(int object)
{
    return QByteArray::number(object) + " 0 R";
}

void deflate(QByteArrayView data, QByteArray& out)
{
    // One compressor a thread, kept: making one costs more than a page's stream.
    using Compressor = std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)>;
    thread_local const Compressor compressor(libdeflate_alloc_compressor(1), &libdeflate_free_compressor);
    if (!compressor)
        throw std::bad_alloc();
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), static_cast<size_t>(data.size()));
    // Replaces whatever out held: it grows to the worst case first, then shrinks to the size
    // really produced.
    out.resize(static_cast<qsizetype>(bound));
    const size_t size = libdeflate_zlib_compress(compressor.get(), data.data(), static_cast<size_t>(data.size()),
                                                 out.data(), bound);
    if (size == 0)
        throw std::bad_alloc();  // cannot happen with a bound-sized buffer
    out.resize(static_cast<qsizetype>(size));
}

QByteArray deflated(QByteArrayView data)
{
    QByteArray out;
    deflate(data, out);
    return out;
}

PdfFile::PdfFile(const QString& fileName) : file_(fileName), fileName_(fileName)
{
    if (!file_.open(QIODevice::WriteOnly))
        fail();
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

void PdfFile::object(int number, QByteArrayView body)
{
    begin(number);
    write(body);
    write("\nendobj\n");
}

void PdfFile::stream(int number, QByteArrayView entries, QByteArrayView data)
{
    begin(number);
    write("<< ");
    write(entries);
    write(" /Length " + QByteArray::number(data.size()) + " >>\nstream\n");
    write(data);
    write("\nendstream\nendobj\n");
}

void PdfFile::finish(int root, int info)
{
    // Taken before the table is written, since startxref must give the offset of the xref keyword
    // and write() moves position_.
    const qint64 start = position_;
    // Entry 0 is the head of the free list, so three objects give a size of 4.
    const QByteArray size = QByteArray::number(offsets_.size() + 1);
    QByteArray table = "xref\n0 " + size + "\n0000000000 65535 f \n";
    // Readers rely on entries of exactly 20 bytes, hence the padding and the space before the
    // newline; offset 15 becomes "0000000015 00000 n ".
    for (const qint64 offset : offsets_)
        table += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    table += "trailer\n<< /Size " + size + " /Root " + ref(root) + " /Info " + ref(info) + " >>\nstartxref\n"
             + QByteArray::number(start) + "\n%%EOF\n";
    write(table);
    if (!file_.commit())
        fail();
}

void PdfFile::begin(int number)
{
    // Recorded before the header goes out, so that the offset points at the object number itself.
    offsets_[static_cast<size_t>(number - 1)] = position_;
    write(QByteArray::number(number) + " 0 obj\n");
}

void PdfFile::write(QByteArrayView bytes)
{
    if (file_.write(bytes.data(), bytes.size()) != bytes.size())
        fail();
    position_ += bytes.size();
}

void PdfFile::fail() const
{
    raiseWriteError(QStringLiteral("Não foi possível gravar o arquivo PDF %1").arg(fileName_), errno);
}

}  // namespace reporting::detail

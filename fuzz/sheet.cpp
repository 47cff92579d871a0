// The sheet writer on any texts, numbers, styles and outline levels, and on calls out of
// order: every call is written or refused with core::Error, and the file then unzips, each
// part is well-formed XML, and the cells read back as they were given (texts unescaped as
// spreadsheet programs do).

#include "reporting/Spreadsheet.h"

#include "core/Errors.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <variant>
#include <vector>

namespace {

// A failed check aborts instead of throwing, so no catch in the driver can take it for a refusal
// and the fuzzer records the input as a crash.
void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "sheet: %s\n", what);
        std::abort();
    }
}

// The input read as the calls to make.
class Input {
public:
    // The bytes are borrowed, not copied, so they must outlive the Input.
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    // Past the end it gives 0 instead of failing, so a call cut short by the end of the input
    // still gets all its arguments.
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // The next eight bytes are taken as the bit pattern of a double, so NaN, infinities and
    // denormals turn up as well as plain values.
    double number()
    {
        double value = 0;
        std::uint8_t bytes[sizeof value] = {};
        for (std::uint8_t& b : bytes)
            b = byte();
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    // UTF-16 code units, so lone surrogates and non-characters come too.
    QString text()
    {
        QString t;
        // At most 23 characters. Each takes two input bytes, or three when the default case below
        // reads a high byte.
        for (int n = byte() % 24; n > 0; --n) {
            const std::uint8_t kind = byte();
            const char16_t low = byte();
            // Mostly the characters that need care: controls, '_', 'x', hex digits, markup.
            static const char16_t kSpecial[] = {u'_', u'x', u'0', u'A', u'F', u'&', u'<', u'\r', u'\n', u' '};
            // Half of the kinds (2 and 3) build any 16-bit unit: low 0x00 followed by the byte
            // 0xD8 gives U+D800, a surrogate without its partner.
            switch (kind % 4) {
            case 0:
                t += QChar(static_cast<char16_t>(low % 0x80));
                break;
            case 1:
                t += QChar(kSpecial[low % std::size(kSpecial)]);
                break;
            default:
                t += QChar(static_cast<char16_t>(low | (byte() << 8)));
                break;
            }
        }
        return t;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A cell as given or as read back. Comparing the variants also compares which type they hold, so
// the text "1" never equals the number 1.
struct Cell {
    int style = 0;
    std::variant<QString, double> value;
};
// One row of the sheet; cells are keyed by zero-based column, so a column written twice would show
// as a single entry.
struct Row {
    int level = 0;
    std::map<int, Cell> cells;
};

// A text as XML can carry it: lone surrogates become U+FFFD.
QString carried(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A complete pair is copied whole and its low half skipped. D83D DE00 stays as it is,
        // while D83D followed by 'a' becomes U+FFFD and 'a'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else {
            out += c.isSurrogate() ? QChar(0xFFFD) : c;
        }
    }
    return out;
}

// "_xHHHH_" (four hexadecimal digits) as the character it stands for.
QString unescaped(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t code = 0;
        // The length is tested first, since an escape takes seven characters and the tests after
        // it read up to text[i + 6].
        bool escape = i + 7 <= text.size() && text[i] == u'_' && text[i + 1] == u'x' && text[i + 6] == u'_';
        for (qsizetype k = i + 2; escape && k < i + 6; ++k) {
            const char16_t h = text[k].unicode();
            const int digit = h >= '0' && h <= '9'   ? h - '0'
                              : h >= 'a' && h <= 'f' ? h - 'a' + 10
                              : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                     : -1;
            escape = digit >= 0;
            // For "_x000D_" this goes 0, 0, 0, 13, a carriage return. A bad digit also passes
            // here, but escape is then false and the code is not used.
            code = static_cast<char16_t>(code * 16 + digit);
        }
        if (escape) {
            out += QChar(code);
            // Six here and one from the loop step over the whole escape, so its closing '_' cannot
            // open another one.
            i += 6;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Reads a little-endian field of up to four bytes, starting from the highest: 50 4B 01 02 gives
// 0x02014b50. Offsets come from the archive itself, so the bounds are checked on each read.
quint32 le(const QByteArray& b, qsizetype at, int bytes)
{
    require(at >= 0 && at + bytes <= b.size(), "zip field past the end");
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

// Every entry of the archive, inflated, its size and checksum checked.
std::map<QByteArray, QByteArray> unzip(const QByteArray& zip)
{
    // The end record is 22 bytes long when the archive has no comment, so it must be the last
    // thing in the file. A file shorter than that gives a negative offset, which le() rejects.
    const qsizetype end = zip.size() - 22;
    require(le(zip, end, 4) == 0x06054b50, "no end of central directory");
    // The end record holds the number of entries at offset 10 and the start of the central
    // directory at offset 16.
    const quint32 count = le(zip, end + 10, 2);
    qsizetype at = le(zip, end + 16, 4);
    std::map<QByteArray, QByteArray> parts;
    for (quint32 n = 0; n < count; ++n) {
        require(le(zip, at, 4) == 0x02014b50, "bad central directory entry");
        const quint32 crc = le(zip, at + 16, 4);
        const quint32 packed = le(zip, at + 20, 4);
        const quint32 size = le(zip, at + 24, 4);
        const quint32 nameLength = le(zip, at + 28, 2);
        const qsizetype local = le(zip, at + 42, 4);
        const QByteArray name = zip.mid(at + 46, nameLength);
        // The next entry follows 46 fixed bytes, the name, the extra field and the comment. Both
        // lengths on the right are read while at still points to this entry.
        at += 46 + nameLength + le(zip, at + 30, 2) + le(zip, at + 32, 2);
        require(le(zip, local, 4) == 0x04034b50, "bad local header");
        // The local header has its own name and extra lengths, which may differ from those in the
        // directory, so the start of the data is worked out from the local ones.
        const qsizetype data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        require(data + packed <= zip.size(), "entry past the end");
        QByteArray out(size, Qt::Uninitialized);
        z_stream z{};
        // Negative window bits mean raw deflate, without the zlib header and trailer, as ZIP
        // entries hold it. The compression method is not looked at, so an entry stored
        // uncompressed fails here.
        require(inflateInit2(&z, -MAX_WBITS) == Z_OK, "inflateInit2");
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + data));
        z.avail_in = packed;
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = size;
        const int status = inflate(&z, Z_FINISH);
        inflateEnd(&z);
        // The stream must end exactly where both sizes say: output left over or input unread means
        // that the directory gives a wrong size.
        require(status == Z_STREAM_END && z.avail_out == 0 && z.avail_in == 0, "entry does not inflate");
        require(crc32(0, reinterpret_cast<const Bytef*>(out.constData()), size) == crc, "bad checksum");
        parts[name] = out;
    }
    return parts;
}

void requireWellFormed(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    // atEnd() also turns true on an error, so the loop ends on broken XML and the check after it
    // tells the two apart.
    while (!reader.atEnd())
        reader.readNext();
    require(!reader.hasError(), "a part is not well-formed XML");
}

// The position in the result is the index that cells refer to. Each "si" opens an entry, even an
// empty one, and all its "t" pieces are joined.
std::vector<QString> sharedStrings(const QByteArray& xml)
{
    std::vector<QString> texts;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"si")
            texts.emplace_back();
        else if (reader.isStartElement() && reader.name() == u"t" && !texts.empty())
            texts.back() += reader.readElementText();
    }
    return texts;
}

int columnOf(QStringView reference)
{
    int column = 0;
    for (const QChar c : reference) {
        if (c < u'A' || c > u'Z')
            break;
        // Letters count in base 26 with A as 1: "AB12" gives 1, then 1 * 26 + 2 = 28, and so
        // column 27 counted from zero. A reference without letters gives -1.
        column = column * 26 + (c.unicode() - 'A' + 1);
    }
    return column - 1;
}

// Rebuilds the rows from the sheet XML, looking up text cells in the shared strings, in the same
// form as the rows the driver noted while writing.
std::vector<Row> sheetRows(const QByteArray& xml, const std::vector<QString>& texts)
{
    std::vector<Row> rows;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        if (reader.name() == u"row") {
            // Rows must be numbered from 1 without gaps, since the comparison matches them by
            // position.
            require(a.value(QStringLiteral("r")).toInt() == static_cast<int>(rows.size()) + 1,
                    "rows out of order");
            // A missing outlineLevel reads as 0, and so does a missing style on a cell.
            rows.push_back({a.value(QStringLiteral("outlineLevel")).toInt(), {}});
        } else if (reader.name() == u"c") {
            const int column = columnOf(a.value(QStringLiteral("r")));
            Cell cell{a.value(QStringLiteral("s")).toInt(), {}};
            const bool shared = a.value(QStringLiteral("t")) == u"s";
            require(reader.readNextStartElement() && reader.name() == u"v", "cell without value");
            const QString v = reader.readElementText();
            if (shared) {
                // A negative index becomes a huge unsigned one, so the single range check covers
                // it too.
                const auto index = static_cast<size_t>(v.toInt());
                require(index < texts.size(), "shared string out of range");
                cell.value = unescaped(texts[index]);
            } else {
                const QByteArray digits = v.toLatin1();
                double number = 0;
                // The whole text must be taken as a number, without regard to the locale; trailing
                // characters fail.
                require(std::from_chars(digits.begin(), digits.end(), number).ptr == digits.end(),
                        "bad number");
                cell.value = number;
            }
            // emplace does not replace, so a second cell in the same column is caught, as is a
            // cell before the first row.
            require(!rows.empty() && rows.back().cells.emplace(column, cell).second, "cell repeated");
        }
    }
    return rows;
}

}  // namespace

// Plays the input as calls on a sheet and notes in written what each accepted call should leave. A
// note is made only after the call returns, so a refused one expects nothing in the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One folder serves the whole process, and each run writes the same file again.
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f.xlsx"));
    Input in(data, size);
    std::vector<Row> written;
    // Style 0 can be used before any addStyle, so the count starts at 1.
    int styles = 1;
    {
        reporting::Spreadsheet sheet(file, QStringLiteral("Movimentação"));
        int column = -1;
        // The limit keeps a long input from making a run slow.
        for (int calls = 0; !in.empty() && calls < 400; ++calls) {
            try {
                switch (in.byte() % 5) {
                case 0: {
                    // Usually 0 to 8; with 3, 10, 17 and so on rows written it is one less, which
                    // brings in -1.
                    const int level = in.byte() % 9 - (written.size() % 7 == 3 ? 1 : 0);  // 8 and -1 refused
                    sheet.newRow(level);
                    written.push_back({level, {}});
                    column = -1;
                    break;
                }
                case 1:
                case 2: {
                    const bool text = in.byte() % 2;
                    // One back to two ahead: after column 5 it is 4 to 7, and in a new row, where
                    // column is -1, it is -2 to 1.
                    const int next = column + in.byte() % 4 - 1;  // sometimes the same or an earlier one
                    const int style = in.byte() % (styles + 1);   // sometimes one not made
                    if (text) {
                        const QString t = in.text();
                        sheet.text(next, t, style);
                        // The sheet has to refuse a cell before the first row, since written has
                        // no last row to note it in then.
                        written.back().cells[next] = Cell{style, carried(t)};
                    } else {
                        const double n = in.number();
                        sheet.number(next, n, style);
                        // NaN and infinities may be taken without an error, but no cell is
                        // expected for them. The column still moves on.
                        if (std::isfinite(n))
                            written.back().cells[next] = Cell{style, n};
                    }
                    column = next;
                    break;
                }
                case 3:
                    sheet.addStyle(in.text(), in.byte() % 2);
                    ++styles;
                    break;
                default:
                    sheet.setColumnWidth(in.byte(), in.byte() / 4.0);
                    break;
                }
            } catch (const core::Error&) {
                // Refused before anything was written: the sheet goes on as it was.
            }
        }
        // Outside any try, so a core::Error from finish() ends the run as a failure.
        sheet.finish();
        bool refused = false;
        try {
            sheet.newRow();
        } catch (const core::Error&) {
            refused = true;
        }
        require(refused, "a call after finish() was taken");
    }

    QFile f(file);
    require(f.open(QIODevice::ReadOnly), "no file");
    const std::map<QByteArray, QByteArray> parts = unzip(f.readAll());
    for (const auto& [name, xml] : parts)
        requireWellFormed(xml);
    require(parts.count("xl/worksheets/sheet1.xml") && parts.count("xl/sharedStrings.xml"), "a part missing");
    const std::vector<Row> read =
        sheetRows(parts.at("xl/worksheets/sheet1.xml"), sharedStrings(parts.at("xl/sharedStrings.xml")));
    require(read.size() == written.size(), "rows lost");
    for (size_t r = 0; r < read.size(); ++r) {
        require(read[r].level == written[r].level, "outline level changed");
        // Equal counts, together with finding every written column below, prove that no cell was
        // added or lost.
        require(read[r].cells.size() == written[r].cells.size(), "cells lost");
        for (const auto& [column, cell] : written[r].cells) {
            const Cell& back = read[r].cells.at(column);
            require(back.style == cell.style, "style changed");
            // Numbers must come back exactly, with no tolerance.
            require(back.value == cell.value, "value changed");
        }
    }
    return 0;
}

/*
 * Cuts a TrueType font down to the glyphs a document uses and writes it out as a new font file.
 * subsetFont takes the tables FaceMetrics has read, adds the parts that kept composite glyphs
 * need, and rebuilds glyf and loca with the glyph ids unchanged. assembleFont then lays the tables
 * out behind a directory and fills in the checksums, which needs the adjustment field in head to
 * be zero beforehand.
 */
#include "TrueType.h"

#include "TextMeasure.h"

#include <map>

namespace reporting::detail {

quint16 get16(QByteArrayView d, qsizetype at)
{
    if (at < 0 || at + 2 > d.size())
        return 0;
    // char may be signed, so the bytes go through uchar: otherwise 0x80 and above would spread
    // their sign into the high byte.
    return static_cast<quint16>((static_cast<uchar>(d[at]) << 8) | static_cast<uchar>(d[at + 1]));
}

quint32 get32(QByteArrayView d, qsizetype at)
{
    return (static_cast<quint32>(get16(d, at)) << 16) | get16(d, at + 2);
}

namespace {

// Writes in place and checks nothing: both bytes must already exist in d.
void set16(QByteArray& d, qsizetype at, quint16 v)
{
    d[at] = static_cast<char>(v >> 8);
    d[at + 1] = static_cast<char>(v);
}

void set32(QByteArray& d, qsizetype at, quint32 v)
{
    set16(d, at, static_cast<quint16>(v >> 16));
    set16(d, at + 2, static_cast<quint16>(v));
}

void append16(QByteArray& d, quint16 v)
{
    d.append(static_cast<char>(v >> 8)).append(static_cast<char>(v));
}

void append32(QByteArray& d, quint32 v)
{
    append16(d, static_cast<quint16>(v >> 16));
    append16(d, static_cast<quint16>(v));
}

// The glyphs a composite glyph is built from.
std::vector<quint16> components(QByteArrayView glyph)
{
    enum : quint16 { WordArgs = 0x0001, Scale = 0x0008, More = 0x0020, XYScale = 0x0040, TwoByTwo = 0x0080 };
    std::vector<quint16> parts;
    // A composite glyph has a negative contour count; its parts follow the 10-byte header.
    if (glyph.size() < 10 || static_cast<qint16>(get16(glyph, 0)) >= 0)
        return parts;
    for (qsizetype at = 10; at + 4 <= glyph.size();) {
        const quint16 flags = get16(glyph, at);
        parts.push_back(get16(glyph, at + 2));
        // Steps over one part: flags and glyph id, the two arguments, then an optional transform.
        // Word arguments with separate x and y scales make 4 + 4 + 4 = 12 bytes.
        at += 4 + ((flags & WordArgs) ? 4 : 2);
        at += (flags & Scale) ? 2 : (flags & XYScale) ? 4 : (flags & TwoByTwo) ? 8 : 0;
        if (!(flags & More))
            break;
    }
    return parts;
}

quint32 checksum(QByteArrayView data)
{
    quint32 sum = 0;
    for (qsizetype at = 0; at < data.size(); at += 4) {
        quint32 word = 0;
        // Missing bytes at the end count as zeros, so 01 02 03 is summed as 0x01020300. The sum
        // wraps at 32 bits.
        for (qsizetype i = at; i < at + 4; ++i)
            word = (word << 8) | (i < data.size() ? static_cast<uchar>(data[i]) : 0u);
        sum += word;
    }
    return sum;
}

// A TrueType file of the given tables (tags in ascending order), with its checksums.
QByteArray assembleFont(const std::map<QByteArray, QByteArray>& tables)
{
    const auto count = static_cast<quint16>(tables.size());
    quint16 power = 1;
    quint16 selector = 0;
    // Finds the largest power of two not above count. Nine tables give power 8 and selector 3, so
    // the fields below are 128, 3 and 16.
    for (; power * 2 <= count; power *= 2)
        ++selector;
    QByteArray font;
    append32(font, 0x00010000);
    append16(font, count);
    append16(font, static_cast<quint16>(power * 16));
    append16(font, selector);
    append16(font, static_cast<quint16>(count * 16 - power * 16));
    qsizetype offset = 12 + 16 * count;
    qsizetype headOffset = 0;
    for (const auto& [tag, data] : tables) {
        font += tag;
        append32(font, checksum(data));
        append32(font, static_cast<quint32>(offset));
        append32(font, static_cast<quint32>(data.size()));
        if (tag == "head")
            headOffset = offset;
        // Each table starts on a multiple of four, so 54 bytes take up 56. The loop below must pad
        // alike and keep the same order, or the offsets would point at the wrong data.
        offset += (data.size() + 3) & ~qsizetype(3);
    }
    for (const auto& [tag, data] : tables)
        font += data + QByteArray((4 - data.size() % 4) % 4, '\0');
    // Makes the whole file sum to 0xB1B0AFBA, as the format asks. It must come last, once every
    // other byte is in place.
    set32(font, headOffset + 8, 0xB1B0AFBA - checksum(font));
    return font;
}

}  // namespace

QByteArray subsetFont(const FaceMetrics& font, std::vector<bool> keep)
{
    QByteArray head = font.table("head");
    const QByteArray& loca = font.table("loca");
    const QByteArray& glyf = font.table("glyf");
    const bool longLoca = get16(head, 50) == 1;
    const auto glyph = [&](size_t g) -> QByteArrayView {
        const auto i = static_cast<qsizetype>(g);
        // Short loca entries hold half the offset, hence the doubling. A glyph ends where the next
        // entry starts; equal offsets mean it has no outline.
        const qsizetype start = longLoca ? get32(loca, 4 * i) : 2 * get16(loca, 2 * i);
        const qsizetype end = longLoca ? get32(loca, 4 * i + 4) : 2 * get16(loca, 2 * i + 2);
        if (start >= end || end > glyf.size())
            return {};
        return QByteArrayView(glyf).sliced(start, end - start);
    };
    // One flag per glyph of the font: a shorter list is filled up with false, and ids past the end
    // are dropped.
    keep.resize(get16(font.table("maxp"), 4));
    if (keep.empty() || head.size() < 54)
        return {};
    keep[0] = true;
    std::vector<size_t> pending;
    for (size_t g = 0; g < keep.size(); ++g)
        if (keep[g])
            pending.push_back(g);
    while (!pending.empty()) {
        const size_t g = pending.back();
        pending.pop_back();
        for (const quint16 part : components(glyph(g))) {
            if (part < keep.size() && !keep[part]) {
                // Marked before it is queued, so each glyph is queued at most once and the loop
                // ends even if parts refer to each other.
                keep[part] = true;
                pending.push_back(part);
            }
        }
    }
    QByteArray newGlyf;
    QByteArray newLoca;
    for (size_t g = 0; g < keep.size(); ++g) {
        // A dropped glyph gets the same offset as the one after it and so reads as empty, which
        // keeps later ids in place.
        append32(newLoca, static_cast<quint32>(newGlyf.size()));
        if (keep[g]) {
            newGlyf += glyph(g);
            newGlyf += QByteArray((4 - newGlyf.size() % 4) % 4, '\0');
        }
    }
    // loca has one entry more than there are glyphs, to mark the end of the last.
    append32(newLoca, static_cast<quint32>(newGlyf.size()));
    set32(head, 8, 0);   // checkSumAdjustment, computed over the whole file
    set16(head, 50, 1);  // long loca offsets
    std::map<QByteArray, QByteArray> tables{{"head", head}, {"loca", newLoca}, {"glyf", newGlyf}};
    // Unchanged ids let hmtx and maxp be copied as they are.
    for (const char* tag : {"hhea", "hmtx", "maxp", "cvt ", "fpgm", "prep"}) {
        QByteArray table = font.table(tag);
        if (!table.isEmpty())
            tables.emplace(tag, std::move(table));
    }
    return assembleFont(tables);
}

}  // namespace reporting::detail

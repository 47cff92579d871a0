#include "PdfWriter.h"

#include "core/Errors.h"

#include <QDateTime>
#include <QHash>
#include <QRawFont>
#include <QSaveFile>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace reporting::detail {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

// ---- bytes and numbers

// Appends v with at most three decimals and no exponent. Pages hold thousands of numbers;
// the general formatters showed at the top of the profile.
template <class Bytes>
void appendNumber(Bytes& out, double v) {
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

QByteArray number(double v) {
    QByteArray out;
    appendNumber(out, v);
    return out;
}

template <class Bytes>
void appendHex4(Bytes& out, unsigned v) {
    static constexpr char digits[] = "0123456789ABCDEF";
    const char hex[4] = {digits[(v >> 12) & 15], digits[(v >> 8) & 15], digits[(v >> 4) & 15], digits[v & 15]};
    out.append(hex, 4);
}

// A code point as UTF-16 code units in hex, as text strings and ToUnicode maps want it.
void appendUtf16Hex(QByteArray& out, char32_t c) {
    if (QChar::requiresSurrogates(c)) {
        appendHex4(out, QChar::highSurrogate(c));
        appendHex4(out, QChar::lowSurrogate(c));
    } else {
        appendHex4(out, c);
    }
}

QByteArray ref(int object) {
    return QByteArray::number(object) + " 0 R";
}

void deflate(QByteArrayView data, QByteArray& out) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    out.resize(static_cast<qsizetype>(size));
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), Z_BEST_SPEED) != Z_OK)
        throw std::bad_alloc();  // the only failure left with a bound-sized buffer
    out.resize(static_cast<qsizetype>(size));
}

QByteArray deflated(QByteArrayView data) {
    QByteArray out;
    deflate(data, out);
    return out;
}

quint16 get16(QByteArrayView d, qsizetype at) {
    if (at < 0 || at + 2 > d.size())
        return 0;
    return static_cast<quint16>((static_cast<uchar>(d[at]) << 8) | static_cast<uchar>(d[at + 1]));
}

quint32 get32(QByteArrayView d, qsizetype at) {
    return (static_cast<quint32>(get16(d, at)) << 16) | get16(d, at + 2);
}

void set16(QByteArray& d, qsizetype at, quint16 v) {
    d[at] = static_cast<char>(v >> 8);
    d[at + 1] = static_cast<char>(v);
}

void set32(QByteArray& d, qsizetype at, quint32 v) {
    set16(d, at, static_cast<quint16>(v >> 16));
    set16(d, at + 2, static_cast<quint16>(v));
}

void append16(QByteArray& d, quint16 v) {
    d.append(static_cast<char>(v >> 8)).append(static_cast<char>(v));
}

void append32(QByteArray& d, quint32 v) {
    append16(d, static_cast<quint16>(v >> 16));
    append16(d, static_cast<quint16>(v));
}

// ---- the file

// The file being written, with the offset of every object for the cross-reference table.
class PdfFile {
public:
    explicit PdfFile(const QString& fileName) : file_(fileName), fileName_(fileName) {
        if (!file_.open(QIODevice::WriteOnly))
            fail();
        write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    }

    // A new object number; every number handed out must be written before finish().
    int reserve() {
        offsets_.push_back(-1);
        return static_cast<int>(offsets_.size());
    }

    void object(int number, QByteArrayView body) {
        begin(number);
        write(body);
        write("\nendobj\n");
    }

    // A stream object; entries are the dictionary entries besides its length.
    void stream(int number, QByteArrayView entries, QByteArrayView data) {
        begin(number);
        write("<< ");
        write(entries);
        write(" /Length " + QByteArray::number(data.size()) + " >>\nstream\n");
        write(data);
        write("\nendstream\nendobj\n");
    }

    void finish(int root, int info) {
        const qint64 start = position_;
        const QByteArray size = QByteArray::number(offsets_.size() + 1);
        QByteArray table = "xref\n0 " + size + "\n0000000000 65535 f \n";
        for (const qint64 offset : offsets_)
            table += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        table += "trailer\n<< /Size " + size + " /Root " + ref(root) + " /Info " + ref(info) +
                 " >>\nstartxref\n" + QByteArray::number(start) + "\n%%EOF\n";
        write(table);
        if (!file_.commit())
            fail();
    }

private:
    void begin(int number) {
        offsets_[static_cast<size_t>(number - 1)] = position_;
        write(QByteArray::number(number) + " 0 obj\n");
    }

    void write(QByteArrayView bytes) {
        if (file_.write(bytes.data(), bytes.size()) != bytes.size())
            fail();
        position_ += bytes.size();
    }

    [[noreturn]] void fail() const {
        throw core::Error(QStringLiteral("Cannot write the PDF file %1").arg(fileName_));
    }

    QSaveFile file_;
    QString fileName_;
    qint64 position_ = 0;
    std::vector<qint64> offsets_;  // by object number - 1
};

// ---- fonts

// The glyphs a composite glyph is built from.
std::vector<quint16> components(QByteArrayView glyph) {
    enum : quint16 { WordArgs = 0x0001, Scale = 0x0008, More = 0x0020, XYScale = 0x0040, TwoByTwo = 0x0080 };
    std::vector<quint16> parts;
    if (glyph.size() < 10 || static_cast<qint16>(get16(glyph, 0)) >= 0)
        return parts;
    for (qsizetype at = 10; at + 4 <= glyph.size();) {
        const quint16 flags = get16(glyph, at);
        parts.push_back(get16(glyph, at + 2));
        at += 4 + ((flags & WordArgs) ? 4 : 2);
        at += (flags & Scale) ? 2 : (flags & XYScale) ? 4 : (flags & TwoByTwo) ? 8 : 0;
        if (!(flags & More))
            break;
    }
    return parts;
}

quint32 checksum(QByteArrayView data) {
    quint32 sum = 0;
    for (qsizetype at = 0; at < data.size(); at += 4) {
        quint32 word = 0;
        for (qsizetype i = at; i < at + 4; ++i)
            word = (word << 8) | (i < data.size() ? static_cast<uchar>(data[i]) : 0u);
        sum += word;
    }
    return sum;
}

// A TrueType file of the given tables (tags in ascending order), with its checksums.
QByteArray assembleFont(const std::map<QByteArray, QByteArray>& tables) {
    const auto count = static_cast<quint16>(tables.size());
    quint16 power = 1;
    quint16 selector = 0;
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
        offset += (data.size() + 3) & ~qsizetype(3);
    }
    for (const auto& [tag, data] : tables)
        font += data + QByteArray((4 - data.size() % 4) % 4, '\0');
    set32(font, headOffset + 8, 0xB1B0AFBA - checksum(font));
    return font;
}

// The font with its glyph ids unchanged but every glyph emptied that keep does not name,
// nor glyph 0, nor a part of a kept composite glyph.
QByteArray subsetFont(const QRawFont& font, std::vector<bool> keep) {
    QByteArray head = font.fontTable("head");
    const QByteArray loca = font.fontTable("loca");
    const QByteArray glyf = font.fontTable("glyf");
    const bool longLoca = get16(head, 50) == 1;
    const auto glyph = [&](size_t g) -> QByteArrayView {
        const auto i = static_cast<qsizetype>(g);
        const qsizetype start = longLoca ? get32(loca, 4 * i) : 2 * get16(loca, 2 * i);
        const qsizetype end = longLoca ? get32(loca, 4 * i + 4) : 2 * get16(loca, 2 * i + 2);
        if (start >= end || end > glyf.size())
            return {};
        return QByteArrayView(glyf).sliced(start, end - start);
    };
    keep.resize(get16(font.fontTable("maxp"), 4));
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
                keep[part] = true;
                pending.push_back(part);
            }
        }
    }
    QByteArray newGlyf;
    QByteArray newLoca;
    for (size_t g = 0; g < keep.size(); ++g) {
        append32(newLoca, static_cast<quint32>(newGlyf.size()));
        if (keep[g]) {
            newGlyf += glyph(g);
            newGlyf += QByteArray((4 - newGlyf.size() % 4) % 4, '\0');
        }
    }
    append32(newLoca, static_cast<quint32>(newGlyf.size()));
    set32(head, 8, 0);  // checkSumAdjustment, computed over the whole file
    set16(head, 50, 1);  // long loca offsets
    std::map<QByteArray, QByteArray> tables{{"head", head}, {"loca", newLoca}, {"glyf", newGlyf}};
    for (const char* tag : {"hhea", "hmtx", "maxp", "cvt ", "fpgm", "prep"}) {
        QByteArray table = font.fontTable(tag);
        if (!table.isEmpty())
            tables.emplace(tag, std::move(table));
    }
    return assembleFont(tables);
}

// The map from glyph ids back to characters, so text can be searched and copied.
QByteArray toUnicodeMap(const std::vector<char32_t>& characters) {
    QByteArray map =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    QByteArray entries;
    int count = 0;
    const auto flush = [&] {
        if (count > 0)
            map += QByteArray::number(count) + " beginbfchar\n" + entries + "endbfchar\n";
        entries.clear();
        count = 0;
    };
    for (size_t g = 0; g < characters.size(); ++g) {
        if (characters[g] == 0)
            continue;
        entries += '<';
        appendHex4(entries, static_cast<unsigned>(g));
        entries += "> <";
        appendUtf16Hex(entries, characters[g]);
        entries += ">\n";
        if (++count == 100)  // the most one bfchar section may hold
            flush();
    }
    flush();
    return map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// One face as the painter would pick it for a QFont (fontconfig substitution included),
// measured at its design size; collects the glyphs used so that finish() embeds only those.
class FontFace {
public:
    struct Glyph {
        quint16 index = 0;
        double advance = -1;  // in thousandths of the font size; negative: not looked up yet
    };

    FontFace(const QFont& font, int object) : object_(object) {
        QFont unhinted = font;
        unhinted.setHintingPreference(QFont::PreferNoHinting);
        raw_ = QRawFont::fromFont(unhinted);
        raw_.setPixelSize(raw_.unitsPerEm());
        ascent_ = raw_.ascent() / raw_.unitsPerEm();
        uses_.resize(get16(raw_.fontTable("maxp"), 4));
    }

    Glyph glyph(char32_t c) {
        if (c < latin_.size()) {
            Glyph& cached = latin_[c];
            if (cached.advance < 0)
                cached = lookUp(c);
            return cached;
        }
        auto it = others_.constFind(c);
        if (it == others_.constEnd())
            it = others_.insert(c, lookUp(c));
        return *it;
    }

    double ascent() const { return ascent_; }  // as a fraction of the font size
    int object() const { return object_; }

    // The Type0 font, its CID font, descriptor, subset program and ToUnicode map.
    void write(PdfFile& file) const {
        const QByteArray name = subsetTag() + '+' + postScriptName();
        const int descendant = file.reserve();
        const int descriptor = file.reserve();
        const int program = file.reserve();
        const int toUnicode = file.reserve();
        file.object(object_, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                                 " /Encoding /Identity-H /DescendantFonts [" + ref(descendant) +
                                 "] /ToUnicode " + ref(toUnicode) + " >>");
        file.object(descendant, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                                    " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                                    " /FontDescriptor " + ref(descriptor) + " /CIDToGIDMap /Identity /W " +
                                    widths() + " >>");
        file.object(descriptor, descriptorDictionary(name, program));
        std::vector<bool> used(uses_.size());
        std::vector<char32_t> characters(uses_.size());
        for (size_t g = 0; g < uses_.size(); ++g) {
            used[g] = uses_[g].advance >= 0;
            characters[g] = uses_[g].character;
        }
        const QByteArray subset = subsetFont(raw_, used);
        file.stream(program, "/Length1 " + QByteArray::number(subset.size()) + " /Filter /FlateDecode",
                    deflated(subset));
        file.stream(toUnicode, "/Filter /FlateDecode", deflated(toUnicodeMap(characters)));
    }

private:
    struct Use {
        char32_t character = 0;  // the first character drawn with the glyph
        double advance = -1;     // negative: unused
    };

    Glyph lookUp(char32_t c) {
        const bool pair = QChar::requiresSurrogates(c);
        const QChar units[2] = {QChar(static_cast<char16_t>(pair ? QChar::highSurrogate(c) : c)),
                                QChar(static_cast<char16_t>(pair ? QChar::lowSurrogate(c) : 0))};
        quint32 indexes[2] = {0, 0};
        int count = 2;
        raw_.glyphIndexesForChars(units, pair ? 2 : 1, indexes, &count);
        QPointF advance;
        raw_.advancesForGlyphIndexes(indexes, &advance, 1, QRawFont::UseDesignMetrics);
        // Rounded as written in /W, so that alignment uses exactly the widths viewers use.
        const double thousandths = std::round(advance.x() * 1000.0 / raw_.unitsPerEm() * 1000.0) / 1000.0;
        const Glyph glyph{static_cast<quint16>(indexes[0]), thousandths};
        if (glyph.index < uses_.size() && uses_[glyph.index].advance < 0)
            uses_[glyph.index] = Use{c, thousandths};
        return glyph;
    }

    QByteArray widths() const {
        QByteArray w = "[";
        qsizetype previous = -2;
        for (size_t g = 0; g < uses_.size(); ++g) {
            if (uses_[g].advance < 0)
                continue;
            const auto i = static_cast<qsizetype>(g);
            if (i != previous + 1)
                w += (previous >= 0 ? "] " : "") + QByteArray::number(i) + " [";
            else
                w += ' ';
            appendNumber(w, uses_[g].advance);
            previous = i;
        }
        return w + (previous >= 0 ? "]]" : "]");
    }

    QByteArray descriptorDictionary(const QByteArray& name, int program) const {
        const QByteArray head = raw_.fontTable("head");
        const QByteArray hhea = raw_.fontTable("hhea");
        const QByteArray post = raw_.fontTable("post");
        const QByteArray os2 = raw_.fontTable("OS/2");
        const double scale = 1000.0 / raw_.unitsPerEm();
        const auto metric = [&](const QByteArray& table, qsizetype at) {
            return number(std::round(static_cast<qint16>(get16(table, at)) * scale));
        };
        const double italicAngle = static_cast<qint32>(get32(post, 4)) / 65536.0;
        const int flags = 32 | (get32(post, 12) != 0 ? 1 : 0) | (italicAngle != 0 ? 64 : 0);
        const QByteArray capHeight = get16(os2, 0) >= 2 ? metric(os2, 88) : metric(hhea, 4);
        return "<< /Type /FontDescriptor /FontName /" + name + " /Flags " + QByteArray::number(flags) +
               " /FontBBox [" + metric(head, 36) + ' ' + metric(head, 38) + ' ' + metric(head, 40) + ' ' +
               metric(head, 42) + "] /ItalicAngle " + number(italicAngle) + " /Ascent " + metric(hhea, 4) +
               " /Descent " + metric(hhea, 6) + " /CapHeight " + capHeight + " /StemV 80 /FontFile2 " +
               ref(program) + " >>";
    }

    // Six capitals from the glyph set, different for different subsets of one face.
    QByteArray subsetTag() const {
        quint64 hash = 14695981039346656037ull ^ static_cast<quint64>(object_);
        for (size_t g = 0; g < uses_.size(); ++g)
            if (uses_[g].advance >= 0)
                hash = (hash ^ g) * 1099511628211ull;
        QByteArray tag(6, 'A');
        for (char& letter : tag) {
            letter = static_cast<char>('A' + hash % 26);
            hash /= 26;
        }
        return tag;
    }

    QByteArray postScriptName() const {
        QString name = raw_.familyName();
        if (raw_.styleName() != QLatin1String("Regular"))
            name += QLatin1Char('-') + raw_.styleName();
        QByteArray ascii;
        for (const QChar c : name)
            if ((c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-'))
                ascii += static_cast<char>(c.unicode());
        return ascii;
    }

    int object_;
    QRawFont raw_;
    double ascent_ = 0;
    std::array<Glyph, 256> latin_;
    QHash<char32_t, Glyph> others_;
    std::vector<Use> uses_;  // by glyph id
};

// ---- images

// An Image XObject in 8-bit RGB, with its alpha as a soft mask; returns its object number.
int writeImage(PdfFile& file, const QImage& image) {
    const bool alpha = image.hasAlphaChannel();
    const QImage pixels = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int width = pixels.width();
    const int height = pixels.height();
    QByteArray rgb;
    QByteArray mask;
    rgb.reserve(qsizetype(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const char*>(pixels.constScanLine(y));
        if (!alpha) {
            rgb.append(line, qsizetype(width) * 3);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            rgb.append(line + 4 * x, 3);
            mask.append(line[4 * x + 3]);
        }
    }
    const QByteArray common = "/Type /XObject /Subtype /Image /Width " + QByteArray::number(width) + " /Height " +
                              QByteArray::number(height) +
                              " /BitsPerComponent 8 /Interpolate true /Filter /FlateDecode /ColorSpace ";
    QByteArray entries = common + "/DeviceRGB";
    if (alpha) {
        const int softMask = file.reserve();
        file.stream(softMask, common + "/DeviceGray", deflated(mask));
        entries += " /SMask " + ref(softMask);
    }
    const int object = file.reserve();
    file.stream(object, entries, deflated(rgb));
    return object;
}

// ---- resources

// The fonts and images pages refer to, each written once for the whole file.
class Resources {
public:
    explicit Resources(PdfFile& file) : file_(file) {}

    // The index of the face for font, created on first use.
    int face(const QFont& font) {
        const FaceKey key{font.family(), font.weight(), font.style()};
        for (size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] == key)
                return static_cast<int>(i);
        keys_.push_back(key);
        faces_.push_back(std::make_unique<FontFace>(font, file_.reserve()));
        return static_cast<int>(faces_.size() - 1);
    }

    FontFace& faceAt(int index) { return *faces_[static_cast<size_t>(index)]; }

    // The index of the image, written on first use.
    int image(const QImage& image) {
        auto it = images_.constFind(image.cacheKey());
        if (it == images_.constEnd()) {
            imageObjects_.push_back(writeImage(file_, image));
            it = images_.insert(image.cacheKey(), static_cast<int>(imageObjects_.size() - 1));
        }
        return *it;
    }

    // The resource dictionary of a page that uses these faces and images.
    QByteArray dictionary(const std::vector<int>& faces, const std::vector<int>& images) const {
        QByteArray d = "<<";
        if (!faces.empty()) {
            d += " /Font <<";
            for (const int i : faces)
                d += " /F" + QByteArray::number(i) + ' ' + ref(faces_[static_cast<size_t>(i)]->object());
            d += " >>";
        }
        if (!images.empty()) {
            d += " /XObject <<";
            for (const int i : images)
                d += " /Im" + QByteArray::number(i) + ' ' + ref(imageObjects_[static_cast<size_t>(i)]);
            d += " >>";
        }
        return d + " >>";
    }

    void writeFonts() {
        for (const auto& face : faces_)
            face->write(file_);
    }

private:
    struct FaceKey {
        QString family;
        QFont::Weight weight;
        QFont::Style style;
        bool operator==(const FaceKey&) const = default;
    };

    PdfFile& file_;
    std::vector<FaceKey> keys_;
    std::vector<std::unique_ptr<FontFace>> faces_;
    QHash<qint64, int> images_;  // QImage::cacheKey() to index
    std::vector<int> imageObjects_;
};

// ---- page content

// The operators of one page, in points from the bottom left. Colours, line width and font
// are set only when they change: consecutive items mostly share them.
class PageContent {
public:
    explicit PageContent(Resources& resources) : resources_(resources) { data_.reserve(256 * 1024); }

    void begin(double heightPt) {
        height_ = heightPt;
        data_.clear();
        faces_.clear();
        images_.clear();
        inText_ = false;
        fill_ = stroke_ = 0;  // black, as every page starts
        lineWidth_ = 1;
        face_ = -1;
        fontSize_ = 0;
    }

    void operator()(const TextItem& item) {
        if (qAlpha(item.color) == 0 || item.text.isEmpty())
            return;
        if (!lastFont_ || item.font != *lastFont_) {
            lastFont_ = item.font;
            lastFace_ = resources_.face(item.font);
        }
        FontFace& face = resources_.faceAt(lastFace_);
        const double size = item.font->pointSizeF();
        glyphs_.clear();
        double advance = 0;
        const QChar* text = item.text.constData();
        const qsizetype length = item.text.size();
        for (qsizetype i = 0; i < length; ++i) {
            char32_t c = text[i].unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < length && text[i + 1].isLowSurrogate()) {
                ++i;
                c = QChar::surrogateToUcs4(static_cast<char16_t>(c), text[i].unicode());
            }
            const FontFace::Glyph glyph = face.glyph(c);
            appendHex4(glyphs_, glyph.index);
            advance += glyph.advance;
        }
        const double width = advance * size / 1000.0;
        double x = item.box.left() * kPointsPerMm;
        if (item.alignment != Alignment::Left) {
            const double free = item.box.width() * kPointsPerMm - width;
            x += item.alignment == Alignment::Right ? free : free / 2;
        }
        const double baseline = y(item.box.top()) - face.ascent() * size;

        beginText();
        setFont(lastFace_, size);
        setFill(item.color);
        data_ += "1 0 0 1 ";
        put(x);
        put(baseline);
        data_ += "Tm <";
        data_ += glyphs_;
        data_ += "> Tj\n";
    }

    void operator()(const LineItem& item) {
        if (qAlpha(item.color) == 0)
            return;
        endText();
        setStroke(item.color);
        setLineWidth(item.weight * kPointsPerMm);
        put(item.line.x1() * kPointsPerMm);
        put(y(item.line.y1()));
        data_ += "m ";
        put(item.line.x2() * kPointsPerMm);
        put(y(item.line.y2()));
        data_ += "l S\n";
    }

    void operator()(const RectItem& item) {
        if (qAlpha(item.fill) == 0)
            return;
        endText();
        setFill(item.fill);
        rectangle(item.box);
        data_ += "f\n";
    }

    void operator()(const ImageItem& item) {
        if (item.image.isNull())
            return;
        const int image = resources_.image(item.image);
        use(images_, image);
        endText();
        data_ += "q ";
        rectangle(item.clip);
        data_ += "W n ";
        put(item.target.width() * kPointsPerMm);
        data_ += "0 0 ";
        put(item.target.height() * kPointsPerMm);
        put(item.target.left() * kPointsPerMm);
        put(y(item.target.bottom()));
        data_ += "cm /Im" + std::to_string(image) + " Do Q\n";
    }

    // The page's operators, text closed.
    QByteArrayView end() {
        endText();
        return QByteArrayView(data_.data(), static_cast<qsizetype>(data_.size()));
    }

    const std::vector<int>& faces() const { return faces_; }
    const std::vector<int>& images() const { return images_; }

private:
    double y(double mm) const { return height_ - mm * kPointsPerMm; }

    void put(double v) {
        appendNumber(data_, v);
        data_ += ' ';
    }

    void rectangle(const QRectF& mm) {
        put(mm.left() * kPointsPerMm);
        put(y(mm.bottom()));
        put(mm.width() * kPointsPerMm);
        put(mm.height() * kPointsPerMm);
        data_ += "re ";
    }

    static void use(std::vector<int>& list, int index) {
        if (std::find(list.begin(), list.end(), index) == list.end())
            list.push_back(index);
    }

    void beginText() {
        if (!inText_)
            data_ += "BT\n";
        inText_ = true;
    }

    void endText() {
        if (inText_)
            data_ += "ET\n";
        inText_ = false;
    }

    void setFont(int face, double size) {
        if (face == face_ && size == fontSize_)
            return;
        use(faces_, face);
        data_ += "/F" + std::to_string(face) + ' ';
        put(size);
        data_ += "Tf\n";
        face_ = face;
        fontSize_ = size;
    }

    void color(QRgb rgb) {
        put(qRed(rgb) / 255.0);
        put(qGreen(rgb) / 255.0);
        put(qBlue(rgb) / 255.0);
    }

    void setFill(QRgb rgb) {
        rgb &= RGB_MASK;
        if (rgb == fill_)
            return;
        color(rgb);
        data_ += "rg\n";
        fill_ = rgb;
    }

    void setStroke(QRgb rgb) {
        rgb &= RGB_MASK;
        if (rgb == stroke_)
            return;
        color(rgb);
        data_ += "RG\n";
        stroke_ = rgb;
    }

    void setLineWidth(double width) {
        if (width == lineWidth_)
            return;
        put(width);
        data_ += "w\n";
        lineWidth_ = width;
    }

    Resources& resources_;
    // Standard strings: Qt 6.4's QByteArray::append showed at the top of the profile.
    std::string data_;
    std::string glyphs_;
    double height_ = 0;
    std::vector<int> faces_;
    std::vector<int> images_;
    bool inText_ = false;
    QRgb fill_ = 0;
    QRgb stroke_ = 0;
    double lineWidth_ = 1;
    int face_ = -1;
    double fontSize_ = 0;
    std::optional<SharedFont> lastFont_;  // the font last looked up, kept across pages
    int lastFace_ = -1;
};

QByteArray textString(const QString& text) {
    QByteArray hex = "<FEFF";
    for (const QChar c : text)
        appendHex4(hex, c.unicode());
    return hex + '>';
}

QByteArray dateString(const QDateTime& time) {
    const int offset = time.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2'%3'")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
    return "(D:" + (time.toString(QStringLiteral("yyyyMMddHHmmss")) + zone).toLatin1() + ')';
}

}  // namespace

class PdfWriter::Impl {
public:
    Impl(const QString& fileName, const QString& title)
        : file_(fileName), resources_(file_), content_(resources_), title_(title),
          catalog_(file_.reserve()), pageTree_(file_.reserve()) {}

    void addPage(const Page& page) {
        const double width = page.size.width() * kPointsPerMm;
        const double height = page.size.height() * kPointsPerMm;
        content_.begin(height);
        for (const Primitive& item : page.items)
            std::visit(content_, item);
        deflate(content_.end(), compressed_);
        const int contents = file_.reserve();
        file_.stream(contents, "/Filter /FlateDecode", compressed_);
        const int object = file_.reserve();
        file_.object(object, "<< /Type /Page /Parent " + ref(pageTree_) + " /MediaBox [0 0 " + number(width) +
                                 ' ' + number(height) + "] /Resources " +
                                 resources_.dictionary(content_.faces(), content_.images()) + " /Contents " +
                                 ref(contents) + " >>");
        pages_.push_back(object);
    }

    void finish() {
        if (pages_.empty())
            addPage(Page{QSizeF(210, 297), {}});  // viewers refuse a file without pages
        resources_.writeFonts();
        QByteArray kids;
        for (const int page : pages_)
            kids += ref(page) + ' ';
        file_.object(pageTree_, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                                    QByteArray::number(static_cast<qsizetype>(pages_.size())) + " >>");
        file_.object(catalog_, "<< /Type /Catalog /Pages " + ref(pageTree_) + " >>");
        const int info = file_.reserve();
        const QByteArray name = textString(QStringLiteral("orvek reporting"));
        file_.object(info, "<< /Title " + textString(title_) + " /Creator " + name + " /Producer " + name +
                               " /CreationDate " + dateString(QDateTime::currentDateTime()) + " >>");
        file_.finish(catalog_, info);
    }

private:
    PdfFile file_;
    Resources resources_;
    PageContent content_;
    QString title_;
    int catalog_;
    int pageTree_;
    std::vector<int> pages_;
    QByteArray compressed_;
};

PdfWriter::PdfWriter(const QString& fileName, const QString& title)
    : d_(std::make_unique<Impl>(fileName, title)) {}

PdfWriter::~PdfWriter() = default;

void PdfWriter::addPage(const Page& page) {
    d_->addPage(page);
}

void PdfWriter::finish() {
    d_->finish();
}

}  // namespace reporting::detail

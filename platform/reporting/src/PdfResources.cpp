/*
 * Gathers the fonts and images that pages share and writes them as PDF objects. Resources gives
 * each face or image an index; an image is written at once, whereas a face only reserves its
 * object number and collects glyphs through note(). writeFonts() therefore has to run after the
 * last text is laid into a page, because the subset, the widths and the character map all come
 * from the glyphs noted by then. dictionary() ties the indices in page operators to object
 * numbers.
 */
#include "PdfResources.h"

#include "TrueType.h"

namespace reporting::detail {

namespace {

// The map from glyph ids back to characters, so text can be searched and copied.
QByteArray toUnicodeMap(const std::vector<char32_t>& characters)
{
    QByteArray map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    QByteArray entries;
    int count = 0;
    const auto flush = [&] {
        // A section states its entry count up front, so entries wait here until it is known. With
        // 250 characters the sections hold 100, 100 and 50; a final flush with nothing pending
        // adds nothing.
        if (count > 0)
            map += QByteArray::number(count) + " beginbfchar\n" + entries + "endbfchar\n";
        entries.clear();
        count = 0;
    };
    // The position in the vector is the glyph id, and zero marks a glyph without a character.
    // Glyph 36 standing for "A" yields "<0024> <0041>".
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

// An Image XObject in 8-bit RGB, with its alpha as a soft mask; returns its object number.
int writeImage(PdfFile& file, const QImage& image)
{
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
            // QImage pads scan lines to four bytes, so only the pixels are copied: a width of 5
            // takes 15 bytes of a 16-byte line.
            rgb.append(line, qsizetype(width) * 3);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            rgb.append(line + 4 * x, 3);
            mask.append(line[4 * x + 3]);
        }
    }
    const QByteArray common = "/Type /XObject /Subtype /Image /Width " + QByteArray::number(width)
                              + " /Height " + QByteArray::number(height)
                              + " /BitsPerComponent 8 /Interpolate true /Filter /FlateDecode /ColorSpace ";
    QByteArray entries = common + "/DeviceRGB";
    if (alpha) {
        // The mask is a grey image of the same size, which is why both dictionaries can start from
        // the common entries.
        const int softMask = file.reserve();
        file.stream(softMask, common + "/DeviceGray", deflated(mask));
        entries += " /SMask " + ref(softMask);
    }
    const int object = file.reserve();
    file.stream(object, entries, deflated(rgb));
    return object;
}

}  // namespace

FontFace::FontFace(FaceMetrics& metrics, int object) : metrics_(metrics), object_(object)
{
    latin_.fill(-1);
    // Offset 4 of maxp holds the number of glyphs, giving one slot per glyph id.
    uses_.resize(get16(metrics.table("maxp"), 4));
}

quint16 FontFace::note(char32_t c)
{
    const FaceMetrics::Glyph glyph = metrics_.glyph(c);
    // A negative advance marks a glyph as not yet used. The first character to reach a glyph keeps
    // it, so when two characters share one, copied text shows the first.
    if (glyph.index < uses_.size() && uses_[glyph.index].advance < 0)
        uses_[glyph.index] = Use{c, glyph.advance};
    return glyph.index;
}

void FontFace::write(PdfFile& file) const
{
    const QByteArray name = subsetTag() + '+' + postScriptName();
    // The dictionaries refer to objects that come later in the file, so their numbers are all
    // reserved before the first is written.
    const int descendant = file.reserve();
    const int descriptor = file.reserve();
    const int program = file.reserve();
    const int toUnicode = file.reserve();
    // Identity-H here and the identity CIDToGIDMap below make the codes in page text the glyph ids
    // of the embedded program, with no table between them.
    file.object(object_, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name
                             + " /Encoding /Identity-H /DescendantFonts [" + ref(descendant) + "] /ToUnicode "
                             + ref(toUnicode) + " >>");
    file.object(descendant, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name
                                + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                                  " /FontDescriptor "
                                + ref(descriptor) + " /CIDToGIDMap /Identity /W " + widths() + " >>");
    file.object(descriptor, descriptorDictionary(name, program));
    std::vector<bool> used(uses_.size());
    std::vector<char32_t> characters(uses_.size());
    for (size_t g = 0; g < uses_.size(); ++g) {
        used[g] = uses_[g].advance >= 0;
        characters[g] = uses_[g].character;
    }
    const QByteArray subset = subsetFont(metrics_, used);
    // Length1 is the size of the font program before compression; stream() adds the compressed
    // length itself.
    file.stream(program, "/Length1 " + QByteArray::number(subset.size()) + " /Filter /FlateDecode",
                deflated(subset));
    file.stream(toUnicode, "/Filter /FlateDecode", deflated(toUnicodeMap(characters)));
}

QByteArray FontFace::widths() const
{
    QByteArray w = "[";
    // Consecutive glyphs share one bracketed run: glyphs 3, 4 and 7 with advances 250, 500 and 600
    // give "[3 [250 500] 7 [600]]". Starting at -2 rather than -1 makes glyph 0 open a run instead
    // of seeming to continue one; with no glyph used the result is "[]".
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

QByteArray FontFace::descriptorDictionary(const QByteArray& name, int program) const
{
    const QByteArray& head = metrics_.table("head");
    const QByteArray& hhea = metrics_.table("hhea");
    const QByteArray& post = metrics_.table("post");
    const QByteArray& os2 = metrics_.table("OS/2");
    // Descriptor values are in thousandths of an em: with 2048 units per em, an ascent of 1900
    // becomes 928.
    const double scale = 1000.0 / metrics_.unitsPerEm();
    const auto metric = [&](const QByteArray& table, qsizetype at) {
        // These fields are signed; without the cast a descender stored as 0xFE00 would read as
        // 65024 instead of -512.
        return number(std::round(static_cast<qint16>(get16(table, at)) * scale));
    };
    // The angle is 16.16 fixed point, so 0xFFF40000 means -12 degrees.
    const double italicAngle = static_cast<qint32>(get32(post, 4)) / 65536.0;
    // 32 stands for a nonsymbolic font, 1 for fixed pitch and 64 for italic; an upright
    // fixed-pitch face gets 33.
    const int flags = 32 | (get32(post, 12) != 0 ? 1 : 0) | (italicAngle != 0 ? 64 : 0);
    // The OS/2 table has a cap height only from version 2 on; for older ones the ascent stands in.
    const QByteArray capHeight = get16(os2, 0) >= 2 ? metric(os2, 88) : metric(hhea, 4);
    return "<< /Type /FontDescriptor /FontName /" + name + " /Flags " + QByteArray::number(flags)
           + " /FontBBox [" + metric(head, 36) + ' ' + metric(head, 38) + ' ' + metric(head, 40) + ' '
           + metric(head, 42) + "] /ItalicAngle " + number(italicAngle) + " /Ascent " + metric(hhea, 4)
           + " /Descent " + metric(hhea, 6) + " /CapHeight " + capHeight + " /StemV 80 /FontFile2 "
           + ref(program) + " >>";
}

QByteArray FontFace::subsetTag() const
{
    // Six capitals and a plus sign before the name mark a subset. The object number enters the
    // hash so that two faces using the same glyph ids start from different values.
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

QByteArray FontFace::postScriptName() const
{
    QString name = metrics_.familyName();
    if (metrics_.styleName() != QLatin1String("Regular"))
        name += QLatin1Char('-') + metrics_.styleName();
    QByteArray ascii;
    // The name is written unescaped after a slash, so spaces, punctuation and non-ASCII letters
    // are dropped: family "Some Sans" in style "Bold" becomes "SomeSans-Bold".
    for (const QChar c : name)
        if ((c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-'))
            ascii += static_cast<char>(c.unicode());
    return ascii;
}

int Resources::face(const SharedFont& font)
{
    // Faces are told apart by the address of their metrics, so fonts returning the same object
    // share one index. metrics_ and faces_ must grow together, as the position found in one is
    // used in the other.
    const FaceMetrics* metrics = &font.metrics();
    for (size_t i = 0; i < metrics_.size(); ++i)
        if (metrics_[i] == metrics)
            return static_cast<int>(i);
    metrics_.push_back(metrics);
    faces_.push_back(std::make_unique<FontFace>(font.metrics(), file_.reserve()));
    return static_cast<int>(faces_.size() - 1);
}

int Resources::image(const QImage& image)
{
    // Copies of a QImage that still share their data have the same key and are written once; equal
    // pixels loaded separately count as two images.
    auto it = images_.constFind(image.cacheKey());
    if (it == images_.constEnd()) {
        imageObjects_.push_back(writeImage(file_, image));
        it = images_.insert(image.cacheKey(), static_cast<int>(imageObjects_.size() - 1));
    }
    return *it;
}

QByteArray Resources::dictionary(const std::vector<int>& faces, const std::vector<int>& images) const
{
    // An empty list leaves its entry out. Face 0 with object 5 and no images gives "<< /Font <<
    // /F0 5 0 R >> >>".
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

// Call it once, before PdfFile::finish(): until then the numbers reserved by face() have no object
// behind them.
void Resources::writeFonts()
{
    for (const auto& face : faces_)
        face->write(file_);
}

}  // namespace reporting::detail

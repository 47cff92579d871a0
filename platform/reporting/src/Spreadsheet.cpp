/*
 * Writes a workbook of one sheet as a zip package of XML parts, without keeping the rows in
 * memory. Rows and cells are appended to rows_ as XML, and full chunks go to a thread that
 * deflates them into a temporary file; distinct texts stay in memory for the shared strings part.
 * finish() waits for that thread, writes the small parts and then joins the sheet's start, the
 * compressed rows and its end into one entry. Rows come from top to bottom and their cells from
 * left to right, since what is appended is not revisited.
 */
#include "reporting/Spreadsheet.h"

#include "WriterThread.h"
#include "ZipWriter.h"

#include "core/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace reporting {

namespace {

constexpr qsizetype kChunk = 256 * 1024;  // sheet bytes handed to the compressing thread at once
constexpr size_t kWaitingChunks = 4;

const char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Serves as the namespace of the r: prefix and, with a slash and a kind added, as the type of a
// relationship.
const char kRelationships[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// One to four bytes by the size of c, six bits in each byte after the first: U+20AC gives E2 82
// AC. Surrogates would pass as three bytes here, so appendXml() pairs or replaces them first.
void appendUtf8(QByteArray& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Whether text holds "_xHHHH_" at i, which spreadsheet programs read as an escaped character.
bool looksEscaped(QStringView text, qsizetype i)
{
    // The length is tested first, so the fixed positions read afterwards lie inside the text. Only
    // a small x counts, but the four digits may be of either case.
    if (i + 7 > text.size() || text[i] != u'_' || text[i + 1] != u'x' || text[i + 6] != u'_')
        return false;
    const auto hex = [](char16_t h) {
        return (h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F');
    };
    return std::all_of(text.begin() + i + 2, text.begin() + i + 6, [&](QChar h) { return hex(h.unicode()); });
}

// Characters XML 1.0 cannot carry (controls other than tab, line feed and carriage return)
// and the non-characters of the first plane, which XML parsers refuse or some programs do.
bool needsEscape(char32_t c)
{
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0xFDD0 && c <= 0xFDEF) || c == 0xFFFE
           || c == 0xFFFF;
}

// Text as XML character data or attribute value in UTF-8. What XML cannot carry takes the
// spreadsheet's own escape (_xHHHH_), and a text that merely looks like one has its
// underscore escaped (_x005F_), so spreadsheet programs read back the text as it was. A
// carriage return goes as a character reference: a literal one would come back as a line
// feed. A lone surrogate, which UTF-8 cannot carry, becomes U+FFFD.
void appendXml(QByteArray& out, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // The continue statements in the cases belong to the loop: a character dealt with here
        // skips the steps below.
        switch (c) {
        case '&':
            out += "&amp;";
            continue;
        case '<':
            out += "&lt;";
            continue;
        case '>':
            out += "&gt;";
            continue;
        case '"':
            out += "&quot;";
            continue;
        case '\r':
            out += "&#13;";
            continue;
        case '_':
            // The text "_x0041_" goes out as "_x005F_x0041_": its first underscore is escaped, and
            // the last one, with too little text after it, stays plain. Without this it would be
            // read back as "A".
            out += looksEscaped(text, i) ? "_x005F_" : "_";
            continue;
        default:
            break;
        }
        if (needsEscape(c)) {
            // Exactly the seven characters and the closing zero: c is still a single UTF-16 unit
            // here, so four digits are enough. The control 0x1F becomes _x001F_.
            char escape[8];
            std::snprintf(escape, sizeof escape, "_x%04X_", static_cast<unsigned>(c));
            out += escape;
            continue;
        }
        // A pair is joined into one character and its second half skipped: D83D DE00 gives
        // U+1F600, four bytes in UTF-8. Half a pair, at the end of the text too, falls to the next
        // branch.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(c))
            c = 0xFFFD;
        appendUtf8(out, c);
    }
}

QByteArray xml(QStringView text)
{
    QByteArray out;
    appendXml(out, text);
    return out;
}

template <typename Number>
void appendNumber(QByteArray& out, Number value)
{
    // to_chars takes no notice of the locale, so the decimal separator is a point as XML needs,
    // and a double gets the shortest digits that read back as the same value. The longest such
    // double takes 24 characters.
    char digits[32];
    out.append(digits, std::to_chars(std::begin(digits), std::end(digits), value).ptr - digits);
}

void appendColumn(QByteArray& out, int column)
{
    char letters[4];
    char* p = std::end(letters);
    // Letters count from 1 with no zero digit, hence the n - 1, and are filled in from the right.
    // Column 25 gives Z and 26 gives AA; for 27, n is 28, which yields B, then 1, which yields A:
    // AB. The last column, XFD, needs three of the four places.
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        *--p = static_cast<char>('A' + (n - 1) % 26);
    out.append(p, std::end(letters) - p);
}

// A call the sheet cannot honour: a fault of the caller, stated before anything broken is written.
[[noreturn]] void misuse(const QString& why)
{
    throw core::Error(QStringLiteral("Uso inválido da planilha: %1").arg(why));
}

// The rules spreadsheet programs hold a sheet's name to; they refuse the file otherwise.
const QString& checkedSheetName(const QString& name)
{
    static const QString kForbidden = QStringLiteral(":\\/?*[]");
    // The length is counted in UTF-16 units.
    if (name.isEmpty() || name.size() > 31)
        misuse(QStringLiteral("o nome da folha deve ter de 1 a 31 caracteres: \"%1\"").arg(name));
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        misuse(
            QStringLiteral("o nome da folha não pode começar nem terminar com apóstrofo: \"%1\"").arg(name));
    if (name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        misuse(QStringLiteral("\"%1\" é um nome reservado de folha").arg(name));
    // With surrogates refused, a name holds characters of the first plane only, and those that
    // appendXml() would have to escape are kept out as well.
    for (const QChar c : name)
        if (kForbidden.contains(c) || c.unicode() < 0x20 || c.isSurrogate() || needsEscape(c.unicode()))
            misuse(QStringLiteral("o nome da folha não pode conter \"%1\": \"%2\"").arg(c).arg(name));
    // Handing the name back lets the constructor check it in its initialiser list, ahead of the
    // members that deal with files.
    return name;
}

// One cell format. Its position in styles_ is the number addStyle() returns and cells refer to.
struct Style {
    int numberFormat = 0;  // 0: general; custom ones from 164
    bool bold = false;
};

// The sheet's rows, compressed on the writing thread into a file of their own.
class SheetRows : public detail::WriterThread<QByteArray>::Writer {
public:
    // The references are to members of Impl, which must outlive this writer. piece_ collects what
    // addSheet() later needs to describe the rows: checksum, plain size and compressed size.
    SheetRows(QFile& file, const QString& failure, detail::ZipWriter::Entry& piece)
        : file_(file), failure_(failure), piece_(piece),
          deflater_(Z_BEST_SPEED, [this](const char* data, qint64 size) {
              // Bytes are counted only once written in full, because addSheet() copies back
              // exactly compressedSize bytes.
              if (file_.write(data, size) != size)
                  detail::raiseWriteError(failure_, errno);
              piece_.compressedSize += size;
          })
    {}

    void write(QByteArray& rows) override
    {
        // The checksum and size are those of the plain XML, as a zip entry states them, and carry
        // on from the chunk before.
        piece_.crc = static_cast<uint32_t>(crc32(piece_.crc, reinterpret_cast<const Bytef*>(rows.constData()),
                                                 static_cast<uInt>(rows.size())));
        piece_.size += rows.size();
        deflater_.add(rows);
    }

    void finish() override
    {
        // The sheet's end follows in the same deflate stream, so this piece must not be marked as
        // its last.
        deflater_.end(false);
        // A failure to write what is still buffered shows here, before addSheet() reads the file
        // back.
        if (!file_.flush())
            detail::raiseWriteError(failure_, errno);
    }

private:
    QFile& file_;
    const QString& failure_;
    detail::ZipWriter::Entry& piece_;
    detail::Deflater deflater_;
};

}  // namespace

class Spreadsheet::Impl {
public:
    // The temporary file lies in the folder of the spreadsheet itself, and QTemporaryFile removes
    // it when it is destroyed.
    Impl(const QString& fileName, const QString& sheetName)
        : failure_(QStringLiteral("Não foi possível gravar a planilha %1").arg(fileName)),
          sheetName_(checkedSheetName(sheetName)), zip_(fileName, failure_),
          rowsFile_(QDir(QFileInfo(fileName).absolutePath()).filePath(QStringLiteral(".planilha-XXXXXX")))
    {
        if (!rowsFile_.open())
            detail::raiseWriteError(failure_, errno);
        // A chunk ends with the row that takes it past kChunk, so there is room beyond that for
        // the row's remainder.
        rows_.reserve(kChunk + 4096);
        // Style 0 is the general format in the regular font. It is there from the start, so the
        // first style a caller adds gets number 1.
        styles_.push_back({});
        // Started last, when the file is open and the members its writer refers to are set.
        compressing_ = std::make_unique<detail::WriterThread<QByteArray>>(
            kWaitingChunks, [this] { return std::make_unique<SheetRows>(rowsFile_, failure_, compressed_); });
    }

    int addStyle(const QString& numberFormat, bool bold)
    {
        // The default style counts towards the limit.
        if (styles_.size() >= kMaxStyles)
            misuse(QStringLiteral("mais de %1 estilos").arg(kMaxStyles));
        Style style{0, bold};
        if (!numberFormat.isEmpty()) {
            auto found = std::find(numberFormats_.begin(), numberFormats_.end(), numberFormat);
            // Equal formats share one entry, though each call still makes a style of its own. The
            // first distinct format gets number 164 and the second 165; with an empty format the
            // number stays 0, general.
            if (found == numberFormats_.end())
                found = numberFormats_.insert(found, numberFormat);
            style.numberFormat = kFirstCustomFormat + static_cast<int>(found - numberFormats_.begin());
        }
        styles_.push_back(style);
        return static_cast<int>(styles_.size()) - 1;
    }

    void newRow(int outlineLevel)
    {
        // Tested before the open row is closed, so a refused call leaves that row as it was and
        // cells can still be added to it.
        if (outlineLevel < 0 || outlineLevel > kMaxOutlineLevel)
            misuse(
                QStringLiteral("nível de tópico %1 fora de 0 a %2").arg(outlineLevel).arg(kMaxOutlineLevel));
        closeRow();
        // A sheet that is full is reported as a file too large, not as misuse: it depends on the
        // amount of data.
        if (rowCount_ == kMaxRows)
            detail::raiseWriteError(failure_, EFBIG);
        ++rowCount_;
        // Kept as text for the whole row, because each cell's reference repeats it.
        rowNumber_.resize(0);
        appendNumber(rowNumber_, rowCount_);
        // The quote that closes an attribute comes with the next piece, so row 7 at level 2 ends
        // up as <row r="7" outlineLevel="2">. Level 0 is the default and is left out.
        rows_ += "<row r=\"";
        rows_ += rowNumber_;
        if (outlineLevel > 0) {
            rows_ += "\" outlineLevel=\"";
            appendNumber(rows_, outlineLevel);
            outlineLevels_ = std::max(outlineLevels_, outlineLevel);
        }
        rows_ += "\">";
        rowOpen_ = true;
        lastColumnInRow_ = -1;
    }

    void text(int column, QStringView text, int style)
    {
        // Spreadsheet programs refuse a longer cell as a damaged file.
        if (text.size() > kMaxText)
            text.truncate(kMaxText - (text[kMaxText - 1].isHighSurrogate() ? 1 : 0));
        // beginCell() leaves the tag open for the cell's type. Called first, it also keeps the
        // text of a refused cell out of the shared ones. The first text, in column 1 of row 7 with
        // style 2, gives <c r="B7" s="2" t="s"><v>0</v></c>.
        beginCell(column, style);
        rows_ += " t=\"s\"><v>";
        appendNumber(rows_, sharedText(text));
        rows_ += "</v></c>";
        ++textCells_;
    }

    void number(int column, double value, int style)
    {
        // A cell has no way to hold infinity or a NaN as a number, so it is left blank. This
        // returns before the column and style are checked.
        if (!std::isfinite(value))
            return;
        beginCell(column, style);
        rows_ += "><v>";
        appendNumber(rows_, value);
        rows_ += "</v></c>";
    }

    void finish()
    {
        closeRow();
        // Passes on the rows left over from the last full chunk.
        handOver();
        // compressed_ and rowsFile_ belong to the compressing thread until this returns;
        // addSheet() must not read them sooner.
        compressing_->finish();
        compressing_.reset();

        zip_.add(QStringLiteral("[Content_Types].xml"), contentTypes());
        zip_.add(QStringLiteral("_rels/.rels"), packageRelationships());
        zip_.add(QStringLiteral("xl/workbook.xml"), workbook());
        zip_.add(QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRelationships());
        zip_.add(QStringLiteral("xl/styles.xml"), styleSheet());
        zip_.add(QStringLiteral("xl/sharedStrings.xml"), sharedStrings());
        addSheet();
        zip_.finish();
    }

    // Columns count from 0.
    static void checkColumn(int column)
    {
        if (column < 0 || column >= kMaxColumns)
            misuse(QStringLiteral("coluna %1 fora de A a XFD").arg(column));
    }

    bool finished_ = false;
    int rowCount_ = 0;
    int frozenRows_ = 0;
    bool summaryAbove_ = false;
    // Ordered by column, as the <col> elements have to be.
    std::map<int, double> widths_;

private:
    static constexpr int kFirstCustomFormat = 164;
    static constexpr size_t kMaxStyles = 64000;  // the most cell formats spreadsheet programs take
    static constexpr int kMaxOutlineLevel = 7;
    static constexpr qsizetype kMaxText = 32767;

    void beginCell(int column, int style)
    {
        // The checks all come before anything is appended, so a refused cell leaves no
        // half-written XML behind.
        if (!rowOpen_)
            misuse(QStringLiteral("célula antes da primeira linha"));
        checkColumn(column);
        // Columns must rise within a row, and the same one twice is refused. Gaps are allowed: a
        // column passed over is just a blank cell.
        if (column <= lastColumnInRow_)
            misuse(QStringLiteral("a coluna %1 vem depois da %2 na linha %3")
                       .arg(column)
                       .arg(lastColumnInRow_)
                       .arg(rowCount_));
        if (style < 0 || static_cast<size_t>(style) >= styles_.size())
            misuse(QStringLiteral("estilo %1 não criado").arg(style));
        lastColumnInRow_ = column;
        rows_ += "<c r=\"";
        appendColumn(rows_, column);
        rows_ += rowNumber_;
        // Cells without the attribute take style 0.
        if (style != 0) {
            rows_ += "\" s=\"";
            appendNumber(rows_, style);
        }
        rows_ += '"';
        lastColumn_ = std::max(lastColumn_, column);
    }

    void closeRow()
    {
        // Nothing is open before the first row, so newRow() and finish() can both call this
        // without asking.
        if (!rowOpen_)
            return;
        rows_ += "</row>";
        rowOpen_ = false;
        // Chunks are passed on only between rows, so their size varies a little above kChunk.
        if (rows_.size() >= kChunk)
            handOver();
    }

    void handOver()
    {
        // Swapping gives the thread the filled buffer and takes the job's own in exchange, without
        // copying the rows.
        compressing_->put([this](QByteArray& job) { job.swap(rows_); });
        // The buffer received may still hold rows of an earlier chunk, which must not be written
        // twice.
        rows_.resize(0);
    }

    // Each distinct text is kept once, as its <si> element, and cells name its index.
    int sharedText(QStringView text)
    {
        item_.resize(0);
        // Without the attribute, programs may drop blanks at the ends of the text. An empty text
        // has no ends to look at.
        const bool spaced = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
        item_ += spaced ? "<si><t xml:space=\"preserve\">" : "<si><t>";
        appendXml(item_, text);
        item_ += "</t></si>";
        // The finished element is the key, so an index hit costs no second encoding.
        auto found = textIndex_.constFind(item_);
        if (found != textIndex_.cend())
            return *found;
        const int index = static_cast<int>(texts_.size());
        texts_.push_back(item_);
        // The list and the index share one buffer, as QByteArray copies are shared until changed,
        // so a text is held in memory once.
        textIndex_.insert(texts_.back(), index);
        return index;
    }

    QByteArray contentTypes() const
    {
        // The two defaults cover parts by extension; the overrides name single parts and must
        // match the entry names that finish() and addSheet() use.
        QByteArray out = kXmlDeclaration;
        out +=
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" "
            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/xl/workbook.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
            "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
            "<Override PartName=\"/xl/styles.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
            "<Override PartName=\"/xl/sharedStrings.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
            "</Types>";
        return out;
    }

    // A relationship of the given type, named after the package's own ones.
    static QByteArray relationship(int id, const char* type, const char* target)
    {
        return QByteArray("<Relationship Id=\"rId") + QByteArray::number(id) + "\" Type=\"" + kRelationships
               + '/' + type + "\" Target=\"" + target + "\"/>";
    }

    static QByteArray relationships(const QByteArray& list)
    {
        return QByteArray(kXmlDeclaration)
               + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               + list + "</Relationships>";
    }

    QByteArray packageRelationships() const
    {
        return relationships(relationship(1, "officeDocument", "xl/workbook.xml"));
    }

    QByteArray workbookRelationships() const
    {
        // Targets are relative to the xl folder. The sheet must stay rId1, as workbook() refers to
        // it by that id.
        return relationships(relationship(1, "worksheet", "worksheets/sheet1.xml")
                             + relationship(2, "styles", "styles.xml")
                             + relationship(3, "sharedStrings", "sharedStrings.xml"));
    }

    QByteArray workbook() const
    {
        // The name rules still allow an ampersand, a quote or angle brackets, hence xml().
        return QByteArray(kXmlDeclaration) + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRelationships
               + "\"><bookViews><workbookView/></bookViews><sheets><sheet name=\"" + xml(sheetName_)
               + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    }

    QByteArray styleSheet() const
    {
        QByteArray out = QByteArray(kXmlDeclaration) + "<styleSheet xmlns=\"" + kMain + "\">";
        if (!numberFormats_.empty()) {
            // The ids are worked out from the position just as in addStyle(), so numberFormats_
            // must keep its order.
            out += "<numFmts count=\"" + QByteArray::number(numberFormats_.size()) + "\">";
            for (size_t i = 0; i < numberFormats_.size(); ++i)
                out += "<numFmt numFmtId=\"" + QByteArray::number(kFirstCustomFormat + static_cast<int>(i))
                       + "\" formatCode=\"" + xml(numberFormats_[i]) + "\"/>";
            out += "</numFmts>";
        }
        // Font 0 is regular and font 1 bold, the two that Style::bold chooses between. The two
        // fills are there because spreadsheet programs keep the first two places for these
        // patterns.
        out += "<fonts count=\"2\">"
               "<font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
               "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
               "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
               "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
               "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
               "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
               "borderId=\"0\"/></cellStyleXfs>";
        out += "<cellXfs count=\"" + QByteArray::number(styles_.size()) + "\">";
        // Written in the order of styles_, since a cell names its format by position.
        for (const Style& style : styles_) {
            out += "<xf numFmtId=\"" + QByteArray::number(style.numberFormat) + "\" fontId=\""
                   + (style.bold ? "1" : "0") + "\" fillId=\"0\" borderId=\"0\" xfId=\"0\"";
            if (style.numberFormat != 0)
                out += " applyNumberFormat=\"1\"";
            if (style.bold)
                out += " applyFont=\"1\"";
            out += "/>";
        }
        out += "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
               "</cellStyles></styleSheet>";
        return out;
    }

    QByteArray sharedStrings() const
    {
        // The first count is of cells and the second of distinct texts: one text in three cells
        // and another in one give 4 and 2.
        QByteArray out = QByteArray(kXmlDeclaration) + "<sst xmlns=\"" + kMain + "\" count=\""
                         + QByteArray::number(textCells_) + "\" uniqueCount=\""
                         + QByteArray::number(texts_.size()) + "\">";
        for (const QByteArray& item : texts_)
            out += item;
        out += "</sst>";
        return out;
    }

    // What comes before the rows, known only once they are all written: the extent, the
    // outline's depth and the column widths.
    QByteArray sheetStart() const
    {
        // The elements follow the fixed order of the format: properties, extent, views, row
        // format, columns, then the rows.
        QByteArray out = QByteArray(kXmlDeclaration) + "<worksheet xmlns=\"" + kMain + "\" xmlns:r=\""
                         + kRelationships + "\">";
        if (summaryAbove_)
            out += "<sheetPr><outlinePr summaryBelow=\"0\"/></sheetPr>";
        // Twelve rows with column 2 as the furthest one used give A1:C12; a sheet without cells
        // gives A1 alone.
        out += "<dimension ref=\"A1";
        if (rowCount_ > 0 && lastColumn_ >= 0) {
            out += ':';
            appendColumn(out, lastColumn_);
            appendNumber(out, rowCount_);
        }
        out += "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\">";
        if (frozenRows_ > 0) {
            // The first cell that scrolls: one frozen row makes it A2.
            QByteArray topLeft = "A";
            appendNumber(topLeft, frozenRows_ + 1);
            out += "<pane ySplit=\"" + QByteArray::number(frozenRows_) + "\" topLeftCell=\"" + topLeft
                   + "\" activePane=\"bottomLeft\" state=\"frozen\"/><selection pane=\"bottomLeft\" "
                     "activeCell=\""
                   + topLeft + "\" sqref=\"" + topLeft + "\"/>";
        }
        out += "</sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"15\"";
        if (outlineLevels_ > 0)
            out += " outlineLevelRow=\"" + QByteArray::number(outlineLevels_) + '"';
        out += "/>";
        if (!widths_.empty()) {
            out += "<cols>";
            for (const auto& [column, characters] : widths_) {
                // Stored widths add the cell's padding to the digits, 5 pixels beside 7-pixel
                // digits, in 256ths of a digit.
                const double pixels = std::floor(characters * 7 + 0.5) + 5;
                // Ten characters make 70 + 5 = 75 pixels; 75 / 7 * 256 is 2742.86, cut to 2742,
                // and the width is 10.7109375.
                const double width = std::floor(pixels / 7 * 256) / 256;
                out += "<col min=\"" + QByteArray::number(column + 1) + "\" max=\""
                       + QByteArray::number(column + 1) + "\" width=\"";
                appendNumber(out, width);
                out += "\" customWidth=\"1\"/>";
            }
            out += "</cols>";
        }
        out += "<sheetData>";
        return out;
    }

    // The sheet's entry: its start and end compressed here around the rows compressed on
    // the thread, joined as one deflate stream.
    void addSheet()
    {
        const QByteArray start = sheetStart();
        const QByteArray end =
            "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
            "header=\"0.3\" footer=\"0.3\"/></worksheet>";
        // Only the end closes the deflate stream. If the start did too, a reader would stop there
        // and miss the rows.
        const QByteArray startCompressed = detail::rawDeflated(start, false);
        const QByteArray endCompressed = detail::rawDeflated(end);
        const auto crcOf = [](const QByteArray& bytes) {
            return crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()),
                         static_cast<uInt>(bytes.size()));
        };
        // Joins checksums of pieces without reading the rows again. The last argument is the plain
        // length of the piece being added, not its compressed one.
        uLong crc = crc32_combine(crcOf(start), compressed_.crc, compressed_.size);
        crc = crc32_combine(crc, crcOf(end), end.size());

        detail::ZipWriter::Entry entry;
        entry.crc = static_cast<uint32_t>(crc);
        entry.size = start.size() + compressed_.size + end.size();
        // The sizes go into the entry before its data, and must be the sum of the three pieces
        // written below.
        entry.compressedSize = startCompressed.size() + compressed_.compressedSize + endCompressed.size();
        zip_.begin(QStringLiteral("xl/worksheets/sheet1.xml"), entry);
        zip_.write(startCompressed);
        // The file still stands at its end after the writing.
        if (!rowsFile_.seek(0))
            detail::raiseWriteError(failure_, errno);
        QByteArray block(1 << 20, Qt::Uninitialized);
        // Copied as they are, already compressed. A file that ends before the expected count is an
        // error as well, or the entry would be shorter than stated.
        for (qint64 left = compressed_.compressedSize; left > 0;) {
            const qint64 read = rowsFile_.read(block.data(), std::min<qint64>(block.size(), left));
            if (read <= 0)
                detail::raiseWriteError(failure_, errno);
            zip_.write(QByteArrayView(block.constData(), read));
            left -= read;
        }
        zip_.write(endCompressed);
    }

    const QString failure_;
    const QString sheetName_;
    detail::ZipWriter zip_;
    QTemporaryFile rowsFile_;
    // Filled in on the compressing thread and read here once that has finished.
    detail::ZipWriter::Entry compressed_;  // the rows' piece
    // Declared after the file, the entry and the failure text its writer refers to, and so
    // destroyed before them.
    std::unique_ptr<detail::WriterThread<QByteArray>> compressing_;

    QByteArray rows_;  // being filled, handed over in chunks
    QByteArray rowNumber_;
    bool rowOpen_ = false;
    // -1 lets column 0 be the first cell of a row.
    int lastColumnInRow_ = -1;
    int lastColumn_ = -1;
    int outlineLevels_ = 0;

    std::vector<Style> styles_;
    std::vector<QString> numberFormats_;

    QByteArray item_;
    std::vector<QByteArray> texts_;
    QHash<QByteArray, int> textIndex_;
    qint64 textCells_ = 0;
};

Spreadsheet::Spreadsheet(const QString& fileName, const QString& sheetName)
    : d_(std::make_unique<Impl>(fileName, sheetName))
{}

Spreadsheet::~Spreadsheet() = default;

Spreadsheet::Impl& Spreadsheet::open() const
{
    // The methods that change the sheet go through here, so a sheet already finished, or one whose
    // finish() failed, takes nothing more.
    if (d_->finished_)
        misuse(QStringLiteral("a planilha já foi terminada"));
    return *d_;
}

int Spreadsheet::addStyle(const QString& numberFormat, bool bold)
{
    return open().addStyle(numberFormat, bold);
}

void Spreadsheet::freezeRows(int rows)
{
    Impl& d = open();
    // At least one row must be left below the frozen ones, as the pane's first scrolling cell lies
    // there.
    if (rows < 0 || rows >= kMaxRows)
        misuse(QStringLiteral("%1 linhas congeladas").arg(rows));
    d.frozenRows_ = rows;
}

void Spreadsheet::setOutlineSummaryAbove()
{
    open().summaryAbove_ = true;
}

void Spreadsheet::setColumnWidth(int column, double characters)
{
    Impl& d = open();
    Impl::checkColumn(column);
    // Put as a negation so that a NaN, which fails both comparisons, is refused too.
    if (!(characters >= 0 && characters <= 255))
        misuse(QStringLiteral("largura %1 da coluna %2 fora de 0 a 255").arg(characters).arg(column));
    // A second call for the column replaces the width. Widths are written only by finish(), so
    // they can be set after the rows.
    d.widths_[column] = characters;
}

void Spreadsheet::newRow(int outlineLevel)
{
    open().newRow(outlineLevel);
}

int Spreadsheet::rowCount() const
{
    // Does not go through open(), so the count can still be read after finish().
    return d_->rowCount_;
}

void Spreadsheet::text(int column, QStringView text, int style)
{
    open().text(column, text, style);
}

void Spreadsheet::number(int column, double value, int style)
{
    open().number(column, value, style);
}

void Spreadsheet::finish()
{
    Impl& d = open();
    d.finished_ = true;  // a finish that fails leaves nothing to go on with
    d.finish();
}

}  // namespace reporting

/*
 * Writes spreadsheets with the Spreadsheet class and reads them back through a Python script, so
 * what is checked is what another program finds in the file. A sheet is built in one direction:
 * styles first, then rows from the top, cells from left to right, and finish() last, which alone
 * makes the file appear. readBack turns the script's output into JSON, and cells and json bring
 * the found and the expected cells to the same compact text. The later tests cover refused calls,
 * an empty sheet and a sheet dropped before finish().
 */
#include "reporting/Spreadsheet.h"

#include "core/Errors.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>

using reporting::Spreadsheet;

namespace {

// The sheet as Debian's python3-openpyxl reads it: rows of [column, value, format, kind, bold].
QJsonObject readBack(const QString& file)
{
    // A failed run shows the script's error output. The test still goes on: output that is not
    // JSON gives an empty object, so the size checks of the callers fail too.
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ORVEK_LE_PLANILHA), file});
    EXPECT_TRUE(reader.waitForFinished(120000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

// A row's cells as compact JSON, which a failure prints readably.
std::string cells(const QJsonObject& sheet, int row)
{
    // The row must exist, so callers compare the number of rows first.
    const QJsonArray all =
        sheet[QStringLiteral("linhas")].toArray()[row].toObject()[QStringLiteral("celulas")].toArray();
    return QJsonDocument(all).toJson(QJsonDocument::Compact).toStdString();
}

// Builds the expected side in the same form as cells(), so that a whole row is compared as one
// string.
std::string json(std::initializer_list<QJsonArray> cells)
{
    QJsonArray all;
    for (const QJsonArray& cell : cells)
        all.append(cell);
    return QJsonDocument(all).toJson(QJsonDocument::Compact).toStdString();
}

TEST(Spreadsheet, CellsReadBackAsWritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f.xlsx"));
    // The last text has 32,766 units and then a pair that takes places 32,767 and 32,768. Cutting
    // exactly at the limit would leave half a character, so the expected text ends at 32,766.
    const QString texts[] = {
        QStringLiteral("<a & \"b\"> 'c'"),
        QStringLiteral("  spaces kept  "),
        QStringLiteral("Movimentação — ações ½"),
        QString::fromUtf8("beyond the BMP: \xF0\x9F\x93\xA6"),
        QStringLiteral("tab\tand\nline"),
        QStringLiteral("bell\x07"),  // not allowed in XML
        // Past a cell's 32,767 characters, with a surrogate pair across the limit.
        QString(32766, u'x') + QString::fromUtf8("\xF0\x9F\x93\xA6") + QStringLiteral("tail"),
    };
    // A control character goes as the spreadsheet's escape, which the reader undoes.
    const QString readAs[] = {
        texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], QString(32766, u'x')};
    // 0.1 has no exact binary form, 1e-300 needs an exponent and 9007199254740992 is 2 to the
    // 53rd; each must come back as the same double.
    const double numbers[] = {0.1, -1234567.891, 1e-300, 9007199254740992.0, 0.0};
    {
        Spreadsheet sheet(file, QStringLiteral("Movimentação"));
        // addStyle returns the number that text() and number() take. An empty format reads back as
        // "General", and the same format in bold is a style of its own.
        const int bold = sheet.addStyle({}, true);
        const int money = sheet.addStyle(QStringLiteral("#,##0.00;(#,##0.00)"));
        const int day = sheet.addStyle(QStringLiteral("dd/mm/yyyy"));
        const int boldMoney = sheet.addStyle(QStringLiteral("#,##0.00;(#,##0.00)"), true);
        // One frozen row reads back as "A2", the first cell that still scrolls.
        sheet.freezeRows(1);
        sheet.setOutlineSummaryAbove();
        sheet.setColumnWidth(0, 20);

        sheet.newRow();
        sheet.text(0, QStringLiteral("Título"), bold);
        // Columns count from zero, so 25 is Z, 26 is AA and 27 is AB. The columns between may be
        // left out.
        sheet.text(27, QStringLiteral("AB"));
        for (const QString& t : texts) {
            // The argument is the row's outline level, read back as "nivel"; without it the level
            // is 0.
            sheet.newRow(1);
            sheet.text(1, t);
        }
        for (const double n : numbers) {
            sheet.newRow(2);
            sheet.number(2, n, money);
        }
        sheet.newRow();
        sheet.number(0, 45658, day);  // 02/01/2025
        sheet.number(1, std::numeric_limits<double>::quiet_NaN());
        sheet.number(3, -2.5, boldMoney);
        sheet.finish();
    }

    const QJsonObject sheet = readBack(file);
    EXPECT_EQ(sheet[QStringLiteral("titulo")].toString(), QStringLiteral("Movimentação"));
    EXPECT_EQ(sheet[QStringLiteral("congelado")].toString(), QStringLiteral("A2"));
    const QJsonArray rows = sheet[QStringLiteral("linhas")].toArray();
    // One title row, seven texts, five numbers and the last mixed row make 14.
    ASSERT_EQ(rows.size(), 1 + 7 + 5 + 1);

    EXPECT_EQ(cells(sheet, 0), json({QJsonArray{0, QStringLiteral("Título"), QStringLiteral("General"),
                                                QStringLiteral("texto"), true},
                                     QJsonArray{27, QStringLiteral("AB"), QStringLiteral("General"),
                                                QStringLiteral("texto"), false}}));
    int row = 1;
    for (const QString& t : readAs) {
        EXPECT_EQ(rows[row].toObject()[QStringLiteral("nivel")].toInt(), 1);
        EXPECT_EQ(cells(sheet, row++),
                  json({QJsonArray{1, t, QStringLiteral("General"), QStringLiteral("texto"), false}}));
    }
    for (const double n : numbers) {
        EXPECT_EQ(rows[row].toObject()[QStringLiteral("nivel")].toInt(), 2);
        // Taken out as a double instead of going through cells(), so that values are compared and
        // not their spelling in JSON.
        const QJsonArray cell = rows[row++].toObject()[QStringLiteral("celulas")].toArray()[0].toArray();
        EXPECT_EQ(cell[1].toDouble(), n);  // exactly: the shortest text that reads back the same
        EXPECT_EQ(cell[2].toString(), QStringLiteral("#,##0.00;(#,##0.00)"));
    }
    // A value that is not a number leaves its cell out.
    EXPECT_EQ(
        cells(sheet, row),
        json({QJsonArray{0, 45658, QStringLiteral("dd/mm/yyyy"), QStringLiteral("data"), false},
              QJsonArray{3, -2.5, QStringLiteral("#,##0.00;(#,##0.00)"), QStringLiteral("numero"), true}}));
}

// The rows go to the compressing thread in many pieces, joined into one entry whose
// checksum the reader verifies; each text is kept once however often it comes.
TEST(Spreadsheet, ManyRowsJoinIntoOneSheet)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f.xlsx"));
    constexpr int kRows = 20000;
    {
        Spreadsheet sheet(file, QStringLiteral("Linhas"));
        for (int i = 0; i < kRows; ++i) {
            sheet.newRow(i % 3);
            sheet.text(0, QStringLiteral("documento %1").arg(i));
            // Only two different texts fill this column, while the first column has a new one in
            // each row, so repeated and unique texts are mixed.
            sheet.text(1, i % 2 ? QStringLiteral("ímpar") : QStringLiteral("par"));
            // Multiples of a quarter are exact in binary, so the comparison below can be for
            // equality.
            sheet.number(2, i * 0.25);
        }
        EXPECT_EQ(sheet.rowCount(), kRows);
        sheet.finish();
    }
    const QJsonArray rows = readBack(file)[QStringLiteral("linhas")].toArray();
    ASSERT_EQ(rows.size(), kRows);
    // Samples 21 rows, from 0 to 19,940. The step is odd and no multiple of 3, so the sample meets
    // both texts and all three levels. The last row is not among them and is checked on its own
    // below.
    for (int i = 0; i < kRows; i += 997) {
        const QJsonObject r = rows[i].toObject();
        EXPECT_EQ(r[QStringLiteral("nivel")].toInt(), i % 3);
        const QJsonArray c = r[QStringLiteral("celulas")].toArray();
        ASSERT_EQ(c.size(), 3);
        EXPECT_EQ(c[0][1].toString(), QStringLiteral("documento %1").arg(i));
        EXPECT_EQ(c[1][1].toString(), i % 2 ? QStringLiteral("ímpar") : QStringLiteral("par"));
        EXPECT_EQ(c[2][1].toDouble(), i * 0.25);
    }
    EXPECT_EQ(rows[kRows - 1].toObject()[QStringLiteral("celulas")].toArray()[0][1].toString(),
              QStringLiteral("documento %1").arg(kRows - 1));
}

// Texts XML cannot carry as they are, or that a reader would take for an escape or a
// formula: the book stays well-formed and each reads back as it was written.
TEST(Spreadsheet, AnyTextReadsBackAsWritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f.xlsx"));
    // A null readAs means that the text must come back unchanged.
    struct Case {
        QString written, readAs;
    };
    // Each case has its trap. "_x0041_" would be read as the letter A unless its underscore is
    // escaped. An XML parser turns a bare "\r\n" into "\n". U+FFFE and U+FFFF are not allowed in
    // XML. A leading "=" must stay text and not become a formula. A lone surrogate has no valid
    // encoding, so it alone comes back changed, as U+FFFD.
    const Case cases[] = {
        {QStringLiteral("no\uFFFFcharacter\uFFFE"), {}},
        {QStringLiteral("\uFDD0 and \uFDEF"), {}},
        {QStringLiteral("_x0041_ and _x005f_"), {}},
        {QStringLiteral("_x12G4_ _x0041"), {}},
        {QStringLiteral("line\r\nends\r"), {}},
        {QStringLiteral("\x01\x1F\x7F"), {}},
        {QStringLiteral("=HYPERLINK(\"http://x\")"), {}},
        {QStringLiteral("@SUM(A1) +1 -1"), {}},
        {QStringView(u"lone \xD800 surrogate").toString(), QStringLiteral("lone \uFFFD surrogate")},
    };
    {
        Spreadsheet sheet(file, QStringLiteral("Textos"));
        for (const Case& c : cases) {
            sheet.newRow();
            sheet.text(0, c.written);
        }
        sheet.finish();
    }
    const QJsonObject back = readBack(file);
    // Checked before the loop, which takes one row for each case.
    ASSERT_EQ(back[QStringLiteral("linhas")].toArray().size(), static_cast<qsizetype>(std::size(cases)));
    int row = 0;
    for (const Case& c : cases)
        EXPECT_EQ(cells(back, row++),
                  json({QJsonArray{0, c.readAs.isNull() ? c.written : c.readAs, QStringLiteral("General"),
                                   QStringLiteral("texto"), false}}));
}

// Calls against the sheet's rules are refused with a message before anything is written;
// the book then holds only what was taken. After finish() nothing is taken.
TEST(Spreadsheet, RefusesWhatWouldBreakTheBook)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f.xlsx"));
    // True only for a core::Error with the misuse prefix. An error with another message counts as
    // not refused, and an exception of another type leaves the lambda and fails the test.
    const auto refused = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const core::Error& e) {
            return e.message().startsWith(QStringLiteral("Uso inválido da planilha: "));
        }
        return false;
    };
    // A sheet's name may not be empty, pass 31 characters, hold a slash, brackets or a control
    // character, begin with an apostrophe, or be the reserved "History".
    for (const QString& name : {QString(), QString(32, u'a'), QStringLiteral("a/b"), QStringLiteral("a[1]"),
                                QStringLiteral("'a"), QStringLiteral("History"), QStringLiteral("a\tb")})
        EXPECT_TRUE(refused([&] { Spreadsheet(file, name); })) << name.toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    // The longest name that is taken, one character short of the refused one above.
    Spreadsheet sheet(file, QString(31, u'a'));
    const int bold = sheet.addStyle({}, true);
    EXPECT_TRUE(refused([&] { sheet.text(0, u"before a row"); }));
    sheet.newRow();
    // Puts the row at column 2. The first two calls below rely on it: columns must rise within a
    // row, so 2 again and 1 are both refused.
    sheet.text(2, u"C1", bold);
    // The calls share one sheet, which works because a refused call changes nothing. Several sit
    // just past a limit: column kMaxColumns, level 8 and width 256. bold is the newest style, so
    // bold + 1 is the first number that does not exist.
    const std::function<void()> misuses[] = {
        [&] { sheet.text(2, u"the same column"); },
        [&] { sheet.number(1, 1.0); },  // an earlier one
        [&] { sheet.text(Spreadsheet::kMaxColumns, u"past XFD"); },
        [&] { sheet.number(-1, 1.0); },
        [&] { sheet.text(3, u"a style not made", bold + 1); },
        [&] { sheet.number(3, 1.0, -1); },
        [&] { sheet.newRow(8); },
        [&] { sheet.newRow(-1); },
        [&] { sheet.freezeRows(-1); },
        [&] { sheet.setColumnWidth(Spreadsheet::kMaxColumns, 10); },
        [&] { sheet.setColumnWidth(0, 256); },
    };
    for (const auto& misuse : misuses)
        EXPECT_TRUE(refused(misuse));
    // Still lands in the first row, since the refused newRow calls opened none. The last column
    // and, below, level 7 are the highest values taken.
    sheet.number(Spreadsheet::kMaxColumns - 1, 2.5);
    sheet.newRow(7);
    sheet.text(0, u"deepest");
    sheet.finish();
    // A second finish() is refused like any other late call.
    for (const std::function<void()>& late : std::initializer_list<std::function<void()>>{
             [&] { sheet.newRow(); }, [&] { sheet.text(0, u"x"); }, [&] { sheet.number(0, 1); },
             [&] { sheet.addStyle({}); }, [&] { sheet.freezeRows(1); }, [&] { sheet.finish(); }})
        EXPECT_TRUE(refused(late));

    const QJsonObject back = readBack(file);
    const QJsonArray rows = back[QStringLiteral("linhas")].toArray();
    // Two rows show that none of the refused calls before or after finish() added one.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(cells(back, 0), json({QJsonArray{2, QStringLiteral("C1"), QStringLiteral("General"),
                                               QStringLiteral("texto"), true},
                                    QJsonArray{Spreadsheet::kMaxColumns - 1, 2.5, QStringLiteral("General"),
                                               QStringLiteral("numero"), false}}));
    EXPECT_EQ(rows[1].toObject()[QStringLiteral("nivel")].toInt(), 7);
}

TEST(Spreadsheet, AnEmptySheetIsAValidBook)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f.xlsx"));
    // No row is ever begun, so finish() has to complete the book without any.
    Spreadsheet sheet(file, QStringLiteral("Vazia"));
    sheet.finish();
    const QJsonObject back = readBack(file);
    EXPECT_EQ(back[QStringLiteral("titulo")].toString(), QStringLiteral("Vazia"));
    EXPECT_TRUE(back[QStringLiteral("linhas")].toArray().isEmpty());
}

TEST(Spreadsheet, NothingReachesTheFolderUnlessFinished)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f.xlsx"));
    {
        // Leaves the block without finish(), after enough rows to give the sheet real work, so its
        // destructor must discard everything.
        Spreadsheet sheet(file, QStringLiteral("Folha"));
        for (int i = 0; i < 20000; ++i) {
            sheet.newRow();
            sheet.text(0, QStringLiteral("linha %1").arg(i));
        }
    }
    // Hidden entries are included, so a temporary file left behind would be found as well.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    const QString missing = dir.filePath(QStringLiteral("nao-existe/f.xlsx"));
    // The constructor itself must fail, before any row is given, with a message that names the
    // path and the system's reason for ENOENT.
    try {
        Spreadsheet sheet(missing, QStringLiteral("Folha"));
        ADD_FAILURE() << "a sheet in a missing folder was created";
    } catch (const core::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Não foi possível gravar a planilha %1: %2")
                                   .arg(missing, core::systemReason(ENOENT)));
    }
    // The missing folder must not have been created either.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

}  // namespace

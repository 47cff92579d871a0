/*
 * Writes one hand-built page to PDF and checks where its words, fonts and colours end up. SetUp
 * places the items in millimetres and writes the file once; the tests then read it as word boxes,
 * as a font table and as a rendered image, and the last one writes again to check file
 * permissions. No report is laid out, so these results rest on placeText and writePdf alone.
 */
#include "Support.h"

#include "reporting/Devices.h"
#include "reporting/Elements.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace reporting;
using namespace reporting::test;

namespace {

// PDF measures in points, 72 to an inch of 25.4 mm, so 20 mm is about 56.7 points.
constexpr double kPointsPerMm = 72.0 / 25.4;

// One A4 page with texts in each alignment and two faces, a filled rectangle, a line and
// an image whose right half is transparent.
class PdfWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QImage picture(8, 2, QImage::Format_ARGB32);
        // Columns 0 to 3 are opaque blue, 4 to 7 fully transparent. Stretched over 80 mm from x =
        // 100, the opaque half covers 100 to 140 mm and the other 140 to 180.
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 2; ++y)
                picture.setPixel(x, y, qRgba(0, 0, 255, x < 4 ? 255 : 0));
        Page page{QSizeF(210, 297), {}};
        page.items = {
            placeText(QRectF(20, 30, 80, 6), "Página", makeFont(10), 0xff000000, Alignment::Left),
            placeText(QRectF(100, 30, 60, 6), "1.234,56", makeFont(10, true), 0xff000000, Alignment::Right),
            placeText(QRectF(20, 50, 100, 6), "Movimentação", makeFont(12), 0xff336699, Alignment::Center),
            RectItem{QRectF(20, 100, 40, 30), 0xffff0000},
            LineItem{QLineF(20, 160, 180, 160), 3.0, 0xff00ff00},
            ImageItem{QRectF(100, 100, 80, 30), QRectF(100, 100, 80, 30), picture},
        };
        Document document("Relatório");
        document.addPage(page);
        file = dir.filePath("pagina.pdf");
        writePdf(document, file);
    }

    QTemporaryDir dir;
    QString file;
};

struct Word {
    QString text;
    double left, top, right;  // mm
};

std::vector<Word> words(const QString& file)
{
    // yMax is matched but not captured, so the groups are left, top, right and then the text as
    // group 4.
    static const QRegularExpression pattern(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
    std::vector<Word> result;
    auto it = pattern.globalMatch(runTool("pdftotext", {"-bbox", file, "-"}));
    while (it.hasNext()) {
        const auto m = it.next();
        result.push_back({m.captured(4), m.captured(1).toDouble() / kPointsPerMm,
                          m.captured(2).toDouble() / kPointsPerMm, m.captured(3).toDouble() / kPointsPerMm});
    }
    return result;
}

TEST_F(PdfWriterTest, TextsLandAtTheTopOfTheirBoxesAsAligned)
{
    const std::vector<Word> found = words(file);
    // Stops here on a wrong count, because the loop pairs each word with the case at the same
    // index.
    ASSERT_EQ(found.size(), 3u);
    struct Case {
        QString text;
        double edge;  // where the aligned side of the word must be
        double top;
    };
    // The edges follow from the boxes: left at 20, right at 100 + 60 = 160, centre at 20 + 100 / 2
    // = 70.
    const Case cases[] = {{"Página", 20, 30}, {"1.234,56", 160, 30}, {"Movimentação", 70, 50}};
    for (size_t i = 0; i < found.size(); ++i) {
        const Word& w = found[i];
        SCOPED_TRACE(w.text.toStdString());
        EXPECT_EQ(w.text, cases[i].text);
        const double edge = i == 0 ? w.left : i == 1 ? w.right : (w.left + w.right) / 2;
        EXPECT_NEAR(edge, cases[i].edge, 0.3);
        EXPECT_NEAR(w.top, cases[i].top, 0.3);
    }
}

TEST_F(PdfWriterTest, EachFaceIsAnEmbeddedSubset)
{
    const QStringList fonts = runTool("pdffonts", {file}).split('\n', Qt::SkipEmptyParts).mid(2);
    // Sizes 10 and 12 of the regular face share one font; the bold one is the second.
    ASSERT_EQ(fonts.size(), 2) << fonts.join('\n').toStdString();
    for (const QString& line : fonts) {
        SCOPED_TRACE(line.toStdString());
        // name, type, encoding, then the columns emb, sub, uni, object, id
        const QStringList columns = line.split(' ', Qt::SkipEmptyParts);
        // A subset's name carries a tag of six capitals and a plus sign, as in
        // "ABCDEF+LiberationSans".
        EXPECT_TRUE(columns.first().contains(QRegularExpression("^[A-Z]{6}\\+LiberationSans")));
        EXPECT_EQ(columns.mid(columns.size() - 5, 3), QStringList({"yes", "yes", "yes"}));
    }
    EXPECT_NE(fonts.at(0).section(' ', 0, 0), fonts.at(1).section(' ', 0, 0));
    EXPECT_TRUE(runTool("pdfinfo", {file}).contains(QRegularExpression("Title:\\s+Relatório\\n")));
    // qpdf is optional: where it is not installed this check is passed over.
    if (!QStandardPaths::findExecutable("qpdf").isEmpty()) {
        EXPECT_TRUE(runTool("qpdf", {"--check", file}).contains("No syntax or stream encoding errors"));
    }
}

TEST_F(PdfWriterTest, ShapesAndImagesArePaintedInPlace)
{
    // With -singlefile the tool adds no page number, so the image is named just "pagina.png".
    runTool("pdftoppm", {"-r", "30", "-png", "-singlefile", file, dir.filePath("pagina")});
    const QImage image(dir.filePath("pagina.png"));
    ASSERT_FALSE(image.isNull());
    // At 30 dots per inch, 40 mm falls on pixel 47. The mask drops the alpha byte so that the
    // colours compare with plain RGB values.
    const auto at = [&](double xMm, double yMm) {
        return image.pixelColor(qRound(xMm * 30 / 25.4), qRound(yMm * 30 / 25.4)).rgb() & RGB_MASK;
    };
    struct Case {
        const char* what;
        double x, y;
        QRgb color;
    };
    // The points lie well inside their shapes, away from edges that rendering may blend. The
    // transparent half must show the white paper, not blue or black.
    const Case cases[] = {{"rectangle", 40, 115, 0xff0000},
                          {"line", 100, 160, 0x00ff00},
                          {"opaque image half", 108, 115, 0x0000ff},
                          {"transparent image half", 172, 115, 0xffffff},
                          {"paper", 100, 200, 0xffffff}};
    for (const Case& c : cases)
        EXPECT_EQ(at(c.x, c.y), c.color) << c.what;
}

}  // namespace

// The file is written beside and renamed over the target: a new one must still read as any
// new file of the user does, and a rewritten one keep what its owner gave it.
TEST_F(PdfWriterTest, ANewFileFollowsTheUmaskAndARewrittenOneKeepsItsPermissions)
{
    const auto mode = [](const QString& path) {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
        return info.st_mode & 0777;
    };
    Document document("Relatório");
    document.addPage(Page{QSizeF(210, 297), {}});
    // The mask belongs to the whole process, so it is put back right after the write. A new file's
    // usual 0666 less 027 gives 0640.
    const mode_t saved = ::umask(027);
    const QString novo = dir.filePath("novo.pdf");
    writePdf(document, novo);
    ::umask(saved);
    EXPECT_EQ(mode(novo), 0640u);

    // 0604 is a mode that common masks would not produce, so finding it again shows that it was
    // carried over from the old file.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0604), 0);
    writePdf(document, file);
    EXPECT_EQ(mode(file), 0604u);
}

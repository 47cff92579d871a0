// The screen draws a text where the layout placed it: its glyphs lie within the advance
// the PDF writes for it, so preview and paper agree.

#include "Support.h"

#include "reporting/Devices.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace reporting;
using namespace reporting::test;

namespace {

constexpr double kPixelsPerMm = 20.0;

TEST(ScreenTest, GlyphsLieWithinTheMeasuredAdvanceWhateverTheAlignment)
{
    const QRectF box(10, 5, 60, 6);
    const Alignment alignments[] = {Alignment::Left, Alignment::Center, Alignment::Right};
    for (const Alignment alignment : alignments) {
        const TextItem item =
            placeText(box, QStringLiteral("Página 358 de 358"), makeFont(10), 0xff000000, alignment);
        QImage image(qRound(80 * kPixelsPerMm), qRound(15 * kPixelsPerMm), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(kPixelsPerMm, kPixelsPerMm);
        paintPage(Page{QSizeF(80, 15), {item}}, painter);
        painter.end();

        int left = image.width();
        int right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, 0);
        const double inkLeft = left / kPixelsPerMm;
        const double inkRight = (right + 1) / kPixelsPerMm;
        // "P" and "8" sit a fraction of a millimetre inside their advances at 10 points.
        EXPECT_GE(inkLeft, item.origin.x());
        EXPECT_LT(inkLeft, item.origin.x() + 0.5);
        EXPECT_LE(inkRight, item.origin.x() + item.width);
        EXPECT_GT(inkRight, item.origin.x() + item.width - 0.5);
    }
}

}  // namespace

/*
 * Paints a white image with a coloured block holding the initials and a line of the same colour to
 * its right, then encodes it as BMP in memory.
 */
#include "Logo.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>

namespace orvek::demo {

QByteArray logoBitmap(const QString& initials, const QColor& background)
{
    // About the proportions of the report's logo frame (42.9 x 14.8 mm).
    QImage image(290, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is saved, so the drawing is finished
        // by then.
        QPainter painter(&image);
        painter.fillRect(QRect(0, 0, 120, 100), background);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(56);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, 120, 100), Qt::AlignCenter, initials);
        painter.setPen(QPen(background, 6));
        painter.drawLine(135, 70, 280, 70);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

}  // namespace orvek::demo

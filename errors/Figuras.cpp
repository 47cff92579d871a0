/*
 * Paints the error window's background and icon at run time instead of loading them. Each function
 * fills a new pixmap, draws on it from back to front and returns it by value, so the two share
 * nothing but the blues. QPixmap needs a running GUI application, so neither may be called before
 * one exists.
 */
#include "Figuras.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kAzul(0x1f, 0x4e, 0x9c);
const QColor kAzulEscuro(0x0b, 0x2a, 0x66);

}  // namespace

QPixmap fundoMensagem()
{
    QPixmap figura(479, 209);
    figura.fill(Qt::white);
    QPainter p(&figura);
    p.setRenderHint(QPainter::Antialiasing);
    // 479 / 3 is 159 in integers, so the band is 147 pixels wide.
    const int faixa = 479 / 3 - 12;  // the message stands to the right of the band
    QLinearGradient degrade(0, 0, 0, figura.height());
    degrade.setColorAt(0, kAzul);
    degrade.setColorAt(1, kAzulEscuro);
    p.fillRect(0, 0, faixa, figura.height(), degrade);

    QFont marca(QStringLiteral("Liberation Sans"));
    marca.setPixelSize(30);
    marca.setBold(true);
    marca.setItalic(true);
    p.setFont(marca);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 14, faixa, 40), Qt::AlignCenter, QStringLiteral("ORVEK"));

    p.setPen(QPen(kAzul, 2));
    p.setBrush(Qt::NoBrush);
    // A two-pixel pen straddles its path, so the one-pixel inset keeps the outer half inside the
    // picture.
    p.drawRect(QRectF(1, 1, figura.width() - 2, figura.height() - 2));
    return figura;
}

QPixmap iconeExclamacao()
{
    QPixmap figura(48, 49);
    figura.fill(Qt::transparent);
    QPainter p(&figura);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kAzulEscuro);
    p.drawEllipse(QRectF(1, 1.5, 46, 46));
    p.setBrush(Qt::white);
    QPainterPath traco;
    traco.moveTo(20.5, 10);
    traco.lineTo(27.5, 10);
    traco.lineTo(25.5, 31);
    traco.lineTo(22.5, 31);
    traco.closeSubpath();
    p.drawPath(traco);
    // Centred on x = 24, like the stroke above it and the disc.
    p.drawEllipse(QRectF(20.5, 34, 7, 7));
    return figura;
}

/*
 * Encodes a text with libqrencode and paints the dark modules as rectangles scaled to the picture.
 * The early returns hand back the white image with modules still at 0.
 */
#include "mainwindow/qrimage.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace QrImage {

QImage render(const QByteArray& text, const QSize& size, int* modules)
{
    if (modules)
        *modules = 0;
    // At least one pixel each way, so the painter gets a valid image even for an empty size.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    image.fill(Qt::white);
    if (text.isEmpty())
        return image;

    // The library reads a C string: the bytes up to a NUL.
    const QByteArray bytes = text.left(text.indexOf('\0') < 0 ? text.size() : text.indexOf('\0'));
    std::unique_ptr<QRcode, void (*)(QRcode*)> symbol(
        QRcode_encodeString(bytes.constData(), 2, QR_ECLEVEL_Q, QR_MODE_8, 1), QRcode_free);
    if (!symbol || symbol->width < 1)
        return image;

    const int n = symbol->width;
    if (modules)
        *modules = n;
    const qreal w = image.width();
    const qreal h = image.height();
    QPainter painter(&image);
    // An outline would make the dark modules wider than their cells.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // Bit 0 of a module byte is its colour; the other bits describe the symbol's structure and are
    // masked off.
    for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column)
            if (symbol->data[row * n + column] & 1)
                painter.drawRect(QRectF(column * w / n, row * h / n, w / n, h / n));
    return image;
}

} // namespace QrImage

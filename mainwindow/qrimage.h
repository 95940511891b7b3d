#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// QR code picture of a text: version 2 at least, error correction Q, 8-bit
// mode, case-sensitive. The picture has the given size, white, with every dark
// module filled black at column * w / n, row * h / n (n modules a side, in
// floating point, no quiet zone of its own). A text from which no symbol can be
// made (empty) gives the white picture alone; modules is then 0.
namespace QrImage {

QImage render(const QByteArray& text, const QSize& size, int* modules = nullptr);

} // namespace QrImage

/*
 * Picks the middle rows of a grey buffer and lets a QImage point straight at them, so the buffer
 * has to outlive the image.
 */
#include "mainwindow/previewimage.h"

#include <algorithm>

namespace PreviewImage {

Rows centredRows(int bufferHeight, int pictureHeight)
{
    Rows rows;
    if (bufferHeight <= 0 || pictureHeight <= 0)
        return rows;
    // With 480 buffer rows, a 400-row picture gives first 40 and count 400; a 600-row one gives 0
    // and 480.
    rows.first = std::max(0, (bufferHeight - pictureHeight) >> 1);
    rows.count = std::min(pictureHeight, bufferHeight - rows.first);
    return rows;
}

QImage wrap(const unsigned char* buffer, int width, int bufferHeight, int pictureHeight)
{
    const Rows rows = centredRows(bufferHeight, pictureHeight);
    if (!buffer || width <= 0 || rows.count <= 0)
        return QImage();
    return QImage(buffer + qsizetype(width) * rows.first, width, rows.count, width, QImage::Format_Grayscale8);
}

} // namespace PreviewImage

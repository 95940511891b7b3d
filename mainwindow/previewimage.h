#pragma once

#include <QImage>

// The preview shown on the camera page: the middle rows of the preview
// buffer (one grey byte per pixel), as many as the picture is high.
namespace PreviewImage {

struct Rows
{
    int first = 0;
    int count = 0;
};

// Rows centred vertically, never before the first row or past the last.
Rows centredRows(int bufferHeight, int pictureHeight);

// A grey-scale image over those rows of the buffer (not copied); null when
// there is nothing to show.
QImage wrap(const unsigned char* buffer, int width, int bufferHeight, int pictureHeight);

} // namespace PreviewImage

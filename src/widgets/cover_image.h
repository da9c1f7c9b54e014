#pragma once

#include "data/covers.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace iw
{

// The most pixels a picture may have to become a cover: a photograph of a
// cover from any camera passes, a picture made to exhaust memory does not.
inline constexpr qint64 MaxCoverPixels = 100'000'000;
// The largest file read as a cover.
inline constexpr qint64 MaxCoverFileBytes = 200 * 1024 * 1024;

// Reads the image file `path` as a cover: refuses a file that is missing, no
// picture, damaged or too large with a message naming it; otherwise scales it
// to at most CoverLongSide pixels on its long side and encodes it as JPEG.
// The file itself is never kept.
CoverLoad loadCoverFile(const QString& path);
// The same for a picture already in memory (pasted or dropped).
CoverLoad coverFromImage(const QImage& image);
// The picture of stored cover bytes; a null image when they are no picture.
QImage coverPicture(const QByteArray& stored);
// The filter of the cover file dialog: the formats this Qt reads.
QString coverFileFilter();

} // namespace iw

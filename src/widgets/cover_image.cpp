/*
 * Turns a picture file or an in-memory image into stored cover bytes, and stored bytes back into a
 * picture. loadCoverFile reads the whole file into memory once and checks, in order, that it
 * exists, its file size, its format, the pixel count in its header and, for JPEG, that the data is
 * not cut short. It then decodes the picture, scaled down while decoding where the format allows,
 * and hands it to coverFromImage. coverFromImage checks the pixel count again, shrinks the image
 * with coverSize and encodes it as JPEG; any problem comes back as CoverLoad text with no bytes.
 * coverPicture decodes stored bytes under a size cap, and coverFileFilter builds the dialog filter
 * from the formats Qt can read.
 */
#include "widgets/cover_image.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

namespace iw
{

namespace
{

QString quoted(const QString& path)
{
    return QStringLiteral("''") + QFileInfo(path).fileName() + QStringLiteral("''");
}

// Each file refusal carries no bytes and a message that names the file by its file name alone, not
// by its full path.
CoverLoad refused(const QString& path, const QString& why)
{
    return {{},
            QStringLiteral("The picture ") + quoted(path) +
                QStringLiteral(" cannot be used as a cover: ") + why};
}

// Only shrinks. A size within CoverLongSide on both sides comes back unchanged. A larger one is
// fitted inside a CoverLongSide square with its proportions kept, so a picture twice as wide as it
// is high ends up CoverLongSide wide and half that high.
QSize coverSize(QSize size)
{
    if (size.width() > CoverLongSide || size.height() > CoverLongSide)
        size.scale(CoverLongSide, CoverLongSide, Qt::KeepAspectRatio);
    return size;
}

QByteArray encoded(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(CoverQuality);
    // JPEG has no transparency: a transparent picture lies on white.
    QImage opaque = image;
    if (image.hasAlphaChannel()) {
        opaque = QImage(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        // Converting first gives four bytes per pixel in premultiplied form whatever the source
        // format was, which the per-pixel sum below relies on.
        QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < source.height(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            auto* to = reinterpret_cast<QRgb*>(opaque.scanLine(y));
            for (int x = 0; x < source.width(); ++x) {
                const int a = qAlpha(from[x]);
                // Each premultiplied channel already holds colour times alpha, so adding 255 −
                // alpha lays the pixel over white. A fully transparent pixel (alpha 0, channels 0)
                // becomes 255 on every channel, which is white; an opaque one (alpha 255) keeps
                // its colour.
                const auto over = [a](int c) { return c + (255 - a); };
                to[x] = qRgb(over(qRed(from[x])), over(qGreen(from[x])), over(qBlue(from[x])));
            }
        }
    }
    // A failed write gives empty bytes, which coverFromImage turns into its refusal.
    if (!writer.write(opaque))
        return {};
    return bytes;
}

// A JPEG cut short still decodes, its missing part grey: its last scan must
// be followed by the end marker. The coded data escapes every 0xFF, so
// neither marker can occur inside it.
bool jpegComplete(const QByteArray& data)
{
    const qsizetype lastScan = data.lastIndexOf(QByteArrayLiteral("\xFF\xDA"));
    const qsizetype end = data.lastIndexOf(QByteArrayLiteral("\xFF\xD9"));
    // Both searches take the last occurrence, so the data passes only when an end marker follows
    // the final scan; data with no scan at all fails as well.
    return lastScan >= 0 && end > lastScan;
}

} // namespace

CoverLoad loadCoverFile(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile())
        return refused(path, QStringLiteral("the file cannot be found."));
    if (file.size() > MaxCoverFileBytes)
        return refused(path, QStringLiteral("the file is too large."));
    if (!file.open(QIODevice::ReadOnly))
        return refused(path, QStringLiteral("the file cannot be read."));
    // The file is read once and decoded from memory, so the JPEG check below looks at the same
    // bytes the reader decodes.
    QByteArray data = file.readAll();
    file.close();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The limit holds whatever the header claims: a picture that would take
    // more memory is refused before its pixels are read.
    reader.setAllocationLimit(int(MaxCoverPixels * 4 / (1024 * 1024)) + 1);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    if (format.isEmpty() || !reader.canRead())
        return refused(path, QStringLiteral("it is not a picture this program can read."));
    const QSize size = reader.size();
    // When the header gives no size, this test is skipped and the pixel count is checked after
    // decoding, in coverFromImage. The product is taken in 64 bits, so two large sides cannot
    // overflow an int.
    if (size.isValid() && qint64(size.width()) * size.height() > MaxCoverPixels)
        return refused(path, QStringLiteral("at %1 x %2 pixels it is too large.")
                                 .arg(size.width())
                                 .arg(size.height()));
    // Only JPEG data gets this truncation check.
    if (format == "jpeg" && !jpegComplete(data))
        return refused(path, QStringLiteral("the file is damaged or cut short."));
    // A JPEG decodes straight to the smaller size, far faster than whole.
    if (size.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(coverSize(size));
    const QImage image = reader.read();
    if (image.isNull())
        return refused(path, QStringLiteral("the file is damaged (%1).").arg(reader.errorString()));
    // The scaled decode usually already fits coverSize, so coverFromImage then encodes it without
    // scaling it again. Its message is rewrapped so that it names the file.
    CoverLoad load = coverFromImage(image);
    if (!load.problem.isEmpty())
        load.problem = refused(path, load.problem).problem;
    return load;
}

CoverLoad coverFromImage(const QImage& image)
{
    if (image.isNull())
        return {{}, QStringLiteral("The picture is empty.")};
    // Repeats the pixel limit for pasted or dropped images, which never went through the header
    // test in loadCoverFile.
    if (qint64(image.width()) * image.height() > MaxCoverPixels)
        return {{}, QStringLiteral("The picture is too large to be a cover.")};
    const QSize size = coverSize(image.size());
    const QImage scaled = size == image.size()
                              ? image
                              : image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes = encoded(scaled);
    if (bytes.isEmpty())
        return {{}, QStringLiteral("The picture could not be stored as a cover.")};
    return {bytes, {}};
}

QImage coverPicture(const QByteArray& stored)
{
    if (stored.isEmpty())
        return {};
    QByteArray data = stored;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Uses the same megabyte cap as for files. Stored covers were shrunk to CoverLongSide, so
    // bytes whose header gives no size, or more than four times that on a side, are not decoded at
    // all.
    reader.setAllocationLimit(int(MaxCoverPixels * 4 / (1024 * 1024)) + 1);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > 4 * CoverLongSide || size.height() > 4 * CoverLongSide)
        return {};
    return reader.read();
}

QString coverFileFilter()
{
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    QStringList patterns;
    const std::pair<const char*, const char*> formats[] = {
        {"jpeg", "*.jpg *.jpeg"}, {"png", "*.png"}, {"webp", "*.webp"},
        {"gif", "*.gif"},         {"bmp", "*.bmp"},
    };
    for (const auto& [format, pattern] : formats) {
        // Only formats present in this Qt build are offered, in the order of the table; a format
        // Qt cannot read drops out of the filter.
        if (readable.contains(format))
            patterns << QString::fromLatin1(pattern);
    }
    return QStringLiteral("Pictures (%1)").arg(patterns.join(QLatin1Char(' ')));
}

} // namespace iw

/*
 * Checks the cover-picture path end to end: pictures are drawn, encoded and written to a temporary
 * folder, loadCoverFile turns each file into stored JPEG bytes or a problem text, and coverPicture
 * decodes stored bytes back into an image. Good files are checked for size and orientation, broken
 * or oversized ones for the exact refusal and empty bytes, and the file filter against what Qt's
 * image reader supports.
 */
#include "test_pictures.h"
#include "widgets/cover_image.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

using namespace iw;

class TestCoverImage : public QObject
{
    Q_OBJECT
private slots:
    // A picture comes in at most CoverLongSide pixels on its long side,
    // its shape kept, as JPEG; a small one keeps its size.
    void pictureIsScaledAndStoredAsJpeg_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("stored");
        // The short side is cut rather than rounded: 4000 * 1000 / 6000 is 666.67, stored as 666.
        QTest::newRow("large JPEG, landscape") << "jpeg" << QSize(6000, 4000) << QSize(1000, 666);
        QTest::newRow("tall PNG") << "png" << QSize(1200, 1800) << QSize(666, 1000);
        // Already under the long-side limit, so only the format changes.
        QTest::newRow("small PNG") << "png" << QSize(300, 450) << QSize(300, 450);
        QTest::newRow("BMP") << "bmp" << QSize(2000, 3000) << QSize(666, 1000);
    }
    void pictureIsScaledAndStoredAsJpeg()
    {
        QFETCH(QString, format);
        QFETCH(QSize, size);
        QFETCH(QSize, stored);
        QTemporaryDir dir;
        const QString path = dir.filePath("cover." + format);
        QVERIFY(test::writeFile(
            path, test::encodedPicture(test::drawnPicture(size.width(), size.height()),
                                       qPrintable(format))));
        const CoverLoad load = loadCoverFile(path);
        QVERIFY2(load.problem.isEmpty(), qPrintable(load.problem));
        // FF D8 is the start marker every JPEG begins with, so the stored bytes are JPEG whatever
        // the source format was.
        QVERIFY(load.picture.startsWith("\xFF\xD8"));
        const QImage picture = coverPicture(load.picture);
        QCOMPARE(picture.size(), stored);
        // The yellow corner stays where it was.
        QVERIFY(qAbs(qRed(picture.pixel(5, 5)) - 255) < 40);
        // The bottom right lies outside the yellow block drawnPicture paints at the top left, so
        // it keeps the dark blue fill; with the check above, this shows the picture was not
        // flipped.
        QVERIFY(qBlue(picture.pixel(picture.width() - 5, picture.height() - 5)) > 80);
    }

    // A hostile or broken file is refused with a message naming it; nothing
    // is read past what it claims.
    void hostileFileIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        const QByteArray jpeg = test::encodedPicture(test::drawnPicture(400, 600), "jpeg");
        // 30000 x 30000 RGB at 8 bits would decode to 2.7 gigabytes, so the refusal has to come
        // from the declared size alone.
        QTest::newRow("decompression bomb") << "bomb.png" << test::pngBomb(30000, 30000)
                                            << "at 30000 x 30000 pixels it is too large.";
        QTest::newRow("truncated JPEG")
            << "cut.jpg" << jpeg.left(jpeg.size() * 2 / 3) << "the file is damaged or cut short.";
        QTest::newRow("text named .jpg")
            << "notes.jpg" << QByteArray("These are my notes, not a picture.\n")
            << "it is not a picture this program can read.";
        QTest::newRow("empty file")
            << "empty.png" << QByteArray() << "it is not a picture this program can read.";
    }
    void hostileFileIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(test::writeFile(path, bytes));
        const CoverLoad load = loadCoverFile(path);
        // The name is set off by doubled single quotes, and the table's reason ends the message.
        QCOMPARE(load.problem, "The picture ''" + name + "'' cannot be used as a cover: " + why);
        QVERIFY(load.picture.isEmpty());
    }

    void missingFileIsRefused()
    {
        QTemporaryDir dir;
        const CoverLoad load = loadCoverFile(dir.filePath("gone.jpg"));
        QCOMPARE(load.problem,
                 QStringLiteral("The picture ''gone.jpg'' cannot be used as a cover: the file "
                                "cannot be found."));
    }

    // Stored bytes that are no picture show as none, never as an error.
    void damagedStoredCoverIsNoPicture()
    {
        const QByteArray jpeg = test::encodedPicture(test::drawnPicture(40, 60), "jpeg");
        QVERIFY(!coverPicture(jpeg).isNull());
        QVERIFY(coverPicture(QByteArray("not a picture")).isNull());
        // The same bomb, as stored bytes, yields a null image rather than a long decode.
        QVERIFY(coverPicture(test::pngBomb(30000, 30000)).isNull());
        QVERIFY(coverPicture({}).isNull());
    }

    // The dialog offers the formats this Qt reads, and no other.
    void fileFilterNamesReadableFormats()
    {
        const QString filter = coverFileFilter();
        QVERIFY2(filter.contains("*.jpg") && filter.contains("*.png") && filter.contains("*.bmp"),
                 qPrintable(filter));
        // The filter offers webp exactly when this Qt build has a reader for it.
        QCOMPARE(filter.contains("*.webp"), QImageReader::supportedImageFormats().contains("webp"));
    }
};

QTEST_MAIN(TestCoverImage)
#include "tst_cover_image.moc"

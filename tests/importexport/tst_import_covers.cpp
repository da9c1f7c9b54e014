// A spreadsheet's "Cover" column, read through the program's own picture
// reader.
#include "data/covers.h"
#include "importexport/collection_columns.h"
#include "importexport/csv_text.h"
#include "importexport/import_collection.h"
#include "input/collection_fixture.h"
#include "test_pictures.h"
#include "widgets/cover_image.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace iw;
using iw::test::Library;

// Each row's cover is read from the path in its cell, stored with the issue, and later decoded
// back into a picture whose size is checked.
class TestImportCovers : public QObject
{
    Q_OBJECT
private slots:
    // A cover named relative to the file's folder or by its whole path is
    // stored with its issue; a missing or unreadable one refuses its row
    // with the reason; an empty cell gives no cover. A preview stores none.
    void coverColumnGivesIssuesTheirCovers()
    {
        QTemporaryDir dir;
        // Issue 1's cover sits in a subfolder, so its cell "covers/hulk1.jpg" only resolves
        // against the spreadsheet's own folder.
        QDir(dir.path()).mkdir("covers");
        QVERIFY(test::writeFile(dir.filePath("covers/hulk1.jpg"),
                                test::encodedPicture(test::drawnPicture(1200, 1800), "jpeg")));
        // The second picture is put in a separate temporary folder, so its cell must carry the
        // whole path to be found.
        QTemporaryDir elsewhere;
        const QString whole = elsewhere.filePath("hulk2.png");
        QVERIFY(test::writeFile(whole, test::encodedPicture(test::drawnPicture(300, 450), "png")));
        // The file has a picture's extension but text inside, so decoding fails and row 4 is
        // refused as unreadable rather than as missing.
        QVERIFY(test::writeFile(dir.filePath("notes.jpg"), "not a picture"));
        const QString csv = dir.filePath("collection.csv");
        // The whole path is spliced in as UTF-8 bytes, so issue 2's cell holds the absolute path.
        QVERIFY(test::writeFile(csv, ("Series,Issue,Publisher,Condition,Cover\n"
                                      "Hulk,1,Marvel,Mint,covers/hulk1.jpg\n"
                                      "Hulk,2,Marvel,Mint," +
                                      whole.toUtf8() +
                                      "\n"
                                      "Hulk,3,Marvel,Mint,missing.jpg\n"
                                      "Hulk,4,Marvel,Mint,notes.jpg\n"
                                      "Hulk,5,Marvel,Mint,\n")));
        QString error;
        const auto table = readCsvFile(csv, &error);
        QVERIFY2(table, qPrintable(error));
        ImportOptions options;
        // With this reader set, each Cover cell is opened through the program's own picture loader
        // during import.
        options.coverReader = loadCoverFile;

        Library lib;
        // The preview and the kept import run on the same library and options, and both must give
        // the same per-row verdicts.
        const auto run = [&](bool keep) {
            const ImportReport report =
                importCollection(lib.session.library, lib.session.state, *table,
                                 guessMapping(table->headers), options, keep);
            QStringList verdicts;
            for (const RowVerdict& row : report.rows)
                verdicts << row.issue + ": " +
                                (row.outcome == RowOutcome::Refused ? row.reason
                                                                    : QStringLiteral("added"));
            return verdicts;
        };
        const QStringList expected = {
            "1: added", "2: added",
            "3: The picture ''missing.jpg'' cannot be used as a cover: the file cannot be found.",
            "4: The picture ''notes.jpg'' cannot be used as a cover: it is not a picture this "
            "program can read.",
            "5: added"};
        QCOMPARE(run(false), expected);
        // The preview leaves no cover rows behind.
        QCOMPARE(lib.rows(CoverTable), 0);
        QCOMPARE(run(true), expected);
        // The kept import stores two covers, for issues 1 and 2: rows 3 and 4 were refused and row
        // 5's cell was empty.
        QCOMPARE(lib.rows(CoverTable), 2);
        const auto coverOf = [&lib](int issue) {
            const qint64 row =
                lib.value("SELECT rowid FROM \"10Hulk\" WHERE Issue = ?", {issue}).toLongLong();
            // A missing cover comes back as an empty optional, and value_or("") turns it into a
            // null picture.
            return coverPicture(readCover(lib.session.library, "10Hulk", row).value_or(""));
        };
        // The 1200×1800 picture comes back scaled to a height of 1000: 1200 × 1000 / 1800 = 666.7,
        // kept as 666. The 300×450 picture, already smaller, keeps its size.
        QCOMPARE(coverOf(1).size(), QSize(666, 1000));
        QCOMPARE(coverOf(2).size(), QSize(300, 450));
        QVERIFY(coverOf(5).isNull());
    }
};

QTEST_MAIN(TestImportCovers)
#include "tst_import_covers.moc"

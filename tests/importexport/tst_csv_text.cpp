/*
 * Tests the CSV reader and writer. Parsing must find the delimiter, the headers, the cells and the
 * line each record starts on. Text written by csvRecordText must parse back to the very cells.
 * Cells a spreadsheet would run as formulas are guarded with an apostrophe and unguarded again.
 * readCsvFile takes UTF-8 with a byte-order mark and refuses other encodings and missing files
 * with a message naming the file. Each data-driven slot pairs a _data table with a check that
 * fetches its columns by name.
 */
#include "importexport/csv_text.h"

#include <QtTest>

using namespace iw;

class TestCsvText : public QObject
{
    Q_OBJECT
private slots:
    void readsRecords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QList<int>>("lines");

        QTest::newRow("quoted comma and quotes")
            << QStringLiteral("a,b\r\n\"x, y\",\"say \"\"hi\"\"\"\r\n") << QStringLiteral(",")
            << QStringList{"a", "b"} << QList<QStringList>{{"x, y", "say \"hi\""}} << QList<int>{2};
        QTest::newRow("line break inside a cell counts its lines")
            << QStringLiteral("a,b\n\"one\ntwo\",3\n4,5") << QStringLiteral(",")
            << QStringList{"a", "b"} << QList<QStringList>{{"one\ntwo", "3"}, {"4", "5"}}
            << QList<int>{2, 4};
        // The expected delimiter is ';' even though the data row holds a comma inside 1,50.
        QTest::newRow("semicolons with commas in amounts")
            << QStringLiteral("Series;Price Paid\r\nX;1,50\r\n") << QStringLiteral(";")
            << QStringList{"Series", "Price Paid"} << QList<QStringList>{{"X", "1,50"}}
            << QList<int>{2};
        // The header's semicolons sit inside quotes, so the comma outside them is chosen.
        QTest::newRow("a quoted semicolon does not make the delimiter")
            << QStringLiteral("\"a;b;c\",d\r\n1,2\r\n") << QStringLiteral(",")
            << QStringList{"a;b;c", "d"} << QList<QStringList>{{"1", "2"}} << QList<int>{2};
        QTest::newRow("byte-order mark and blank lines")
            << QString(QChar(0xFEFF)) + QStringLiteral("a,b\r\n\r\n1,2\r\n,\r\n")
            << QStringLiteral(",") << QStringList{"a", "b"}
            << QList<QStringList>{{""}, {"1", "2"}, {"", ""}} << QList<int>{2, 3, 4};
        QTest::newRow("empty last cell and no final line end")
            << QStringLiteral("a,b\n1,") << QStringLiteral(",") << QStringList{"a", "b"}
            << QList<QStringList>{{"1", ""}} << QList<int>{2};
        // With no closing quote, the cell takes the rest of the text, line break and comma
        // included.
        QTest::newRow("unclosed quote runs to the end")
            << QStringLiteral("a\n\"open,\nrest") << QStringLiteral(",") << QStringList{"a"}
            << QList<QStringList>{{"open,\nrest"}} << QList<int>{2};
    }
    void readsRecords()
    {
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QFETCH(QStringList, headers);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QList<int>, lines);

        // parseCsv is given no delimiter; the table's delimiter is the one it chose.
        const CsvTable table = parseCsv(text);

        QCOMPARE(QString(table.delimiter), delimiter);
        QCOMPARE(table.headers, headers);
        QList<QStringList> cells;
        QList<int> starts;
        for (const CsvRecord& row : table.rows) {
            cells << row.cells;
            starts << row.line;
        }
        QCOMPARE(cells, rows);
        QCOMPARE(starts, lines);
    }

    // What the writer quotes comes back as it was, and only those cells are quoted.
    void writtenRecordsReadBack()
    {
        const QStringList cells = {"plain",    "a, b", "say \"hi\"",    "two\r\nlines",
                                   " padded ", "",     "Doctor Strange"};
        // Only cells holding a comma, a quote or a line break, or edged with spaces, are quoted,
        // with inner quotes doubled. An empty cell and inner spaces are left bare, and each record
        // ends in CRLF.
        const QString text = csvRecordText(cells);
        QCOMPARE(text, QStringLiteral("plain,\"a, b\",\"say \"\"hi\"\"\",\"two\r\nlines\",\" "
                                      "padded \",,Doctor Strange\r\n"));
        const CsvTable table = parseCsv(text + csvRecordText(cells));
        QCOMPARE(table.headers, cells);
        QCOMPARE(table.rows.size(), 1);
        QCOMPARE(table.rows.first().cells, cells);
        QCOMPARE(table.rows.first().line, 3);
    }

    // A cell a spreadsheet would run gets a "'" before it; amounts stay
    // numbers; the guard comes off again and gives back the very cell.
    void formulaCellsAreGuarded_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("guarded");
        QTest::newRow("equals") << "=HYPERLINK(\"http://x\",\"y\")"
                                << "'=HYPERLINK(\"http://x\",\"y\")";
        QTest::newRow("at") << "@SUM(1)"
                            << "'@SUM(1)";
        QTest::newRow("plus") << "+1+cmd|' /C calc'!A0"
                              << "'+1+cmd|' /C calc'!A0";
        QTest::newRow("minus") << "-2+3"
                               << "'-2+3";
        QTest::newRow("minus alone") << "-"
                                     << "'-";
        QTest::newRow("tab") << "\t=1"
                             << "'\t=1";
        QTest::newRow("carriage return") << "\r=1"
                                         << "'\r=1";
        // A cell that reads as a signed amount or number is left alone. An amount followed by
        // other text, as in "amount then text", is guarded.
        QTest::newRow("negative amount") << "-$1,234.50"
                                         << "-$1,234.50";
        QTest::newRow("negative number") << "-1.00"
                                         << "-1.00";
        QTest::newRow("cents") << "-$.75"
                               << "-$.75";
        QTest::newRow("signed whole number") << "+2"
                                             << "+2";
        QTest::newRow("amount then text") << "-$4.00 *"
                                          << "'-$4.00 *";
        QTest::newRow("date") << "09/97"
                              << "09/97";
        QTest::newRow("inside") << "a=b"
                                << "a=b";
        // An apostrophe already in front is kept as text when no formula character follows it.
        // Before one, another apostrophe is added, so unguarding takes off exactly one.
        QTest::newRow("apostrophe title") << "'Mazing Man"
                                          << "'Mazing Man";
        QTest::newRow("apostrophe before equals") << "'=1"
                                                  << "''=1";
        QTest::newRow("apostrophes before a number") << "''-1"
                                                     << "'''-1";
        QTest::newRow("empty") << ""
                               << "";
    }
    void formulaCellsAreGuarded()
    {
        QFETCH(QString, cell);
        QFETCH(QString, guarded);
        QCOMPARE(guardedCell(cell), guarded);
        QCOMPARE(unguardedCell(guarded), cell);
        // Written and read back as a file's cell, then unguarded.
        const CsvTable table = parseCsv(csvRecordText({"Title"}) + csvRecordText({guarded}));
        QCOMPARE(unguardedCell(table.rows.value(0).cells.value(0)), cell);
    }

    void readsAFileAsUtf8OrSaysWhyNot()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("good.csv"));
        QFile file(good);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // UTF-8 with a byte-order mark; the mark must not end up in the header.
        file.write("\xEF\xBB\xBFSeries\r\nCaf\xC3\xA9\r\n");
        file.close();
        QString error;
        const auto table = readCsvFile(good, &error);
        QVERIFY(table);
        QCOMPARE(table->headers, QStringList{"Series"});
        QCOMPARE(table->rows.first().cells, QStringList{QStringLiteral("Caf\u00e9")});

        const QString latin1 = dir.filePath(QStringLiteral("latin1.csv"));
        QFile other(latin1);
        QVERIFY(other.open(QIODevice::WriteOnly));
        // The lone byte after "Caf" is not a valid UTF-8 sequence, so the file is refused rather
        // than read in another encoding.
        other.write("Series\r\nCaf\xE9\r\n");
        other.close();
        QVERIFY(!readCsvFile(latin1, &error));
        QCOMPARE(error, QStringLiteral("The file ''latin1.csv'' is not UTF-8 text. Save it from "
                                       "the spreadsheet as CSV UTF-8 and try again."));
        // Only the start of the message is compared for a missing file; the text after the colon
        // is left unchecked.
        QVERIFY(!readCsvFile(dir.filePath(QStringLiteral("none.csv")), &error));
        QVERIFY(error.startsWith(QStringLiteral("The file ''none.csv'' cannot be read: ")));
    }
};

QTEST_GUILESS_MAIN(TestCsvText)
#include "tst_csv_text.moc"

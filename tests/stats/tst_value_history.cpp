#include "data/library_database.h"
#include "data/schema_upgrade.h"
#include "library/library_files.h"
#include "priceupdate/price_update.h"
#include "priceupdate/price_update_fixture.h"
#include "shell/shell_fixture.h"
#include "stats/collection_stats.h"
#include "stats/value_history.h"

#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <cmath>

using namespace iw;

namespace
{

// The collection's totals summed in SQL, apart from the program's count.
struct SqlTotals {
    qint64 issues = 0;
    qint64 valueCents = 0;
};

SqlTotals totalsBySql(test::Library& lib)
{
    SqlTotals totals;
    double value = 0;
    for (const QString& table : lib.tablesInFile()) {
        if (!seriesTypeOfTable(table))
            continue;
        totals.issues +=
            lib.value(QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(table)))
                .toLongLong();
        value += lib.value(QStringLiteral("SELECT total(CAST(replace(replace(Value, '$', ''), "
                                          "',', '') AS REAL)) FROM %1")
                               .arg(quoteIdentifier(table)))
                     .toDouble();
    }
    totals.valueCents = std::llround(value * 100);
    return totals;
}

QString tableSql(test::Library& lib, const QString& table)
{
    return lib.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {table})
        .toString();
}

// The priced library as the first version of the program left it: no
// history table and no covers, stamped version 1.
struct EarlierLibrary : test::PricedLibrary {
    QTemporaryDir settingsDir;
    QSettings settings{settingsDir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    QString path = files.path();

    bool makeEarlier()
    {
        session.library.close();
        return test::runOn(path, {QStringLiteral("DROP TABLE \"ValueHistory\""),
                                  QStringLiteral("DROP TABLE \"Cover\""),
                                  QStringLiteral("PRAGMA user_version = 1")});
    }
};

} // namespace

class TestValueHistory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Burlstone"));
        QCoreApplication::setApplicationName(QStringLiteral("InkwardenValueHistoryTest"));
    }

    // The year an issue's stored date counts for, by decade: two digits of
    // a year up to this one are this century's, the others the last's.
    void yearOfAStoredDate_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("year"); // 0: no year
        QTest::newRow("month and year") << "05/97" << 1997;
        QTest::newRow("three digits") << "5/97" << 1997;
        QTest::newRow("digits alone, spaced") << " 0597 " << 1997;
        QTest::newRow("this year") << "12/26" << 2026;
        QTest::newRow("next year is the last century's") << "01/27" << 1927;
        QTest::newRow("three digits, short year") << "12/9" << 1929;
        QTest::newRow("month 13") << "13/97" << 0;
        QTest::newRow("month 0") << "00/97" << 0;
        QTest::newRow("five digits") << "1/2/3/4/5" << 0;
        QTest::newRow("two digits") << "97" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("no digits") << "May" << 0;
        QTest::newRow("letters around") << "May 1997" << 0;
        QTest::newRow("accented text around") << "mai 05/97 \u00e9t\u00e9" << 1997;
        QTest::newRow("digits of another script") << "\u0661\u0662/\u0669\u0667" << 0;
    }
    void yearOfAStoredDate()
    {
        QFETCH(QString, stored);
        QFETCH(int, year);
        const auto read = yearOfIssueDate(stored, QDate(2026, 12, 14));
        QCOMPARE(read.value_or(0), year);
    }

    // A library made before the history existed gains the table on opening,
    // the day's first opening records the totals, and a price update adds a
    // point of its own with the totals after it.
    void earlierLibraryUpgradedAndAPriceUpdateAddsAPoint()
    {
        test::PricedLibrary fresh;
        const QString templateSql = tableSql(fresh, ValueHistoryTable);
        QVERIFY(templateSql.startsWith(QLatin1String("CREATE TABLE")));
        const QString templateCoverSql = tableSql(fresh, CoverTable);
        QVERIFY(templateCoverSql.startsWith(QLatin1String("CREATE TABLE")));

        EarlierLibrary lib;
        const SqlTotals before = totalsBySql(lib);
        QVERIFY(lib.makeEarlier());
        LibraryFiles files(lib.session, lib.settings);
        lib.prompter.files << lib.path;
        files.OpenLibrary();

        QVERIFY(lib.session.library.isOpen());
        // Every step since, the covers' too, as a new library has them.
        QCOMPARE(schema::versionOf(lib.session.library), LibraryDatabase::SchemaVersion);
        QCOMPARE(tableSql(lib, ValueHistoryTable), templateSql);
        QCOMPARE(tableSql(lib, CoverTable), templateCoverSql);
        // The opening's point is counted behind the window.
        QTRY_COMPARE(valueHistoryOf(lib.session.library).size(), 1);
        QList<HistoryPoint> points = valueHistoryOf(lib.session.library);
        QCOMPARE(points.at(0).occasion, HistoryOccasion::FirstOpening);
        QCOMPARE(points.at(0).taken.date(), QDate::currentDate());
        QCOMPARE(points.at(0).issues, before.issues);
        QCOMPARE(points.at(0).valueCents, before.valueCents);

        // Opened again the same day: no second point.
        files.CloseLibrary();
        files.OpenRecentLibrary(lib.path);
        QVERIFY(lib.session.library.isOpen());
        QTest::qWait(100);
        QCOMPARE(valueHistoryOf(lib.session.library).size(), 1);

        const PriceUpdateResult run =
            RunPriceUpdate(lib.session.library, lib.prompter, lib.updatePath);
        QCOMPARE(run.outcome, PriceUpdateOutcome::Completed);
        const SqlTotals after = totalsBySql(lib);
        QVERIFY(after.valueCents != before.valueCents);
        points = valueHistoryOf(lib.session.library);
        QCOMPARE(points.size(), 2);
        QCOMPARE(points.at(1).occasion, HistoryOccasion::PriceUpdate);
        QCOMPARE(points.at(1).issues, after.issues);
        QCOMPARE(points.at(1).valueCents, after.valueCents);
    }

    // A price update that does not complete leaves no point: the history
    // goes with the update's transaction.
    void cancelledPriceUpdateAddsNoPoint()
    {
        test::PricedLibrary lib;
        const PriceUpdateResult run = RunPriceUpdate(
            lib.session.library, lib.prompter, lib.updatePath, [](int, int) { return false; });
        QCOMPARE(run.outcome, PriceUpdateOutcome::Cancelled);
        QVERIFY(valueHistoryOf(lib.session.library).isEmpty());
    }

    // A library opened read-only, or one without issues, is left as it is.
    void nothingRecordedWhereNothingMayChange()
    {
        {
            test::Library empty;
            QVERIFY(!recordFirstOpeningOfDay(empty.session.library));
            QCOMPARE(empty.rows(ValueHistoryTable), 0);
        }
        test::PricedLibrary lib;
        const QString path = lib.files.path();
        lib.session.library.close();
        const QByteArray bytes = test::fileHash(path);
        {
            test::Immutable locked(path);
            QVERIFY(locked.ok());
            QVERIFY(lib.session.library.open(path));
            QVERIFY(lib.session.library.isReadOnly());
            QVERIFY(!recordFirstOpeningOfDay(lib.session.library));
            lib.session.library.close();
        }
        QCOMPARE(test::fileHash(path), bytes);
        QVERIFY(lib.session.library.open(path));
        QVERIFY(recordFirstOpeningOfDay(lib.session.library));
        QCOMPARE(valueHistoryOf(lib.session.library).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestValueHistory)
#include "tst_value_history.moc"

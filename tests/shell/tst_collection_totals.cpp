/*
 * Checks CollectionTotalsOf on the priced fixture library through adds, a delete inside a
 * transaction and a price update, and checks CollectionTotalsText's wording for zero, one and
 * large counts. After the price update the expected value is no longer a fixed number but the
 * separate SQL sum from valueSummedBySql.
 */
#include "data/delete_issue.h"
#include "data/library_database.h"
#include "data/series_tables.h"
#include "library/collection_totals.h"
#include "priceupdate/price_update.h"
#include "priceupdate/price_update_fixture.h"

#include <QtTest>

#include <cmath>

using namespace iw;

namespace
{

// The condition values of every issue summed in SQL: a count of its own to
// hold the totals against.
qint64 valueSummedBySql(test::Library& lib)
{
    // Every table that seriesTypeOfTable accepts has its Value text stripped of $ and commas, cast
    // to REAL and added with total(), which gives 0 for an empty table. The dollars become cents
    // through llround, so a float sum such as 1234.56 + 0.1 still lands on whole cents.
    double sum = 0;
    for (const QString& table : lib.session.library.tables()) {
        if (!seriesTypeOfTable(table))
            continue;
        sum += lib.value(QStringLiteral("SELECT total(CAST(replace(replace(Value, '$', ''), ',', "
                                        "'') AS REAL)) FROM %1")
                             .arg(quoteIdentifier(table)))
                   .toDouble();
    }
    return std::llround(sum * 100);
}

} // namespace

class TestCollectionTotals : public QObject
{
    Q_OBJECT
private slots:
    void afterAddsDeletesAndAPriceUpdate();
    void text_data();
    void text();
};

void TestCollectionTotals::afterAddsDeletesAndAPriceUpdate()
{
    test::PricedLibrary lib;
    CollectionTotals totals = CollectionTotalsOf(lib.session.library);
    QCOMPARE(totals.issues, 6);
    QCOMPARE(totals.series, 3);
    QCOMPARE(totals.copies, 0);
    QCOMPARE(totals.valueCents, 11500); // $10 + $5 + $2 + $90 + $8; Batman 7 has none

    // Adds: an issue of a new series, with copies and an amount in thousands.
    QVariantMap added = test::PricedLibrary::issue(1, 0, "$1,234.56", 3);
    added.insert(QStringLiteral("Copies"), QStringLiteral("2"));
    lib.seedIssue(1, QStringLiteral("Sandman"), added);
    QVariantMap another = test::PricedLibrary::issue(8, 0, "$0.10", 3);
    another.insert(QStringLiteral("Copies"), QStringLiteral("3"));
    lib.seedIssue(1, QStringLiteral("Batman"), another);
    totals = CollectionTotalsOf(lib.session.library);
    QCOMPARE(totals.issues, 8);
    QCOMPARE(totals.series, 4);
    QCOMPARE(totals.copies, 5);
    QCOMPARE(totals.valueCents, 11500 + 123456 + 10);

    // A delete: Batman 9, worth $2.00.
    const qint64 rowid =
        lib.value(QStringLiteral("SELECT rowid FROM %1 WHERE Issue = 9")
                      .arg(quoteIdentifier(SeriesTableName(
                          SeriesType::Regular, SeriesTableState::WithIssues, "Batman"))))
            .toLongLong();
    {
        // The delete runs in a transaction that is committed before the totals are read. Batman
        // keeps other issues, so series stays at 4.
        Transaction transaction(lib.session.library);
        RemoveIssue(lib.session.library, SeriesType::Regular, QStringLiteral("Batman"), rowid);
        transaction.commit();
    }
    totals = CollectionTotalsOf(lib.session.library);
    QCOMPARE(totals.issues, 7);
    QCOMPARE(totals.series, 4);
    QCOMPARE(totals.valueCents, 11500 + 123456 + 10 - 200);

    // A price update revalues Batman 5, 6 and 7 and Spawn 1.
    const qint64 before = totals.valueCents;
    const PriceUpdateResult run = RunPriceUpdate(lib.session.library, lib.prompter, lib.updatePath);
    QCOMPARE(run.outcome, PriceUpdateOutcome::Completed);
    totals = CollectionTotalsOf(lib.session.library);
    QCOMPARE(totals.issues, 7);
    QCOMPARE(totals.copies, 5);
    // Only the value changes, and it is held against the SQL sum.
    QVERIFY(totals.valueCents != before);
    QCOMPARE(totals.valueCents, valueSummedBySql(lib));
}

void TestCollectionTotals::text_data()
{
    QTest::addColumn<qint64>("issues");
    QTest::addColumn<qint64>("copies");
    QTest::addColumn<qint64>("series");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << 0LL << 0LL << 0LL << 0LL
                           << "0 issues, 0 copies, 0 series\nTotal value $0.00";
    // One of each takes the singular issue and copy, while series reads the same either way; 5
    // cents shows as $0.05.
    QTest::newRow("one each") << 1LL << 1LL << 1LL << 5LL
                              << "1 issue, 1 copy, 1 series\nTotal value $0.05";
    // Counts and the dollar part get comma separators for thousands: 123456789 cents shows as
    // $1,234,567.89.
    QTest::newRow("thousands") << 12040LL << 13100LL << 870LL << 123456789LL
                               << "12,040 issues, 13,100 copies, 870 series\n"
                                  "Total value $1,234,567.89";
}

void TestCollectionTotals::text()
{
    QFETCH(qint64, issues);
    QFETCH(qint64, copies);
    QFETCH(qint64, series);
    QFETCH(qint64, cents);
    QFETCH(QString, shown);
    QCOMPARE(CollectionTotalsText({issues, copies, series, cents}), shown);
}

QTEST_GUILESS_MAIN(TestCollectionTotals)
#include "tst_collection_totals.moc"

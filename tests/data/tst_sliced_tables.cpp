/*
 * Drives SlicedTables, which reads a list of tables in slices of a fixed size through a callback
 * and then reports through its finished or failed signal. The slices run from the event loop after
 * start returns, so running() is still true right after start, and the results are awaited with
 * QTRY and QSignalSpy. The callback itself cancels the count, starts it over, or throws a DbError
 * to end it.
 */
#include "data/db_error.h"
#include "data/sliced_tables.h"

#include <QSignalSpy>
#include <QtTest>

using namespace iw;

// Counting a library in slices: every table read once and in order, the end
// told once; a count cancelled or started over from inside a read never
// reports the old count's end.
class TestSlicedTables : public QObject
{
    Q_OBJECT

    static QStringList tables(int n)
    {
        // tables(3) gives "t0", "t1", "t2".
        QStringList names;
        for (int i = 0; i < n; ++i)
            names << QStringLiteral("t%1").arg(i);
        return names;
    }

private slots:
    void readsEveryTableOnceInOrder()
    {
        QStringList read;
        QList<qsizetype> sizes;
        SlicedTables count(3, [&](const QStringList& some) {
            read += some;
            sizes << some.size();
        });
        QSignalSpy finished(&count, &SlicedTables::finished);
        count.start(tables(10));
        QVERIFY(count.running());
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!count.running());
        QCOMPARE(read, tables(10));
        // Ten tables in slices of three give three full slices and a last slice of one.
        QCOMPARE(sizes, (QList<qsizetype>{3, 3, 3, 1}));
        QCOMPARE(count.readCount(), 10);
    }

    void cancelledOrStartedOverFromARead_data()
    {
        QTest::addColumn<bool>("startOver");
        QTest::newRow("cancelled") << false;
        QTest::newRow("started over") << true;
    }
    void cancelledOrStartedOverFromARead()
    {
        QFETCH(bool, startOver);
        // The callback needs the object it is passed into, so the pointer is filled in after
        // construction. The callback only runs once start is called.
        SlicedTables* self = nullptr;
        QStringList read;
        bool once = true;
        SlicedTables count(2, [&](const QStringList& some) {
            read += some;
            // In slices of two, read reaches four after the second slice (t0 to t3). The once flag
            // keeps the restarted run from cancelling or restarting again.
            if (once && read.size() >= 4) {
                once = false;
                if (startOver)
                    self->start({QStringLiteral("again")});
                else
                    self->cancel();
            }
        });
        self = &count;
        QSignalSpy finished(&count, &SlicedTables::finished);
        count.start(tables(8));
        if (startOver) {
            QTRY_COMPARE(finished.size(), 1);
            // t4 to t7 are never read, and the single finished signal belongs to the new run.
            QCOMPARE(read, tables(4) << QStringLiteral("again"));
        } else {
            QTRY_VERIFY(!count.running());
            // This gives a late finished signal from the cancelled run time to arrive before its
            // absence is checked.
            QTest::qWait(50);
            QCOMPARE(finished.size(), 0);
            QCOMPARE(read, tables(4));
        }
    }

    void aFailedReadStopsTheCount()
    {
        QStringList read;
        SlicedTables count(1, [&](const QStringList& some) {
            read += some;
            // The slice is added to read before the throw, so t2 counts as read and t3 and t4 are
            // not.
            if (some.first() == QLatin1String("t2"))
                throw DbError(QSqlError(QStringLiteral("database disk image is malformed"), {},
                                        QSqlError::StatementError),
                              QStringLiteral("SELECT"));
        });
        QSignalSpy finished(&count, &SlicedTables::finished);
        QSignalSpy failed(&count, &SlicedTables::failed);
        count.start(tables(5));
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(failed.first().first().toString().contains(QLatin1String("malformed")));
        QCOMPARE(read, tables(3));
        QVERIFY(!count.running());
        QCOMPARE(finished.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSlicedTables)
#include "tst_sliced_tables.moc"

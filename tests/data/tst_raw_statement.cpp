#include "data/raw_statement.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace iw;

// A raw statement stands in for Qt's driver where rows are many: every
// value it reads and every value it binds must come out as the driver's
// would, whatever shortcut it takes for plain text.
class TestRawStatement : public QObject
{
    Q_OBJECT

    QSqlDatabase m_db;

    QSqlQuery run(const QString& sql)
    {
        QSqlQuery query(m_db);
        if (!query.exec(sql))
            qFatal("%s", qPrintable(sql));
        return query;
    }

private slots:
    void initTestCase()
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        m_db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(m_db.open());
        run(QStringLiteral("CREATE TABLE t (v)"));
    }
    void cleanupTestCase()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    }

    // Stored values, read back: the texts include bytes that are no UTF-8,
    // which the driver reads through SQLite's conversion.
    void readsAsTheDriver_data()
    {
        QTest::addColumn<QString>("stored"); // an SQL expression
        QTest::newRow("ascii") << "'Amazing 12'";
        QTest::newRow("empty text") << "''";
        QTest::newRow("null") << "NULL";
        QTest::newRow("accented") << "'Caf' || char(233)";
        QTest::newRow("beyond the BMP") << "char(128512) || 'x'";
        QTest::newRow("nul inside") << "'a' || char(0) || 'b'";
        QTest::newRow("byte that is no UTF-8") << "CAST(x'41FF42' AS TEXT)";
        QTest::newRow("cut sequence") << "CAST(x'41E282' AS TEXT)";
        QTest::newRow("integer") << "42";
        QTest::newRow("real") << "2.5";
        QTest::newRow("blob") << "x'00FF41'";
    }
    void readsAsTheDriver()
    {
        QFETCH(QString, stored);
        run(QStringLiteral("DELETE FROM t"));
        run(QStringLiteral("INSERT INTO t VALUES (%1)").arg(stored));
        QSqlQuery driver = run(QStringLiteral("SELECT v FROM t"));
        QVERIFY(driver.next());
        const QVariant expected = driver.value(0);
        driver.finish();

        RawStatement raw(m_db, QStringLiteral("SELECT v FROM t"));
        QVERIFY(raw.run({}));
        const QVariant read = raw.value(0);
        QCOMPARE(read.typeId(), expected.typeId());
        QCOMPARE(read.isNull(), expected.isNull());
        QCOMPARE(read, expected);
        if (read.typeId() == QMetaType::QString)
            QCOMPARE(read.toString().isNull(), expected.toString().isNull());
    }

    // Bound values, stored: what lands in the table byte for byte, for texts
    // on either side of the shortcuts (plain, long, not ASCII, halves of
    // surrogate pairs alone).
    void bindsAsTheDriver_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("ascii") << QVariant(QStringLiteral("Amazing 12"));
        QTest::newRow("empty text") << QVariant(QStringLiteral(""));
        QTest::newRow("null text") << QVariant(QMetaType::fromType<QString>());
        QTest::newRow("64 letters") << QVariant(QString(64, QLatin1Char('a')));
        QTest::newRow("65 letters") << QVariant(QString(65, QLatin1Char('a')));
        QTest::newRow("accented") << QVariant(QStringLiteral("Caf\u00e9"));
        QTest::newRow("long, accented at the end")
            << QVariant(QString(80, QLatin1Char('b')) + QChar(0x00e9));
        QTest::newRow("pair of halves") << QVariant(QString::fromUtf16(u"x\U0001F600y"));
        QTest::newRow("high half alone") << QVariant(QString(QChar(0xD83D)) + QLatin1Char('z'));
        QTest::newRow("low half alone") << QVariant(QLatin1Char('z') + QString(QChar(0xDE00)));
        QTest::newRow("nul inside") << QVariant(QStringLiteral("a") + QChar(0) + QLatin1Char('b'));
        QTest::newRow("integer") << QVariant(qint64(7));
        QTest::newRow("real") << QVariant(0.25);
    }
    void bindsAsTheDriver()
    {
        QFETCH(QVariant, value);
        run(QStringLiteral("DELETE FROM t"));
        QSqlQuery insert(m_db);
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO t VALUES (?)")));
        insert.addBindValue(value);
        QVERIFY(insert.exec());
        RawStatement raw(m_db, QStringLiteral("INSERT INTO t VALUES (?)"));
        QVERIFY(!raw.run({value}));

        QSqlQuery both = run(QStringLiteral("SELECT typeof(v), hex(v) FROM t ORDER BY rowid"));
        QVERIFY(both.next());
        const QString driverType = both.value(0).toString();
        const QString driverBytes = both.value(1).toString();
        QVERIFY(both.next());
        QCOMPARE(both.value(0).toString(), driverType);
        QCOMPARE(both.value(1).toString(), driverBytes);
    }

    // A run binds from the first parameter on; whatever it leaves out is
    // null, never a value of the run before.
    void valuesLeftOutAreNull()
    {
        RawStatement raw(m_db, QStringLiteral("SELECT ?, ?"));
        QVERIFY(raw.run({QStringLiteral("a"), qint64(2)}));
        QCOMPARE(raw.value(0).toString(), QStringLiteral("a"));
        QCOMPARE(raw.value(1).toLongLong(), 2);
        QVERIFY(raw.run({QStringLiteral("b")}));
        QCOMPARE(raw.value(0).toString(), QStringLiteral("b"));
        QVERIFY(raw.value(1).isNull());
        QVERIFY(raw.run(QVariantList{QStringLiteral("c"), qint64(3)}));
        QVERIFY(raw.run(QVariantList{}));
        QVERIFY(raw.value(0).isNull());
        QVERIFY(raw.value(1).isNull());
    }

    // A text bound as a search key finds what the driver's binding finds.
    void bindsKeysThatCompareAsTheDriver()
    {
        run(QStringLiteral("DELETE FROM t"));
        run(QStringLiteral("INSERT INTO t VALUES ('CAF' || char(201))"));
        RawStatement raw(m_db, QStringLiteral("SELECT count(*) FROM t WHERE v = ?"));
        QVERIFY(raw.run({QStringLiteral("CAF\u00c9")}));
        QCOMPARE(raw.value(0).toLongLong(), 1);
        QVERIFY(raw.run({QStringLiteral("CAF")}));
        QCOMPARE(raw.value(0).toLongLong(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRawStatement)
#include "tst_raw_statement.moc"

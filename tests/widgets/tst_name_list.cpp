#include "widgets/name_list.h"

#include <QListWidget>
#include <QScrollBar>
#include <QtTest>

using namespace iw;

// A narrow list of names laid out from one row's size: the longest name must
// still be reachable by scrolling, wherever it stands in the list, and the
// reach follows names that come and go.
class TestNameList : public QObject
{
    Q_OBJECT

    static int reach(QListWidget& list)
    {
        list.doItemsLayout();
        QCoreApplication::processEvents();
        return list.horizontalScrollBar()->maximum();
    }

private slots:
    void longestNameCanBeScrolledTo()
    {
        QListWidget list;
        layOutAsNames(&list);
        list.resize(120, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(list.uniformItemSizes());

        const QString longest =
            QStringLiteral("The Amazing Harbor Patrol and Friends Annual Special");
        list.addItems({QStringLiteral("Aa"), longest, QStringLiteral("Zz")});
        const int width = list.fontMetrics().horizontalAdvance(longest);
        const int withLongest = reach(list);
        // The last row is short; the reach is the longest name's.
        QVERIFY2(withLongest >= width - list.viewport()->width(), qPrintable(QString::number(withLongest)));

        const QString longer = longest + QStringLiteral(" Collected Again");
        list.insertItem(1, longer);
        QVERIFY(reach(list) > withLongest);

        delete list.takeItem(1);
        QCOMPARE(reach(list), withLongest);

        list.item(1)->setText(QStringLiteral("Bb"));
        QCOMPARE(reach(list), 0);

        list.clear();
        list.addItems({QStringLiteral("Cc"), longest, QStringLiteral("Dd")});
        QCOMPARE(reach(list), withLongest);
    }

    // Each name, when it is the widest, gets a row at least as wide as the
    // style itself wants for it: not one pixel short, or its end is cut off.
    void widestNameIsNeverCut()
    {
        const QStringList names = {
            QStringLiteral("Zzyzx Extraordinarily Long Named Adventure Tales"),
            QStringLiteral("The Amazing Harbor Patrol and Friends Annual Special"),
            QStringLiteral("Four Horsemen of Apocalypse 2"),
            QStringLiteral("Marvel Team-Up: Spider-Man & The Human Torch"),
            QStringLiteral("Howard the Duck's Wild Weird World"),
            QStringLiteral("Mr. Fantastic, Invisible Woman, Thing & Torch"),
            QStringLiteral("iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii"),
            QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"),
            QStringLiteral("Amazing Adventures 1.5"),
            QStringLiteral("X-Men '92: House of XCII"),
        };
        for (const QString& name : names) {
            QListWidget plain;
            QListWidget list;
            layOutAsNames(&list);
            for (QListWidget* l : {&plain, &list}) {
                l->resize(120, 200);
                l->addItems({QStringLiteral("Aa"), name, QStringLiteral("Zz")});
                l->doItemsLayout();
            }
            const int wanted = plain.sizeHintForIndex(plain.model()->index(1, 0)).width();
            const int given = list.visualItemRect(list.item(1)).width();
            QVERIFY2(given >= wanted,
                     qPrintable(QStringLiteral("%1: %2 < %3").arg(name).arg(given).arg(wanted)));
        }
    }
};

QTEST_MAIN(TestNameList)
#include "tst_name_list.moc"

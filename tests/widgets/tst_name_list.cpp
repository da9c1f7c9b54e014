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
};

QTEST_MAIN(TestNameList)
#include "tst_name_list.moc"

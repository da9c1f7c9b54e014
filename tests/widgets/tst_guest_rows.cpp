#include "data/shared_state.h"
#include "widgets/guest_rows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace iw;

// The guest rows on a form of their own, named as the comic form names them,
// between a plain field and a button, with their options as the rows make
// them. Wolverine is a known hero, Magneto a known villain; every other name
// is new.
class TestGuestRows : public QObject
{
    Q_OBJECT

    struct Form {
        SharedState state;
        QWidget window;
        QLineEdit* before = new QLineEdit;
        GuestRows* rows = new GuestRows(state, QStringLiteral("U"));
        QPushButton* after = new QPushButton(QStringLiteral("Update"));
        QStringList unresolved;

        Form()
        {
            auto* layout = new QVBoxLayout(&window);
            layout->addWidget(before);
            layout->addWidget(rows);
            layout->addWidget(after);
            rows->setNames({"Wolverine", "Magneto", "Storm"});
            rows->setAfterLastRow(after);
            rows->setLeaningLookup([](const QString& name) -> std::optional<bool> {
                if (name.compare(QLatin1String("Wolverine"), Qt::CaseInsensitive) == 0)
                    return true;
                if (name.compare(QLatin1String("Magneto"), Qt::CaseInsensitive) == 0)
                    return false;
                return std::nullopt;
            });
            window.show();
            QApplication::setActiveWindow(&window);
        }
        QComboBox* name(int row) const { return rows->nameField(row - 1); }
        QRadioButton* option(int k) const
        {
            return k <= 5 ? rows->heroOption(k - 1) : rows->villainOption(k - 6);
        }
    };

private slots:
    void controlsCarryThePrefixOfTheirScreen()
    {
        Form f;
        for (int row = 1; row <= 5; ++row) {
            QCOMPARE(f.window.findChild<QComboBox*>(QStringLiteral("UcdbChar%1").arg(row)),
                     f.name(row));
            QCOMPARE(f.window.findChild<QRadioButton*>(QStringLiteral("UrbChar%1").arg(row)),
                     f.rows->heroOption(row - 1));
            QCOMPARE(f.window.findChild<QRadioButton*>(QStringLiteral("UrbChar%1").arg(row + 5)),
                     f.rows->villainOption(row - 1));
        }
        QVERIFY(!f.window.findChild<QComboBox*>(QStringLiteral("NcdbChar1")));
    }

    // Typing, a click into a name field or a name picked from its list touch
    // the rows; Tab passing through them and the options do not.
    void touchedOnlyByTheUser_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("touched");
        QTest::newRow("typing") << "type" << true;
        QTest::newRow("click into the name") << "click" << true;
        QTest::newRow("picked with the arrow key") << "arrow" << true;
        QTest::newRow("Tab through all rows") << "tab" << false;
        QTest::newRow("an option clicked") << "option" << false;
    }
    void touchedOnlyByTheUser()
    {
        QFETCH(QString, how);
        QFETCH(bool, touched);
        Form f;
        QSignalSpy spy(f.rows, &GuestRows::touched);
        if (how == QLatin1String("type")) {
            f.name(2)->setFocus();
            QTest::keyClick(f.name(2), Qt::Key_S);
            QCOMPARE(f.name(2)->currentText(), QStringLiteral("Storm"));
        } else if (how == QLatin1String("click")) {
            QTest::mouseClick(f.name(3)->lineEdit(), Qt::LeftButton);
        } else if (how == QLatin1String("arrow")) {
            f.name(1)->setFocus();
            QTest::keyClick(f.name(1), Qt::Key_Down);
            QVERIFY(!f.name(1)->currentText().isEmpty());
        } else if (how == QLatin1String("tab")) {
            // Through every row, by whatever stops Tab makes on the way.
            f.before->setFocus();
            QList<QWidget*> passed;
            for (int press = 0; press < 20 && QApplication::focusWidget() != f.after; ++press) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                passed << QApplication::focusWidget();
            }
            QCOMPARE(QApplication::focusWidget(), f.after);
            for (int row = 1; row <= 5; ++row)
                QVERIFY(passed.contains(f.name(row)));
        } else {
            QTest::mouseClick(f.option(7), Qt::LeftButton);
            QVERIFY(f.option(7)->isChecked());
        }
        QCOMPARE(spy.count() > 0, touched);
    }

    void enterInANameField_data()
    {
        QTest::addColumn<bool>("ask"); // the rows ask the leaning of new names
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("hero");
        QTest::addColumn<bool>("villain");
        QTest::addColumn<QString>("focus");
        QTest::newRow("known hero: on to the next row")
            << false << 2 << "wol" << true << false << "UcdbChar3";
        QTest::newRow("known villain: on to the next row")
            << false << 2 << "mag" << false << true << "UcdbChar3";
        QTest::newRow("known in row 5: on past the rows")
            << false << 5 << "mag" << false << true << "Update";
        QTest::newRow("new: Hero offered, to be confirmed")
            << false << 2 << "Venom" << true << false << "UrbChar2";
        QTest::newRow("empty: no leaning, on to the next row")
            << false << 2 << "" << false << false << "UcdbChar3";
        QTest::newRow("asking, known villain: on to the next row")
            << true << 2 << "mag" << false << true << "UcdbChar3";
        QTest::newRow("asking, known in row 5: on past the rows")
            << true << 5 << "wol" << true << false << "Update";
        QTest::newRow("asking, new: no option, to be chosen")
            << true << 2 << "Venom" << false << false << "UrbChar2";
        QTest::newRow("asking, empty: no option, to be chosen")
            << true << 2 << "" << false << false << "UrbChar2";
    }
    void enterInANameField()
    {
        QFETCH(bool, ask);
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(bool, hero);
        QFETCH(bool, villain);
        QFETCH(QString, focus);
        Form f;
        f.after->setObjectName(QStringLiteral("Update"));
        QSignalSpy pressed(f.after, &QPushButton::clicked);
        f.rows->setAskLeaningOfNewNames(ask);
        f.option(row + 5)->setChecked(true); // a leaning left from before
        f.name(row)->setFocus();
        QTest::keyClicks(f.name(row), typed);
        QTest::keyClick(f.name(row), Qt::Key_Return);
        QCOMPARE(f.option(row)->isChecked(), hero);
        QCOMPARE(f.option(row + 5)->isChecked(), villain);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(pressed.count(), 0);
        QVERIFY(!f.state.TypeAheadArmed);
    }

    // Leaving a new name without a leaning sends the focus to its Hero option.
    void leavingANewNameAsksForItsLeaning()
    {
        Form f;
        f.name(4)->setFocus();
        QTest::keyClicks(f.name(4), QStringLiteral("Venom"));
        f.option(4)->setChecked(true);
        QTest::keyClick(f.name(4), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.option(4));
        QVERIFY(!f.option(4)->isChecked());
        QVERIFY(!f.option(9)->isChecked());
    }

    // Rows that ask the leaning of new names only turn the options off when a
    // new name is left; the focus goes where the user sent it.
    void leavingANewNameWhereAskingKeepsTheFocusMove()
    {
        Form f;
        f.rows->setAskLeaningOfNewNames(true);
        f.name(4)->setFocus();
        QTest::keyClicks(f.name(4), QStringLiteral("Venom"));
        f.option(4)->setChecked(true);
        QTest::mouseClick(f.name(5)->lineEdit(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), f.name(5));
        QVERIFY(!f.option(4)->isChecked());
        QVERIFY(!f.option(9)->isChecked());
    }

    // Enter on an option goes to the next row, and from row 5 to the widget
    // after the rows without pressing it.
    void enterOnAnOption_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("focus");
        QTest::newRow("Hero of row 2") << 2 << "UcdbChar3";
        QTest::newRow("Villain of row 1") << 6 << "UcdbChar2";
        QTest::newRow("Villain of row 5") << 10 << "Update";
    }
    void enterOnAnOption()
    {
        QFETCH(int, option);
        QFETCH(QString, focus);
        Form f;
        f.after->setObjectName(QStringLiteral("Update"));
        QSignalSpy pressed(f.after, &QPushButton::clicked);
        f.option(option)->setFocus();
        QTest::keyClick(f.option(option), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(pressed.count(), 0);
    }

    // With a check set, arriving in a row while the row above names a
    // character without a leaning goes back to that row's Hero option.
    void arrivalBelowAnUnresolvedRow()
    {
        Form f;
        f.rows->setUnresolvedHandler([&f](const QString& name) { f.unresolved << name; });
        f.name(1)->setEditText(QStringLiteral("Venom"));
        f.name(2)->setFocus(Qt::MouseFocusReason);
        QCOMPARE(f.unresolved, QStringList{QStringLiteral("Venom")});
        QCOMPARE(QApplication::focusWidget(), f.option(1));
        // Resolved: the next row may be entered.
        f.option(6)->setChecked(true);
        f.name(2)->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), f.name(2));
        QCOMPARE(f.unresolved.size(), 1);
    }

    void clearEmptiesNamesAndOptions()
    {
        Form f;
        f.name(3)->setEditText(QStringLiteral("Storm"));
        f.option(3)->setChecked(true);
        f.option(10)->setChecked(true);
        f.rows->addName(QStringLiteral("Venom"));
        QCOMPARE(f.rows->guests()[2].name, QStringLiteral("Storm"));
        QVERIFY(f.rows->guests()[2].hero);
        f.rows->clear();
        for (int k = 1; k <= 10; ++k)
            QVERIFY(!f.option(k)->isChecked());
        for (int row = 1; row <= 5; ++row) {
            QCOMPARE(f.name(row)->currentText(), QString());
            QCOMPARE(f.name(row)->findText(QStringLiteral("Venom")), 2);
        }
    }
};

QTEST_MAIN(TestGuestRows)
#include "tst_guest_rows.moc"

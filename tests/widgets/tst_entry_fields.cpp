#include "data/shared_state.h"
#include "widgets/date_edit.h"
#include "widgets/field_keys.h"
#include "widgets/money_edit.h"
#include "widgets/name_field.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace iw;

// The entry-field pieces on a small form of their own: a name field with a
// list, a money field and a date field between plain fields.
class TestEntryFields : public QObject
{
    Q_OBJECT

    struct Form {
        SharedState state;
        QWidget window;
        QLineEdit* before = new QLineEdit;
        QComboBox* names = new QComboBox;
        MoneyEdit* money = new MoneyEdit(9);
        DateEdit* date = new DateEdit;
        QLineEdit* after = new QLineEdit;

        Form()
        {
            auto* layout = new QVBoxLayout(&window);
            for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(names),
                               static_cast<QWidget*>(money), static_cast<QWidget*>(date),
                               static_cast<QWidget*>(after)})
                layout->addWidget(w);
            makeNameField(names);
            armingKeys(names, state);
            completeOnChange(names, state, true);
            setSortedNames(names, {"Beast", "Batman", "Bane", "Wolverine"});
            enterMovesOn(money);
            enterMovesOn(date);
            window.show();
            QApplication::setActiveWindow(&window);
        }
    };

private slots:
    // Batman, Beast, Bex: each key narrows the match, the caret stays after
    // what was typed, and what matches nothing is kept as typed.
    void typeAheadNarrowsAndKeepsTheCaret()
    {
        Form f;
        f.names->setFocus();
        QTest::keyClick(f.names, Qt::Key_B);
        QCOMPARE(f.names->currentText(), QStringLiteral("Bane"));
        QCOMPARE(f.names->lineEdit()->cursorPosition(), 1);
        QTest::keyClick(f.names, Qt::Key_E);
        QCOMPARE(f.names->currentText(), QStringLiteral("Beast"));
        QCOMPARE(f.names->lineEdit()->cursorPosition(), 2);
        QTest::keyClick(f.names, Qt::Key_X);
        QCOMPARE(f.names->currentText(), QStringLiteral("Bex"));
        QCOMPARE(f.names->lineEdit()->cursorPosition(), 3);
        QCOMPARE(f.names->currentIndex(), -1);
        QCOMPARE(f.state.TypeAheadCaret, 0);
        QVERIFY(f.state.TypeAheadArmed);
    }

    void typeAheadIgnoresCase()
    {
        Form f;
        f.names->setFocus();
        QTest::keyClicks(f.names, QStringLiteral("wOL"));
        QCOMPARE(f.names->currentText(), QStringLiteral("Wolverine"));
        QCOMPARE(f.names->lineEdit()->cursorPosition(), 3);
        // Backspace takes the last typed letter away and completes again.
        QTest::keyClick(f.names, Qt::Key_Backspace);
        QCOMPARE(f.names->currentText(), QStringLiteral("Wolverine"));
        QCOMPARE(f.names->lineEdit()->cursorPosition(), 2);
    }

    // A name that begins a known one can still be typed: erasing the
    // completed part does not complete it back.
    void erasingTheCompletionKeepsWhatWasTyped_data()
    {
        QTest::addColumn<QList<QKeySequence>>("keys");
        QTest::newRow("Delete three times")
            << QList<QKeySequence>{Qt::Key_Delete, Qt::Key_Delete, Qt::Key_Delete};
        QTest::newRow("select the rest, Delete")
            << QList<QKeySequence>{Qt::SHIFT | Qt::Key_End, Qt::Key_Delete};
        QTest::newRow("select the rest, Backspace")
            << QList<QKeySequence>{Qt::SHIFT | Qt::Key_End, Qt::Key_Backspace};
    }
    void erasingTheCompletionKeepsWhatWasTyped()
    {
        QFETCH(QList<QKeySequence>, keys);
        Form f;
        f.names->setFocus();
        QTest::keyClicks(f.names, QStringLiteral("Bat"));
        QCOMPARE(f.names->currentText(), QStringLiteral("Batman"));
        for (const QKeySequence& key : keys)
            QTest::keySequence(f.names, key);
        QCOMPARE(f.names->currentText(), QStringLiteral("Bat"));
        QCOMPARE(f.names->lineEdit()->cursorPosition(), 3);
        // Typing on completes again.
        QTest::keyClick(f.names, Qt::Key_M);
        QCOMPARE(f.names->currentText(), QStringLiteral("Batman"));
        QTest::keyClick(f.names, Qt::Key_Return);
        QCOMPARE(f.names->currentText(), QStringLiteral("Batman"));
    }

    void typeAheadUsesTheCaretOfARewrite()
    {
        Form f;
        f.names->setEditText(QStringLiteral("Bexley"));
        f.state.TypeAheadCaret = 2; // a completion is rewriting the field after "Be"
        QVERIFY(TypeAheadComplete(f.names, f.state));
        QCOMPARE(f.names->currentText(), QStringLiteral("Beast"));
        QCOMPARE(f.names->lineEdit()->cursorPosition(), 2);
        QCOMPARE(f.state.TypeAheadCaret, 0);
    }

    void nothingTypedCompletesToNothing()
    {
        Form f;
        f.names->setEditText(QStringLiteral("Batman"));
        f.names->lineEdit()->setCursorPosition(0);
        QVERIFY(!TypeAheadComplete(f.names, f.state));
        QCOMPARE(f.names->currentText(), QString());
    }

    // Enter leaves the completed name as it is and moves on; a later change
    // by the program completes nothing, because Enter disarmed type-ahead.
    void enterMovesOnAndDisarms()
    {
        Form f;
        f.names->setFocus();
        QTest::keyClicks(f.names, QStringLiteral("Bea"));
        QTest::keyClick(f.names, Qt::Key_Return);
        QCOMPARE(f.names->currentText(), QStringLiteral("Beast"));
        QCOMPARE(QApplication::focusWidget(), f.money);
        QVERIFY(!f.state.TypeAheadArmed);
        f.names->setEditText(QStringLiteral("Ba"));
        QCOMPARE(f.names->currentText(), QStringLiteral("Ba"));
        QCOMPARE(f.names->count(), 4); // Enter never adds the typed text to the list
    }

    void moneyFieldShowsTypedWhileFocused()
    {
        Form f;
        f.money->setFocus();
        QTest::keyClicks(f.money, QStringLiteral("1234.5"));
        QCOMPARE(f.money->text(), QStringLiteral("1234.5"));
        QCOMPARE(f.money->shownText(), QStringLiteral("$1,234.50"));
        QTest::keyClick(f.money, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.date);
        QCOMPARE(f.money->text(), QStringLiteral("$1,234.50"));
        // Back in the field the amount is as it was typed.
        f.money->setFocus();
        QCOMPARE(f.money->text(), QStringLiteral("1234.5"));
        QCOMPARE(f.money->maxLength(), 9);
    }

    void moneyFieldTakesAComputedAmount()
    {
        Form f;
        f.money->setAmountText(QStringLiteral("8.75"));
        QCOMPARE(f.money->text(), QStringLiteral("$8.75"));
        // Longer than can be typed, still shown whole: the library decides.
        f.money->setAmountText(QStringLiteral("12345.678"));
        QCOMPARE(f.money->text(), QStringLiteral("$12,345.68"));
    }

    void dateFieldCompletesThreeDigitsOnLeaving()
    {
        Form f;
        f.date->setFocus();
        f.date->home(false);
        QTest::keyClicks(f.date, QStringLiteral("997"));
        QCOMPARE(f.date->storedText(), QStringLiteral("0997"));
        QTest::keyClick(f.date, Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), f.after);
        QCOMPARE(f.date->text(), QStringLiteral("09/97"));
        f.date->setStoredText(QStringLiteral("1203"));
        QCOMPARE(f.date->text(), QStringLiteral("12/03"));
        // Only digits go in.
        f.date->clear();
        f.date->setFocus();
        f.date->home(false);
        QTest::keyClicks(f.date, QStringLiteral("ab12"));
        QCOMPARE(f.date->storedText(), QStringLiteral("12"));
    }

    void multiLineFieldTakesAtMostItsLength_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("caret"); // -1: at the end
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("after");
        QTest::newRow("typed past the end") << "" << -1 << "abcdefghijkl" << false << "abcdefghij";
        QTest::newRow("typed into a full field")
            << "abcdefghij" << 3 << "XY" << false << "abcdefghij";
        QTest::newRow("pasted into the middle")
            << "abcdef" << 3 << "123456" << true << "abc1234def";
        // One character, two UTF-16 units.
        const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("characters beyond 16 bits count once")
            << "abcdefgh" << -1 << face + face + "x" << true << "abcdefgh" + face + face;
        QTest::newRow("never half a character")
            << "abcdefghi" << -1 << "x" + face << true << "abcdefghix";
    }
    // As a line edit with a maxLength: what does not fit is not taken, and
    // nothing already in the field is pushed out.
    void multiLineFieldTakesAtMostItsLength()
    {
        QFETCH(QString, before);
        QFETCH(int, caret);
        QFETCH(QString, typed);
        QFETCH(bool, pasted);
        QPlainTextEdit field;
        limitLength(&field, 10);
        field.setPlainText(before);
        field.show();
        QApplication::setActiveWindow(&field);
        field.setFocus();
        QTextCursor cursor = field.textCursor();
        cursor.setPosition(caret < 0 ? int(before.size()) : caret);
        field.setTextCursor(cursor);
        if (pasted)
            field.insertPlainText(typed);
        else
            QTest::keyClicks(&field, typed);
        QTEST(field.toPlainText(), "after");
    }

    void sortedListsIgnoreCase()
    {
        Form f;
        addSortedName(f.names, QStringLiteral("bat-mite"));
        addSortedName(f.names, QStringLiteral("Beast")); // already there
        QStringList items;
        for (int i = 0; i < f.names->count(); ++i)
            items << f.names->itemText(i);
        QCOMPARE(items, QStringList({"Bane", "bat-mite", "Batman", "Beast", "Wolverine"}));
    }
};

QTEST_MAIN(TestEntryFields)
#include "tst_entry_fields.moc"

/*
 * GUI tests for BlockForm, the form that adds a run of issues to one series at a time. The Form
 * fixture seeds a library, writes the series type and grade into the shared session state, then
 * builds and shows the form. Each test drives the form with keys or clicks that go to whichever
 * widget holds the focus. It then checks widget texts, where the focus moved, the prompter's
 * messages and the rows stored in the series tables. The last test builds a MainWindow with no
 * library open to check how the menu items that open forms ask for one first.
 */
#include "block/block_form.h"
#include "gui_test_main.h"
#include "input/collection_fixture.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"

#include "shown_widget.h"
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <QtTest>

#include <memory>

using namespace iw;
using iw::test::Library;
using iw::test::ShellFolders;

namespace
{

// The form over a library holding Batman (Acme) and an empty series Robin,
// shown and active.
struct Form : Library {
    // Built last in the constructor, so the form's lists see the seeded Batman and Robin series.
    std::unique_ptr<BlockForm> form;
    explicit Form(SeriesType type = SeriesType::Trade, quint8 grade = 4)
    {
        const qlonglong acme = keyOf("Pub", "Acme");
        seedIssue(1, "Batman", {{"SeriesNo", "1"}, {"Issue", 1}, {"PubID", acme}});
        QString robin = QStringLiteral("Robin");
        // The type is Regular only while Robin's table is made, so Robin is created as a regular
        // series with no issues. It is then set to the caller's type, which the close tests expect
        // the form to restore.
        session.state.CurrentSeriesType = SeriesType::Regular;
        CreateSeriesTable(session.library, session.state, robin, SeriesTableState::Empty);
        session.state.CurrentSeriesType = type;
        // Set before the form is built; closingGivesBackTheSharedValues checks that this value
        // comes back when the form closes.
        session.state.CurrentCondID = grade;
        form = std::make_unique<BlockForm>(session);
        // Shown and active so that QApplication::focusWidget() is a control on the form and the
        // key helpers below reach it.
        test::showActive(form.get());
    }
    template <class W = QWidget> W* find(const QString& name) const
    {
        return test::control<W>(form.get(), name);
    }
    QComboBox* combo(const QString& name) const { return find<QComboBox>(name); }
    // Combo boxes are read by their current text; any other name is read as a QLineEdit.
    QString text(const QString& name) const
    {
        QWidget* w = find(name);
        if (auto* box = qobject_cast<QComboBox*>(w))
            return box->currentText();
        return qobject_cast<QLineEdit*>(w)->text();
    }
    static QString focusName()
    {
        QWidget* focus = QApplication::focusWidget();
        // "(none)" gives a failed focus comparison a readable value instead of a crash when
        // nothing has the focus.
        return focus ? focus->objectName() : QStringLiteral("(none)");
    }
    // Both helpers send to the focused widget, so a test follows the focus as Enter moves it, the
    // way a user would.
    static void type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    static void enter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }
    static QStringList items(const QComboBox* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
};

} // namespace

class TestBlockForm : public QObject
{
    Q_OBJECT
private slots:
    // Qt's test mode points QStandardPaths at test locations, so settings and files written here
    // stay out of the user's real folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void opensOnTheRegularSeries()
    {
        // Built with the default Trade type, yet the state reads Regular once the form is open:
        // opening the form switches the shared type.
        Form f;
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Multiple Issue Adding Form"));
        QCOMPARE(f.session.state.CurrentSeriesType, SeriesType::Regular);
        QVERIFY(f.session.state.BlockFormOpen);
        // Every regular series, with or without issues; nothing chosen yet.
        QCOMPARE(Form::items(f.combo("cdbBlkSeries")), (QStringList{"Batman", "Robin"}));
        // Both series are listed, but none is selected yet.
        QCOMPARE(f.text("cdbBlkSeries"), QString());
        QCOMPARE(Form::items(f.combo("cdbBlkPub")), QStringList{"Acme"});
        QCOMPARE(f.text("cdbBlkPub"), QString());
        QCOMPARE(f.text("cbxBlkCond"), QStringLiteral("Near Mint"));
        QCOMPARE(f.text("txtBlkSeriesNo"), QStringLiteral("1"));
        QCOMPARE(Form::focusName(), QStringLiteral("cdbBlkSeries"));
    }

    // The series type, the grade and the open flag are given back as they
    // were, however the form closes.
    void closingGivesBackTheSharedValues_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Exit") << "Exit";
        QTest::newRow("Enter on Exit") << "Enter";
        QTest::newRow("Esc") << "Esc";
    }
    void closingGivesBackTheSharedValues()
    {
        QFETCH(QString, how);
        Form f(SeriesType::Trade, 4);
        // Choosing Poor writes code 6 straight into the shared state, so returning 4 after closing
        // shows a real restore.
        f.combo("cbxBlkCond")->setCurrentText(QStringLiteral("Poor"));
        QCOMPARE(int(f.session.state.CurrentCondID), 6);
        if (how == "Exit") {
            QTest::mouseClick(f.find("btnBlkExit"), Qt::LeftButton);
        } else if (how == "Enter") {
            f.find("btnBlkExit")->setFocus();
            Form::enter();
        } else {
            // Escape is sent from an entry field rather than from a button, so this close path
            // does not depend on the Exit button having the focus.
            QTest::keyClick(f.find("txtBlkFrom"), Qt::Key_Escape);
        }
        QVERIFY(!f.form->isVisible());
        QCOMPARE(f.session.state.CurrentSeriesType, SeriesType::Trade);
        QCOMPARE(int(f.session.state.CurrentCondID), 4);
        QVERIFY(!f.session.state.BlockFormOpen);
    }

    // A whole block from the keyboard: Enter moves on through the fields and
    // presses Add Block once it has the focus.
    void blockFromTheKeyboard()
    {
        Form f;
        // The typed name matches no series, so Enter treats it as new and empties the publisher
        // before moving there.
        Form::type("Flash");
        Form::enter(); // a new series: on to the publisher, which is emptied
        QCOMPARE(Form::focusName(), QStringLiteral("cdbBlkPub"));
        // The trailing space is trimmed: the publisher is stored and counted as "DC".
        Form::type("DC ");
        Form::enter();
        QCOMPARE(Form::focusName(), QStringLiteral("cbxBlkCond"));
        // Selecting everything first makes the typed grade replace "Near Mint" instead of being
        // added to it.
        f.combo("cbxBlkCond")->lineEdit()->selectAll();
        Form::type("very fine");
        Form::enter();
        QCOMPARE(Form::focusName(), QStringLiteral("txtBlkSeriesNo"));
        // Enter on the series number keeps its default of 1.
        Form::enter();
        QCOMPARE(Form::focusName(), QStringLiteral("txtBlkFrom"));
        // From 1 to 5 gives five issues, each one stored as a row below.
        Form::type("1");
        Form::enter();
        Form::type("5");
        Form::enter();
        QCOMPARE(Form::focusName(), QStringLiteral("mbxBlkValue"));
        // Typed as 2.5, the value is stored as '$2.50' with grade code 2, as the query at the next
        // check shows.
        Form::type("2.5");
        Form::enter();
        QCOMPARE(Form::focusName(), QStringLiteral("btnBlkAdd"));
        Form::enter();

        // An empty prompter means no message interrupted the block.
        QCOMPARE(f.prompter.messages.size(), 0);
        QCOMPARE(f.rows("10Flash"), 5);
        QCOMPARE(
            f.value("SELECT count(*) FROM \"10Flash\" WHERE CondID = 2 AND Cost = '$2.50'").toInt(),
            5);
        // Each of the five issues adds one use of the publisher.
        QCOMPARE(f.useCount("Pub", "DC"), 5);
        // The new series at the end of the list, as the user sees it; the
        // entries emptied but the grade.
        QCOMPARE(Form::items(f.combo("cdbBlkSeries")), (QStringList{"Batman", "Robin", "Flash"}));
        QCOMPARE(Form::items(f.combo("cdbBlkPub")), (QStringList{"Acme", "DC"}));
        // After a block is added, every entry is emptied except the grade, which stays as typed
        // for the next block.
        for (const char* empty : {"cdbBlkSeries", "cdbBlkPub", "txtBlkSeriesNo", "txtBlkFrom",
                                  "txtBlkTo", "mbxBlkValue"})
            QCOMPARE(f.text(empty), QString());
        QCOMPARE(f.text("cbxBlkCond"), QStringLiteral("very fine"));
        QCOMPARE(Form::focusName(), QStringLiteral("cdbBlkSeries"));
    }

    void enterInTheSeriesLooksItUp_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("publisher");
        QTest::addColumn<QString>("focus");
        // Trailing space: the name still matches Batman, whose stored publisher Acme is filled in,
        // and the focus skips ahead to the first issue number.
        QTest::newRow("a series with issues") << "Batman "
                                              << "Acme"
                                              << "txtBlkFrom";
        // Robin exists but has no issues, so there is no publisher to fill and the field is
        // emptied.
        QTest::newRow("a series without") << "Robin"
                                          << ""
                                          << "cdbBlkPub";
        QTest::newRow("a new series") << "Zatanna"
                                      << ""
                                      << "cdbBlkPub";
    }
    void enterInTheSeriesLooksItUp()
    {
        QFETCH(QString, typed);
        QFETCH(QString, publisher);
        QFETCH(QString, focus);
        Form f;
        // "Old" is preset so that each row shows whether the lookup replaced the publisher or
        // emptied it.
        f.combo("cdbBlkPub")->setEditText(QStringLiteral("Old"));
        Form::type(typed);
        Form::enter();
        QCOMPARE(f.text("cdbBlkPub"), publisher);
        QCOMPARE(Form::focusName(), focus);
        // Whatever the case, pressing Enter in the series field leaves TypeAheadArmed false.
        QVERIFY(!f.session.state.TypeAheadArmed);
    }

    // A block refused keeps what was typed and puts the focus on the field to mend.
    void refusedBlockKeepsTheEntries()
    {
        Form f;
        f.combo("cdbBlkSeries")->setEditText(QStringLiteral("Batman"));
        f.combo("cdbBlkPub")->setEditText(QStringLiteral("Acme"));
        f.find<QLineEdit>("txtBlkFrom")->setText(QStringLiteral("7"));
        f.find<QLineEdit>("txtBlkTo")->setText(QStringLiteral("3"));
        // From 7 is greater than To 3, so the block is refused with one message.
        QTest::mouseClick(f.find("btnBlkAdd"), Qt::LeftButton);
        QCOMPARE(f.prompter.allTexts(),
                 QStringList{"The First Issue Number (7) is greater than the Last Issue Number "
                             "(3)."});
        QCOMPARE(Form::focusName(), QStringLiteral("txtBlkFrom"));
        QCOMPARE(f.text("txtBlkTo"), QStringLiteral("3"));
        QCOMPARE(f.text("cdbBlkSeries"), QStringLiteral("Batman"));
        // Still one row: the refused block added nothing.
        QCOMPARE(f.rows("10Batman"), 1);
    }

    // Issues not added leave the block on the form, to mend and add again.
    void issuesNotAddedKeepTheBlock()
    {
        Form f;
        // The existing issue 1 row is changed so that issue 1 is reported as not added when the
        // block from 1 to 2 is added.
        f.query("UPDATE \"10Batman\" SET Copies = 'many', Print = ''");
        f.combo("cdbBlkSeries")->setEditText(QStringLiteral("Batman"));
        f.combo("cdbBlkPub")->setEditText(QStringLiteral("Acme"));
        f.find<QLineEdit>("txtBlkFrom")->setText(QStringLiteral("1"));
        f.find<QLineEdit>("txtBlkTo")->setText(QStringLiteral("2"));
        QTest::mouseClick(f.find("btnBlkAdd"), Qt::LeftButton);
        QCOMPARE(f.prompter.allTexts(),
                 QStringList{"These issues were not added to your collection: 1."});
        // One row more: issue 2 was added, issue 1 was not.
        QCOMPARE(f.rows("10Batman"), 2);
        QCOMPARE(f.text("txtBlkFrom"), QStringLiteral("1"));
        QCOMPARE(f.text("cdbBlkSeries"), QStringLiteral("Batman"));
    }

    void everyControlHasAnAccessibleName()
    {
        Form f;
        const auto controls = f.form->findChildren<QWidget*>();
        int checked = 0;
        for (QWidget* control : controls) {
            // A focusPolicy of Qt::NoFocus is zero, so only focusable, named widgets are counted.
            if (!control->focusPolicy() || control->objectName().isEmpty())
                continue;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            QVERIFY(accessible);
            QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(),
                     qPrintable(control->objectName()));
            ++checked;
        }
        // Exactly nine controls pass the filter, so adding or removing one changes this count.
        QCOMPARE(checked, 9);
        QCOMPARE(f.find("txtBlkTo")->accessibleName(), QStringLiteral("To"));
        QCOMPARE(f.find("mbxBlkValue")->accessibleName(), QStringLiteral("Price Bought"));
    }

    // F9 and the search form with no library open ask for one first, as
    // turning a page does; with one chosen, the form opens.
    void optionsFormsWithoutALibraryAskForOne_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("form");
        QTest::newRow("F9") << "mnuMulti"
                            << "frmBlock";
        QTest::newRow("search") << "mnuSearch"
                                << "Search";
    }
    void optionsFormsWithoutALibraryAskForOne()
    {
        QFETCH(QString, item);
        QFETCH(QString, form);
        ShellFolders folders;
        QSettings settings(folders.settingsFile(), QSettings::IniFormat);
        test::ScriptedPrompter prompter;
        MainWindow window(prompter, settings, folders.program());
        // One library is set to be remembered, so load() prompts for files; the two empty answers
        // queued next cancel those prompts and leave no library open.
        settings.setValue("Inkwarden/LibAmount", "1");
        prompter.files << QString() << QString();
        window.load();
        QVERIFY(!window.session().library.isOpen());
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Messages from loading are cleared so the counts below cover only the menu choice.
        prompter.messages.clear();
        QString formShown;
        // A zero-delay timer runs inside the event loop of any modal form that choose() opens. It
        // records that form's name and closes it, so the test does not block. If no form is open
        // when the timer fires, formShown stays empty.
        const auto noteForm = [&formShown, &window] {
            QTimer::singleShot(0, &window, [&formShown] {
                if (QWidget* form = QApplication::activeModalWidget()) {
                    formShown = form->objectName();
                    form->close();
                }
            });
        };

        // These two empty answers cancel the Open Library and New Library prompts that the menu
        // choice raises.
        prompter.files << QString() << QString(); // Open Library and New Library, cancelled
        const auto choose = [&window, &item] {
            if (item == "mnuMulti")
                QTest::keyClick(&window, Qt::Key_F9);
            else
                window.findChild<QAction*>(item)->trigger();
        };
        noteForm();
        choose();
        // Three messages: the notice, the Open Library File prompt as the second, and one more
        // that is not checked.
        QCOMPARE(prompter.messages.size(), 3);
        QCOMPARE(prompter.messages.at(0).text,
                 QStringLiteral("You must open a Collection Library first."));
        QCOMPARE(prompter.messages.at(1).title, QStringLiteral("Open Library File"));
        QVERIFY(!window.session().library.isOpen());
        QCOMPARE(formShown, QString());
        // Runs the first timer now, while no form is open, so it cannot fire during the second
        // round and close the wrong widget.
        QCoreApplication::processEvents();

        // This time the open prompt is answered with a real library file, so the library opens and
        // the chosen form follows.
        prompter.files << ShellFolders::makeLibrary(folders.inElsewhere("good.iwl"));
        noteForm();
        choose();
        QVERIFY(window.session().library.isOpen());
        QCOMPARE(formShown, form);
        // The F9 form was closed by the timer, so the open flag must be clear again.
        QVERIFY(!window.session().state.BlockFormOpen);
    }
};

IW_GUI_TEST_MAIN(TestBlockForm)
#include "tst_block_form.moc"

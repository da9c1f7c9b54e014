/*
 * Drives the field-list page through its widgets the way a user would. The library is seeded with
 * a regular, a trade and an annual series, two characters and one publisher. The Page fixture
 * builds that library, creates and shows the page, makes it the active window and calls
 * pageEntered, so each test starts on the series list with focus in the entry field. Tests click
 * buttons, press keys or Alt mnemonics in the entry field, then check the listed texts, the field,
 * the focus and the library tables. Prompter answers are queued before the action that asks, and
 * the modal series-type form is answered by a polling timer.
 */
#include "fieldlist/field_entries.h"
#include "fieldlist/field_list_page.h"
#include "gui_test_main.h"
#include "input/collection_fixture.h"

#include "shown_widget.h"
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <QtTest>

#include <memory>

using namespace iw;
using iw::test::Library;

namespace
{

// A library with a few series and names, and the page over it, shown and entered.
struct Page : Library {
    // A member of the derived fixture, so the page is destroyed before the inherited library it
    // was built over.
    std::unique_ptr<FieldListPage> page;
    Page()
    {
        // Two seeded issues put a regular and a trade series in the library; the opening list
        // shows them with type digits 1 and 3.
        seedIssue(SeriesType::Regular, "Batman", {{"SeriesNo", "1"}, {"Issue", 1}});
        seedIssue(SeriesType::Trade, "Mr. Monster", {{"SeriesNo", "1"}, {"Title", "One"}});
        // CreateSeriesTable reads the type from the session state, so the type is set first. The
        // annual reuses the regular series' name, which gives the list two rows with the same name
        // and different digits.
        session.state.CurrentSeriesType = SeriesType::Annual;
        QString annual = QStringLiteral("Batman");
        CreateSeriesTable(session.library, session.state, annual, SeriesTableState::Empty);
        // The first character is created with true and the second with false; the character test
        // reads these back as the hero and villain radio buttons.
        KeyForCharacter(session.library, session.state, "Logan", true);
        KeyForCharacter(session.library, session.state, "Magneto", false);
        // The one publisher the publisher list starts with, and the one the delete test finds in
        // use.
        keyOf("Pub", "Acme");
        page = std::make_unique<FieldListPage>(session);
        page->resize(760, 420);
        page->show();
        // Focus checks and key clicks rely on the page being the active window.
        QApplication::setActiveWindow(page.get());
        // pageEntered is what fills the series list and focuses the entry field, as the visit test
        // shows by leaving and entering again.
        page->pageEntered();
    }
    template <class W = QWidget> W* find(const QString& name) const
    {
        return test::control<W>(page.get(), name);
    }
    QLineEdit* field() const { return find<QLineEdit>("FtxtField"); }
    // Returns the text of every row of the named list, top to bottom, so a test can compare a
    // whole list in one check.
    QStringList listed(const QString& list) const
    {
        QStringList texts;
        auto* widget = find<QListWidget>(list);
        for (int i = 0; i < widget->count(); ++i)
            texts << widget->item(i)->text();
        return texts;
    }
    // Answers the series-type form with option `option` as soon as it is open.
    void answerTypeForm(int option)
    {
        // A repeating 10 ms timer is used because the form opens inside the action under test and
        // blocks in its own event loop. The timer keeps firing within that loop until the form is
        // there.
        auto* poll = new QTimer(page.get());
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, option] {
            auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Ticks that come before the form opens, or while a different modal widget is active,
            // do nothing and wait for the next tick.
            if (!form || form->objectName() != QLatin1String("NTypeFrm"))
                return;
            // The timer is stopped and scheduled for deletion before the clicks that close the
            // form, so the answer is given only once.
            poll->stop();
            poll->deleteLater();
            auto* choice = form->findChild<QRadioButton*>(QStringLiteral("sType%1").arg(option));
            // Clicks near the left edge, where the indicator sits, at half the button's height.
            // Options are zero-based: in the add test option 3 gives MISC, listed with digit 4.
            QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(6, choice->height() / 2));
            QTest::mouseClick(form->findChild<QPushButton*>("TypeExit"), Qt::LeftButton);
        });
        poll->start();
    }
    // Alt+letter from the entry field; a mnemonic presses its button a moment later.
    void alt(Qt::Key letter, int expectedMessages)
    {
        QTest::keyClick(field(), letter, Qt::AltModifier);
        // QTRY_VERIFY keeps processing events until the prompter holds at least this many
        // messages, which gives the delayed button press time to run and ask its question.
        QTRY_VERIFY(prompter.messages.size() >= expectedMessages);
    }
    // Selects what the field holds before typing, so the typed text replaces the old text instead
    // of adding to it.
    void type(const QString& text)
    {
        field()->setFocus();
        field()->selectAll();
        QTest::keyClicks(field(), text);
    }
};

} // namespace

// Each slot builds its own Page, so no library or widget state carries over from one test to the
// next.
class TestFieldListPage : public QObject
{
    Q_OBJECT
private slots:
    // Test mode points QStandardPaths at test locations, so files and settings written here stay
    // out of the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void opensOnTheSeriesWithTheirTypeDigits()
    {
        Page p;
        // A row is the type digit, two spaces and the name. Rows are ordered by name and then by
        // digit, so the regular and the annual of the same name come before the trade.
        QCOMPARE(p.listed("FlbxSeries"), (QStringList{"1  Batman", "2  Batman", "3  Mr. Monster"}));
        QVERIFY(p.find("FlbxSeries")->isVisible());
        // In series mode the name list and the frFieldHV frame stay hidden.
        QVERIFY(!p.find("FlbxField")->isVisible());
        QVERIFY(!p.find("frFieldHV")->isVisible());
        QCOMPARE(p.find<QGroupBox>("frField")->title(), QStringLiteral("Series"));
        QCOMPARE(p.field()->text(), QString());
        QCOMPARE(QApplication::focusWidget(), p.field());
        // Series mode limits the entry to MaxSeriesNameLength; the name lists switch it to
        // MaxNameLength.
        QCOMPARE(p.field()->maxLength(), MaxSeriesNameLength);
        QCOMPARE(p.find<QLabel>("FlblInfo")->text(),
                 QStringLiteral("The numbers next to the Series name indicate the series type.  "
                                "Use the legend below to identify which type it is."));
        QCOMPARE(p.find<QLabel>("FtxtLegend")->text(),
                 QStringLiteral(" 1= Regular Series       2= Annual                   3= Trade "
                                "Paperback   4= Misc."));
        QVERIFY(p.find("FlblInfo")->isVisible());
        QVERIFY(p.find("FtxtLegend")->isVisible());
    }

    // Each visit shows the series as the library has them now, as a list
    // filled afresh: whatever made or dropped a series meanwhile, nothing
    // chosen.
    void eachVisitShowsTheSeriesOfNow()
    {
        Page p;
        auto* list = p.find<QListWidget>("FlbxSeries");
        // A row is chosen before leaving, so the test can see that entering again clears the
        // choice.
        list->setCurrentRow(1);
        p.page->pageLeft();
        p.page->pageEntered();
        QCOMPARE(list->currentItem(), nullptr);
        QVERIFY(list->selectedItems().isEmpty());

        p.page->pageLeft();
        // The series is made while the page is away. CreateSeriesTable takes its type from the
        // state, so it is listed with digit 1.
        p.session.state.CurrentSeriesType = SeriesType::Regular;
        QString made = QStringLiteral("Aquaman");
        CreateSeriesTable(p.session.library, p.session.state, made, SeriesTableState::Empty);
        p.page->pageEntered();
        QCOMPARE(p.listed("FlbxSeries"),
                 (QStringList{"1  Aquaman", "1  Batman", "2  Batman", "3  Mr. Monster"}));

        p.page->pageLeft();
        // The series is dropped by the table name built from its type, state and name, and the
        // next visit no longer lists it.
        p.session.library.dropTable(
            SeriesTableName(SeriesType::Regular, SeriesTableState::Empty, made));
        p.page->pageEntered();
        QCOMPARE(p.listed("FlbxSeries"), (QStringList{"1  Batman", "2  Batman", "3  Mr. Monster"}));
    }

    void everyControlHasAName()
    {
        Page p;
        const auto widgets = p.page->findChildren<QWidget*>();
        for (QWidget* w : widgets) {
            // Only push buttons, lists, line edits and radio buttons must have an accessible name;
            // labels and group boxes are not checked.
            if (qobject_cast<QPushButton*>(w) || qobject_cast<QListWidget*>(w) ||
                qobject_cast<QLineEdit*>(w) || qobject_cast<QRadioButton*>(w))
                QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        }
        // Two exact names fix the wording, beyond the names merely being non-empty.
        QCOMPARE(p.find("FbtnArray2")->accessibleName(), QStringLiteral("Artists"));
        QCOMPARE(p.field()->accessibleName(), QStringLiteral("Series"));
    }

    void listButtonsShowTheirNames_data()
    {
        // A row gives the button's number in its FbtnArray name, its caption with the mnemonic
        // ampersand, its tooltip, and the kind fieldListKind reports once the button is pressed.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("kind");
        QTest::newRow("publishers") << 1 << "&Publishers"
                                    << "List all Publishers for editing"
                                    << "Publisher";
        QTest::newRow("characters") << 6 << "C&haractors"
                                    << "List all Charactors and Public Preferance for editing."
                                    << "Charactor";
        QTest::newRow("categories") << 7 << "&Catagory"
                                    << "List all Special Catagories for editing."
                                    << "Catagory";
    }
    void listButtonsShowTheirNames()
    {
        QFETCH(int, index);
        QFETCH(QString, caption);
        QFETCH(QString, help);
        QFETCH(QString, kind);
        Page p;
        auto* button = p.find<QPushButton>(QStringLiteral("FbtnArray%1").arg(index));
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->toolTip(), help);
        // From the keyboard: the button's letter, pressed inside the entry field.
        const QChar letter = caption.at(caption.indexOf('&') + 1);
        QTest::keyClick(p.field(), Qt::Key(letter.toUpper().unicode()), Qt::AltModifier);
        // QTRY_COMPARE is used because the mnemonic presses the button a moment after keyClick
        // returns.
        QTRY_COMPARE(p.page->fieldListKind(), kind);
        QCOMPARE(p.find<QGroupBox>("frField")->title(), kind);
        QVERIFY(p.find("FlbxField")->isVisible());
        QVERIFY(!p.find("FlbxSeries")->isVisible());
        QVERIFY(!p.find("FtxtLegend")->isVisible());
        // Of the three lists, only the character list shows the frFieldHV frame.
        QCOMPARE(p.find("frFieldHV")->isVisible(), kind == "Charactor");
        QCOMPARE(p.field()->maxLength(), MaxNameLength);
        // Switching to a list moves focus into that list; it does not stay in the entry field.
        QCOMPARE(QApplication::focusWidget(), p.find("FlbxField"));
    }

    void addsANameWithEnterOnTheFocusedButton()
    {
        Page p;
        QTest::mouseClick(p.find<QPushButton>("FbtnArray1"), Qt::LeftButton);
        // The name is padded with spaces, and the list shows it trimmed.
        p.type("  Dark Horse  ");
        auto* add = p.find<QPushButton>("FbtnAdd");
        add->setFocus();
        // Return on a focused button presses it. Adding a publisher asks no question, so the
        // prompter stays empty.
        QTest::keyClick(add, Qt::Key_Return);
        QCOMPARE(p.prompter.messages.size(), 0);
        QCOMPARE(p.listed("FlbxField"), (QStringList{"Acme", "Dark Horse"}));
        // The new publisher is stored with no issues using it, and the field is cleared for the
        // next entry.
        QCOMPARE(p.useCount("Pub", "Dark Horse"), 0);
        QCOMPARE(p.field()->text(), QString());
    }

    void enterInTheEntryMovesOnToAddNew()
    {
        Page p;
        p.type("Hellboy");
        // In the entry field, Return only moves focus on to the add button. It asks nothing and
        // leaves the text in place.
        QTest::keyClick(p.field(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), p.find("FbtnAdd"));
        QVERIFY(p.prompter.messages.isEmpty());
        QCOMPARE(p.field()->text(), QStringLiteral("Hellboy"));
    }

    void choosingACharacterShowsItsLeaning()
    {
        Page p;
        QTest::mouseClick(p.find<QPushButton>("FbtnArray6"), Qt::LeftButton);
        auto* list = p.find<QListWidget>("FlbxField");
        QCOMPARE(p.listed("FlbxField"), (QStringList{"Logan", "Magneto"}));
        // Two Downs reach the second row. Each choice copies the name into the field and checks
        // the radio button that matches the stored leaning.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(p.field()->text(), QStringLiteral("Magneto"));
        QVERIFY(p.find<QRadioButton>("FrbVillain")->isChecked());
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(p.field()->text(), QStringLiteral("Logan"));
        QVERIFY(p.find<QRadioButton>("FrbHero")->isChecked());

        // Renamed, with the other leaning, from the keyboard.
        QTest::mouseClick(p.find<QRadioButton>("FrbVillain"), Qt::LeftButton, {}, QPoint(6, 6));
        // The villain button is clicked before typing, so the rename carries both a new name and
        // the other leaning.
        p.type("Wolverine");
        // The answer is queued before Alt+R, so the confirmation is answered as soon as it is
        // asked.
        p.prompter.answer(true, true);
        p.alt(Qt::Key_R, 1);
        QCOMPARE(p.prompter.allTexts(),
                 QStringList{"Are you sure you want to change   ''Logan/Hero''  to  "
                             "''Wolverine/Villain\" ?"});
        QCOMPARE(p.listed("FlbxField"), (QStringList{"Magneto", "Wolverine"}));
        QCOMPARE(p.find<QListWidget>("FlbxField")->currentItem()->text(),
                 QStringLiteral("Wolverine"));
        // After the rename, the row holds HeroVillain 0 for the villain leaning chosen.
        QCOMPARE(p.value("SELECT HeroVillain FROM Charactor WHERE Char = 'Wolverine'").toInt(), 0);
        // A finished rename clears the field and unchecks both radio buttons.
        QCOMPARE(p.field()->text(), QString());
        QVERIFY(!p.find<QRadioButton>("FrbHero")->isChecked());
        QVERIFY(!p.find<QRadioButton>("FrbVillain")->isChecked());
    }

    void addsASeriesOfTheTypeChosenInTheForm()
    {
        Page p;
        // The leading space is typed on purpose: the question quotes it, while the new table name
        // starts without it.
        p.type(" Hellboy");
        // Option 3 picks the fourth type, MISC. The question names it, the new table name starts
        // with digit 4, and the list row shows 4 before the name.
        p.answerTypeForm(3);
        p.prompter.answer(true, true);
        p.alt(Qt::Key_A, 1);
        QCOMPARE(p.prompter.allTexts(), QStringList{"Add  '' Hellboy''  as new MISC Series?"});
        QVERIFY(p.session.library.hasTable("41Hellboy"));
        QVERIFY(p.listed("FlbxSeries").contains("4  Hellboy"));
        // After a series is added the field keeps the typed text, unlike after the publisher add.
        QCOMPARE(p.field()->text(), QStringLiteral(" Hellboy"));
    }

    void renamesTheChosenSeries()
    {
        Page p;
        auto* list = p.find<QListWidget>("FlbxSeries");
        list->setFocus();
        // Down then Up lands back on the first row through the keyboard. That choice copies the
        // bare name, without its digit, into the field.
        QTest::keyClick(list, Qt::Key_Down); // 2  Batman
        QTest::keyClick(list, Qt::Key_Up);   // 1  Batman
        QCOMPARE(list->selectedItems().first()->text(), QStringLiteral("1  Batman"));
        QCOMPARE(p.field()->text(), QStringLiteral("Batman"));
        p.type("Dark Knight");
        // Option 0 picks the first type, named ISSUE in the question, and the renamed table name
        // begins with digit 1.
        p.answerTypeForm(0);
        p.prompter.answer(true, true);
        p.alt(Qt::Key_R, 1);
        QCOMPARE(p.prompter.allTexts(),
                 QStringList{"Are you sure you want to change   ''Batman''  ''ISSUE''  to  "
                             "''Dark Knight''  ''ISSUE'' ?"});
        QCOMPARE(p.listed("FlbxSeries"),
                 (QStringList{"1  Dark Knight", "2  Batman", "3  Mr. Monster"}));
        // The renamed series keeps its one issue, now in the table under the new name.
        QCOMPARE(p.rows("10Dark Knight"), 1);
    }

    void deletesTheEmptySeriesChosen()
    {
        Page p;
        auto* list = p.find<QListWidget>("FlbxSeries");
        // Clicking the second row, the annual, puts its name in the field and leaves focus in the
        // entry field, where the Alt mnemonic is pressed.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1)).center());
        QCOMPARE(p.field()->text(), QStringLiteral("Batman"));
        QCOMPARE(QApplication::focusWidget(), p.field());
        p.prompter.answer(true, true);
        p.alt(Qt::Key_D, 1);
        QCOMPARE(p.prompter.allTexts(),
                 QStringList{"Are you sure you want to Delete  ''Batman''  ANNUAL Series?"});
        QCOMPARE(p.listed("FlbxSeries"), (QStringList{"1  Batman", "3  Mr. Monster"}));
        // The annual's table is gone from the file, while the regular series of the same name
        // stays listed.
        QVERIFY(!p.tablesInFile().contains("21Batman"));
        QCOMPARE(p.field()->text(), QString());
    }

    void refusesToDeleteAPublisherInUse()
    {
        Page p;
        // With confirmations turned off, the refusal is the only message, so allTexts holds just
        // that line.
        p.session.state.ConfirmDeletes = false;
        QTest::mouseClick(p.find<QPushButton>("FbtnArray1"), Qt::LeftButton);
        auto* list = p.find<QListWidget>("FlbxField");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
        QCOMPARE(p.field()->text(), QStringLiteral("Acme"));
        QTest::mouseClick(p.find<QPushButton>("FbtnDelete"), Qt::LeftButton);
        QCOMPARE(p.prompter.allTexts(), QStringList{"''Acme'' Is Being Referanced By 1 Issues!"});
        // After the refusal, the publisher stays in the list and its name stays in the field.
        QCOMPARE(p.listed("FlbxField"), QStringList{"Acme"});
        QCOMPARE(p.field()->text(), QStringLiteral("Acme"));
    }
};

IW_GUI_TEST_MAIN(TestFieldListPage)
#include "tst_field_list_page.moc"

/*
 * Drives the wish list page through its own widgets, the way a person would, and checks both what
 * the page shows and what ends up in the library tables. Most tests build a Page fixture, which
 * seeds one Batman issue, shows the page active and calls pageEntered. Tests that add wishes
 * afterwards call pageEntered again before they read the grid. Keys go through press and type,
 * which send each key to whichever widget holds the keyboard at that moment. Replies to prompts
 * are queued on the prompter before the action that asks, and the series-type form is answered
 * from a zero-delay timer queued the same way.
 */
#include "edit/edit_page.h"
#include "edit/edit_rows.h"
#include "gui_test_main.h"
#include "input/collection_fixture.h"
#include "shell/main_window.h"
#include "shell/page_registry.h"
#include "shell/shell_fixture.h"
#include "wish/wish_page.h"
#include "wish/wish_rows.h"

#include "shown_widget.h"
#include "support/window_pages.h"
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <QtTest>

#include <memory>

using namespace iw;
using namespace iw::test;
using iw::test::Library;

namespace
{

// Where a key goes: an open drop-down list holds the keyboard, as it does
// for a person; otherwise the focused field.
QWidget* keyboardOwner()
{
    // The open popup is checked first because a key sent to the focused field would skip an open
    // drop-down list. The popup itself is the fallback for a popup with no focused child.
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    // This can be null when nothing has focus, and press and type then fail their QVERIFY.
    return QApplication::focusWidget();
}

// Sends one key, with its modifiers, to the widget keyboardOwner picks when the key is sent.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* owner = keyboardOwner();
    QVERIFY(owner);
    QTest::keyClick(owner, Qt::Key(key), modifiers);
}

void type(const QString& text)
{
    // The owner is looked up again for every character, because one character can close a list.
    // Typing "Harbor" into the open series list closes it (checked in addFromTheKeyboard), so the
    // later characters must go to the edit field and not to the list.
    for (const QChar c : text) {
        QWidget* owner = keyboardOwner();
        QVERIFY(owner);
        QTest::keyClicks(owner, QString(c));
    }
}

// Batman #7 from Acme in a library, and the wish list page over it, shown
// and entered.
struct Page : Library {
    std::unique_ptr<WishPage> page;
    // Holds the key keyOf returns for the publisher Acme, and the seeded issue uses it as its
    // PubID.
    qlonglong acme = 0;
    Page()
    {
        // The issue is seeded before the page is created and entered, so the series list the page
        // loads already holds Batman; addFromTheKeyboard expects a count of 1.
        acme = keyOf("Pub", "Acme");
        seedIssue(1, "Batman", {{"SeriesNo", "1"}, {"Issue", 7}, {"Print", ""}, {"PubID", acme}});
        page = std::make_unique<WishPage>(session);
        page->resize(760, 440);
        test::showActive(page.get());
        // Called after showActive, so the page is visible and active when it is entered.
        page->pageEntered();
    }
    template <class W = QWidget> W* find(const QString& name) const
    {
        return test::control<W>(page.get(), name);
    }
    // Inserts through QWish with SeriesNo fixed at '1' and Print and Comments empty, then returns
    // the highest WishID in Wish. A null QVariant type leaves the wish without a type, which
    // transferFromThePage relies on.
    qint64 wish(const QVariant& type, const QString& series, const QString& issue,
                const QString& title = {})
    {
        query("INSERT INTO QWish (Type, Series, SeriesNo, Issue, Print, Title, Comments) "
              "VALUES (?, ?, '1', ?, '', ?, '')",
              {type, series, issue, title});
        return value("SELECT max(WishID) FROM Wish").toLongLong();
    }
    QStringList gridSeries() const
    {
        QStringList names;
        // Column 1 is Series: the header check in controlsAreNamedAndSized lists Type, Series,
        // SeriesNo and the rest in that order.
        for (int row = 0; row < page->rows()->rowCount(); ++row)
            names << page->rows()->index(row, 1).data().toString();
        return names;
    }
    int selectedRow() const
    {
        const QModelIndexList rows = page->grid()->selectionModel()->selectedRows();
        // -1 means nothing is selected, so callers can compare it directly with an expected row.
        return rows.isEmpty() ? -1 : rows.first().row();
    }
    // A click on the middle of the record selector of `row` (near its edge
    // the click would resize the row).
    void selectRecord(int row)
    {
        QHeaderView* header = page->grid()->verticalHeader();
        // Pending events are handled first, so the header's section positions are current before
        // they are read.
        QCoreApplication::processEvents();
        // x is half the header's width, and y is the section's top plus half its height. A
        // 30-pixel section at 60 gives y = 75, well away from both edges.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->width() / 2, header->sectionViewportPosition(row) +
                                                          header->sectionSize(row) / 2));
    }
    void closePopups()
    {
        // Loops because closing one popup can leave another one active. It stops only when no
        // popup is active.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
};

// The series-type question, answered with option `option` and OK once it opens.
void answerSeriesType(int option, bool* asked)
{
    // A zero-delay timer runs on the next pass of an event loop, which lets it reach a modal form
    // opened by the action the test takes right after this call. asked records whether the active
    // modal widget is NTypeFrm. If no modal form is open, nothing is clicked.
    QTimer::singleShot(0, [option, asked] {
        QWidget* form = QApplication::activeModalWidget();
        *asked = form && form->objectName() == QStringLiteral("NTypeFrm");
        if (!form)
            return;
        // The option number picks the radio button by name: option 1 clicks sType1, then TypeExit
        // closes the form.
        form->findChild<QRadioButton*>(QStringLiteral("sType%1").arg(option))->click();
        QTest::mouseClick(form->findChild<QPushButton*>("TypeExit"), Qt::LeftButton);
    });
}

} // namespace

// Each private slot is one test, and init runs before each of them.
class TestWishPage : public QObject
{
    Q_OBJECT
private slots:
    // Test mode makes QStandardPaths return test locations, so anything the page writes stays out
    // of the user's real folders.
    void init() { QStandardPaths::setTestModeEnabled(true); }

    // For each field this checks the accessible name, the tooltip and that a QLabel with the same
    // text is its buddy. That keeps the visible label and the name a screen reader speaks the
    // same.
    void controlsAreNamedAndSized()
    {
        Page p;
        const QList<std::tuple<QString, QString, QString>> fields = {
            {"WcbxSeries", "Series", "Series name of Issue"},
            {"WtxtIssue", "Issue", "Issue Number"},
            {"WtxtPrint", "Print", "Issue Print Letter ex. A,B,C"},
            {"WtxtSeriesNu", "Series No", "What Series Number is it from."},
            {"WcbxType", "Series Type", "Specify if it is an Issue, Annual, Trade or Misc."},
            {"WtxtTitle", "Title", "Title if it is known"},
            {"WtxtComments", "Comments", "Any extra comments that you would like to add."},
        };
        for (const auto& [name, label, help] : fields) {
            QWidget* field = p.find(name);
            QCOMPARE(field->accessibleName(), label);
            QCOMPARE(field->toolTip(), help);
            bool labelled = false;
            // labelled only accumulates, so a single matching label anywhere on the page is
            // enough.
            for (QLabel* l : p.page->findChildren<QLabel*>())
                labelled = labelled || (l->buddy() == field && l->text() == label);
            QVERIFY2(labelled, qPrintable(name));
        }
        const QList<std::tuple<QString, QString, QString>> buttons = {
            {"WbtnAdd", "&Add", "Add to the Wish List"},
            {"WbtnDelete", "&Delete", "Delete from the Wish List"},
            {"WbtnTrans", "&Transfer to Collection",
             "Purchased comic so add it to the collection."},
        };
        for (const auto& [name, caption, help] : buttons) {
            QCOMPARE(p.find<QPushButton>(name)->text(), caption);
            QCOMPARE(p.find<QPushButton>(name)->toolTip(), help);
        }
        // These limits act on typing: in refusedSaveKeepsWhatWasTyped, "1234" typed into Series No
        // keeps "12".
        QCOMPARE(p.find<QLineEdit>("WtxtIssue")->maxLength(), 4);
        QCOMPARE(p.find<QLineEdit>("WtxtPrint")->maxLength(), 2);
        QCOMPARE(p.find<QLineEdit>("WtxtSeriesNu")->maxLength(), 2);
        QCOMPARE(p.find<QLineEdit>("WtxtTitle")->maxLength(), 20);
        QCOMPARE(p.find<QComboBox>("WcbxSeries")->lineEdit()->maxLength(), 50);
        auto* types = p.find<QComboBox>("WcbxType");
        QVERIFY(!types->isEditable());
        QStringList entries;
        for (int i = 0; i < types->count(); ++i)
            entries << types->itemText(i);
        QCOMPARE(entries, (QStringList{"Series Issue", "Annual", "Trade Paperback", "Misc."}));
        // No type is chosen at first, which is why missingFieldTakesTheFocus gets the "fill in the
        // type" message.
        QCOMPARE(types->currentIndex(), -1);
        QStringList frames;
        for (QGroupBox* frame : p.page->findChildren<QGroupBox*>())
            frames << frame->title();
        // Sorted because findChildren gives no visual order.
        frames.sort();
        QCOMPARE(frames, (QStringList{"Mandatory Information", "Optional Information"}));

        // The grid is a table a screen reader can walk: named, with headers.
        QTableView* grid = p.find<QTableView>("WdgWish");
        QCOMPARE(grid->accessibleName(), QStringLiteral("Wish"));
        QStringList headers;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            headers << grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"Type", "Series", "SeriesNo", "Issue", "Print", "Title",
                                       "Comments"}));
    }

    // QPlainTextEdit has no maxLength, so the 50-character limit checked here comes from the page:
    // typing 60 x's leaves 50.
    void commentsTakeFiftyCharacters()
    {
        Page p;
        auto* comments = p.find<QPlainTextEdit>("WtxtComments");
        comments->setFocus();
        QTest::keyClicks(comments, QString(60, QLatin1Char('x')));
        QCOMPARE(comments->toPlainText(), QString(50, QLatin1Char('x')));
    }

    // A wish typed from the keyboard alone: the lists open as their fields
    // are reached, the print letter turns upper case as it is typed, Alt+A
    // from inside a field adds it.
    void addFromTheKeyboard()
    {
        Page p;
        auto* series = p.find<QComboBox>("WcbxSeries");
        QCOMPARE(series->count(), 1); // the library's series, Batman
        p.find("WtxtIssue")->setFocus();
        // Shift+Tab from Issue reaches Series, so Series comes before Issue in the tab order.
        // QTRY_VERIFY keeps handling events until the list appears or the time limit passes.
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(series->hasFocus());
        QTRY_VERIFY(QApplication::activePopupWidget());
        type("Harbor");
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(series->currentText(), QStringLiteral("Harbor"));
        press(Qt::Key_Tab);
        QVERIFY(p.find("WtxtIssue")->hasFocus());
        type("12");
        press(Qt::Key_Tab);
        // A lower-case "b" shows as "B" as soon as it is typed, not only when the wish is saved.
        type("b");
        QCOMPARE(p.find<QLineEdit>("WtxtPrint")->text(), QStringLiteral("B"));
        press(Qt::Key_Tab);
        QVERIFY(p.find("WtxtSeriesNu")->hasFocus());
        // Series No is left empty here, yet the saved row holds "1" (checked below).
        press(Qt::Key_Tab);
        auto* types = p.find<QComboBox>("WcbxType");
        QVERIFY(types->hasFocus());
        QTRY_VERIFY(QApplication::activePopupWidget());
        // The list opens on its first entry.
        QCOMPARE(types->view()->currentIndex().row(), 0);
        // Two Down presses from entry 0 reach entry 2, Trade Paperback, and the saved Type is 3.
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(types->currentText(), QStringLiteral("Trade Paperback"));
        press(Qt::Key_Tab);
        QVERIFY(p.find("WtxtTitle")->hasFocus());
        type("Night");
        // Focus is still in Title, so Alt+A reaches the &Add button through its mnemonic.
        press(Qt::Key_A, Qt::AltModifier);
        // A mnemonic presses its button as a click would, a moment later.
        QTRY_COMPARE(p.rows("Wish"), 1);
        p.closePopups(); // the series list opens again as the focus returns

        // A complete wish brings up no message at all.
        QVERIFY(p.prompter.messages.isEmpty());
        QSqlQuery row = p.query("SELECT Type, Series, SeriesNo, Issue, Print, Title FROM QWish");
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toInt(), 3);
        QCOMPARE(row.value(1).toString(), QStringLiteral("Harbor"));
        QCOMPARE(row.value(2).toString(), QStringLiteral("1"));
        QCOMPARE(row.value(3).toString(), QStringLiteral("12"));
        QCOMPARE(row.value(4).toString(), QStringLiteral("B"));
        QCOMPARE(row.value(5).toString(), QStringLiteral("Night"));
        QCOMPARE(p.gridSeries(), QStringList{"Harbor"});
        // After a successful add, every text field is cleared and focus is back on Series, ready
        // for the next wish.
        for (const char* name : {"WtxtIssue", "WtxtPrint", "WtxtSeriesNu", "WtxtTitle"})
            QCOMPARE(p.find<QLineEdit>(name)->text(), QString());
        QCOMPARE(series->currentText(), QString());
        QVERIFY(series->hasFocus());
    }

    void missingFieldTakesTheFocus()
    {
        Page p;
        auto* series = p.find<QComboBox>("WcbxSeries");
        series->setEditText("Batman");
        p.find<QLineEdit>("WtxtIssue")->setText("3");
        p.find<QPushButton>("WbtnAdd")->click();
        // Series and Issue are filled but the type is still -1, so the message names the type, and
        // focus moves to the type list, which opens it.
        QCOMPARE(p.prompter.allTexts(), QStringList{"You need to fill in the type of the Series."});
        QVERIFY(p.find("WcbxType")->hasFocus());
        p.closePopups();
        // The series typed before the failed check is still there.
        QCOMPARE(series->currentText(), QStringLiteral("Batman"));
        QCOMPARE(p.rows("Wish"), 0);
    }

    // A save the library refuses is reported, and what was typed stays.
    void refusedSaveKeepsWhatWasTyped()
    {
        Page p;
        // The trigger aborts every insert into Wish with 'no room', so the add fails in the
        // database. The message shows that error text after its fixed prefix.
        p.query("CREATE TRIGGER full BEFORE INSERT ON Wish BEGIN SELECT RAISE(ABORT, 'no room'); "
                "END");
        auto* seriesNo = p.find<QLineEdit>("WtxtSeriesNu");
        seriesNo->setFocus();
        QTest::keyClicks(seriesNo, "1234");
        QCOMPARE(seriesNo->text(), QStringLiteral("12")); // no more than its column holds
        p.find<QComboBox>("WcbxSeries")->setEditText("Batman");
        p.find<QLineEdit>("WtxtIssue")->setText("3");
        // Index 0 is Series Issue, so every mandatory field is filled and only the database
        // refuses.
        p.find<QComboBox>("WcbxType")->setCurrentIndex(0);
        p.find<QLineEdit>("WtxtTitle")->setText("Dark");
        p.find<QPlainTextEdit>("WtxtComments")->setPlainText("Mint");
        p.find<QPushButton>("WbtnAdd")->click();
        QCOMPARE(p.prompter.allTexts(), QStringList{"The wish could not be saved: no room"});
        QCOMPARE(p.prompter.messages.first().title, QStringLiteral("Inkwarden Update Box"));
        QCOMPARE(p.find<QComboBox>("WcbxSeries")->currentText(), QStringLiteral("Batman"));
        QCOMPARE(seriesNo->text(), QStringLiteral("12"));
        QCOMPARE(p.find<QLineEdit>("WtxtIssue")->text(), QStringLiteral("3"));
        QCOMPARE(p.find<QLineEdit>("WtxtTitle")->text(), QStringLiteral("Dark"));
        QCOMPARE(p.find<QPlainTextEdit>("WtxtComments")->toPlainText(), QStringLiteral("Mint"));
        QCOMPARE(p.rows("Wish"), 0);
    }

    void deleteFromThePopupMenu_data()
    {
        // Runs the test twice, with ConfirmDeletes on and off.
        QTest::addColumn<bool>("confirm");
        QTest::newRow("asking first") << true;
        QTest::newRow("without asking") << false;
    }
    void deleteFromThePopupMenu()
    {
        QFETCH(bool, confirm);
        Page p;
        p.wish(1, "Batman", "8");
        p.wish(1, "Flash", "2");
        p.wish(1, "Superman", "3");
        p.page->pageEntered();
        // Set after pageEntered; the delete reads it when it runs.
        p.session.state.ConfirmDeletes = confirm;
        // Row 1 is Flash, the middle of the three wishes.
        p.selectRecord(1);
        QCOMPARE(p.selectedRow(), 1);
        QMenu* menu = p.page->popupMenu();
        QStringList captions;
        for (QAction* action : menu->actions())
            captions << action->text();
        QCOMPARE(captions, (QStringList{"Transfer to Collection", "Delete"}));
        if (confirm)
            p.prompter.answer(true, false);
        menu->findChild<QAction*>("mnuWDelete")->trigger();
        if (confirm)
            QCOMPARE(
                p.prompter.allTexts(),
                QStringList{"Are you sure you want to Delete  ''Flash'' Issue Number ''2'' ?"});
        else
            QVERIFY(p.prompter.messages.isEmpty());
        QCOMPARE(p.gridSeries(), (QStringList{"Batman", "Superman"}));
        QCOMPARE(p.rows("Wish"), 2);
        // With Flash gone, row 1 now holds Superman, so the selection stays on index 1, the next
        // wish.
        QCOMPARE(p.selectedRow(), 1); // the next row

        // The last row: the one before it is selected next.
        p.prompter.messages.clear();
        if (confirm)
            p.prompter.answer(true, false);
        // Superman is now the last row, at index 1, so after it goes the selection moves back to
        // row 0, Batman.
        p.find<QPushButton>("WbtnDelete")->click();
        QCOMPARE(p.gridSeries(), QStringList{"Batman"});
        QCOMPARE(p.selectedRow(), 0);
    }

    // Shift+F10 opens the grid's pop-up menu from the keyboard, as the Menu
    // key does; its Delete acts on the row chosen with the arrow keys.
    void shiftF10OpensThePopupMenu()
    {
        Page p;
        p.wish(1, "Batman", "8");
        p.wish(1, "Flash", "2");
        p.page->pageEntered();
        p.session.state.ConfirmDeletes = true;
        QTableView* grid = p.page->grid();
        grid->setFocus();
        // Row 0 becomes current, and the Down press below moves the selection to row 1, Flash.
        grid->setCurrentIndex(p.page->rows()->index(0, 1));
        press(Qt::Key_Down);
        QCOMPARE(p.selectedRow(), 1);
        // Shift+F10 must open the same menu popupMenu returns, as the active popup.
        press(Qt::Key_F10, Qt::ShiftModifier);
        QMenu* menu = p.page->popupMenu();
        QCOMPARE(QApplication::activePopupWidget(), menu);
        // With no action highlighted, the first Down lands on Transfer to Collection and the
        // second on Delete.
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        QCOMPARE(menu->activeAction()->objectName(), QStringLiteral("mnuWDelete"));
        p.prompter.answer(true, false);
        press(Qt::Key_Return);
        // Return triggers Delete and closes the menu; the confirmation then names Flash, the row
        // picked with the arrow keys.
        QVERIFY(!menu->isVisible());
        QCOMPARE(p.prompter.allTexts(),
                 QStringList{"Are you sure you want to Delete  ''Flash'' Issue Number ''2'' ?"});
        QCOMPARE(p.gridSeries(), QStringList{"Batman"});
        QCOMPARE(p.value("SELECT Series FROM Wish").toString(), QStringLiteral("Batman"));
        QCOMPARE(p.rows("Wish"), 1);
    }

    // A screen reader names each record selector by its wish; the boxes
    // themselves still show no text.
    void recordSelectorsAreNamed()
    {
        Page p;
        p.wish(1, "Batman", "8");
        // Inserted by hand because wish() always stores an empty print, and this row needs print
        // B.
        p.query("INSERT INTO QWish (Type, Series, SeriesNo, Issue, Print, Title, Comments) "
                "VALUES (2, 'Flash', '1', '2', 'B', '', '')");
        p.page->pageEntered();
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(p.page->grid());
        QVERIFY(grid && grid->tableInterface());
        QStringList names;
        // Only row-header children are kept. Their names follow "Series, Issue <issue><print>":
        // Flash, 2, B gives "Flash, Issue 2B".
        for (int i = 0; i < grid->childCount(); ++i) {
            QAccessibleInterface* child = grid->child(i);
            if (child && child->role() == QAccessible::RowHeader)
                names << child->text(QAccessible::Name);
        }
        QCOMPARE(names, (QStringList{"Batman, Issue 8", "Flash, Issue 2B"}));
        // The model's vertical header data is empty, so the accessible names do not come from
        // visible header text.
        for (int row = 0; row < 2; ++row)
            QCOMPARE(p.page->rows()->headerData(row, Qt::Vertical).toString(), QString());
    }

    void deleteWithoutSelection()
    {
        Page p;
        p.wish(1, "Batman", "8");
        p.page->pageEntered();
        // pageEntered leaves no row selected, so Delete reports it and removes nothing.
        p.find<QPushButton>("WbtnDelete")->click();
        QCOMPARE(p.prompter.allTexts(), QStringList{"No Issue was selected."});
        QCOMPARE(p.rows("Wish"), 1);
    }

    // A wish without a type: the series-type question comes first, then the
    // publisher; the issue goes into the new series and the wish leaves.
    void transferFromThePage()
    {
        Page p;
        // A null int QVariant stores the wish with no type, which is what makes the series-type
        // question appear.
        p.wish(QVariant(QMetaType(QMetaType::Int)), "Harbor Patrol", "2", "Night");
        p.page->pageEntered();
        // Text typed into an entry field before the transfer; it is expected to be cleared
        // afterwards.
        p.find<QLineEdit>("WtxtTitle")->setText("left over");
        p.selectRecord(0);
        // Queued as the reply to the publisher question.
        p.prompter.texts << "Acme";
        bool asked = false;
        answerSeriesType(1, &asked);
        p.find<QPushButton>("WbtnTrans")->setFocus();
        // The test relies on Return, sent to the focused Transfer button, to start the transfer.
        QTest::keyClick(p.find<QPushButton>("WbtnTrans"), Qt::Key_Return);
        QVERIFY(asked);
        QCOMPARE(p.prompter.allTexts(), QStringList{"The name of the Publisher."});
        // The issue lands in a table named "20Harbor Patrol", and its title comes from the wish.
        QCOMPARE(p.rows("20Harbor Patrol"), 1);
        QCOMPARE(p.value("SELECT Title FROM \"20Harbor Patrol\"").toString(),
                 QStringLiteral("Night"));
        QCOMPARE(p.rows("Wish"), 0);
        QVERIFY(p.gridSeries().isEmpty());
        QCOMPARE(p.find<QLineEdit>("WtxtTitle")->text(), QString());
        auto* series = p.find<QComboBox>("WcbxSeries");
        // After the transfer, the new series is added to the series list after Batman.
        QCOMPARE(series->count(), 2);
        QCOMPARE(series->itemText(1), QStringLiteral("Harbor Patrol"));
    }

    void duplicateTransferKeepsTheWish()
    {
        Page p;
        p.wish(1, "Batman", "7");
        p.page->pageEntered();
        p.selectRecord(0);
        // Batman issue 7 from Acme already exists in the collection from the fixture's seed, so
        // this transfer would add a duplicate.
        p.prompter.texts << "Acme";
        p.page->popupMenu()->findChild<QAction*>("mnuWTrans")->trigger();
        QCOMPARE(p.prompter.allTexts().last(),
                 QStringLiteral("The collection already holds Issue Number ''7'' of ''Batman'' "
                                "from ''Acme''. The issue stays on the Wish List."));
        QCOMPARE(p.gridSeries(), QStringList{"Batman"});
        QCOMPARE(p.rows("Wish"), 1);
        QCOMPARE(p.rows("10Batman"), 1);
        // The publisher's use count stays at 1, so the refused transfer added nothing for Acme.
        QCOMPARE(p.useCount("Pub", "Acme"), 1);
    }

    // In the program's window: the edit grid's pop-up moves an issue to the
    // wish list without asking, the wish list page shows it, and Enter on
    // its focused Transfer button brings it back.
    void roundTripThroughTheWindow()
    {
        // A full main window with its own folders, settings file and prompter, so both pages share
        // one session.
        iw::test::ShellFolders folders;
        QSettings settings(folders.settingsFile(), QSettings::IniFormat);
        iw::test::ScriptedPrompter prompter;
        MainWindow window(prompter, settings, folders.program(), programPages());
        const QString path =
            iw::test::ShellFolders::makeLibrary(folders.inProgram(QStringLiteral("a.iwl")));
        // The settings name a single library, Lib1, as the last one used, so window.load() opens
        // the library created just above.
        settings.setValue("Inkwarden/LibAmount", "1");
        settings.setValue("Inkwarden/LastLib", "Lib1");
        settings.setValue("Inkwarden/Lib1", path);
        window.load();
        Session& session = window.session();
        QVERIFY(session.library.isOpen());
        const QString acme = KeyForName(session.library, session.state, "Acme", "Pub");
        // Set before CreateSeriesTable, which creates the Batman table the issue is inserted into.
        session.state.CurrentSeriesType = SeriesType::Regular;
        QString name = "Batman";
        CreateSeriesTable(session.library, session.state, name, SeriesTableState::WithIssues);
        IssueRow issue;
        issue.set(u"SeriesNo", "1")
            .set(u"Issue", 7)
            .set(u"Print", "")
            .set(u"PubID", acme.toLongLong());
        // The comment is checked on both legs of the trip, to show it survives each move.
        issue.set(u"Comments", "Signed");
        insertIssue(session.library, "10Batman", issue);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QVERIFY(turnTo<EditPage>(window));
        auto* edit = pageOf<EditPage>(window);
        QCOMPARE(edit->rows()->rowCount(), 1);
        edit->grid()->selectRow(0);
        // ConfirmDeletes is on, yet the move to the wish list asks nothing, and the setting is
        // unchanged afterwards.
        QVERIFY(session.state.ConfirmDeletes);
        QMenu* popU = window.findChild<QMenu*>("PopU");
        QAction* toWishes = popU->findChild<QAction*>("mnuPopWish");
        QVERIFY(toWishes->isEnabled());
        QCOMPARE(edit->popupMenu(), popU);
        toWishes->trigger();
        QVERIFY(prompter.messages.isEmpty());
        QVERIFY(session.state.ConfirmDeletes);
        // After the move, a table named "11Batman" exists.
        QVERIFY(session.library.hasTable("11Batman"));

        QVERIFY(turnTo<WishPage>(window));
        auto* wishes = pageOf<WishPage>(window);
        QCOMPARE(wishes->rows()->rowCount(), 1);
        QCOMPARE(wishes->rows()->wish(0).comments, QStringLiteral("Signed"));
        // The wish's Type column reads 1.
        QCOMPARE(wishes->rows()->index(0, 0).data().toInt(), 1);
        QCOMPARE(wishes->popupMenu(), window.findChild<QMenu*>("PopW"));
        wishes->grid()->selectRow(0);
        auto* transfer = wishes->findChild<QPushButton*>("WbtnTrans");
        transfer->setFocus();
        prompter.texts << "Acme";
        QTest::keyClick(transfer, Qt::Key_Return);
        // The wish has a type, so only the publisher is asked; there is no series-type form.
        QCOMPARE(prompter.allTexts(), QStringList{"The name of the Publisher."});
        QCOMPARE(wishes->rows()->rowCount(), 0);
        QVERIFY(session.library.hasTable("10Batman"));
        QSqlQuery back =
            runSql(session.library.database(), "SELECT Issue, Comments, CondID FROM \"10Batman\"");
        QVERIFY(back.next());
        QCOMPARE(back.value(0).toInt(), 7);
        QCOMPARE(back.value(1).toString(), QStringLiteral("Signed"));
        // The returned issue has CondID 1.
        QCOMPARE(back.value(2).toInt(), 1);
        // Exactly one issue came back.
        QVERIFY(!back.next());
    }
};

// The moc output is included after the class because TestWishPage is declared with Q_OBJECT inside
// this .cpp file.
IW_GUI_TEST_MAIN(TestWishPage)
#include "tst_wish_page.moc"

/*
 * Exercises the edit page and the comic form it opens by driving real widgets with QTest and then
 * reading back the library's tables, the scripted prompter's messages and the session state. Each
 * test builds a Page fixture, which seeds a library with two regular series, creates the edit page
 * over the session, shows it and enters it, so the Batman series is already listed and loaded when
 * the test starts. Grid edits are checked through the stored column values, form edits through a
 * ComicForm built from OpenIssueHandover, and deletes through row counts and the tables left in
 * the file. The fault layer is installed once for the run and disarmed after every test, so a
 * fault armed by one test can never reach the next.
 */
#include "data/covers.h"
#include "data/opened_issue.h"
#include "edit/comic_form.h"
#include "edit/edit_page.h"
#include "edit/edit_rows.h"
#include "fault_vfs.h"
#include "gui_test_main.h"
#include "input/collection_fixture.h"

#include "shown_widget.h"
#include "test_pictures.h"
#include "widgets/cover_area.h"
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

#include <QtTest>

#include <memory>

using namespace iw;
using iw::test::Library;
using iw::test::ScriptedPrompter;

namespace
{

// The message the prompter shows after a form save succeeds; the form tests compare the prompter's
// texts against it to prove exactly one save took place.
const QString Success = QStringLiteral("Your Update Was Successful.");

// Batman #7 (Acme, Near Mint, $20.00) and Superman #1 in a library, and the
// edit page over it, shown and entered.
struct Page : Library {
    // Declared in the derived struct, so it is destroyed before the Library base, and the page
    // never outlives the session it was built over.
    std::unique_ptr<EditPage> page;
    // Acme's publisher key, kept so exitWritesNothing can check that PubID still points at Acme
    // after the form is left without saving.
    qlonglong acme = 0;
    Page()
    {
        // Both publishers exist before any series is loaded; saveThroughTheForm switches the issue
        // to Marvel and compares PubID with Marvel's key.
        acme = keyOf("Pub", "Acme");
        keyOf("Pub", "Marvel");
        // Batman's single issue carries the values the tests read back: Date "0997" shows as
        // "09/97" on the form, NMValue "$20.00" feeds the computed Value, Value "11" and Title
        // "Dark" prove an unsaved form wrote nothing, and Copies "2" is the cell the grid tests
        // replace.
        seedIssue(1, "Batman",
                  {{"SeriesNo", "1"},
                   {"Issue", 7},
                   {"PubID", acme},
                   {"CondID", 3},
                   {"NMValue", "$20.00"},
                   {"Value", "11"},
                   {"Copies", "2"},
                   {"Date", "0997"},
                   {"Title", "Dark"}});
        // A second series keeps the list at two names, so deleting Batman's only issue still
        // leaves a series to show, and failedLoadShowsNoRows has a table it can rename away.
        seedIssue(1, "Superman", {{"SeriesNo", "1"}, {"Issue", 1}, {"PubID", acme}, {"CondID", 1}});
        page = std::make_unique<EditPage>(session);
        page->resize(900, 500);
        // The page is shown and made the active window before pageEntered, so mouse clicks and key
        // presses sent by the tests reach its widgets; pageEntered then fills the series list and
        // loads the first series into the grid.
        page->show();
        QApplication::setActiveWindow(page.get());
        page->pageEntered();
    }
    // Looks up a descendant of the page by object name, cast to W.
    template <class W = QWidget> W* find(const QString& name) const
    {
        return test::control<W>(page.get(), name);
    }
    QTableView* grid() const { return page->grid(); }
    // Series names in the order the list shows them; an empty list yields an empty QStringList.
    QStringList seriesListed() const
    {
        QStringList names;
        auto* list = find<QListWidget>("UlbxSeries");
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }
    QString caption() const { return find<QLabel>("UdgUpdateCaption")->text(); }
    // A click on the record selector of `row`, which selects the whole row.
    void selectRecord(int row)
    {
        QHeaderView* header = grid()->verticalHeader();
        QCoreApplication::processEvents(); // the header lays out the rows just loaded
        // Clicks the middle of the header's width, 3 pixels below the row's top edge; for row 0 at
        // viewport position 0 that is y = 3, inside the row's section rather than on the border
        // above it.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->width() / 2, header->sectionViewportPosition(row) + 3));
    }
    // The query has no WHERE clause, so it reads the first row's rowid; the tests call it only on
    // series that hold one issue.
    qint64 rowid(const QString& table = "10Batman")
    {
        return value(QStringLiteral("SELECT rowid FROM %1").arg(quoteIdentifier(table)))
            .toLongLong();
    }
    // Reads column c from the first row of the table, unfiltered, so it is meant for one-issue
    // tables like 10Batman; the name is quoted because table names begin with a digit.
    QVariant column(const QString& c, const QString& table = "10Batman")
    {
        return value(
            QStringLiteral("SELECT %1 FROM %2").arg(quoteIdentifier(c), quoteIdentifier(table)));
    }
};

} // namespace

// Each slot builds its own Page, so every test starts from freshly seeded Batman and Superman
// series.
class TestEditPage : public QObject
{
    Q_OBJECT
private slots:
    // A disk that fails on cue, for deletes that fail; disarmed it only counts.
    void initTestCase() { test::faults::install(); }
    // Runs after every test, including failed ones, so a fault left armed cannot strike a later
    // test's writes.
    void cleanup() { test::faults::disarm(); }

    // Type 2 is expected to show Trade Paperbacks, with an empty series list, an empty 22-column
    // grid and the Copies column hidden; type 1 then shows Annuals with Copies visible again and
    // column 16 headed for autograph copies.
    void typeButtonsShowTheirSeries()
    {
        Page p;
        QCOMPARE(p.seriesListed(), (QStringList{"Batman", "Superman"}));
        QCOMPARE(p.caption(), QStringLiteral("Batman Issue Collection."));
        QCOMPARE(p.page->rows()->rowCount(), 1);
        QCOMPARE(p.find<QLabel>("TypeLabel")->text(), QStringLiteral("Series Issues"));
        // Looked up by name before switching types, so the hidden-column checks do not depend on
        // where Copies sits in the grid.
        const int copies = EditRowSet::columnOf("Copies");

        QTest::mouseClick(p.find<QPushButton>("UbtnType2"), Qt::LeftButton);
        QVERIFY(p.seriesListed().isEmpty());
        QCOMPARE(p.page->rows()->rowCount(), 0);
        QCOMPARE(p.page->rows()->columnCount(), 22);
        QCOMPARE(p.caption(), QStringLiteral("Trade Collection"));
        QCOMPARE(p.find<QLabel>("TypeLabel")->text(), QStringLiteral("Trade Paperbacks"));
        QVERIFY(p.grid()->isColumnHidden(copies));
        QCOMPARE(p.session.state.CurrentSeriesType, SeriesType::Trade);

        QTest::mouseClick(p.find<QPushButton>("UbtnType1"), Qt::LeftButton);
        QVERIFY(!p.grid()->isColumnHidden(copies));
        QCOMPARE(p.caption(), QStringLiteral("Annual Collection"));
        QCOMPARE(p.grid()->model()->headerData(16, Qt::Horizontal).toString(),
                 QStringLiteral("# Of Autograph Copies"));
    }

    // Each row gives what is typed into a cell and what the column must hold afterwards: "9/98" is
    // stored as "0998"; cleared Copies becomes "1"; a typed Value is replaced by the computed one,
    // "10" from the seeded "$20.00"; an NMValue of "40" is kept and Value becomes "20".
    void cellCommitInTheGrid_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("date") << "Date"
                              << "9/98"
                              << "0998";
        QTest::newRow("empty copies") << "Copies"
                                      << ""
                                      << "1";
        QTest::newRow("typed value computed") << "Value"
                                              << "$99.00"
                                              << "10";
        QTest::newRow("near mint revalues") << "NMValue"
                                            << "40"
                                            << "40";
    }
    void cellCommitInTheGrid()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        Page p;
        const QModelIndex cell = p.page->rows()->index(0, EditRowSet::columnOf(column));
        p.grid()->setFocus();
        p.grid()->setCurrentIndex(cell);
        // F2 opens the cell's editor, which takes focus, so the focus widget is the editor's line
        // edit.
        QTest::keyClick(p.grid(), Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        // Select all and then Delete clears the old text first, so the typed text replaces it; for
        // the "empty copies" row nothing is typed and the cell is committed empty.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QFETCH(QString, stored);
        // The grid writes the cell once the editor has closed.
        QTRY_COMPARE(p.column(column).toString(), stored);
        // Only the near mint row rechecks Value, since a new near mint value is expected to
        // recompute the condition value: 40 gives 20.
        if (column == "NMValue")
            QCOMPARE(p.column("Value").toString(), QStringLiteral("20"));
        // Every row here is an accepted edit, so no message may appear.
        QVERIFY(p.prompter.messages.isEmpty());
    }

    // A library found damaged takes no change typed into the grid.
    void damagedLibraryTakesNoGridChange()
    {
        Page p;
        // The library is reopened in a damaged state; the assertion requires the reopen to report
        // success before any edit is tried.
        QVERIFY(p.damageAndReopen("Guest"));
        // A byte snapshot of the library file, compared at the end to prove the refused edit
        // changed nothing on disk.
        const QByteArray bytes = p.fileBytes();
        // setData is called on the model directly, without an editor, and must return false for a
        // damaged library.
        QVERIFY(!p.page->rows()->setData(p.page->rows()->index(0, EditRowSet::columnOf("Title")),
                                         "Light"));
        // Exactly one message, saying the library is damaged; the full text is printed if the
        // check fails.
        QCOMPARE(p.prompter.messages.size(), 1);
        QVERIFY2(p.prompter.messages.last().text.contains("is damaged"),
                 qPrintable(p.prompter.messages.last().text));
        QCOMPARE(p.fileBytes(), bytes);
    }

    // A refused cell typed into the grid is named by its column's heading,
    // and nothing is stored.
    void refusedCellIsReported_data()
    {
        // The expected message names the column by its heading, not its field name, and quotes the
        // typed text in doubled single quotes; Copies holds at most 4 characters, Sale must lie
        // within -32768..32767, and Cost holds at most 13 characters.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("copies, not a number") << "Copies"
                                              << "two"
                                              << "The Copies ''two'' is not a whole number.";
        QTest::newRow("copies, too long")
            << "Copies"
            << "12345"
            << "The Copies ''12345'' is too long: it can hold at most 4 characters.";
        QTest::newRow("for sale") << "Sale"
                                  << "two"
                                  << "The Copies For Sale ''two'' is not a whole number.";
        QTest::newRow("for sale, out of range")
            << "Sale"
            << "40000"
            << "The Copies For Sale ''40000'' is out of range: it must lie between -32768 and "
               "32767.";
        QTest::newRow("autographs") << "Autograph"
                                    << "x"
                                    << "The # Of Autograph Copies ''x'' is not a whole number.";
        QTest::newRow("price paid, too long")
            << "Cost" << QString(14, QLatin1Char('1'))
            << "The Price Paid ''11111111111111'' is too long: it can hold at most 13 "
               "characters.";
    }
    void refusedCellIsReported()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Page p;
        const QVariant before = p.column(column);
        const QModelIndex cell = p.page->rows()->index(0, EditRowSet::columnOf(column));
        p.grid()->setFocus();
        p.grid()->setCurrentIndex(cell);
        QTest::keyClick(p.grid(), Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        // The selected text is replaced by the typed keys, so no Delete key is needed here.
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // The grid writes the cell once the editor has closed.
        QTRY_COMPARE(p.prompter.allTexts(), QStringList{message});
        QCOMPARE(p.prompter.messages.first().title, QStringLiteral("Inkwarden Message Box"));
        // The refused value leaves the stored column as it was.
        QCOMPARE(p.column(column), before);
        // The model shows the stored value again; a null column is expected to read back as an
        // empty string.
        QCOMPARE(cell.data(Qt::EditRole), before.isNull() ? QVariant(QString()) : before);
    }

    void deletingTheOnlyIssueFromThePage()
    {
        Page p;
        // No confirmation question is asked, so the delete goes straight through and any message
        // would be unexpected.
        p.session.state.ConfirmDeletes = false;
        p.selectRecord(0);
        QCOMPARE(p.grid()->selectionModel()->selectedRows().size(), 1);
        // Return on the focused button triggers its click.
        p.find<QPushButton>("UbtnDelete")->setFocus();
        QTest::keyClick(p.find<QPushButton>("UbtnDelete"), Qt::Key_Return);

        QVERIFY(p.prompter.messages.isEmpty());
        // With its only issue gone, Batman leaves the series list and the page moves on to
        // Superman, showing its one issue.
        QCOMPARE(p.seriesListed(), QStringList{"Superman"});
        QCOMPARE(p.caption(), QStringLiteral("Superman Issue Collection."));
        QCOMPARE(p.page->rows()->rowCount(), 1);
        QVERIFY(p.tablesInFile().contains("11Batman"));
        QCOMPARE(p.useCount("Pub", "Acme"), 0); // one use, given back
    }

    // The pop-up menu's Delete acts on the selected row as the button does.
    void popupMenuDeletes()
    {
        Page p;
        // A second Batman issue, number 8; ShowEditSeriesType(0) reloads the grid so both rows
        // show.
        p.seedIssue(1, "Batman", {{"SeriesNo", "1"}, {"Issue", 8}});
        p.page->ShowEditSeriesType(0);
        QCOMPARE(p.page->rows()->rowCount(), 2);
        QMenu* menu = p.page->popupMenu();
        QCOMPARE(menu->objectName(), QStringLiteral("PopU"));
        QStringList captions;
        for (QAction* action : menu->actions())
            captions << action->text();
        // The menu holds exactly these three actions, in this order.
        QCOMPARE(captions,
                 (QStringList{"Edit Issue Information", "Delete", "Transfer To Wish List"}));
        // Row 1 is issue 8, as the question's text and the remaining issue 7 confirm.
        p.grid()->selectRow(1);
        // Scripted answers let the delete question be accepted without a real dialog.
        p.prompter.answer(true, false);
        menu->findChild<QAction*>("mnuPopDelete")->trigger();
        QCOMPARE(p.prompter.allTexts(), QStringList{"Do you want to Delete Issue Number ''8'' ?"});
        QCOMPARE(p.rows("10Batman"), 1);
        QCOMPARE(p.value("SELECT Issue FROM \"10Batman\"").toInt(), 7);
        QCOMPARE(p.page->rows()->rowCount(), 1);
    }

    // Shift+F10 opens the grid's pop-up menu from the keyboard, as the Menu
    // key does; its Delete acts on the row selected.
    void shiftF10OpensThePopupMenu()
    {
        Page p;
        p.seedIssue(1, "Batman", {{"SeriesNo", "1"}, {"Issue", 8}});
        p.page->ShowEditSeriesType(0);
        p.grid()->setFocus();
        // Starts on row 0, column 3; Down moves the current cell to row 1, issue 8.
        p.grid()->setCurrentIndex(p.page->rows()->index(0, 3));
        QTest::keyClick(p.grid(), Qt::Key_Down);
        QTest::keyClick(p.grid(), Qt::Key_Space, Qt::ShiftModifier); // the whole row
        QTest::keyClick(p.grid(), Qt::Key_F10, Qt::ShiftModifier);
        QMenu* menu = p.page->popupMenu();
        QCOMPARE(QApplication::activePopupWidget(), menu);
        // Two Down presses land on Delete, the second of the menu's three actions, which the next
        // line checks.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(menu->activeAction()->objectName(), QStringLiteral("mnuPopDelete"));
        p.prompter.answer(true, false);
        QTest::keyClick(menu, Qt::Key_Return);
        // Return runs Delete and closes the menu, then the scripted answer accepts the question.
        QVERIFY(!menu->isVisible());
        QCOMPARE(p.prompter.allTexts(), QStringList{"Do you want to Delete Issue Number ''8'' ?"});
        QCOMPARE(p.rows("10Batman"), 1);
        QCOMPARE(p.value("SELECT Issue FROM \"10Batman\"").toInt(), 7);
    }

    // While the delete's question and then its failure are on the screen, the
    // grid still shows the issues: none of them looks gone. A full disk fails
    // the delete, and both issues stay.
    void rowsStayShownWhileADeleteFails()
    {
        Page p;
        p.seedIssue(1, "Batman", {{"SeriesNo", "1"}, {"Issue", 8}});
        p.page->ShowEditSeriesType(0);
        p.grid()->setFocus();
        p.grid()->setCurrentIndex(p.page->rows()->index(0, 3));
        QTest::keyClick(p.grid(), Qt::Key_Down);
        QTest::keyClick(p.grid(), Qt::Key_Space, Qt::ShiftModifier); // the whole row
        // One entry per message, joining grid column 1's issue numbers with commas; "7,8" means
        // both rows were still shown.
        QStringList shown; // the issues in the grid while each message was up
        // Runs while each message is up, so it records what the user sees behind the question and
        // behind the failure report.
        p.prompter.whileShown = [&](const ScriptedPrompter::Message&) {
            QStringList issues;
            for (int row = 0; row < p.grid()->model()->rowCount(); ++row)
                issues << p.grid()->model()->index(row, 1).data().toString();
            shown << issues.join(QLatin1Char(','));
        };
        p.prompter.answer(true, false);
        // The delete's write is made to fail with a full disk; struck() then confirms the fault
        // was hit.
        test::faults::arm(1, test::faults::Fault::DiskFull);
        auto* remove = p.find<QPushButton>("UbtnDelete");
        remove->setFocus();
        QTest::keyClick(remove, Qt::Key_Return);
        QVERIFY(test::faults::struck());
        // Two messages: the delete question, then the failure under the Update Box title.
        QCOMPARE(p.prompter.messages.size(), 2);
        QCOMPARE(p.prompter.messages.at(1).title, QStringLiteral("Inkwarden Update Box"));
        QCOMPARE(shown, (QStringList{"7,8", "7,8"}));
        // The failed delete leaves both issues in the table and both rows in the grid.
        QCOMPARE(p.rows("10Batman"), 2);
        QCOMPARE(p.page->rows()->rowCount(), 2);
    }

    // A screen reader names each record selector by its issue; the boxes
    // themselves still show no text.
    void recordSelectorsAreNamed()
    {
        Page p;
        // Print "B" makes the second issue's name "Issue 8B", the issue number followed by its
        // print.
        p.seedIssue(1, "Batman", {{"SeriesNo", "1"}, {"Issue", 8}, {"Print", "B"}});
        p.page->ShowEditSeriesType(0);
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(p.grid());
        QVERIFY(grid && grid->tableInterface());
        QStringList names;
        // Only children with the RowHeader role are the record selectors; cells and column headers
        // are skipped.
        for (int i = 0; i < grid->childCount(); ++i) {
            QAccessibleInterface* child = grid->child(i);
            if (child && child->role() == QAccessible::RowHeader)
                names << child->text(QAccessible::Name);
        }
        QCOMPARE(names, (QStringList{"Issue 7", "Issue 8B"}));
        // Cell (1, 3) must list issue 8B's selector as its only row header, so a screen reader
        // announces the row for that cell.
        QAccessibleInterface* cell = grid->tableInterface()->cellAt(1, 3);
        QVERIFY(cell && cell->tableCellInterface());
        const auto headers = cell->tableCellInterface()->rowHeaderCells();
        QCOMPARE(headers.size(), 1);
        QCOMPARE(headers.first()->text(QAccessible::Name), QStringLiteral("Issue 8B"));
        // The visible header text stays empty; the names come only through accessibility.
        for (int row = 0; row < 2; ++row)
            QCOMPARE(p.page->rows()->headerData(row, Qt::Vertical).toString(), QString());
    }

    // The Edit button hands the issue's names over and opens the form; after
    // it closes the grid shows the same series again.
    void editButtonOpensTheForm()
    {
        Page p;
        p.selectRecord(0);
        bool opened = false;
        // The Edit click blocks while the modal form runs, so this zero-delay timer fires from
        // inside the form's event loop, records that the form opened and closes it with Exit.
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<ComicForm*>(QApplication::activeModalWidget());
            opened = form != nullptr;
            if (form)
                QTest::mouseClick(form->findChild<QPushButton*>("UbtnExit"), Qt::LeftButton);
        });
        QTest::mouseClick(p.find<QPushButton>("UbtnEdit"), Qt::LeftButton);
        QVERIFY(opened);
        // The form was given Batman's name and its issue's publisher and grade names through the
        // session state.
        QCOMPARE(p.session.state.EditedSeriesName, QStringLiteral("Batman"));
        QCOMPARE(p.session.state.OpenedIssueNames.value(OpenedSlot::Publisher),
                 QStringLiteral("Acme"));
        QCOMPARE(p.session.state.OpenedIssueNames.value(OpenedSlot::Grade),
                 QStringLiteral("Very Good"));
        QCOMPARE(p.caption(), QStringLiteral("Batman Issue Collection."));
        QCOMPARE(p.page->rows()->rowCount(), 1);
        QVERIFY(p.prompter.messages.isEmpty());
    }

    void deleteNeedsAWholeRow()
    {
        Page p;
        // Only the current cell is set, not a whole row, so both buttons must refuse.
        p.grid()->setCurrentIndex(p.page->rows()->index(0, 3)); // a cell, not a record selector
        QTest::mouseClick(p.find<QPushButton>("UbtnDelete"), Qt::LeftButton);
        QCOMPARE(p.prompter.allTexts(),
                 QStringList{"No issue was selected, click on issue number."});
        // Edit gives its own, longer message under the Edit Box title.
        QTest::mouseClick(p.find<QPushButton>("UbtnEdit"), Qt::LeftButton);
        QCOMPARE(p.prompter.allTexts().last(),
                 QStringLiteral("No issue was selected. You must click on box next to issue number "
                                "you would like to Edit.  And make sure that the entire row is "
                                "highlighted."));
        QCOMPARE(p.prompter.messages.last().title, QStringLiteral("Inkwarden Edit Box"));
        // The refused delete removed nothing.
        QCOMPARE(p.rows("10Batman"), 1);
    }

    // A series that cannot be read shows an empty grid and says so; a delete
    // then touches no table.
    void failedLoadShowsNoRows()
    {
        Page p;
        // With Superman's table renamed, selecting Superman has nothing to read.
        p.query("ALTER TABLE \"10Superman\" RENAME TO \"Elsewhere\"");
        auto* list = p.find<QListWidget>("UlbxSeries");
        // Row 1 is Superman; the caption still changes to its name while the grid stays empty and
        // one read error is reported.
        list->setCurrentRow(1);
        QCOMPARE(p.caption(), QStringLiteral("Superman Issue Collection."));
        QCOMPARE(p.page->rows()->rowCount(), 0);
        QCOMPARE(p.prompter.messages.size(), 1);
        QVERIFY(p.prompter.allTexts().first().startsWith(
            "The issues of ''Superman'' could not be read: "));
        p.session.state.ConfirmDeletes = false;
        // With confirmation off and no rows, the delete must leave Batman's table and its issue as
        // they were.
        QTest::mouseClick(p.find<QPushButton>("UbtnDelete"), Qt::LeftButton);
        QCOMPARE(p.rows("10Batman"), 1);
        QVERIFY(p.tablesInFile().contains("10Batman"));
    }

    // The form's fields take what the issue row holds: a key issue worth
    // $12,500.00 can be typed, and nothing longer than its column.
    void formFieldsTakeTheirColumnsWidth_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("width");
        // All money fields share a width of 13 characters, the same limit the grid reports for
        // Price Paid.
        for (const char* money :
             {"UmeCost", "UmeNMValue", "UmbxComicValue", "UmeSale", "UmeAutograph"})
            QTest::newRow(money) << money << 13;
        QTest::newRow("print") << "UtxtPrintNo" << 2;
        QTest::newRow("title") << "UtxtTitle" << 50;
        QTest::newRow("copies") << "UtxtCopies" << 4;
        QTest::newRow("for sale") << "Text1" << 6;
        QTest::newRow("autographs") << "UtxtAutographNo" << 3;
    }
    void formFieldsTakeTheirColumnsWidth()
    {
        QFETCH(QString, field);
        QFETCH(int, width);
        Page p;
        // The handover collects the issue's data for the form; the form is built over the same
        // session and rowid.
        const auto row = OpenIssueHandover(p.session.library, p.session.state, "Batman", p.rowid());
        ComicForm form(p.session, p.rowid(), *row);
        form.show();
        QApplication::setActiveWindow(&form);
        auto* line = form.findChild<QLineEdit*>(field);
        QVERIFY(line);
        line->setFocus();
        line->selectAll();
        // 60 characters is more than any field's limit, so the text length after typing equals the
        // field's width.
        QTest::keyClicks(line, QString(60, QLatin1Char('7')));
        QCOMPARE(line->text().size(), width);
    }

    void formShowsTheIssue_data()
    {
        QTest::addColumn<bool>("withGuests");
        QTest::newRow("with guests") << true;
        QTest::newRow("without guests") << false;
    }
    void formShowsTheIssue()
    {
        QFETCH(bool, withGuests);
        Page p;
        if (withGuests) {
            // The guest row sets Char1 to -1 and Char2 to Hawk, and Batman's issue points at it;
            // every character has HeroVillain set to 1.
            const qlonglong hawk = p.keyOf("Charactor", "Hawk");
            p.query("UPDATE Charactor SET HeroVillain = 1");
            p.query("INSERT INTO Guest (GuestID, Char1, Char2) VALUES (4, -1, ?)", {hawk});
            p.query("UPDATE \"10Batman\" SET GuestID = 4");
        }
        const auto row = OpenIssueHandover(p.session.library, p.session.state, "Batman", p.rowid());
        QVERIFY(row);
        ComicForm form(p.session, p.rowid(), *row);
        form.show();
        // CondID 3 is shown as "Very Good" and copied into CurrentCondID, and the stored date
        // "0997" is shown as "09/97".
        QCOMPARE(form.findChild<QComboBox*>("UcdbPub")->currentText(), QStringLiteral("Acme"));
        QCOMPARE(form.findChild<QComboBox*>("UcdbCondition")->currentText(),
                 QStringLiteral("Very Good"));
        QCOMPARE(p.session.state.CurrentCondID, 3);
        QVERIFY(!form.findChild<QComboBox*>("UcdbCat")->isVisible());
        QCOMPARE(form.findChild<QLineEdit*>("UmbxDate")->text(), QStringLiteral("09/97"));
        // Char1, at -1, shows an empty combo; Char2 shows Hawk only when the guest row exists.
        QCOMPARE(form.findChild<QComboBox*>("UcdbChar1")->currentText(), QString());
        QCOMPARE(form.findChild<QComboBox*>("UcdbChar2")->currentText(),
                 withGuests ? QStringLiteral("Hawk") : QString());
        // UrbChar2 is checked only with guests; the other radio buttons listed stay unchecked in
        // both cases.
        QCOMPARE(form.findChild<QRadioButton*>("UrbChar2")->isChecked(), withGuests);
        for (int k : {1, 3, 4, 5, 6, 7, 8, 9, 10})
            QVERIFY(
                !form.findChild<QRadioButton*>(QStringLiteral("UrbChar%1").arg(k))->isChecked());
    }

    // Guests typed one after another on the form: Enter on a known name goes
    // on to the next row's name, so the next name typed lands there.
    void guestsTypedOneAfterAnotherOnTheForm()
    {
        Page p;
        // Joker exists before the form opens, so "Jok" can be completed to a known name.
        KeyForCharacter(p.session.library, p.session.state, "Joker", false);
        const auto row = OpenIssueHandover(p.session.library, p.session.state, "Batman", p.rowid());
        ComicForm form(p.session, p.rowid(), *row);
        test::showActive(&form);
        auto* first = form.findChild<QComboBox*>("UcdbChar1");
        QTest::mouseClick(first->lineEdit(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), first);
        // Each helper acts on whatever widget has focus, as a user typing at the keyboard would.
        const auto focusName = [] { return QApplication::focusWidget()->objectName(); };
        const auto type = [](const QString& text) {
            QTest::keyClicks(QApplication::focusWidget(), text);
        };
        const auto press = [](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), key, mods);
        };
        // Enter on the completed known name moves focus to the next row's name and checks
        // UrbChar6.
        type("Jok");
        press(Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("UcdbChar2"));
        QVERIFY(form.findChild<QRadioButton*>("UrbChar6")->isChecked());
        // Mole is new, so Enter stops at UrbChar2; Space checks it and Enter moves on to
        // UcdbChar3.
        type("Mole");
        press(Qt::Key_Return);
        QCOMPARE(form.findChild<QComboBox*>("UcdbChar2")->currentText(), QStringLiteral("Mole"));
        QCOMPARE(focusName(), QStringLiteral("UrbChar2")); // a new name's leaning, to be chosen
        press(Qt::Key_Space);
        press(Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("UcdbChar3"));
        // Alt+U saves; the form closes as accepted and shows only the success message.
        press(Qt::Key_U, Qt::AltModifier);

        QTRY_COMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(p.prompter.allTexts(), QStringList{Success});
        // Joins the issue's guest row to both characters; Joker is first, Mole second with
        // HeroVillain 1.
        QSqlQuery guest =
            p.query("SELECT j.Char, m.Char, m.HeroVillain FROM Guest g JOIN \"10Batman\" b "
                    "ON b.GuestID = g.GuestID JOIN Charactor j ON j.CharID = g.Char1 "
                    "JOIN Charactor m ON m.CharID = g.Char2");
        QVERIFY(guest.next());
        QCOMPARE(guest.value(0).toString(), QStringLiteral("Joker"));
        QCOMPARE(guest.value(1).toString(), QStringLiteral("Mole"));
        QCOMPARE(guest.value(2).toInt(), 1);
    }

    // Exit after edits leaves the row as it was: no half save.
    void exitWritesNothing()
    {
        Page p;
        const auto row = OpenIssueHandover(p.session.library, p.session.state, "Batman", p.rowid());
        ComicForm form(p.session, p.rowid(), *row);
        form.show();
        QApplication::setActiveWindow(&form);
        // Condition index 6 with a near mint value of 30 recomputes the condition value to "$3.00"
        // on the form only.
        form.findChild<QComboBox*>("UcdbCondition")->setCurrentIndex(6);
        auto* nearMint = form.findChild<QLineEdit*>("UmeNMValue");
        nearMint->setFocus();
        nearMint->selectAll();
        QTest::keyClicks(nearMint, "30");
        QTest::keyClick(nearMint, Qt::Key_Return); // recomputes the condition value
        QCOMPARE(form.findChild<QLineEdit*>("UmbxComicValue")->text(), QStringLiteral("$3.00"));
        form.findChild<QLineEdit*>("UtxtTitle")->setText("Changed");
        form.findChild<QComboBox*>("UcdbPub")->setEditText("Marvel");

        // Exit must close the form as rejected and leave every changed column as it was seeded.
        QTest::mouseClick(form.findChild<QPushButton*>("UbtnExit"), Qt::LeftButton);

        QCOMPARE(form.result(), int(QDialog::Rejected));
        QVERIFY(p.prompter.messages.isEmpty());
        QCOMPARE(p.column("CondID").toInt(), 3);
        QCOMPARE(p.column("Value").toString(), QStringLiteral("11"));
        QCOMPARE(p.column("NMValue").toString(), QStringLiteral("$20.00"));
        QCOMPARE(p.column("Title").toString(), QStringLiteral("Dark"));
        QCOMPARE(p.column("PubID").toLongLong(), p.acme);
    }

    void saveThroughTheForm()
    {
        Page p;
        const auto row = OpenIssueHandover(p.session.library, p.session.state, "Batman", p.rowid());
        ComicForm form(p.session, p.rowid(), *row);
        form.show();
        QApplication::setActiveWindow(&form);
        form.findChild<QComboBox*>("UcdbPub")->setEditText("Marvel");
        form.findChild<QLineEdit*>("UtxtTitle")->setText("Darker");
        // Condition index 5 is stored as CondID 5 once the save succeeds.
        form.findChild<QComboBox*>("UcdbCondition")->setCurrentIndex(5);
        form.findChild<QLineEdit*>("Text1")->setText("two");
        auto* update = form.findChild<QPushButton*>("UbtnUpdate");

        // A refused value: reported, nothing written, the form stays open.
        QTest::mouseClick(update, Qt::LeftButton);
        QCOMPARE(p.prompter.allTexts(),
                 QStringList{"The # Of Copies For Sale ''two'' is not a whole number."});
        QVERIFY(form.isVisible());
        QCOMPARE(p.column("Title").toString(), QStringLiteral("Dark"));

        // With a valid count the same click saves every pending edit at once.
        form.findChild<QLineEdit*>("Text1")->setText("1");
        QTest::mouseClick(update, Qt::LeftButton);
        QCOMPARE(p.prompter.allTexts().last(), Success);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(p.column("Title").toString(), QStringLiteral("Darker"));
        QCOMPARE(p.column("CondID").toInt(), 5);
        QCOMPARE(p.column("Sale").toInt(), 1);
        QCOMPARE(p.column("PubID").toString(), KeyOfName(p.session.library, "Pub", "Marvel"));
        // Marvel's use count is read after PubID moves to Marvel; the date, untouched on the form,
        // is written back unchanged as "0997".
        QCOMPARE(p.useCount("Pub", "Marvel"), 2);
        QCOMPARE(p.column("Date").toString(), QStringLiteral("0997"));
    }

    // From the keyboard alone: Enter moves on from a field without pressing a
    // button, Alt+U saves.
    void formFromTheKeyboard()
    {
        Page p;
        const auto row = OpenIssueHandover(p.session.library, p.session.state, "Batman", p.rowid());
        ComicForm form(p.session, p.rowid(), *row);
        form.show();
        QApplication::setActiveWindow(&form);
        auto* title = form.findChild<QLineEdit*>("UtxtTitle");
        title->setFocus();
        title->selectAll();
        QTest::keyClicks(title, "Keyed");
        // Enter moves focus off the title without saving or closing the form, and no message is
        // shown.
        QTest::keyClick(title, Qt::Key_Return);
        QVERIFY(!title->hasFocus());
        QVERIFY(form.isVisible());
        QVERIFY(p.prompter.messages.isEmpty());

        // Alt+U saves from whichever widget now has focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::AltModifier);
        QTRY_COMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(p.prompter.allTexts(), QStringList{Success});
        QCOMPARE(p.column("Title").toString(), QStringLiteral("Keyed"));
    }

    // The chosen issue's cover shows beside the grid, read when the issue
    // is chosen; a row's tooltip shows it small. Stored bytes that are no
    // picture show an empty cover with a note, and no message.
    void chosenIssueShowsItsCover_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("note");
        // A real 200x300 JPEG shows a picture with no note; unreadable stored bytes show the
        // damaged note; no stored cover shows "No Cover".
        QTest::newRow("a cover") << test::encodedPicture(test::drawnPicture(200, 300), "jpeg")
                                 << true << QString();
        QTest::newRow("damaged") << QByteArray("\xFF\xD8 half a picture") << false
                                 << "The stored cover is damaged and cannot be shown.";
        QTest::newRow("none") << QByteArray() << false << "No Cover";
    }
    void chosenIssueShowsItsCover()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, shown);
        QFETCH(QString, note);
        Page p;
        const qint64 batman = p.value("SELECT rowid FROM \"10Batman\"").toLongLong();
        // A cover is written, inside its own committed transaction, only when the row has bytes to
        // store.
        if (!stored.isEmpty()) {
            Transaction transaction(p.session.library);
            storeCover(p.session.library, "10Batman", batman, stored);
            transaction.commit();
        }
        const auto* picture = p.find<QLabel>("EimgCover");
        QVERIFY(p.page->showIssue(SeriesType::Regular, "Batman", batman));
        // The picture shows only for a readable cover, and only then is row 0's tooltip an image.
        QCOMPARE(!picture->pixmap().isNull(), shown);
        QCOMPARE(p.page->cover()->noteText(), note);
        QCOMPARE(p.page->coverToolTip(0).startsWith("<img"), shown);
        // For unreadable bytes the tooltip repeats the damaged note; for no cover its text is not
        // checked.
        if (!shown && !stored.isEmpty())
            QCOMPARE(p.page->coverToolTip(0), note);
        QVERIFY(p.prompter.messages.isEmpty());
        // The cover takes the room a larger window gives, and none at a
        // small size, where the grid keeps it.
        p.page->resize(1400, 600);
        QVERIFY(p.page->cover()->isVisible());
        p.page->resize(500, 400);
        QVERIFY(!p.page->cover()->isVisible());
        // Another series without covers: nothing of Batman's stays.
        QVERIFY(p.page->showIssue(SeriesType::Regular, "Superman",
                                  p.value("SELECT rowid FROM \"10Superman\"").toLongLong()));
        QVERIFY(picture->pixmap().isNull());
        QCOMPARE(p.page->coverToolTip(0), QString());
    }
};

IW_GUI_TEST_MAIN(TestEditPage)
#include "tst_edit_page.moc"

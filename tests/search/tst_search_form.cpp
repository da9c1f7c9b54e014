/*
 * Drives the search form over a small seeded collection through its keyboard and buttons, checking
 * the four result boxes, the prompter's messages, where focus lands and the issue the form holds.
 * Each test builds a fresh Form fixture, which seeds two Batman tables (regular and annual) and a
 * Flash table before the form is created, so every search sees the same rows. lookFor picks the
 * field and fills the text; press focuses a button and sends Return. The last test opens the form
 * from the main window's menu and follows Go To Issue to the edit page, checking the selected row
 * against its rowid.
 */
#include "data/issue_row.h"
#include "data/series_tables.h"
#include "edit/edit_page.h"
#include "edit/edit_rows.h"
#include "gui_test_main.h"
#include "input/collection_fixture.h"
#include "search/search_form.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"

#include "shown_widget.h"
#include "support/window_pages.h"
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTimer>

#include <QtTest>

#include <memory>

using namespace iw;
using namespace iw::test;
using iw::test::Library;
using iw::test::ShellFolders;

namespace
{

// Adds one issue to the series table of the given type, creating that type's with-issues table
// when FindSeriesTable leaves the state at NoTable. The type is set in the state handed to
// FindSeriesTable and CreateSeriesTable, then reset to Regular so callers find the state as the
// fixture leaves it.
void seed(Session& session, SeriesType type, const QString& series, const QVariantMap& fields)
{
    session.state.CurrentSeriesType = type;
    QString name = series;
    FindSeriesTable(session.library, session.state, name);
    if (session.state.SeriesState == SeriesTableState::NoTable)
        CreateSeriesTable(session.library, session.state, name, SeriesTableState::WithIssues);
    IssueRow row;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        row.set(it.key(), it.value());
    // The row always goes into the WithIssues table name for this type and series, whether the
    // table was found or just created.
    insertIssue(session.library, SeriesTableName(type, SeriesTableState::WithIssues, name), row);
    session.state.CurrentSeriesType = SeriesType::Regular;
}

// Batman, both a regular series and an annual, and Flash, each with issues
// whose titles tell them apart.
void seedCollection(Session& s)
{
    // Five rows chosen so searches can tell type and order apart: Title gotham matches the three
    // regular Batman issues and the second annual, sketch in Comments matches the first annual and
    // Flash in different case, and annual in Title matches only Batman annual 2/2 with print B.
    for (int issue = 1; issue <= 3; ++issue)
        seed(s, SeriesType::Regular, "Batman",
             {{"SeriesNo", "1"},
              {"Issue", issue},
              {"Title", QStringLiteral("Gotham %1").arg(issue)}});
    seed(s, SeriesType::Annual, "Batman",
         {{"SeriesNo", "1"}, {"Issue", 1}, {"Title", "Year One"}, {"Comments", "sketch"}});
    seed(s, SeriesType::Annual, "Batman",
         {{"SeriesNo", "2"}, {"Issue", 2}, {"Print", "B"}, {"Title", "Gotham Annual"}});
    seed(s, SeriesType::Regular, "Flash",
         {{"SeriesNo", "1"}, {"Issue", 7}, {"Date", "0997"}, {"Comments", "Sketch cover"}});
}

// The form over the collection, shown and active.
struct Form : Library {
    std::unique_ptr<SearchForm> form;
    Form()
    {
        seedCollection(session);
        form = std::make_unique<SearchForm>(session);
        test::showActive(form.get());
    }
    template <class W = QWidget> W* find(const QString& name) const
    {
        return test::control<W>(form.get(), name);
    }
    // Reads the four result boxes in a fixed order (series, series number, issue, print), so a
    // result compares as one list such as Flash, 1, 7 and an empty print.
    QStringList results() const
    {
        QStringList texts;
        for (const char* box : {"StxtSeries", "StxtSeriesNo", "StxtIssue", "StxtPrint"})
            texts << find<QLineEdit>(box)->text();
        return texts;
    }
    // Selects the field by its shown text; for an unknown name findText gives -1, which clears the
    // selection instead of failing here. The text field is focused so a following access-key click
    // starts from it.
    void lookFor(const QString& field, const QString& text) const
    {
        auto* in = find<QComboBox>("ScbxSearchIn");
        in->setCurrentIndex(in->findText(field));
        auto* info = find<QLineEdit>("StxtInfo");
        info->setFocus();
        info->setText(text);
    }
    // Presses a button as the keyboard does, by focusing it and sending Return, so buttons
    // answering Return when focused are covered too.
    void press(const QString& button) const
    {
        find(button)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
};

} // namespace

class TestSearchForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void opensReadyToSearch()
    {
        Form f;
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Inkwarden Search Engine"));
        auto* in = f.find<QComboBox>("ScbxSearchIn");
        QVERIFY(!in->isEditable());
        // The form opens on Comments, one of three search fields, with empty results and focus on
        // the field chooser.
        QCOMPARE(in->currentText(), QStringLiteral("Comments"));
        QCOMPARE(in->count(), 3);
        QCOMPARE(f.results(), (QStringList{"", "", "", ""}));
        QCOMPARE(QApplication::focusWidget(), in);
    }

    void searchShowsTheFirstIssue_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        // A regular series comes before an annual of the same text.
        QTest::newRow("comments") << "Comments"
                                  << "SKETCH" << QStringList{"Flash", "1", "7", ""};
        // Typed as 09/97, the date still matches Flash, whose stored Date is 0997.
        QTest::newRow("issue date") << "Issue Date"
                                    << "09/97" << QStringList{"Flash", "1", "7", ""};
        // Only Batman annual 2/2 has annual in its title, so its print B shows as well.
        QTest::newRow("title") << "Title"
                               << "annual" << QStringList{"Batman", "2", "2", "B"};
    }
    // Each row runs one search on a fresh form and expects the first match with no message.
    void searchShowsTheFirstIssue()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        Form f;
        f.lookFor(field, text);
        f.press("SbtnSearch");
        QCOMPARE(f.results(), shown);
        QVERIFY(f.prompter.messages.isEmpty());
    }

    // Nothing found: the message, and the results of an earlier search go.
    void nothingFoundEmptiesTheResults()
    {
        Form f;
        f.lookFor("Title", "Gotham");
        f.press("SbtnSearch");
        QCOMPARE(f.results().first(), QStringLiteral("Batman"));
        // This second search finds nothing, so the Batman result from the first is cleared and the
        // form holds no issue.
        f.lookFor("Title", "Metropolis");
        f.press("SbtnSearch");
        QCOMPARE(f.prompter.allTexts(),
                 QStringList{"No issue was found with ''Metropolis'' in its Title."});
        QCOMPARE(f.results(), (QStringList{"", "", "", ""}));
        QVERIFY(!f.form->shownIssue());
    }

    void emptyTextIsRefused()
    {
        Form f;
        // Spaces alone count as no text: the search is refused with a message and focus goes back
        // to the text field.
        f.lookFor("Comments", "  ");
        f.press("SbtnSearch");
        QCOMPARE(f.prompter.allTexts(),
                 QStringList{"You need to fill in the Information to search for."});
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("StxtInfo"));
    }

    // Find Next walks on to the last issue found, says so after it and keeps
    // showing it; Alt+N works from inside the text field.
    void findNextToTheEnd()
    {
        Form f;
        f.lookFor("Title", "gotham");
        // A button's access key clicks it a moment later, as a click is drawn.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(f.results().join('/'), QStringLiteral("Batman/1/1/"));
        // Each Alt+N is sent to the text field, so Find Next is reached by its access key from
        // there; the order shows regular Batman 1 to 3 before annual 2/2.
        for (const char* next : {"Batman/1/2/", "Batman/1/3/", "Batman/2/2/B"}) {
            QTest::keyClick(f.find("StxtInfo"), Qt::Key_N, Qt::AltModifier);
            QTRY_COMPARE(f.results().join('/'), QString::fromLatin1(next));
        }
        QVERIFY(f.prompter.messages.isEmpty());
        QCOMPARE(f.form->shownIssue()->type, SeriesType::Annual);

        // One more Find Next after the last match gives the message, quoting the text as typed in
        // lower case, and keeps annual 2/2 shown.
        f.press("SbtnNext");
        QCOMPARE(f.prompter.allTexts(),
                 QStringList{"No more issues were found with ''gotham'' in their Title."});
        QCOMPARE(f.results(), (QStringList{"Batman", "2", "2", "B"}));
    }

    void enterMovesOnFromTheFields()
    {
        Form f;
        f.find("ScbxSearchIn")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("StxtInfo"));
        QTest::keyClicks(QApplication::focusWidget(), "sketch");
        // Return in the text field moves focus to Search without running it, so the results stay
        // empty until Return is pressed on the button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("SbtnSearch"));
        QVERIFY(f.results().first().isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(f.results().first(), QStringLiteral("Flash"));
    }

    void goToNeedsAnIssue()
    {
        Form f;
        // With no search run yet, Go To Issue only explains, and the form stays open.
        f.press("SbtnGo");
        QCOMPARE(f.prompter.allTexts(),
                 QStringList{"There is no issue to go to: search for one first."});
        QVERIFY(f.form->isVisible());
    }

    void exitCloses()
    {
        Form f;
        // Exit hides the form and leaves no issue for its caller to show.
        f.press("SbtnExit");
        QVERIFY(!f.form->isVisible());
        QVERIFY(!f.form->issueToShow());
    }

    void everyControlHasAnAccessibleName()
    {
        Form f;
        // Only focusable controls with an object name are checked; the count of 10 fails the test
        // when such a control is added or removed, so it must be kept in step with the form.
        int checked = 0;
        for (QWidget* control : f.form->findChildren<QWidget*>()) {
            if (!control->focusPolicy() || control->objectName().isEmpty())
                continue;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            QVERIFY(accessible);
            // The object name is printed on failure to show which control lacks an accessible
            // name.
            QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(),
                     qPrintable(control->objectName()));
            ++checked;
        }
        QCOMPARE(checked, 10);
    }

    // Go To Issue closes the form and shows the issue on the edit page: its
    // type, its series and its row, also for a name that is both a regular
    // series and an annual.
    void goToIssueLandsOnItsRow_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("nexts");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("label");
        // nexts is how many Find Next presses follow the first hit: with gotham, 3 reaches annual
        // Batman 2/2 and 1 reaches regular Batman 2. table is the full table name, and where picks
        // the row whose rowid must end up selected.
        QTest::newRow("the annual") << "Title"
                                    << "gotham" << 3 << 2 << "20Batman"
                                    << "Issue = 2"
                                    << "Annual Issues";
        QTest::newRow("the regular series") << "Title"
                                            << "gotham" << 1 << 1 << "10Batman"
                                            << "Issue = 2"
                                            << "Series Issues";
        QTest::newRow("another series") << "Issue Date"
                                        << "997" << 0 << 1 << "10Flash"
                                        << "Issue = 7"
                                        << "Series Issues";
    }
    void goToIssueLandsOnItsRow()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, nexts);
        QFETCH(int, type);
        QFETCH(QString, table);
        QFETCH(QString, where);
        QFETCH(QString, label);
        // A real main window over its own folders and settings; the three settings name a.iwl as
        // the only and last library, so load opens it.
        ShellFolders folders;
        QSettings settings(folders.settingsFile(), QSettings::IniFormat);
        test::ScriptedPrompter prompter;
        MainWindow window(prompter, settings, folders.program());
        const QString path = ShellFolders::makeLibrary(folders.inProgram("a.iwl"));
        settings.setValue("Inkwarden/LibAmount", "1");
        settings.setValue("Inkwarden/LastLib", "Lib1");
        settings.setValue("Inkwarden/Lib1", path);
        window.load();
        Session& session = window.session();
        QVERIFY(session.library.isOpen());
        // The collection is seeded after load, into the library the window opened.
        seedCollection(session);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The rowid is read before the search so the edit page's selection can be matched to this
        // exact row.
        QSqlQuery stored = runSql(
            session.library.database(),
            QStringLiteral("SELECT rowid FROM %1 WHERE %2").arg(quoteIdentifier(table), where));
        QVERIFY(stored.next());
        const qint64 rowid = stored.value(0).toLongLong();

        // The search is scripted on a zero-delay timer queued before the menu action, since the
        // checks after trigger expect the form already gone. When the timer fires the form must be
        // the active modal widget; if it is not, nothing is clicked and the checks below fail.
        QTimer::singleShot(0, &window, [&] {
            auto* form = qobject_cast<SearchForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            auto* in = form->findChild<QComboBox*>("ScbxSearchIn");
            in->setCurrentIndex(in->findText(field));
            form->findChild<QLineEdit*>("StxtInfo")->setText(text);
            QTest::mouseClick(form->findChild<QPushButton*>("SbtnSearch"), Qt::LeftButton);
            for (int i = 0; i < nexts; ++i)
                QTest::mouseClick(form->findChild<QPushButton*>("SbtnNext"), Qt::LeftButton);
            QTest::mouseClick(form->findChild<QPushButton*>("SbtnGo"), Qt::LeftButton);
        });
        window.findChild<QAction*>("mnuSearch")->trigger();

        // Go To Issue has closed the form; the edit page is current, set to the issue's type and
        // series, with the issue's row as the only selection.
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(window.tabMain()->currentIndex(), pageIndex<EditPage>(window));
        QCOMPARE(int(session.state.CurrentSeriesType), type);
        auto* edit = pageOf<EditPage>(window);
        QVERIFY(edit);
        QCOMPARE(edit->findChild<QLabel*>("TypeLabel")->text(), label);
        // table.mid(2) drops the two-character prefix, leaving the series name Batman or Flash
        // shown in the list.
        QCOMPARE(edit->findChild<QListWidget*>("UlbxSeries")->currentItem()->text(), table.mid(2));
        QCOMPARE(edit->rows()->table(), table);
        const QModelIndexList selected = edit->grid()->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(edit->rows()->rowId(selected.first().row()), rowid);
        QVERIFY(prompter.messages.isEmpty());
    }
};

IW_GUI_TEST_MAIN(TestSearchForm)
#include "tst_search_form.moc"

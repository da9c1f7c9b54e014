/*
 * Tests the main window as a user would drive it: each test builds a Shell, which puts a
 * MainWindow over a fresh folder tree, an INI settings file and a ScriptedPrompter, records
 * libraries in the settings and calls load. Dialogs are answered from the prompter's queues
 * (files, texts, answer), so every answer must be queued before the action that asks for it, and
 * the test then reads back what was asked through prompter.messages. Pages can be swapped through
 * PageEntry::make, as SpyPage and WritingPage are, to watch the window's page notifications or to
 * force a failing write.
 */
#include "shell_fixture.h"

#include "gui_test_main.h"

#include "fieldlist/field_list_page.h"
#include "input/input_page.h"
#include "library/library_files.h"
#include "reports/reports_page.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "support/scripted_prompter.h"
#include "support/window_pages.h"
#include "widgets/guarded_action.h"
#include "widgets/window_helpers.h"
#include "widgets/window_page.h"
#include "wish/wish_page.h"

#include "data/db_error.h"
#include "data/issue_row.h"
#include "data/library_database.h"
#include "data/series_tables.h"
#include "data/shared_state.h"
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace iw;
using namespace iw::test;

namespace
{

// Compared word for word in the exit tests and in the Ctrl+E shortcut rows, so any change to the
// exit prompt's wording must be made here as well.
const QString ExitQuestion = QStringLiteral("Are You Sure You Want To Exit The Inkwarden Program?");
const QString ExitTitle = QStringLiteral("Thank You For Using The Inkwarden Program");

// A page that logs what the window tells it.
class SpyPage : public WindowPage
{
public:
    // The log is held by reference, so the list given here must outlive the page;
    // pagesHearEntryLeaveAndLibraryChanges declares its log before the Shell, so the window and
    // its pages are destroyed first.
    SpyPage(const QString& name, QStringList& log, QWidget* parent)
        : WindowPage(parent), m_name(name), m_log(log)
    {
    }
    // Each notification appends "verb name", so a test can compare the exact order in which
    // several pages heard the window, not just that they heard it.
    void pageEntered() override { m_log << "enter " + m_name; }
    void pageLeft() override { m_log << "leave " + m_name; }
    void libraryChanged() override { m_log << "changed " + m_name; }
    void libraryClosing() override { m_log << "closing " + m_name; }

private:
    // Only tags the log lines; the page's objectName stays empty, which
    // pagesHearEntryLeaveAndLibraryChanges relies on to find the spy by its tab.
    QString m_name;
    QStringList& m_log;
};

// A page with one button whose work writes to the library.
class WritingPage : public WindowPage
{
public:
    // The click handler captures the session by reference, so it relies on the session outliving
    // this button.
    WritingPage(Session& session, QWidget* parent) : WindowPage(parent)
    {
        // The ampersand gives the button its Alt+W mnemonic, and it is this button that
        // failedPageActionShowsMessageAndKeepsLibrary focuses and presses with Space.
        button = new QPushButton(QStringLiteral("&Write"), this);
        connect(button, &QPushButton::clicked, this, [&session] {
            // The insert runs inside a Transaction; when another connection holds the file
            // exclusively, runSql fails before commit is reached, and the test expects the Pub
            // table to still hold no rows afterwards.
            Transaction transaction(session.library);
            runSql(session.library.database(),
                   QStringLiteral("INSERT INTO Pub (Pub, keycount) VALUES (?, 1)"),
                   {QStringLiteral("Marvel")});
            transaction.commit();
        });
    }
    // Public so the test can focus and press it directly; set in the constructor, never null once
    // the page exists.
    QPushButton* button = nullptr;
};

// A main window over its own folders, settings and prompter.
struct Shell {
    // The initializer list passes prompter, settings and folders.program() to the window, which
    // works only because window is declared after them: members are built in declaration order and
    // destroyed in reverse, so the window goes before the objects it was given.
    explicit Shell(const QList<PageEntry>& pages = programPages())
        : window(prompter, settings, folders.program(), pages)
    {
    }

    ShellFolders folders;
    // The settings live in the shell's own folder in INI form, so each test starts with no
    // recorded libraries.
    QSettings settings{folders.settingsFile(), QSettings::IniFormat};
    ScriptedPrompter prompter;
    // Built last and destroyed first, so none of its pages outlive the prompter or settings they
    // were handed.
    MainWindow window;

    // Looks the action up by objectName; it returns null for an unknown name, and the tests call
    // through it without a check, so a renamed action fails by crashing rather than by a failed
    // comparison.
    QAction* action(const QString& name) const { return window.findChild<QAction*>(name); }
    QString lastAuto() const
    {
        // ClblLastAuto is the value label; lblLastAuto, checked in firstStart, is its caption.
        return window.findChild<QLabel*>(QStringLiteral("ClblLastAuto"))->text();
    }
    // Records the libraries and loads the window on slot `lastLib`.
    void loadWith(const QStringList& paths, int lastLib)
    {
        // For paths {a, b} and lastLib 1 this builds LibAmount "2", LastLib "Lib1", Lib1 a, Lib2
        // b; slots are numbered from 1, matching the mnuLib1..mnuLib5 File menu entries.
        QMap<QString, QString> values{{"LibAmount", QString::number(paths.size())},
                                      {"LastLib", QStringLiteral("Lib%1").arg(lastLib)}};
        for (int n = 0; n < paths.size(); ++n)
            values.insert(QStringLiteral("Lib%1").arg(n + 1), paths.at(n));
        writeSettings(settings, values);
        // load runs only after the settings are written, because it reads the recorded libraries
        // and opens the one LastLib names.
        window.load();
    }
};

// Keeps every key for the field it watches, as a line edit keeps Ctrl+E
// (end of line) for itself under the X11 key bindings: it accepts the
// shortcut override that comes before the key.
class ClaimsEveryKey : public QObject
{
public:
    // Parented to the field, so it is deleted with it, and it installs itself as the field's event
    // filter at construction.
    explicit ClaimsEveryKey(QObject* field) : QObject(field) { field->installEventFilter(this); }

protected:
    // Only ShortcutOverride is claimed; every other event passes on, so typing into the field
    // still works.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        // Accepting the override is how a widget tells Qt it wants the key itself rather than
        // letting a shortcut have it, the case the shortcut tests must still get past.
        event->accept();
        // Returning true also stops the field's own handling of the override, so the field still
        // sees the key press that follows.
        return true;
    }
};

// The main window shown and active on the input page.
void showInputPage(Shell& shell)
{
    // One recorded library at slot 1 is enough for the input page to load with a library open.
    const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
    shell.loadWith({a}, 1);
    shell.window.show();
    // Focus only counts in an active window (QWidget::hasFocus is false otherwise), so the window
    // is made active and waited for before any setFocus or key click in the callers.
    QApplication::setActiveWindow(&shell.window);
    QVERIFY(QTest::qWaitForWindowActive(&shell.window));
    // turnTo presumably yields the page it turned to; the QVERIFY fails this helper if the window
    // holds no InputPage.
    QVERIFY(turnTo<InputPage>(shell.window));
}

// Returns the objectNames of the actions in menu order; separators are actions too, which is why
// names such as mnuLine appear in the lists menuLayout compares.
QStringList actionNames(const QList<QAction*>& actions)
{
    QStringList names;
    for (const QAction* action : actions)
        names << action->objectName();
    return names;
}

} // namespace

// Each slot builds its own Shell, so no window, settings file or prompter script is shared between
// tests; only the application's prompter is global, and the tests that set it put it back to null.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    // Test mode sends QStandardPaths to test-only locations, so nothing here reads or writes the
    // real user's data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void firstStart()
    {
        Shell shell;
        // Queued before load: with no library recorded, the window asks for a name, and this
        // answer makes it create mycomics.iwl in the program folder.
        shell.prompter.texts << QStringLiteral("mycomics");

        shell.window.load();

        const QString path = shell.folders.inProgram("mycomics.iwl");
        QCOMPARE(shell.window.objectName(), QStringLiteral("Inkwarden"));
        QCOMPARE(shell.window.windowTitle(),
                 QStringLiteral("Inkwarden Library  ''mycomics.iwl''  In Use."));
        QCOMPARE(shell.window.session().library.path(), path);
        // The window's size is given in twips and converted for this window's screen; it must
        // equal both the starting size and the minimum size.
        const QSize size = twipsToPixels(9345, 6135, &shell.window);
        QCOMPARE(shell.window.size(), size);
        QCOMPARE(shell.window.minimumSize(), size);
        // It may grow and be maximised.
        QCOMPARE(shell.window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        // Index 0 is the first page of the registry, the Inkwarden info page, so a fresh start
        // always shows it.
        QCOMPARE(shell.window.tabMain()->objectName(), QStringLiteral("tabMain"));
        QCOMPARE(shell.window.tabMain()->currentIndex(), 0);
        QStringList tabs;
        for (int i = 0; i < shell.window.tabMain()->count(); ++i)
            tabs << shell.window.tabMain()->tabText(i);
        QCOMPARE(tabs, (QStringList{"Inkwarden", "Collection Input", "Edit\\Update", "Wish List",
                                    "Field List Edit", "Auto/Reports", "Statistics"}));
        QCOMPARE(shell.lastAuto(), QStringLiteral("Not Yet AutoUpdated"));
        QCOMPARE(shell.window.findChild<QLabel*>("lblLastAuto")->text(),
                 QStringLiteral("Last AutoUpdated"));
        // The help file path is derived from the program folder, not from the library.
        QCOMPARE(shell.window.helpFile(), shell.folders.inProgram("Inkwar~1.HLP"));
        // The recorded library shows in the File menu.
        QVERIFY(shell.action("mnuLine")->isVisible());
        // The slot's text is "&n " plus the path, so Alt plus the slot number picks it in the open
        // File menu.
        QCOMPARE(shell.action("mnuLib1")->text(), QStringLiteral("&1 ") + path);
        QVERIFY(shell.action("mnuLib1")->isVisible());
        // Empty slots keep their "&n" text with no path and stay hidden; only slot 1 is recorded
        // here.
        for (int n = 2; n <= 5; ++n) {
            QCOMPARE(shell.action(QStringLiteral("mnuLib%1").arg(n))->text(),
                     QStringLiteral("&%1").arg(n));
            QVERIFY(!shell.action(QStringLiteral("mnuLib%1").arg(n))->isVisible());
        }
        // The shared state starts on the Regular series type with delete confirmations on and no
        // form or guest change pending.
        const SharedState& state = shell.window.session().state;
        QCOMPARE(state.CurrentSeriesType, SeriesType::Regular);
        QVERIFY(state.ConfirmDeletes);
        QVERIFY(!state.BlockFormOpen);
        QVERIFY(!state.GuestsChanged);
    }

    void noLibraryNoEntries()
    {
        Shell shell;
        QVERIFY(!shell.action("mnuLine")->isVisible());
        // LibAmount says one library is recorded but no Lib1 value is given, so there is no path
        // to open.
        shell.settings.setValue("Inkwarden/LibAmount", "1");
        // Two empty answers cancel the two file dialogs that follow, leaving the window with no
        // library.
        shell.prompter.files << QString() << QString();

        shell.window.load();

        QCOMPARE(shell.window.windowTitle(), QStringLiteral("Inkwarden Library System"));
        // With no library opened the separator stays hidden too, not just the slot.
        QVERIFY(!shell.action("mnuLine")->isVisible());
        QVERIFY(!shell.action("mnuLib1")->isVisible());
    }

    void lastAutoUpdatedFollowsTheLibrary()
    {
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        const QString b = ShellFolders::makeLibrary(shell.folders.inProgram("b.iwl"));
        // Library a gets a LastUpdated value and b has its Info row deleted, so switching from a
        // to b must replace the label text, not keep the old one.
        QVERIFY(runOn(a, {"UPDATE \"**Info\" SET LastUpdated = 'March 2024'"}));
        QVERIFY(runOn(b, {"DELETE FROM \"**Info\""}));

        shell.loadWith({a, b}, 1);
        QCOMPARE(shell.lastAuto(), QStringLiteral("March 2024"));

        shell.action("mnuLib2")->trigger();
        QCOMPARE(shell.window.session().library.path(), b);
        // With no Info row the label falls back to the same text as a fresh library.
        QCOMPARE(shell.lastAuto(), QStringLiteral("Not Yet AutoUpdated"));
    }

    void menuItems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<QString>("description");
        // Shortcut and description default to empty, so a row that gives neither checks that the
        // action has no shortcut and no status tip.
        auto row = [](const char* name, const char* caption, QKeySequence shortcut = {},
                      const char* description = "") {
            QTest::newRow(name) << QString(name) << QString(caption) << shortcut
                                << QString(description);
        };
        row("mnuNew", "New Library", QKeySequence(Qt::CTRL | Qt::Key_N),
            "Add a New Library to the program");
        row("mnuOpen", "Open Library", {}, "Open a new Library");
        row("mnuRename", "Rename Library");
        row("mnuDeleteLib", "Delete Library", {}, "Delete a selected Library");
        row("mnuExit", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_E));
        row("mnuComic", "Inkwarden Info");
        row("mnuInput", "Collection Input Page");
        row("mnuUpdate", "Edit and Update Page");
        row("mnuWish", "Wish List Page");
        row("mnuField", "Field Collection Edit Page");
        row("mnuReports", "Reports Page");
        row("mnuStats", "Statistics Page");
        row("mnuOff", "&Turn Off Delete Message Boxes", {},
            "Turn off the delete comfirmation boxes");
        row("mnuMulti", "&Multiple Issues Adding Form", QKeySequence(Qt::Key_F9),
            "Input multiple issues into collection");
        row("mnuAuto", "&AutoUpdate Collection Form", QKeySequence(Qt::Key_F11),
            "Automatically Updates your Issue Collection");
        row("mnuSearch", "&Search Collection Form");
        row("mnuContents", "Contents");
        row("mnuHsearch", "Search");
        row("mnuPopEdit", "Edit Issue Information");
        row("mnuPopDelete", "Delete");
        row("mnuPopWish", "Transfer To Wish List");
        row("mnuWTrans", "Transfer to Collection");
        row("mnuWDelete", "Delete");
        row("mnuWThis", "Whats This?");
    }
    void menuItems()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        QFETCH(QString, description);
        Shell shell;
        const QList<QAction*> found = shell.window.findChildren<QAction*>(name);
        // Exactly one match: a second action with the same objectName would make the lookups
        // elsewhere in these tests ambiguous.
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first()->text(), caption);
        QCOMPARE(found.first()->shortcut(), shortcut);
        QCOMPARE(found.first()->statusTip(), description);
        // isVisible on a QAction is its own visible flag, independent of whether its menu is
        // showing.
        QVERIFY(found.first()->isVisible());
    }

    void menuLayout()
    {
        Shell shell;
        QStringList titles;
        for (QAction* menu : shell.window.menuBar()->actions())
            titles << menu->text();
        QCOMPARE(titles, (QStringList{"&File", "&View", "&Options", "&Help"}));
        auto menu = [&](const char* name) {
            return actionNames(shell.window.findChild<QMenu*>(name)->actions());
        };
        // The five recent-library slots sit between mnuLine and mnuLine1, which is where the File
        // menu tests expect slots to appear and hide.
        QCOMPARE(menu("mnuFile"),
                 (QStringList{"mnuNew", "mnuOpen", "mnuRename", "mnuLine", "mnuLib1", "mnuLib2",
                              "mnuLib3", "mnuLib4", "mnuLib5", "mnuLine1", "mnuDeleteLib",
                              "mnuRestore", "mnuLineImport", "mnuImport", "mnuExport", "mnuExit"}));
        QCOMPARE(menu("mnuView"), (QStringList{"mnuComic", "mnuInput", "mnuUpdate", "mnuWish",
                                               "mnuField", "mnuReports", "mnuStats"}));
        QCOMPARE(menu("mnuOptions"),
                 (QStringList{"mnuOff", "mnuLine2", "mnuMulti", "mnuAuto", "mnuSearch"}));
        QCOMPARE(menu("mnuHelp"), (QStringList{"mnuContents", "mnuHsearch", "mnuAbout"}));
        // The pop-up menus are found by name through popupMenu, not through the menu bar.
        QCOMPARE(actionNames(shell.window.popupMenu("PopU")->actions()),
                 (QStringList{"mnuPopEdit", "mnuPopDelete", "mnuPopWish"}));
        QCOMPARE(actionNames(shell.window.popupMenu("PopW")->actions()),
                 (QStringList{"mnuWTrans", "mnuWDelete"}));
        QCOMPARE(actionNames(shell.window.popupMenu("PopAll")->actions()), QStringList{"mnuWThis"});
        // An unknown pop-up name gives null rather than an empty menu.
        QVERIFY(!shell.window.popupMenu("PopX"));
        // The pop-up menus are never in the menu bar.
        QVERIFY(!titles.contains("PopU"));
    }

    void viewItemsSelectPages()
    {
        Shell shell;
        shell.loadWith({ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"))}, 1);
        const QStringList items{"mnuComic", "mnuInput",   "mnuUpdate", "mnuWish",
                                "mnuField", "mnuReports", "mnuStats"};
        QStringList registered;
        // The registry's order of View items must equal the tab order, because each item is
        // expected to select the tab at its own index.
        for (const PageEntry& entry : programPages())
            registered << entry.viewItem;
        QCOMPARE(registered, items);
        // Start from the last page so that every item changes the page.
        shell.window.tabMain()->setCurrentIndex(int(items.size()) - 1);
        for (int page = 0; page < items.size(); ++page) {
            shell.action(items.at(page))->trigger();
            QCOMPARE(shell.window.tabMain()->currentIndex(), page);
        }
    }

    void pageChangeWithoutLibraryAsksForOne()
    {
        Shell shell;
        shell.settings.setValue("Inkwarden/LibAmount", "1");
        // Two empty file answers leave the window without a library after load, as in
        // noLibraryNoEntries.
        shell.prompter.files << QString() << QString();
        shell.window.load();
        QVERIFY(!shell.window.session().library.isOpen());
        // Cleared so the counts below cover only the page change.
        shell.prompter.messages.clear();
        const QString good = ShellFolders::makeLibrary(shell.folders.inElsewhere("good.iwl"));
        shell.prompter.files << good;

        // Turning to a page with no library open shows a notice first and then the open dialog,
        // which takes the queued path good.
        QVERIFY(turnTo<WishPage>(shell.window));

        QCOMPARE(shell.prompter.messages.size(), 2);
        QCOMPARE(shell.prompter.messages.at(0).text,
                 QStringLiteral("You must open a Collection Library first."));
        QCOMPARE(shell.prompter.messages.at(0).title, QStringLiteral("Inkwarden"));
        QCOMPARE(shell.prompter.messages.at(1).title, QStringLiteral("Open Library File"));
        QCOMPARE(shell.window.session().library.path(), good);
        QCOMPARE(shell.window.windowTitle(),
                 QStringLiteral("Inkwarden Library  ''good.iwl''  In Use."));

        // With a library open, turning pages asks nothing.
        shell.window.tabMain()->setCurrentIndex(0);
        // Still two: once a library is open, a page change shows no further prompt.
        QCOMPARE(shell.prompter.messages.size(), 2);
    }

    void pagesHearEntryLeaveAndLibraryChanges()
    {
        QStringList log;
        QList<PageEntry> pages = programPages();
        const int edit = entryIndex(pages, "mnuUpdate");
        const int field = entryIndex(pages, "mnuField");
        const int wish = entryIndex(pages, "mnuWish");
        QVERIFY(edit >= 0 && field >= 0 && wish >= 0);
        // Replacing make swaps the page the window builds for that entry; the SpyPages log every
        // notification the window sends to them.
        pages[edit].make = [&log](Session&, QWidget* parent) {
            return new SpyPage("edit", log, parent);
        };
        pages[field].make = [&log](Session&, QWidget* parent) {
            return new SpyPage("field", log, parent);
        };
        Shell shell(pages);
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        const QString b = ShellFolders::makeLibrary(shell.folders.inElsewhere("b.iwl"));
        shell.loadWith({a}, 1);
        // The first library's load already tells every page the library changed, so the log is
        // cleared before the tab moves.
        QVERIFY(log.contains("changed edit"));
        QVERIFY(log.contains("changed field"));
        log.clear();

        // From index 0 to edit gives "enter edit"; to field gives "enter field" then "leave edit";
        // to wish gives only "leave field", since the wish page is not a spy.
        shell.window.tabMain()->setCurrentIndex(edit);
        shell.window.tabMain()->setCurrentIndex(field);
        shell.window.tabMain()->setCurrentIndex(wish);
        // The page left lets go of its series after the new page has been entered.
        QCOMPARE(log, (QStringList{"enter edit", "enter field", "leave edit", "leave field"}));
        log.clear();

        // Another library: every page lets go of the old one first.
        shell.prompter.files << b;
        shell.action("mnuOpen")->trigger();
        QCOMPARE(shell.window.session().library.path(), b);
        // Both closing entries come before any changed entry, so no page is still holding the old
        // library when the new one is announced.
        QCOMPARE(log.mid(0, 2), (QStringList{"closing edit", "closing field"}));
        QVERIFY(log.contains("changed edit"));
        QVERIFY(log.contains("changed field"));
        // The spy sets no objectName, so an empty one shows the window still has the spy itself at
        // that index and did not rebuild the page on the library change.
        QCOMPARE(shell.window.page(edit)->objectName(), QString());
        QVERIFY(shell.window.tabMain()->widget(edit) == shell.window.page(edit));
    }

    void failureTextsSayWhatWentWrong()
    {
        // A refused issue row gives just its own reason, with nothing added.
        const IssueRowRefused refused(
            {QStringLiteral("Title"), QStringLiteral("The Title is too long.")});
        QCOMPARE(failureText(refused), QStringLiteral("The Title is too long."));

        // A disk-full SQL error must keep the driver's text and add that nothing was changed.
        QSqlError full(QString(), QStringLiteral("database or disk is full"),
                       QSqlError::StatementError, QStringLiteral("13"));
        const QString fullText = failureText(DbError(full, "INSERT"));
        QVERIFY2(fullText.contains("database or disk is full") &&
                     fullText.contains("Nothing was changed"),
                 qPrintable(fullText));

        // Any other standard exception gives a text that keeps its what() message.
        const QString other = failureText(std::runtime_error("out of paper"));
        QVERIFY2(other.contains("out of paper"), qPrintable(other));
    }

    void failedPageActionShowsMessageAndKeepsLibrary()
    {
        QList<PageEntry> pages = programPages();
        const int wish = entryIndex(pages, "mnuWish");
        QVERIFY(wish >= 0);
        pages[wish].make = [](Session& session, QWidget* parent) {
            return new WritingPage(session, parent);
        };
        Shell shell(pages);
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        shell.loadWith({a}, 1);
        // Messages from the application-level handler go to the application's prompter, so it is
        // pointed at this shell's script for the duration of the failing press.
        qobject_cast<Application*>(qApp)->setPrompter(&shell.prompter);
        shell.window.show();
        QApplication::setActiveWindow(&shell.window);
        QVERIFY(QTest::qWaitForWindowActive(&shell.window));
        // The page is created when the tab is entered, so the cast below can take page(wish) only
        // after this.
        shell.window.tabMain()->setCurrentIndex(wish);
        auto* page = static_cast<WritingPage*>(shell.window.page(wish));

        // Another program holds the library for writing.
        {
            // A second, named connection to the same file plays the other program; BEGIN EXCLUSIVE
            // makes the window's write fail while it is held.
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other-program");
            other.setDatabaseName(a);
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec("BEGIN EXCLUSIVE"));

            page->button->setFocus();
            // Space on the focused push button clicks it, running the insert into the locked file.
            QTest::keyClick(page->button, Qt::Key_Space);

            // The lock is released inside the block so the QSqlDatabase handle goes out of scope
            // before removeDatabase, which warns if the connection is still held.
            QVERIFY(QSqlQuery(other).exec("ROLLBACK"));
            other.close();
        }
        QSqlDatabase::removeDatabase("other-program");
        // Reset so that no later test has a global prompter pointing at a Shell already destroyed.
        qobject_cast<Application*>(qApp)->setPrompter(nullptr);

        QCOMPARE(shell.prompter.messages.size(), 1);
        const auto& message = shell.prompter.messages.first();
        QCOMPARE(message.title, QStringLiteral("Inkwarden Error Message."));
        QCOMPARE(message.icon, MessageIcon::Critical);
        QVERIFY2(message.text.contains("in use by another program"), qPrintable(message.text));
        // The program goes on, with the library open and unchanged.
        QVERIFY(shell.window.isVisible());
        QVERIFY(shell.window.session().library.isOpen());
        // A count of 0 shows the failed insert left no row behind.
        QSqlQuery count =
            runSql(shell.window.session().library.database(), "SELECT count(*) FROM Pub");
        QVERIFY(count.next());
        QCOMPARE(count.value(0).toInt(), 0);

        // The same action goes through once the library is free.
        QTest::keyClick(page->button, Qt::Key_Space);
        count = runSql(shell.window.session().library.database(), "SELECT count(*) FROM Pub");
        QVERIFY(count.next());
        QCOMPARE(count.value(0).toInt(), 1);
    }

    // An action that fails is stopped where it starts: its message is shown
    // without the application's last-resort guard (which has no prompter
    // here and so would show nothing), and the window goes on.
    void failedActionIsCaughtAtTheAction()
    {
        // With no report layouts in the program folder, the price-changes report cannot read its
        // layout and fails every time it is run.
        Shell shell; // its program folder holds no report layouts
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        shell.loadWith({a}, 1);
        // With no application prompter, a message can only reach shell.prompter through the
        // window's own handling around the action.
        qobject_cast<Application*>(qApp)->setPrompter(nullptr);
        shell.window.show();
        QApplication::setActiveWindow(&shell.window);
        QVERIFY(QTest::qWaitForWindowActive(&shell.window));
        auto* reports = turnTo<ReportsPage>(shell.window);
        QVERIFY(reports);
        auto* priceChanges = reports->findChild<QPushButton*>("RbtnAuto1");
        QVERIFY(priceChanges);

        // Two attempts: each press must add exactly one message, so the first failure leaves the
        // button working and shows no second message.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            priceChanges->setFocus();
            QTest::keyClick(priceChanges, Qt::Key_Return);
            QCOMPARE(shell.prompter.messages.size(), attempt);
            const auto& message = shell.prompter.messages.last();
            QCOMPARE(message.title, QStringLiteral("Inkwarden Error Message."));
            QCOMPARE(message.icon, MessageIcon::Critical);
            QVERIFY2(message.text.contains("cannot be read") &&
                         message.text.contains("Nothing was changed."),
                     qPrintable(message.text));
        }
        // The window still answers: the View menu turns to the input page.
        QVERIFY(shell.window.session().library.isOpen());
        // After two failures the View menu still changes the page and shows no further message.
        shell.action("mnuInput")->trigger();
        QVERIFY(
            qobject_cast<InputPage*>(shell.window.page(shell.window.tabMain()->currentIndex())));
        QCOMPARE(shell.prompter.messages.size(), 2);
    }

    void confirmSwitchToggledTwice()
    {
        Shell shell;
        QAction* item = shell.action("mnuOff");
        const QString caption = item->text();
        QVERIFY(item->isCheckable());
        QVERIFY(!item->isChecked());
        // A reference to the shared flag, so each trigger is checked against the state the pages
        // read, not a copy.
        bool& confirm = shell.window.session().state.ConfirmDeletes;

        // Checking the item turns confirmations off; the flag is the opposite of the check mark.
        item->trigger();
        QVERIFY(item->isChecked());
        QVERIFY(!confirm);

        item->trigger();
        QVERIFY(!item->isChecked());
        QVERIFY(confirm);
        // The caption does not change with the check state.
        QCOMPARE(item->text(), caption);
    }

    void exitAsks_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("answer");
        QTest::newRow("menu, No") << "mnuExit" << false;
        QTest::newRow("menu, Yes") << "mnuExit" << true;
        QTest::newRow("Exit button, No") << "NbtnExit" << false;
        QTest::newRow("Exit button, Yes") << "NbtnExit" << true;
    }
    void exitAsks()
    {
        QFETCH(QString, from);
        QFETCH(bool, answer);
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        shell.loadWith({a}, 1);
        shell.window.show();
        const QString title = shell.window.windowTitle();
        // Queues the answer to the exit question before the trigger, which asks it at once.
        shell.prompter.answer(answer, false);

        if (from == "mnuExit") {
            shell.action("mnuExit")->trigger();
        } else {
            QVERIFY(turnTo<InputPage>(shell.window));
            auto* button = shell.window.findChild<QPushButton*>("NbtnExit");
            QCOMPARE(button->text(), QStringLiteral("&Exit"));
            // click() runs the button without needing focus or an active window.
            button->click();
        }

        QCOMPARE(shell.prompter.messages.size(), 1);
        const auto& question = shell.prompter.messages.first();
        QCOMPARE(question.text, ExitQuestion);
        QCOMPARE(question.title, ExitTitle);
        QCOMPARE(question.icon, MessageIcon::Question);
        // The question defaults to No, so Enter alone does not close the program.
        QVERIFY(!question.defaultYes);
        // Yes hides the window and closes the library; No leaves both, along with the title, as
        // they were.
        QCOMPARE(shell.window.isVisible(), !answer);
        QCOMPARE(shell.window.session().library.isOpen(), !answer);
        if (!answer) {
            QCOMPARE(shell.window.session().library.path(), a);
            QCOMPARE(shell.window.windowTitle(), title);
        }
    }

    void closeBoxAsksNothingAndClosesLibrary()
    {
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        shell.loadWith({a}, 1);
        shell.window.show();

        // The window's close box asks no question, unlike the Exit item and button, and it still
        // closes the library.
        QVERIFY(shell.window.close());

        QVERIFY(shell.prompter.messages.isEmpty());
        QVERIFY(!shell.window.session().library.isOpen());
    }

    void enterMovesOnOutsideTheInputPage()
    {
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        shell.loadWith({a}, 1);
        const int count = shell.window.tabMain()->count();
        QCOMPARE(count, int(programPages().size()));
        QList<std::pair<QLineEdit*, QLineEdit*>> fields;
        for (int page = 0; page < count; ++page) {
            // Two fields on every page, the second placed 40 pixels below, so focus has somewhere
            // to move when Enter moves it on.
            auto* first = new QLineEdit(shell.window.page(page));
            auto* second = new QLineEdit(shell.window.page(page));
            second->move(0, 40);
            fields << std::pair{first, second};
        }
        shell.window.show();
        QApplication::setActiveWindow(&shell.window);
        QVERIFY(QTest::qWaitForWindowActive(&shell.window));

        // Every page of the registry: only the input page's fields take Enter.
        for (int page = 0; page < count; ++page) {
            // Only the input page is expected to keep Enter in the field, where returnPressed
            // fires once.
            const bool takesEnter = qobject_cast<InputPage*>(shell.window.page(page));
            const auto [first, second] = fields.at(page);
            QSignalSpy firstReturns(first, &QLineEdit::returnPressed);
            shell.window.tabMain()->setCurrentIndex(page);
            first->setFocus();
            QVERIFY(first->hasFocus());
            // On other pages Return moves focus from the first field to the second and
            // returnPressed does not fire.
            QTest::keyClick(first, Qt::Key_Return);
            if (takesEnter) {
                QVERIFY2(first->hasFocus(), qPrintable(shell.window.tabMain()->tabText(page)));
                QCOMPARE(firstReturns.count(), 1);
                continue;
            }
            QVERIFY2(second->hasFocus(), qPrintable(shell.window.tabMain()->tabText(page)));
            // Keypad Enter moves on as well: focus leaves the second field.
            QTest::keyClick(second, Qt::Key_Enter, Qt::KeypadModifier);
            QVERIFY(!second->hasFocus());
            QCOMPARE(firstReturns.count(), 0);
        }
    }

    // The menu shortcuts work while a text field has the focus, also a
    // field that would keep the key for itself.
    // On every page, each Alt+letter belongs to one control or menu only: a
    // letter claimed twice does nothing when pressed.
    void everyMnemonicOnAPageIsItsOwn()
    {
        Shell shell;
        showInputPage(shell);
        for (int page = 0; page < shell.window.tabMain()->count(); ++page) {
            shell.window.tabMain()->setCurrentIndex(page);
            QWidget* shown = shell.window.tabMain()->currentWidget();
            QStringList menus;
            // The menu bar titles' letters are owned by "menu" before any page control is counted,
            // so a page control taking a menu's letter is reported as a clash.
            for (QAction* menu : shell.window.menuBar()->actions())
                menus << QKeySequence::mnemonic(menu->text()).toString();
            QMap<QString, QString> owners;
            for (const QString& m : menus)
                owners.insert(m, QStringLiteral("menu"));
            const auto check = [&](QWidget* w, const QString& text) {
                // QKeySequence::mnemonic gives Alt plus the letter after the ampersand, or an
                // empty sequence when the text has none; empty keys are skipped.
                const QString key = QKeySequence::mnemonic(text).toString();
                // A control hidden within the shown page cannot take its letter, so only visible
                // ones are counted.
                if (key.isEmpty() || !w->isVisibleTo(shown))
                    return;
                QVERIFY2(!owners.contains(key),
                         qPrintable(QStringLiteral("page %1: %2 of %3 is also %4")
                                        .arg(page)
                                        .arg(key, w->objectName(), owners.value(key))));
                owners.insert(key, w->objectName());
            };
            for (auto* button : shown->findChildren<QAbstractButton*>())
                check(button, button->text());
            for (auto* label : shown->findChildren<QLabel*>()) {
                // Only a label with a buddy passes its mnemonic on to a control, so other labels
                // are not counted.
                if (label->buddy())
                    check(label, label->text());
            }
            for (auto* box : shown->findChildren<QGroupBox*>())
                check(box, box->title());
        }
    }

    // Alt+H on the Field List Edit page lists the characters, from inside its
    // entry field too; the Help menu takes the letter back on other pages.
    void pageLetterWinsOverAMenuTitle()
    {
        Shell shell;
        showInputPage(shell);
        QAction* helpMenu = nullptr;
        // Found by its text without the ampersand, since the window changes the ampersand from
        // page to page.
        for (QAction* menu : shell.window.menuBar()->actions()) {
            if (menu->text().remove('&') == QLatin1String("Help"))
                helpMenu = menu;
        }
        QVERIFY(helpMenu);
        QCOMPARE(helpMenu->text(), QStringLiteral("&Help"));
        QVERIFY(turnTo<FieldListPage>(shell.window));
        // On the Field List Edit page the Help title loses its ampersand, leaving Alt+H to the
        // page.
        QCOMPARE(helpMenu->text(), QStringLiteral("Help"));
        auto* field = shell.window.findChild<QLineEdit*>("FtxtField");
        field->setFocus();
        QTest::keyClick(field, Qt::Key_H, Qt::AltModifier);
        auto* frame = shell.window.findChild<QGroupBox*>("frField");
        // QTRY_COMPARE waits, since the frame title may change only after the key has gone through
        // the event loop.
        QTRY_COMPARE(frame->title(), QStringLiteral("Charactor"));
        QVERIFY(turnTo<InputPage>(shell.window));
        // Back on the input page the Help menu has its letter again.
        QCOMPARE(helpMenu->text(), QStringLiteral("&Help"));
    }

    void menuShortcutsWorkFromEveryField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QKeySequence>("keys");
        const QKeySequence exit(Qt::CTRL | Qt::Key_E);
        QTest::newRow("Ctrl+E in the series field") << "NcdbSeries"
                                                    << "mnuExit" << exit;
        QTest::newRow("Ctrl+E in the title") << "NtxtTitle"
                                             << "mnuExit" << exit;
        QTest::newRow("Ctrl+E in the near-mint value") << "NmtValue"
                                                       << "mnuExit" << exit;
        QTest::newRow("Ctrl+N in the comments") << "NtxtComments"
                                                << "mnuNew" << QKeySequence(Qt::CTRL | Qt::Key_N);
        QTest::newRow("F9 in the publisher") << "NcdbPub"
                                             << "mnuMulti" << QKeySequence(Qt::Key_F9);
        QTest::newRow("F11 in a guest") << "NcdbChar2"
                                        << "mnuAuto" << QKeySequence(Qt::Key_F11);
    }
    void menuShortcutsWorkFromEveryField()
    {
        QFETCH(QString, field);
        QFETCH(QString, item);
        QFETCH(QKeySequence, keys);
        Shell shell;
        showInputPage(shell);
        auto* target = shell.window.findChild<QWidget*>(field);
        QVERIFY(target);
        auto* inner = shell.window.findChild<QTabWidget*>("tabSpecial");
        // A field on a hidden inner tab cannot take focus, so the inner tab that holds it is shown
        // first.
        for (int i = 0; i < inner->count(); ++i) {
            if (inner->widget(i)->isAncestorOf(target))
                inner->setCurrentIndex(i);
        }
        target->setFocus(Qt::MouseFocusReason);
        QVERIFY(target->hasFocus());
        // The claiming filter goes on after focus is set, so the shortcut must still fire while
        // the field accepts the override.
        new ClaimsEveryKey(target);
        QSignalSpy triggered(shell.action(item), &QAction::triggered);
        // Ctrl+E asks the exit question; No keeps the window, checked below.
        if (item == "mnuExit")
            shell.prompter.answer(false, false);
        if (item == "mnuNew")
            shell.prompter.files << QString(); // the file dialog, cancelled
        // A form opens modally: note which, and close it.
        QString formShown;
        const bool opensForm = item == "mnuAuto" || item == "mnuMulti";
        // A zero-time timer runs inside the modal loop of the form the shortcut opens, records
        // that form's name and closes it, so keySequence returns.
        if (opensForm)
            QTimer::singleShot(0, &shell.window, [&formShown] {
                if (QWidget* form = QApplication::activeModalWidget()) {
                    formShown = form->objectName();
                    form->close();
                }
            });

        // Sent to whatever widget has the focus, the field or one of its inner widgets, so the
        // keys take the same path as a user's.
        QTest::keySequence(QApplication::focusWidget(), keys);

        QCOMPARE(triggered.count(), 1);
        if (opensForm)
            QCOMPARE(formShown,
                     item == "mnuAuto" ? QStringLiteral("AutoUpdate") : QStringLiteral("frmBlock"));
        if (item == "mnuExit") {
            QCOMPARE(shell.prompter.messages.size(), 1);
            QCOMPARE(shell.prompter.messages.first().text, ExitQuestion);
            QVERIFY(shell.window.isVisible());
        }
        if (item == "mnuNew") {
            QCOMPARE(shell.prompter.messages.size(), 1);
            QCOMPARE(shell.prompter.messages.first().title, QStringLiteral("New Library File"));
        }
    }

    // Enter (either key) on a focused button presses it, on every page; it
    // does not move on past it.
    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("keypad");
        QTest::newRow("Add, Return") << "NbtnAdd" << false;
        QTest::newRow("Add, keypad Enter") << "NbtnAdd" << true;
        QTest::newRow("Clear, Return") << "NbtnClear" << false;
        QTest::newRow("Clear, keypad Enter") << "NbtnClear" << true;
        QTest::newRow("Exit, Return") << "NbtnExit" << false;
        QTest::newRow("Trade, Return") << "NbtnType2" << false;
        QTest::newRow("Misc, keypad Enter") << "NbtnType3" << true;
        QTest::newRow("a button on the wish list page, Return") << "wish" << false;
        QTest::newRow("a button on the wish list page, keypad Enter") << "wish" << true;
    }
    void enterPressesTheFocusedButton()
    {
        QFETCH(QString, button);
        QFETCH(bool, keypad);
        Shell shell;
        showInputPage(shell);
        auto* title = shell.window.findChild<QLineEdit*>("NtxtTitle");
        title->setFocus(Qt::MouseFocusReason);
        // Text typed into the title gives the Clear button something to clear.
        QTest::keyClicks(title, QStringLiteral("Secret Wars"));
        QPushButton* target = nullptr;
        if (button == "wish") {
            QWidget* wish = pageOf<WishPage>(shell.window);
            // A button and a field added to the wish page test Enter on any page's button, and the
            // field gives focus a place to move if Enter moved on.
            target = new QPushButton(QStringLiteral("&Transfer"), wish);
            new QLineEdit(wish);
            QVERIFY(turnTo<WishPage>(shell.window));
        } else {
            target = shell.window.findChild<QPushButton*>(button);
        }
        QVERIFY(target);
        QSignalSpy pressed(target, &QPushButton::clicked);
        if (button == "NbtnExit")
            shell.prompter.answer(false, false);
        // Tab focus is the reason a keyboard user reaches a button; the button must then have
        // focus for the key click to reach it.
        target->setFocus(Qt::TabFocusReason);
        QVERIFY(target->hasFocus());

        QTest::keyClick(target, keypad ? Qt::Key_Enter : Qt::Key_Return,
                        keypad ? Qt::KeypadModifier : Qt::NoModifier);

        // One click for either Enter key, on every row.
        QCOMPARE(pressed.count(), 1);
        if (button == "NbtnAdd")
            QCOMPARE(shell.prompter.allTexts(), QStringList{"Need to fill Series Box"});
        else if (button == "NbtnExit")
            QCOMPARE(shell.prompter.allTexts(), QStringList{ExitQuestion});
        else
            QVERIFY(shell.prompter.messages.isEmpty());
        if (button == "NbtnClear")
            QCOMPARE(title->text(), QString());
        // The Trade and Misc buttons set the shared series type directly.
        if (button == "NbtnType2")
            QCOMPARE(shell.window.session().state.CurrentSeriesType, SeriesType::Trade);
        if (button == "NbtnType3")
            QCOMPARE(shell.window.session().state.CurrentSeriesType, SeriesType::Misc);
        // The focus stays on the pressed button, so Enter did not move on past it.
        if (button == "wish")
            QVERIFY(target->hasFocus());
        QVERIFY(shell.window.isVisible());
    }

    void recentEntryOpensLibraryButKeepsLastLib()
    {
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        // A path with an ampersand checks that the menu text doubles it, so it shows as a literal
        // ampersand and not as a mnemonic.
        const QString b = ShellFolders::makeLibrary(shell.folders.inElsewhere("b & c.iwl"));
        shell.loadWith({a, b}, 1);
        QCOMPARE(shell.action("mnuLib2")->text(),
                 QStringLiteral("&2 ") + QString(b).replace("&", "&&"));

        shell.action("mnuLib2")->trigger();

        QCOMPARE(shell.window.session().library.path(), b);
        QCOMPARE(shell.window.windowTitle(),
                 QStringLiteral("Inkwarden Library  ''b & c.iwl''  In Use."));
        // Picking a recent entry opens that library but leaves LastLib on slot 1, so the next
        // start still opens a.
        QCOMPARE(shell.settings.value("Inkwarden/LastLib").toString(), QStringLiteral("Lib1"));
        QVERIFY(shell.prompter.messages.isEmpty());
    }

    void deleteHidesItsEntry()
    {
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        const QString b = ShellFolders::makeLibrary(shell.folders.inElsewhere("b.iwl"));
        shell.loadWith({a, b}, 1);
        QVERIFY(shell.action("mnuLib2")->isVisible());
        // The delete dialog takes b and the confirmation is answered Yes.
        shell.prompter.files << b;
        shell.prompter.answer(true, false);

        shell.action("mnuDeleteLib")->trigger();

        QVERIFY(!shell.action("mnuLib2")->isVisible());
        // The freed slot goes back to its bare "&2" text and is hidden, while slot 1 and the
        // separator stay.
        QCOMPARE(shell.action("mnuLib2")->text(), QStringLiteral("&2"));
        QVERIFY(shell.action("mnuLib1")->isVisible());
        QVERIFY(shell.action("mnuLine")->isVisible());
    }

    // A library recorded by New or Open shows in the File menu at once.
    void fileMenuFollowsNewAndOpen()
    {
        Shell shell;
        const QString a = ShellFolders::makeLibrary(shell.folders.inProgram("a.iwl"));
        const QString loose = ShellFolders::makeLibrary(shell.folders.inElsewhere("loose.iwl"));
        shell.loadWith({a}, 1);
        QVERIFY(!shell.action("mnuLib2")->isVisible());
        const QString fresh = shell.folders.inElsewhere("fresh.iwl");
        // New takes a path that does not exist yet; the window creates the library there.
        shell.prompter.files << fresh;

        shell.action("mnuNew")->trigger();

        QVERIFY(shell.action("mnuLib2")->isVisible());
        // New and Open each record their library in the next free slot, here 2 and then 3, and
        // show it at once.
        QCOMPARE(shell.action("mnuLib2")->text(), QStringLiteral("&2 ") + fresh);

        shell.prompter.files << loose;
        shell.action("mnuOpen")->trigger();

        QVERIFY(shell.action("mnuLib3")->isVisible());
        QCOMPARE(shell.action("mnuLib3")->text(), QStringLiteral("&3 ") + loose);
        QCOMPARE(shell.window.windowTitle(),
                 QStringLiteral("Inkwarden Library  ''loose.iwl''  In Use."));
    }

    // Without an open library nothing is read from one: not at the start, not
    // when the last library goes, not when the window closes.
    void nothingIsReadFromAClosedLibrary()
    {
        // Any "database not open" warning during this test fails it, which is how a read from a
        // closed library is caught.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("database not open")));
        Shell shell;
        shell.settings.setValue("Inkwarden/LibAmount", "1");
        shell.prompter.files << QString() << QString();
        shell.window.load();
        QVERIFY(!shell.window.session().library.isOpen());

        const QString a = ShellFolders::makeLibrary(shell.folders.inElsewhere("a.iwl"));
        {
            // The scoped handle closes a again before the window opens it, after seeding one
            // publisher.
            LibraryDatabase library;
            QVERIFY(library.open(a));
            runSql(library.database(), "INSERT INTO Pub (Pub, keycount) VALUES ('Marvel', 1)");
        }
        shell.prompter.files << a;
        shell.action("mnuOpen")->trigger();
        QCOMPARE(shell.window.session().library.path(), a);
        auto* publishers = shell.window.findChild<QComboBox*>("NcdbPub");
        QVERIFY(publishers);
        QCOMPARE(publishers->count(), 1);
        // The delete dialog takes a, and the open dialog that follows the deletion is cancelled,
        // leaving no library open.
        shell.prompter.files << a << QString();
        shell.prompter.answer(true, false);
        shell.action("mnuDeleteLib")->trigger();
        QVERIFY(!shell.window.session().library.isOpen());
        QCOMPARE(shell.lastAuto(), QStringLiteral("Not Yet AutoUpdated"));
        // Nothing of the deleted library stays on offer.
        QCOMPARE(publishers->count(), 0);

        const QString b = ShellFolders::makeLibrary(shell.folders.inElsewhere("b.iwl"));
        shell.prompter.files << b;
        shell.action("mnuOpen")->trigger();
        shell.window.show();
        // Closing the window with b open must close it without reading from it.
        QVERIFY(shell.window.close());
        QVERIFY(!shell.window.session().library.isOpen());
    }

    // A page out of sight is read when it is entered, not at each change of
    // library: it then shows the library open now, and nothing of the one
    // before, in its series lists.
    void hiddenPagesShowTheLibraryOpenWhenEntered()
    {
        Shell shell;
        // Makes a library with one Regular series table holding issues, so the wish and field
        // pages each list exactly that series.
        const auto withSeries = [&shell](const char* file, const QString& series) {
            const QString path = ShellFolders::makeLibrary(shell.folders.inElsewhere(file));
            LibraryDatabase library;
            // If the library does not open, no series table is made; the checks below then fail on
            // the series count.
            if (library.open(path)) {
                SharedState state;
                state.CurrentSeriesType = SeriesType::Regular;
                QString name = series;
                CreateSeriesTable(library, state, name, SeriesTableState::WithIssues);
            }
            return path;
        };
        const QString a = withSeries("a.iwl", QStringLiteral("Batman"));
        const QString b = withSeries("b.iwl", QStringLiteral("Superman"));
        shell.loadWith({a}, 1);
        auto* wishSeries = shell.window.findChild<QComboBox*>("WcbxSeries");
        auto* fieldSeries = shell.window.findChild<QListWidget*>("FlbxSeries");
        QVERIFY(wishSeries && fieldSeries);
        QVERIFY(turnTo<WishPage>(shell.window));
        QCOMPARE(wishSeries->itemText(0), QStringLiteral("Batman"));
        QVERIFY(turnTo<FieldListPage>(shell.window));
        QCOMPARE(fieldSeries->count(), 1);
        QVERIFY(fieldSeries->item(0)->text().contains(QLatin1String("Batman")));

        // Moving to the input page before opening b leaves the wish and field pages out of sight
        // during the change.
        QVERIFY(turnTo<InputPage>(shell.window));
        shell.prompter.files << b;
        shell.action("mnuOpen")->trigger();
        QCOMPARE(shell.window.session().library.path(), b);
        // While still hidden, neither list may keep a's series.
        for (int i = 0; i < wishSeries->count(); ++i)
            QVERIFY(wishSeries->itemText(i) != QLatin1String("Batman"));
        QVERIFY(fieldSeries->findItems(QStringLiteral("Batman"), Qt::MatchContains).isEmpty());

        QVERIFY(turnTo<WishPage>(shell.window));
        // On entry each page shows b's single series.
        QCOMPARE(wishSeries->count(), 1);
        QCOMPARE(wishSeries->itemText(0), QStringLiteral("Superman"));
        QVERIFY(turnTo<FieldListPage>(shell.window));
        QCOMPARE(fieldSeries->count(), 1);
        QVERIFY(fieldSeries->item(0)->text().contains(QLatin1String("Superman")));
    }

    void aboutBox()
    {
        Shell shell;
        QString name;
        // The zero-time timer fires inside the about box's modal loop; without it the trigger
        // would not return until the box was closed by hand.
        QTimer::singleShot(0, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                name = box->objectName();
                box->close();
            }
        });
        shell.action("mnuAbout")->trigger();
        // LibraryAbout is the about box's objectName; an empty name means no modal box was up when
        // the timer fired.
        QCOMPARE(name, QStringLiteral("LibraryAbout"));
    }
};

IW_GUI_TEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"

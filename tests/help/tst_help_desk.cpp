/*
 * Tests the help desk inside a full main window: the Contents and Search menu items, F1, the Whats
 * This? context menu and the help box's keyboard handling. HelpShell copies the shipped help file
 * into a temporary program folder and writes settings naming one new library. It then loads and
 * shows the window and records whether the window became active, which each test checks first. The
 * desk makes its help box only when help is first asked for, so tests reach it through desk()
 * after a menu action or key press. Expected titles and counts come from realBook, the same file
 * parsed on its own.
 */
#include "gui_test_main.h"

#include "help/help_book.h"
#include "help/help_box.h"
#include "help/help_desk.h"
#include "help/help_topics.h"
#include "help/whats_this_box.h"
#include "input/series_type_form.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "support/scripted_prompter.h"
#include "support/window_pages.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

using namespace iw;
using namespace iw::test;

namespace
{

// The place of the page the View menu item `viewItem` turns to.
int pageFor(const char* viewItem)
{
    // Finds the page's index by the View menu item's name in the program's page table.
    return entryIndex(programPages(), QString::fromLatin1(viewItem));
}

} // namespace

namespace
{

// The file name the desk looks for in the program folder; tests copy a file, write one or leave it
// out under this name.
const QString HelpName = QStringLiteral("Inkwar~1.HLP");

// The main window over a library of its own, shown and active, with the
// help file that ships in its program folder.
struct HelpShell {
    explicit HelpShell(bool withHelpFile = true)
    {
        // Leaving the file out lets the no-help tests write their own bytes, or nothing.
        if (withHelpFile)
            QFile::copy(QStringLiteral(IW_HELP_FILE), folders.inProgram(HelpName));
        const QString library = ShellFolders::makeLibrary(folders.inProgram("a.iwl"));
        // The settings name one library, the one just made in the program folder, as the last one
        // used.
        writeSettings(settings, {{"LibAmount", "1"}, {"LastLib", "Lib1"}, {"Lib1", library}});
        window.load();
        window.show();
        QApplication::setActiveWindow(&window);
        // Recorded rather than checked here; each test verifies it before going on.
        active = QTest::qWaitForWindowActive(&window);
    }
    ~HelpShell()
    {
        // Any popup still open, such as a context menu, is closed before the window goes away.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    // The box is null until a menu item or F1 first opens it.
    HelpDesk* desk() const { return window.findChild<HelpDesk*>(); }
    HelpBox* box() const { return desk()->helpBox(); }
    bool boxShown() const { return box() && box()->isVisible(); }
    // Triggers the action with that object name directly, without opening its menu.
    void choose(const char* item) const { window.findChild<QAction*>(item)->trigger(); }
    template <typename T> T* in(const char* name) const
    {
        return window.findChild<T*>(QString::fromLatin1(name));
    }
    template <typename T> T* inBox(const char* name) const
    {
        return box()->findChild<T*>(QString::fromLatin1(name));
    }
    // Turns to `page` and puts the focus on `field` of it.
    QWidget* focusOn(int page, const QString& field)
    {
        // An empty field name focuses the tab bar instead, as the info-page row of the F1 test
        // uses.
        window.tabMain()->setCurrentIndex(page);
        QWidget* widget = field.isEmpty()
                              ? window.tabMain()->tabBar()
                              : window.tabMain()->widget(page)->findChild<QWidget*>(field);
        if (widget)
            widget->setFocus();
        return widget;
    }

    // Members are built in declaration order: the folders before the settings that use their file,
    // and the prompter and settings before the window that takes them.
    ShellFolders folders;
    QSettings settings{folders.settingsFile(), QSettings::IniFormat};
    ScriptedPrompter prompter;
    MainWindow window{prompter, settings, folders.program()};
    bool active = false;
};

HelpBook realBook()
{
    return *HelpBook::read(QStringLiteral(IW_HELP_FILE));
}

// Makes `window` the active window, as the window manager does when it is
// shown (the offscreen platform leaves the activation to the test).
bool activate(QWidget* window)
{
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// Right-clicks `field` as the mouse would: the context-menu request.
void rightClick(QWidget* field)
{
    // The same point is given in local form and mapped to global form, as a real mouse event
    // carries both.
    const QPoint at(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
    // sendEvent delivers the request at once, before the next line runs; the menu itself is then
    // awaited with QTRY_VERIFY.
    QApplication::sendEvent(field, &event);
}

} // namespace

class TestHelpDesk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void contentsOpensAtFirstTopic()
    {
        HelpShell shell;
        QVERIFY(shell.active);
        // No help box exists before help is first asked for.
        QVERIFY(!shell.desk()->helpBox());

        shell.choose("mnuContents");

        QVERIFY(shell.boxShown());
        QVERIFY(activate(shell.box()));
        // Contents is tab 0 and Search is tab 1.
        QCOMPARE(shell.inBox<QTabWidget>("tabHelp")->currentIndex(), 0);
        QCOMPARE(shell.box()->currentTopic(), QString(HelpTopic::Welcome));
        auto* contents = shell.inBox<QListWidget>("lstHelpContents");
        QCOMPARE(QApplication::focusWidget(), contents);
        // The list has one row per contents topic in the book; pop-up topics are not among them.
        QCOMPARE(contents->count(), realBook().contents().size());
        QCOMPARE(contents->currentItem()->text(), QStringLiteral("Welcome to Inkwarden"));
        QVERIFY(shell.inBox<QTextBrowser>("txtHelpTopic")
                    ->toPlainText()
                    .startsWith(QStringLiteral("Welcome to Inkwarden")));
    }

    // "Search" opens on an empty field, also after an earlier search.
    void searchOpensWithEmptyField_data()
    {
        QTest::addColumn<QString>("typedBefore");
        QTest::newRow("first time") << QString();
        // A search typed and then closed must not carry its text into the next opening.
        QTest::newRow("after an earlier search") << QStringLiteral("grades");
    }
    void searchOpensWithEmptyField()
    {
        QFETCH(QString, typedBefore);
        HelpShell shell;
        QVERIFY(shell.active);
        if (!typedBefore.isEmpty()) {
            shell.choose("mnuHsearch");
            QTest::keyClicks(shell.inBox<QLineEdit>("txtHelpSearch"), typedBefore);
            shell.box()->close();
        }

        shell.choose("mnuHsearch");

        QVERIFY(shell.boxShown());
        QVERIFY(activate(shell.box()));
        QCOMPARE(shell.inBox<QTabWidget>("tabHelp")->currentIndex(), 1);
        auto* field = shell.inBox<QLineEdit>("txtHelpSearch");
        QCOMPARE(field->text(), QString());
        QCOMPARE(QApplication::focusWidget(), field);
        // Every keyword is listed, none chosen away.
        QCOMPARE(shell.inBox<QListWidget>("lstHelpIndex")->count(), realBook().index().size());
    }

    void keywordSearchOpensTopic_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("topic");
        QTest::newRow("grad") << QStringLiteral("grad") << 0 << QString(HelpTopic::Grades);
        QTest::newRow("wish") << QStringLiteral("wish") << 0 << QString(HelpTopic::WishListPage);
        QTest::newRow("held inside a keyword")
            << QStringLiteral("cbo") << 0 << QString(HelpTopic::PriceUpdate);
        // Keywords can be key names as well as words.
        QTest::newRow("F9") << QStringLiteral("F9") << 0 << QString(HelpTopic::BlockAddForm);
        // "price update" comes first; Down chooses "price update results".
        QTest::newRow("price u") << QStringLiteral("price u") << 0
                                 << QString(HelpTopic::PriceUpdate);
        QTest::newRow("price u, Down")
            << QStringLiteral("price u") << 1 << QString(HelpTopic::PriceReports);
    }
    void keywordSearchOpensTopic()
    {
        QFETCH(QString, typed);
        QFETCH(int, downs);
        QFETCH(QString, topic);
        HelpShell shell;
        QVERIFY(shell.active);
        shell.choose("mnuHsearch");
        auto* field = shell.inBox<QLineEdit>("txtHelpSearch");

        // Keys go to the search field. Down moves the keyword choice without leaving the field,
        // and Return opens the chosen keyword's topic.
        QTest::keyClicks(field, typed);
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Return);

        QCOMPARE(shell.box()->currentTopic(), topic);
        QVERIFY(shell.boxShown()); // Enter opened the topic, it pressed no button
        const QString title = realBook().find(topic)->title;
        QVERIFY(shell.inBox<QTextBrowser>("txtHelpTopic")->toPlainText().startsWith(title));
    }

    void enterInKeywordListOpensTopic()
    {
        HelpShell shell;
        QVERIFY(shell.active);
        shell.choose("mnuHsearch");
        QTest::keyClicks(shell.inBox<QLineEdit>("txtHelpSearch"), QStringLiteral("villain"));
        auto* keywords = shell.inBox<QListWidget>("lstHelpIndex");
        keywords->setFocus();
        QTest::keyClick(keywords, Qt::Key_Down);
        // Return in the keyword list opens the chosen keyword's topic, just as Return in the
        // search field does.
        QTest::keyClick(keywords, Qt::Key_Return);
        QCOMPARE(shell.box()->currentTopic(), QString(HelpTopic::GuestStars));
        QVERIFY(shell.boxShown());
    }

    void contentsFromTheKeyboard()
    {
        HelpShell shell;
        QVERIFY(shell.active);
        shell.choose("mnuContents");
        auto* contents = shell.inBox<QListWidget>("lstHelpContents");

        QTest::keyClick(contents, Qt::Key_Down);
        QTest::keyClick(contents, Qt::Key_Down);
        // The arrows only choose.
        QCOMPARE(shell.box()->currentTopic(), QString(HelpTopic::Welcome));
        QTest::keyClick(contents, Qt::Key_Return);

        // Two Downs from the first row reach the third, so Return opens the contents topic at
        // index 2.
        QCOMPARE(shell.box()->currentTopic(), realBook().contents().at(2)->id);
        QVERIFY(shell.boxShown());
    }

    void enterOnFocusedButtonPressesIt()
    {
        HelpShell shell;
        QVERIFY(shell.active);
        shell.choose("mnuContents");
        // showTopic reports whether the topic was found. Opening a second topic gives Back
        // somewhere to go.
        QVERIFY(shell.box()->showTopic(QString(HelpTopic::Grades)));
        auto* back = shell.inBox<QPushButton>("btnHelpBack");
        QVERIFY(back->isEnabled());

        back->setFocus();
        QTest::keyClick(back, Qt::Key_Return);
        QCOMPARE(shell.box()->currentTopic(), QString(HelpTopic::Welcome));
        // Going back to the first topic leaves no history, so Back is disabled again.
        QVERIFY(!back->isEnabled());

        auto* contents = shell.inBox<QListWidget>("lstHelpContents");
        contents->setCurrentRow(3);
        auto* display = shell.inBox<QPushButton>("btnHelpDisplay");
        display->setFocus();
        // Keypad Enter presses a focused button just as Return does.
        QTest::keyClick(display, Qt::Key_Enter);
        QCOMPARE(shell.box()->currentTopic(), realBook().contents().at(3)->id);

        auto* close = shell.inBox<QPushButton>("btnHelpClose");
        close->setFocus();
        QTest::keyClick(close, Qt::Key_Return);
        QVERIFY(!shell.box()->isVisible());
    }

    void linksOpenTopics()
    {
        HelpShell shell;
        QVERIFY(shell.active);
        shell.choose("mnuContents");
        auto* topic = shell.inBox<QTextBrowser>("txtHelpTopic");
        // Emitting the signal directly acts as a click on a link; the topic: scheme names the
        // target id.
        emit topic->anchorClicked(QUrl(QStringLiteral("topic:grades")));
        QCOMPARE(shell.box()->currentTopic(), QString(HelpTopic::Grades));
        // A link to no topic changes nothing.
        emit topic->anchorClicked(QUrl(QStringLiteral("topic:nowhere")));
        QCOMPARE(shell.box()->currentTopic(), QString(HelpTopic::Grades));
    }

    void everyControlHasAnAccessibleName()
    {
        HelpShell shell;
        QVERIFY(shell.active);
        shell.choose("mnuContents");
        QList<QWidget*> controls;
        for (QWidget* widget : shell.box()->findChildren<QWidget*>()) {
            if (qobject_cast<QPushButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                qobject_cast<QListWidget*>(widget) || qobject_cast<QTextBrowser*>(widget) ||
                qobject_cast<QTabWidget*>(widget))
                controls << widget;
        }
        // Exactly eight controls of these kinds are expected, so adding or removing one changes
        // this count.
        QCOMPARE(controls.size(), 8);
        for (QWidget* control : controls)
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    }

    // A right click on the issue date offers "Whats This?"; choosing it shows
    // the field's topic, closing the menu shows nothing.
    void whatsThisOnIssueDate_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("Whats This? chosen") << true;
        QTest::newRow("menu closed") << false;
    }
    void whatsThisOnIssueDate()
    {
        QFETCH(bool, chosen);
        HelpShell shell;
        QVERIFY(shell.active);
        QWidget* date = shell.focusOn(pageFor("mnuInput"), QStringLiteral("NmxDate"));
        QVERIFY(date);
        // popupMenu gives the named menu the window will show, so the test can watch it open and
        // close.
        QMenu* menu = shell.window.popupMenu(QStringLiteral("PopAll"));

        rightClick(date);

        QTRY_VERIFY(menu->isVisible());
        if (chosen) {
            // Down chooses the first item, Whats This?, and Return runs it.
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            QTest::keyClick(menu, Qt::Key_Escape);
        }
        QTRY_VERIFY(!menu->isVisible());
        // One more event pass lets the chosen action finish its work after the menu closes.
        QCoreApplication::processEvents();

        WhatsThisBox* popup = shell.desk()->whatsThisBox();
        QCOMPARE(popup && popup->isVisible(), chosen);
        // The pop-up opens by itself; the help box is not created along with it.
        QVERIFY(!shell.desk()->helpBox());
        if (!chosen)
            return;
        QCOMPARE(popup->shownTopic(), QString(HelpTopic::IssueDate));
        auto* text = popup->findChild<QTextBrowser*>(QStringLiteral("txtWhatsThis"));
        QVERIFY(text->toPlainText().startsWith(QStringLiteral("Issue Date")));
        QVERIFY(text->toPlainText().contains(QStringLiteral("09/97")));
        QCOMPARE(text->accessibleName(), QStringLiteral("Issue Date"));
        // Escape closes it; the field was forgotten, so the menu item alone
        // shows nothing more.
        QTest::keyClick(popup, Qt::Key_Escape);
        QTRY_VERIFY(!popup->isVisible());
        // Choosing the menu item again finds no remembered field, so nothing is shown.
        shell.choose("mnuWThis");
        QVERIFY(!popup->isVisible());
    }

    // F1 opens the topic of the page in front, wherever the focus is on it.
    void f1OpensThePageTopic_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("topic");
        QTest::newRow("input page, issue number")
            << pageFor("mnuInput") << QStringLiteral("NtxtIssue") << QString(HelpTopic::InputPage);
        QTest::newRow("input page, issue date")
            << pageFor("mnuInput") << QStringLiteral("NmxDate") << QString(HelpTopic::InputPage);
        QTest::newRow("edit page, series list")
            << pageFor("mnuUpdate") << QStringLiteral("UlbxSeries") << QString(HelpTopic::EditPage);
        QTest::newRow("reports page, report list")
            << pageFor("mnuReports") << QStringLiteral("RcdbReport")
            << QString(HelpTopic::ReportsPage);
        QTest::newRow("tab bar on the info page")
            << pageFor("mnuComic") << QString() << QString(HelpTopic::InfoPage);
    }
    void f1OpensThePageTopic()
    {
        QFETCH(int, page);
        QFETCH(QString, field);
        QFETCH(QString, topic);
        HelpShell shell;
        QVERIFY(shell.active);
        QWidget* focus = shell.focusOn(page, field);
        QVERIFY(focus);
        // QTRY_COMPARE is used because the focus change arrives through events after the tab
        // switch.
        QTRY_COMPARE(QApplication::focusWidget(), focus);

        QTest::keyClick(focus, Qt::Key_F1);

        QVERIFY(shell.boxShown());
        QCOMPARE(shell.box()->currentTopic(), topic);
        // The contents row of the opened topic becomes current along with it.
        QCOMPARE(shell.inBox<QListWidget>("lstHelpContents")->currentItem()->text(),
                 realBook().find(topic)->title);
    }

    // F1 in a form that holds the program opens the form's topic in front of it.
    void f1InAModalForm()
    {
        HelpShell shell;
        QVERIFY(shell.active);
        SeriesTypeForm form(shell.window.session().state, &shell.window);
        QString topic;
        bool inFront = false;
        // exec blocks in its own event loop, so the checks run from a zero-delay timer queued
        // before it, which fires inside that loop.
        QTimer::singleShot(0, &form, [&] {
            QVERIFY(QTest::qWaitForWindowActive(&form));
            QTest::keyClick(form.focusWidget() ? form.focusWidget() : &form, Qt::Key_F1);
            if (HelpBox* box = shell.desk()->helpBox()) {
                topic = box->currentTopic();
                // In front means the box is visible and is itself the active modal widget, above
                // the form.
                inFront = box->isVisible() && QApplication::activeModalWidget() == box;
                box->close();
            }
            // Closing the form ends exec, so the comparisons after it can run.
            form.close();
        });
        form.exec();
        QCOMPARE(topic, QString(HelpTopic::SeriesTypeForm));
        QVERIFY(inFront);
    }

    // Without a help file, or with a file that is none, nothing is shown and
    // nothing is said.
    void noHelpFileShowsNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("present");
        QTest::newRow("missing") << QByteArray() << false;
        // The explicit size keeps the bytes after the embedded zero byte, which a plain C-string
        // constructor would stop at.
        QTest::newRow("not a help file") << QByteArray("MZ\x90\0garbage", 11) << true;
    }
    void noHelpFileShowsNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, present);
        // No help file is copied; the row with present set writes its own bytes under the help
        // file's name.
        HelpShell shell(false);
        QVERIFY(shell.active);
        if (present) {
            QFile file(shell.folders.inProgram(HelpName));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // The messages are counted first, so any message the help actions produce shows up as a
        // difference.
        const auto said = shell.prompter.messages.size();

        shell.choose("mnuContents");
        shell.choose("mnuHsearch");
        QWidget* issue = shell.focusOn(pageFor("mnuInput"), QStringLiteral("NtxtIssue"));
        QTest::keyClick(issue, Qt::Key_F1);
        QWidget* date = shell.focusOn(pageFor("mnuInput"), QStringLiteral("NmxDate"));
        QMenu* menu = shell.window.popupMenu(QStringLiteral("PopAll"));
        rightClick(date);
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY(!menu->isVisible());
        QCoreApplication::processEvents();

        // Neither window was created, by the menu items, F1 or Whats This?.
        QVERIFY(!shell.desk()->helpBox());
        QVERIFY(!shell.desk()->whatsThisBox());
        QCOMPARE(shell.prompter.messages.size(), said);
        QVERIFY(shell.prompter.unexpected.isEmpty());
    }
};

IW_GUI_TEST_MAIN(TestHelpDesk)
#include "tst_help_desk.moc"

/*
 * Drives the issue input page through a real widget tree, with keys and mouse clicks, over a fresh
 * library from the collection fixture, and checks both the widgets and the rows written to the
 * database. The Page helper builds the page after an optional seed function has filled the
 * library, then shows it, makes it the active window and enters it, so every helper that types
 * sends keys to whichever widget holds the focus. Each test slot builds its own Page, acts on it,
 * and reads back state through the session, the scripted prompter's recorded messages and SQL
 * queries on the library. Data-driven slots pair a `_data` function with a slot of the same name,
 * as QtTest requires.
 */
#include "collection_fixture.h"
#include "data/covers.h"
#include "immutable.h"
#include "input/input_page.h"
#include "test_pictures.h"
#include "widgets/cover_image.h"

#include "shown_widget.h"
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <QtTest>

#include <memory>

using namespace iw;
using iw::test::Library;
using iw::test::ScriptedPrompter;

namespace
{

// Text the prompter is expected to show when an add does not go through, either after the user
// answers No to the additional-copy question or when the insert itself is refused.
const QString FailureText =
    QStringLiteral("Unable to enter issue or canceled. Addition was unsuccessful.");

// The input page alone over a fresh library, shown and active, driven with
// keys and clicks as a user drives it.
struct Page : Library {
    // Owned by the fixture and created only after any seeding, so the page's name lists are first
    // read from an already filled library.
    std::unique_ptr<InputPage> page;

    // The seed runs first, with the fixture's library and session already usable, so seeded series
    // and names exist when the page is built. Without a seed the page opens over an empty library.
    explicit Page(const std::function<void(Page&)>& seed = {})
    {
        if (seed)
            seed(*this);
        // The sequence is fill the lists, show, activate, then enter the page. The keyboard
        // helpers send keys to QApplication::focusWidget, which only has a value once a shown
        // widget is the active window. The tests then expect entering the page to leave the focus
        // on the series field.
        page = std::make_unique<InputPage>(session);
        page->fillNameLists();
        page->show();
        // Without an active window no widget would hold the focus, and type, key and enter would
        // send their events to a null widget.
        QApplication::setActiveWindow(page.get());
        page->enterPage();
    }

    // Looks up a control of the page by object name through test::control. The template argument
    // picks the widget type returned, with QWidget as the default.
    template <class W = QWidget> W* find(const QString& name) const
    {
        return test::control<W>(page.get(), name);
    }
    QComboBox* combo(const QString& name) const { return find<QComboBox>(name); }
    QLineEdit* line(const QString& name) const { return find<QLineEdit>(name); }
    QListWidget* list(const QString& name) const { return find<QListWidget>(name); }
    // The option buttons are named NrbChar1 to NrbChar10. The tests pair slot n with option n for
    // Hero and option n+5 for Villain; for example, guest slot 3 uses options 3 and 8.
    QRadioButton* option(int k) const
    {
        return find<QRadioButton>(QStringLiteral("NrbChar%1").arg(k));
    }
    QTabWidget* inner() const { return find<QTabWidget>(QStringLiteral("tabSpecial")); }

    // Returns "(none)" instead of crashing when nothing has the focus, so a failed QCOMPARE prints
    // a readable value.
    static QString focusName()
    {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QStringLiteral("(none)");
    }
    // These helpers always target the current focus widget, just as real keystrokes would. A test
    // therefore has to bring the focus to a field, through focusOn or a preceding Enter or Tab,
    // before it types.
    static void type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    static void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), k, mods);
    }
    static void enter() { key(Qt::Key_Return); }
    // Makes fields on the inner tab pages reachable: a widget on a hidden tab cannot take the
    // focus, so the tab that contains the field is made current first.
    void focusOn(const QString& name) const
    {
        QWidget* field = find(name);
        // As a click would: a field on a hidden inner page is reached by its tab first.
        for (int i = 0; i < inner()->count(); ++i) {
            if (inner()->widget(i)->isAncestorOf(field))
                inner()->setCurrentIndex(i);
        }
        // The reason passed is the one a mouse click produces, so the page sees the same focus
        // change a user's click would cause.
        field->setFocus(Qt::MouseFocusReason);
    }
    // Focus on a field, then type into it.
    void typeInto(const QString& name, const QString& text) const
    {
        focusOn(name);
        type(text);
    }
    void click(const QString& name) const { QTest::mouseClick(find(name), Qt::LeftButton); }
    void clickType(int index) const { click(QStringLiteral("NbtnType%1").arg(index)); }
    void add() const { click(QStringLiteral("NbtnAdd")); }

    // Collects item texts in display order, so a comparison checks both the content and the
    // sorting of a list or combo box.
    static QStringList items(const QListWidget* list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    static QStringList items(const QComboBox* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    // Clicks the named row of the series list. With doubleClick set, a double-click follows the
    // single click, the same event sequence a real double-click delivers. A missing name stops the
    // whole test run through qFatal instead of clicking at a wrong spot.
    void selectSeries(const QString& name, bool doubleClick = false) const
    {
        QListWidget* series = list(QStringLiteral("NlbxSeries"));
        const auto found = series->findItems(name, Qt::MatchExactly);
        if (found.isEmpty())
            qFatal("series %s not listed", qPrintable(name));
        // The click goes to the list's viewport at the centre of the item's rectangle, because the
        // viewport is the widget that receives mouse events for the items.
        const QPoint at = series->visualItemRect(found.first()).center();
        QTest::mouseClick(series->viewport(), Qt::LeftButton, {}, at);
        if (doubleClick)
            QTest::mouseDClick(series->viewport(), Qt::LeftButton, {}, at);
    }
};

// Seeds: regular series with issues, an empty regular series, an annual.
void seedCollection(Page& p)
{
    // keyOf returns the key of the named row in a lookup table, and the issues seeded below refer
    // to those keys.
    const qlonglong marvel = p.keyOf(QStringLiteral("Pub"), QStringLiteral("Marvel"));
    const qlonglong dc = p.keyOf(QStringLiteral("Pub"), QStringLiteral("DC"));
    p.seedIssue(1, QStringLiteral("Batman"),
                {{"SeriesNo", "1"},
                 {"PubID", dc},
                 {"Issue", 1},
                 {"Print", ""},
                 {"CondID", 1},
                 {"Copies", "1"}});
    // This series gets two rows, and the first one stored uses series number 2.
    // seriesCompletesWhileTyping depends on that order, expecting series number "2" to be taken
    // from this series. Its issue list still groups the rows as "Series #1", "3", "Series #2",
    // "7A".
    p.seedIssue(1, QStringLiteral("Beast"),
                {{"SeriesNo", "2"},
                 {"PubID", marvel},
                 {"Issue", 7},
                 {"Print", "A"},
                 {"CondID", 1},
                 {"Copies", "2"}});
    p.seedIssue(1, QStringLiteral("Beast"),
                {{"SeriesNo", "1"},
                 {"PubID", marvel},
                 {"Issue", 3},
                 {"Print", ""},
                 {"CondID", 1},
                 {"Copies", "1"}});
    // The series table is created empty for the current series type held in the session state, so
    // the type is set to Regular just before. The tests then expect this series in the regular
    // list with no issues.
    p.session.state.CurrentSeriesType = SeriesType::Regular;
    QString thor = QStringLiteral("Thor");
    CreateSeriesTable(p.session.library, p.session.state, thor, SeriesTableState::Empty);
    // This series is seeded under type 2, which the tests treat as an annual: it appears in the
    // annual list and in the series field's completions, but not in the regular list.
    p.seedIssue(2, QStringLiteral("Hulk"),
                {{"SeriesNo", "1"},
                 {"PubID", marvel},
                 {"Issue", 1},
                 {"Print", ""},
                 {"CondID", 1},
                 {"Copies", "1"}});
    // The type is reset after all seeding so the page opens on regular series, which
    // opensOnTheRegularSeriesType checks.
    p.session.state.CurrentSeriesType = SeriesType::Regular;
}

} // namespace

// Each private slot is a separate QtTest case, and each one builds its own Page, so no test sees
// another's rows or widget state.
class TestInputPage : public QObject
{
    Q_OBJECT
private slots:
    // Checks the state the page opens in over the seeded library: regular type, focus on the
    // series field, the category combos hidden and the default field texts. It also checks that
    // the series list and the series field are filled from different sets.
    void opensOnTheRegularSeriesType()
    {
        Page p(seedCollection);
        QCOMPARE(p.session.state.CurrentSeriesType, SeriesType::Regular);
        QCOMPARE(p.find<QGroupBox>("frCollection")->title(),
                 QStringLiteral("Series Issue Collection"));
        QCOMPARE(p.find<QGroupBox>("frIssue")->title(), QStringLiteral("Series Issue Comic Input"));
        QCOMPARE(Page::focusName(), QStringLiteral("NcdbSeries"));
        QVERIFY(!p.combo("NcdbCatagory")->isVisible());
        QVERIFY(!p.combo("NcdlCatagory")->isVisible());
        QCOMPARE(p.line("NtxtSeriesNo")->text(), QStringLiteral("1"));
        QCOMPARE(p.line("NtxtSale")->text(), QStringLiteral("0"));
        QCOMPARE(p.line("NtxtAutographNo")->text(), QStringLiteral("0"));
        QCOMPARE(p.line("NtxtCopies")->text(), QString());
        QCOMPARE(p.combo("NcdbCondition")->currentText(), QStringLiteral("Near Mint"));
        QCOMPARE(int(p.session.state.CurrentCondID), 1);
        QCOMPARE(p.inner()->currentIndex(), 0);
        // Only the regular series appear in the list, including the empty one, while the series
        // field below also offers the annual.
        QCOMPARE(Page::items(p.list("NlbxSeries")), QStringList({"Batman", "Beast", "Thor"}));
        // The series field completes to series of every type.
        QCOMPARE(Page::items(p.combo("NcdbSeries")),
                 QStringList({"Batman", "Beast", "Hulk", "Thor"}));
        // Publisher names are listed from the lookup table in name order.
        QCOMPARE(Page::items(p.combo("NcdbPub")), QStringList({"DC", "Marvel"}));
        // It fits the main window's page area (623 x 345 pixels at 96 dpi).
        const QSize needed = p.page->minimumSizeHint();
        QVERIFY2(needed.width() <= 623 && needed.height() <= 345,
                 qPrintable(QStringLiteral("%1 x %2").arg(needed.width()).arg(needed.height())));
    }

    // Expected caption and tooltip for each control. An empty caption means the widget's text is
    // not checked, or is checked as empty for buttons such as the radio options.
    void captionsAndHelpTexts_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("help");
        QTest::newRow("type 0") << "NbtnType0"
                                << "&Series Issue"
                                << "Regular Series Issue";
        QTest::newRow("type 1") << "NbtnType1"
                                << "A&nnual"
                                << "Annual Issues";
        QTest::newRow("type 2") << "NbtnType2"
                                << "&Trade"
                                << "Trade Paperbacks";
        QTest::newRow("type 3") << "NbtnType3"
                                << "&Misc"
                                << "All Miscellaneous Catagories";
        QTest::newRow("add") << "NbtnAdd"
                             << "&Add"
                             << "Add New Series to collection";
        QTest::newRow("clear") << "NbtnClear"
                               << "&Clear"
                               << "Clear the Form";
        // The Exit button is expected to share the Clear button's tooltip text.
        QTest::newRow("exit") << "NbtnExit"
                              << "&Exit"
                              << "Clear the Form";
        QTest::newRow("series") << "NlblSeries"
                                << "Series"
                                << "";
        QTest::newRow("series no") << "NlblSeriesNo"
                                   << "Series No."
                                   << "";
        QTest::newRow("publisher") << "NlblPub"
                                   << "Publisher"
                                   << "";
        QTest::newRow("issue") << "NlblIssue"
                               << "Issue#"
                               << "";
        QTest::newRow("title") << "NlblTitle"
                               << "Title"
                               << "";
        QTest::newRow("category") << "NlblCatagory"
                                  << "Catagory"
                                  << "The Catagory that the comic most fits into";
        QTest::newRow("series field") << "NcdbSeries"
                                      << ""
                                      << "The name of the Series";
        QTest::newRow("series no field") << "NtxtSeriesNo"
                                         << ""
                                         << "Series Number the default is 1";
        QTest::newRow("issue field") << "NtxtIssue"
                                     << ""
                                     << "Issue number of the comicbook.";
        QTest::newRow("print field") << "NtxtIssueNo"
                                     << ""
                                     << "Issue Print letter.  A,B,C ect.";
        QTest::newRow("title field") << "NtxtTitle"
                                     << ""
                                     << "Title of Issue";
        QTest::newRow("hero") << "NrbChar3"
                              << ""
                              << "Specify if charactor is a Hero";
        QTest::newRow("villain") << "NrbChar8"
                                 << ""
                                 << "Specify if charactor is a Villain";
    }
    // The caption is compared only for buttons, which includes the radio options, and for labels.
    // Combo boxes and line edits with an empty caption skip that comparison, and only their
    // tooltip is checked.
    void captionsAndHelpTexts()
    {
        QFETCH(QString, control);
        QFETCH(QString, caption);
        QFETCH(QString, help);
        Page p;
        QWidget* w = p.find(control);
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            QCOMPARE(button->text(), caption);
        else if (auto* label = qobject_cast<QLabel*>(w))
            QCOMPARE(label->text(), caption);
        QCOMPARE(w->toolTip(), help);
    }

    // Types sixty characters into each field and expects the field to keep exactly its limit. For
    // example, the print field keeps only 2 of the 60 sevens. It also checks the grade order in
    // the condition picker and the captions of the three inner tabs.
    void maximumLengths()
    {
        Page p;
        const QList<std::pair<QString, int>> limits = {
            {"NtxtSeriesNo", 2},    {"NtxtIssueNo", 2}, {"NtxtTitle", 50},
            {"NtxtComments", 50},   {"NmtValue", 13},   {"NmbxPrice", 13},
            {"NmbxComicValue", 13}, {"NmbxSale", 13},   {"NmbxAutograph", 13}};
        for (const auto& [name, limit] : limits) {
            // typeInto first turns to the inner tab that holds the field, so fields on the price
            // tab are reached even though they start hidden.
            p.typeInto(name, QString(60, QLatin1Char('7')));
            QCOMPARE(p.line(name)->text().size(), limit);
        }
        QCOMPARE(
            Page::items(p.combo("NcdbCondition")),
            QStringList({"Mint", "Near Mint", "Very Fine", "Very Good", "Good", "Fine", "Poor"}));
        QCOMPARE(p.inner()->tabText(0), QStringLiteral("Price Information"));
        QCOMPARE(p.inner()->tabText(1), QStringLiteral("Pencil/Inker/Writer"));
        QCOMPARE(p.inner()->tabText(2), QStringLiteral("Guest Stars,Villains"));
    }

    // One row per type button: the titles of the two group boxes, which fields are visible, and
    // what is left in the title and series fields. It also gives the series list expected after
    // switching.
    void typeButtons_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("titleShown");
        QTest::addColumn<bool>("issueShown");
        QTest::addColumn<bool>("categoryShown");
        QTest::addColumn<QString>("titleAfter");
        QTest::addColumn<QString>("seriesAfter");
        QTest::addColumn<QStringList>("seriesList");
        // The regular button empties the series and title fields as well. The annual button hides
        // and empties the title but keeps the series text. The trade and misc buttons keep both.
        QTest::newRow("series issue empties the page")
            << 0 << "Series Issue Collection"
            << "Series Issue Comic Input" << true << true << false << ""
            << "" << QStringList({"Batman", "Beast", "Thor"});
        QTest::newRow("annual hides and empties the title")
            << 1 << "Annual Collection"
            << "Annual Comic Input" << false << true << false << ""
            << "Spider-Man" << QStringList({"Hulk"});
        QTest::newRow("trade hides the issue number")
            << 2 << "Trade Collection"
            << "Trade Comic Input" << true << false << false << "Secret Wars"
            << "Spider-Man" << QStringList();
        QTest::newRow("misc shows the categories")
            << 3 << "Misc. Issues"
            << "Misc Comic Input" << true << true << true << "Secret Wars"
            << "Spider-Man" << QStringList();
    }
    // Dirties the page first by typing into several fields and selecting a series so the issue
    // list fills, then checks that every type button empties the issue list and applies its own
    // visibility rules.
    void typeButtons()
    {
        QFETCH(int, index);
        QFETCH(QString, collection);
        QFETCH(QString, input);
        QFETCH(bool, titleShown);
        QFETCH(bool, issueShown);
        QFETCH(bool, categoryShown);
        QFETCH(QString, titleAfter);
        QFETCH(QString, seriesAfter);
        QFETCH(QStringList, seriesList);
        Page p(seedCollection);
        p.typeInto("NcdbSeries", QStringLiteral("Spider-Man"));
        p.typeInto("NtxtTitle", QStringLiteral("Secret Wars"));
        p.typeInto("NtxtIssue", QStringLiteral("8"));
        // Selecting a series empties the series fields, so the series text is typed again
        // afterwards. That lets the test see which buttons keep it.
        p.selectSeries(QStringLiteral("Beast"));
        QVERIFY(p.list("NlbxIssue")->count() > 0);
        p.typeInto("NcdbSeries", QStringLiteral("Spider-Man"));

        p.clickType(index);
        QCOMPARE(p.session.state.CurrentSeriesType, AllSeriesTypes[index]);
        QCOMPARE(p.find<QGroupBox>("frCollection")->title(), collection);
        QCOMPARE(p.find<QGroupBox>("frIssue")->title(), input);
        QCOMPARE(p.line("NtxtTitle")->isVisible(), titleShown);
        QCOMPARE(p.find("NlblTitle")->isVisible(), titleShown);
        QCOMPARE(p.line("NtxtIssue")->isVisible(), issueShown);
        QCOMPARE(p.line("NtxtIssueNo")->isVisible(), issueShown);
        QCOMPARE(p.find("NlblIssue")->isVisible(), issueShown);
        QCOMPARE(p.combo("NcdbCatagory")->isVisible(), categoryShown);
        QCOMPARE(p.find("NlblCatagory")->isVisible(), categoryShown);
        QCOMPARE(p.combo("NcdlCatagory")->isVisible(), categoryShown);
        QVERIFY(p.line("NtxtSeriesNo")->isVisible());
        QCOMPARE(p.line("NtxtTitle")->text(), titleAfter);
        QCOMPARE(p.combo("NcdbSeries")->currentText(), seriesAfter);
        QCOMPARE(p.list("NlbxIssue")->count(), 0);
        QCOMPARE(Page::items(p.list("NlbxSeries")), seriesList);
        // For the regular type the series field also completes annuals, so it equals the list only
        // for the other types.
        if (index > 0)
            QCOMPARE(Page::items(p.combo("NcdbSeries")), seriesList);
    }

    // Batman, Beast, Bex in the series field: the list of series and of
    // issues follows the completion, the publisher is emptied, and leaving
    // the field takes publisher and series number from the series.
    void seriesCompletesWhileTyping()
    {
        // Typing completes inline: the completed text appears, the cursor stays after the typed
        // letters, and the series list and issue list follow the match. The publisher typed
        // beforehand is emptied on the first keystroke.
        Page p(seedCollection);
        p.typeInto("NcdbPub", QStringLiteral("DC"));
        p.focusOn(QStringLiteral("NcdbSeries"));
        Page::type(QStringLiteral("B"));
        QComboBox* series = p.combo("NcdbSeries");
        // The cursor position 1 shows that only the typed "B" counts as entered; the rest of the
        // completed name sits after the cursor.
        QCOMPARE(series->currentText(), QStringLiteral("Batman"));
        QCOMPARE(series->lineEdit()->cursorPosition(), 1);
        QCOMPARE(p.list("NlbxSeries")->currentItem()->text(), QStringLiteral("Batman"));
        QCOMPARE(Page::items(p.list("NlbxIssue")), QStringList({"Series #1", "1"}));
        QCOMPARE(p.combo("NcdbPub")->currentText(), QString());
        Page::type(QStringLiteral("e"));
        QCOMPARE(series->currentText(), QStringLiteral("Beast"));
        QCOMPARE(series->lineEdit()->cursorPosition(), 2);
        QCOMPARE(Page::items(p.list("NlbxIssue")),
                 QStringList({"Series #1", "3", "Series #2", "7A"}));
        Page::type(QStringLiteral("x"));
        QCOMPARE(series->currentText(), QStringLiteral("Bex"));
        QCOMPARE(series->lineEdit()->cursorPosition(), 3);
        QCOMPARE(p.combo("NcdbPub")->currentText(), QString());
        // Nothing completes: the lists stay with the last series found.
        QCOMPARE(p.list("NlbxSeries")->currentItem()->text(), QStringLiteral("Beast"));

        // Backspace removes the "x", and the two remaining letters complete again to the last
        // matching series.
        Page::key(Qt::Key_Backspace);
        QCOMPARE(series->currentText(), QStringLiteral("Beast"));
        Page::enter();
        // The first row of Beast was stored with series number 2.
        QCOMPARE(series->currentText(), QStringLiteral("Beast"));
        QCOMPARE(p.combo("NcdbPub")->currentText(), QStringLiteral("Marvel"));
        QCOMPARE(p.line("NtxtSeriesNo")->text(), QStringLiteral("2"));
        QCOMPARE(Page::focusName(), QStringLiteral("NtxtIssue"));
        // A series reached by typing leaves the type-ahead flag cleared, while takingASeriesOver
        // expects it set after Enter in the list.
        QVERIFY(!p.session.state.TypeAheadArmed);
    }

    // The expected focus chain per type. Fields hidden for a type are absent from its chain: the
    // trade row has no issue or print fields, the annual row has no title, and only misc has the
    // category. All four rows share the price-tab and the later chains.
    void enterMovesThroughTheFieldsInTabOrder_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("order");
        const QStringList prices = {"NmxDate",       "NtxtCopies",      "NmbxPrice",
                                    "NcdbCondition", "NmtValue",        "NmbxComicValue",
                                    "NcdbLoc",       "NtxtComments",    "NtxtSale",
                                    "NmbxSale",      "NtxtAutographNo", "NmbxAutograph"};
        const QStringList rest = {"NcdbCreators0", "NcdbCreators1", "NcdbCreators2",
                                  "NcdbChar1",     "NcdbChar2",     "NcdbChar3",
                                  "NcdbChar4",     "NcdbChar5",     "NbtnAdd"};
        QTest::newRow("series issue") << 0
                                      << QStringList({"NcdbSeries", "NtxtSeriesNo", "NcdbPub",
                                                      "NtxtIssue", "NtxtIssueNo", "NtxtTitle"}) +
                                             prices + rest;
        QTest::newRow("annual") << 1
                                << QStringList({"NcdbSeries", "NtxtSeriesNo", "NcdbPub",
                                                "NtxtIssue", "NtxtIssueNo"}) +
                                       prices + rest;
        QTest::newRow("trade") << 2
                               << QStringList(
                                      {"NcdbSeries", "NtxtSeriesNo", "NcdbPub", "NtxtTitle"}) +
                                      prices + rest;
        QTest::newRow("misc") << 3
                              << QStringList({"NcdbSeries", "NtxtSeriesNo", "NcdbPub", "NtxtIssue",
                                              "NtxtIssueNo", "NtxtTitle", "NcdbCatagory"}) +
                                     prices + rest;
    }
    // Walks the chain with Enter only, checking each focused field's name and the inner tab shown.
    // Enter is not pressed on the last entry, the Add button, so nothing is added.
    void enterMovesThroughTheFieldsInTabOrder()
    {
        QFETCH(int, index);
        QFETCH(QStringList, order);
        Page p;
        p.clickType(index);
        // Focus is put on the series field explicitly, because clicking a type button moves the
        // focus to that button.
        p.focusOn(QStringLiteral("NcdbSeries"));
        for (const QString& expected : order) {
            QCOMPARE(Page::focusName(), expected);
            // The inner pages turn as the focus reaches them.
            if (expected == QLatin1String("NmxDate"))
                QCOMPARE(p.inner()->currentIndex(), 0);
            if (expected == QLatin1String("NcdbCreators0"))
                QCOMPARE(p.inner()->currentIndex(), 1);
            if (expected == QLatin1String("NcdbChar1"))
                QCOMPARE(p.inner()->currentIndex(), 2);
            // Enter on the button presses it (the main window's rule): stop there.
            if (expected != order.last())
                Page::enter();
        }
        // Enter on an empty field must neither raise a message nor write anything. No publisher
        // row proves that no add ran.
        QVERIFY(p.prompter.messages.isEmpty());
        QCOMPARE(p.rows(QStringLiteral("Pub")), 0); // Enter in the fields adds nothing
        // Shift+Tab goes back across the inner pages too.
        p.focusOn(QStringLiteral("NcdbChar1"));
        // Backtab is sent with Shift held, the way the keyboard delivers Shift+Tab. The focus has
        // to cross back to the previous inner tab, which then becomes current.
        Page::key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(Page::focusName(), QStringLiteral("NcdbCreators2"));
        QCOMPARE(p.inner()->currentIndex(), 1);
        Page::key(Qt::Key_Tab);
        QCOMPARE(Page::focusName(), QStringLiteral("NcdbChar1"));
        QCOMPARE(p.inner()->currentIndex(), 2);
    }

    // Clicking a tab focuses that tab's first field.
    void choosingAnInnerPageFocusesItsFirstField()
    {
        Page p;
        QTabBar* bar = p.inner()->tabBar();
        const QStringList first = {"NmxDate", "NcdbCreators0", "NcdbChar1"};
        // The visiting order 1, 2, 0 makes every click change the current tab. The page starts on
        // tab 0, so clicking it first would not change anything.
        for (int i : {1, 2, 0}) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            QCOMPARE(p.inner()->currentIndex(), i);
            QCOMPARE(Page::focusName(), first.at(i));
        }
    }

    // The first issue of a series that does not exist yet, typed as a
    // collector types it.
    void firstIssueOfANewSeries()
    {
        // A complete entry from the keyboard, starting from the focus that entering the page gives
        // the series field. Each Enter moves to the next field in tab order, and an Enter on an
        // empty field accepts its default.
        Page p;
        Page::type(QStringLiteral("Dr. Strange"));
        Page::enter();
        Page::enter(); // series number 1
        Page::type(QStringLiteral("Marvel"));
        Page::enter();
        Page::type(QStringLiteral("5"));
        Page::enter();
        // The print letter is typed in lower case, and the test expects it shown as "B".
        Page::type(QStringLiteral("b"));
        Page::enter();
        Page::type(QStringLiteral("The Eye"));
        Page::enter();
        // The date field turns "997" into "09/97" on screen, and it is stored as "0997".
        Page::type(QStringLiteral("997"));
        Page::enter();
        Page::enter(); // copies
        Page::type(QStringLiteral("12.5"));
        Page::enter();
        // Down moves the condition picker one grade, so the stored CondID is 2.
        Page::key(Qt::Key_Down); // Near Mint to Very Fine
        Page::enter();
        Page::type(QStringLiteral("20"));
        Page::enter();
        QCOMPARE(Page::focusName(), QStringLiteral("NmbxComicValue"));
        // A near-mint value of 20 at Very Fine gives 14, the same 0.7 ratio seen elsewhere (20 to
        // $14.00). It is shown unformatted while the focus is on the field.
        QCOMPARE(p.line("NmbxComicValue")->text(), QStringLiteral("14"));
        Page::enter();
        Page::type(QStringLiteral("Box 3"));
        QCOMPARE(p.line("NmbxPrice")->text(), QStringLiteral("$12.50"));
        QCOMPARE(p.line("NmxDate")->text(), QStringLiteral("09/97"));
        QCOMPARE(p.line("NtxtIssueNo")->text(), QStringLiteral("B"));
        p.add();

        QVERIFY(p.prompter.messages.isEmpty());
        // Periods in the series name become '*' in the table name, and the name is prefixed as the
        // other seeded tables are.
        QVERIFY(p.session.library.hasTable(QStringLiteral("10Dr* Strange")));
        QSqlQuery row = p.query(QStringLiteral(
            "SELECT SeriesNo, Issue, Print, Title, Date, Copies, Cost, NMValue, Value, CondID, "
            "Sale, Autograph, GuestID FROM \"10Dr* Strange\""));
        QVERIFY(row.next());
        // The empty copies field is stored as "1", and the money fields are stored in formatted
        // form. The date is stored as four digits and Sale and Autograph keep their "0" defaults.
        const QStringList expected = {"1",      "5",      "B",      "The Eye", "0997", "1",
                                      "$12.50", "$20.00", "$14.00", "2",       "0",    "0"};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(row.value(i).toString(), expected.at(i));
        // No guest slot was touched, so the issue row has no guest set at all.
        QVERIFY(row.value(12).isNull());
        QCOMPARE(p.useCount(QStringLiteral("Location"), QStringLiteral("Box 3")), 1);

        // The lists show the new series and its issue; the page is empty again.
        QCOMPARE(Page::items(p.list("NlbxSeries")), QStringList{"Dr. Strange"});
        QCOMPARE(p.list("NlbxSeries")->currentItem()->text(), QStringLiteral("Dr. Strange"));
        QCOMPARE(Page::items(p.list("NlbxIssue")), QStringList({"Series #1", "5B"}));
        QCOMPARE(Page::items(p.combo("NcdbSeries")), QStringList{"Dr. Strange"});
        QCOMPARE(Page::items(p.combo("NcdbPub")), QStringList{"Marvel"});
        QCOMPARE(Page::items(p.combo("NcdbLoc")), QStringList{"Box 3"});
        QCOMPARE(p.combo("NcdbSeries")->currentText(), QString());
        QCOMPARE(p.combo("NcdbPub")->currentText(), QString());
        QCOMPARE(p.line("NtxtSeriesNo")->text(), QStringLiteral("1"));
        QCOMPARE(p.line("NtxtIssue")->text(), QString());
        QCOMPARE(p.line("NmbxPrice")->text(), QString());
        QCOMPARE(p.combo("NcdbCondition")->currentText(), QStringLiteral("Near Mint"));
        QCOMPARE(Page::focusName(), QStringLiteral("NcdbSeries"));
        QCOMPARE(p.inner()->currentIndex(), 0);

        // The next issue of the same series completes from the list.
        Page::type(QStringLiteral("dr"));
        // "dr" in lower case still completes to the stored name, so completion ignores case.
        QCOMPARE(p.combo("NcdbSeries")->currentText(), QStringLiteral("Dr. Strange"));
        Page::enter();
        QCOMPARE(p.combo("NcdbPub")->currentText(), QStringLiteral("Marvel"));
        Page::type(QStringLiteral("6"));
        p.add();
        QCOMPARE(Page::items(p.list("NlbxIssue")), QStringList({"Series #1", "5B", "6"}));
        // Each add counts another use of the publisher: 1 from the first issue plus 1 now.
        QCOMPARE(p.useCount(QStringLiteral("Pub"), QStringLiteral("Marvel")), 2);
    }

    // The seeded issue 7A already has 2 copies. An add of the same issue asks whether to add it as
    // another copy, and the answer decides what is stored.
    void additionalCopyQuestion_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("copies");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("messages");
        const QString question = QStringLiteral("Issue already has 2 copies in your collection. "
                                                "Would you like to add this as an additional copy");
        // An empty copies field counts as one copy: 2 + 1 = 3. The next row adds three: 2 + 3 = 5.
        QTest::newRow("Yes with no count adds one") << true << ""
                                                    << "3" << QStringList{question};
        QTest::newRow("Yes with 3 adds three") << true << "3"
                                               << "5" << QStringList{question};
        // No leaves the count at 2 and also shows the failure text.
        QTest::newRow("No rolls back") << false << "3"
                                       << "2" << QStringList({question, FailureText});
    }
    // After answering Yes or No, the test checks the stored copy count, whether the location was
    // written, the issue list and the emptied series field.
    void additionalCopyQuestion()
    {
        QFETCH(bool, answer);
        QFETCH(QString, copies);
        QFETCH(QString, stored);
        QFETCH(QStringList, messages);
        Page p(seedCollection);
        // The scripted answer is queued before the add so the prompter can reply to the question
        // without a dialog.
        p.prompter.answer(answer, true);
        Page::type(QStringLiteral("Beast"));
        Page::enter(); // publisher and series number come from the series
        Page::type(QStringLiteral("7"));
        Page::enter();
        Page::type(QStringLiteral("a"));
        p.typeInto("NtxtCopies", copies);
        p.typeInto("NcdbLoc", QStringLiteral("Attic"));
        p.add();

        QCOMPARE(p.prompter.allTexts(), messages);
        // The count is stored as text, so the comparison uses the text of the column.
        QCOMPARE(
            p.value(QStringLiteral("SELECT Copies FROM \"10Beast\" WHERE Issue = 7")).toString(),
            stored);
        QCOMPARE(p.rows(QStringLiteral("10Beast")), 2);
        // With No, the new location is neither stored nor offered in the combo, even though it was
        // typed before the add.
        QCOMPARE(p.rows(QStringLiteral("Location")), answer ? 1 : 0);
        QCOMPARE(Page::items(p.combo("NcdbLoc")), answer ? QStringList{"Attic"} : QStringList());
        QCOMPARE(Page::items(p.list("NlbxIssue")),
                 QStringList({"Series #1", "3", "Series #2", "7A"}));
        QCOMPARE(p.combo("NcdbSeries")->currentText(), QString());
    }

    // A new villain typed in the third guest row.
    void newVillainInSlotThree()
    {
        // A new villain in the third guest slot: the test checks the character row, the guest set
        // linking it and the refreshed name lists.
        Page p(seedCollection);
        p.typeInto("NcdbSeries", QStringLiteral("Batman"));
        Page::enter();
        Page::type(QStringLiteral("2"));
        p.focusOn(QStringLiteral("NcdbChar1"));
        QCOMPARE(p.inner()->currentIndex(), 2);
        // Two Enters move from slot 1 through the empty slot 2 to slot 3 without stopping on any
        // option.
        Page::enter();
        Page::enter();
        QCOMPARE(Page::focusName(), QStringLiteral("NcdbChar3"));
        Page::type(QStringLiteral("Abomination"));
        Page::enter();
        // A new character: Hero is offered and the focus waits on it.
        QCOMPARE(Page::focusName(), QStringLiteral("NrbChar3"));
        // A new name gets the Hero option, and the focus waits on it.
        QVERIFY(p.option(3)->isChecked());
        // Each slot's Hero and Villain options are exclusive: checking option 8 clears option 3.
        QTest::mouseClick(p.option(8), Qt::LeftButton);
        QVERIFY(p.option(8)->isChecked());
        QVERIFY(!p.option(3)->isChecked());
        Page::enter();
        QCOMPARE(Page::focusName(), QStringLiteral("NcdbChar4"));
        QVERIFY(p.prompter.messages.isEmpty());
        p.add();

        QVERIFY(p.prompter.messages.isEmpty());
        // The stored leaning is 0 for the villain chosen here. Other tests expect 1 for a hero.
        // keycount 1 marks the character's first use.
        QSqlQuery character =
            p.query(QStringLiteral("SELECT CharID, HeroVillain, keycount FROM Charactor WHERE "
                                   "Char = 'Abomination'"));
        QVERIFY(character.next());
        QCOMPARE(character.value(1).toInt(), 0);
        QCOMPARE(character.value(2).toInt(), 1);
        QSqlQuery guest = p.query(QStringLiteral(
            "SELECT g.GuestID, Char1, Char2, Char3, Char4, Char5, b.GuestID FROM Guest g, "
            "\"10Batman\" b WHERE b.Issue = 2"));
        QVERIFY(guest.next());
        QCOMPARE(guest.value(3).toLongLong(), character.value(0).toLongLong());
        // Untouched slots are stored as -1, and the issue row's GuestID points at the new guest
        // set.
        for (int slot : {1, 2, 4, 5})
            QCOMPARE(guest.value(slot).toInt(), -1);
        QCOMPARE(guest.value(6).toLongLong(), guest.value(0).toLongLong());
        // The new name must appear in all five guest combos, not only in the one where it was
        // typed.
        for (int s = 1; s <= 5; ++s)
            QVERIFY(Page::items(p.combo(QStringLiteral("NcdbChar%1").arg(s)))
                        .contains(QStringLiteral("Abomination")));
        // After the add, the options are cleared and the flag that marks changed guests is reset.
        QVERIFY(!p.option(8)->isChecked());
        QVERIFY(!p.session.state.GuestsChanged);
    }

    // A guest set is written only when a guest name field was edited. Passing through the fields,
    // or clicking an option, does not count.
    void guestRowsStoredOnlyWhenTouched_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("stored");
        QTest::newRow("never touched: no guest set") << "never" << false;
        QTest::newRow("passed through with Tab: no guest set") << "tabbed" << false;
        QTest::newRow("touched and emptied: five empty slots") << "typed" << true;
    }
    // For each mode, the test checks the number of guest sets written and whether the new issue
    // row refers to one.
    void guestRowsStoredOnlyWhenTouched()
    {
        QFETCH(QString, how);
        QFETCH(bool, stored);
        Page p(seedCollection);
        p.typeInto("NcdbSeries", QStringLiteral("Batman"));
        Page::enter();
        Page::type(QStringLiteral("2"));
        // Only the options: that is no touch of the guest rows.
        QTest::mouseClick(p.option(6), Qt::LeftButton);
        if (how == QLatin1String("tabbed")) {
            // Moving through the names on the way to Add types nothing into them.
            p.focusOn(QStringLiteral("NcdbCreators2"));
            // Each slot is entered with Tab, then left backwards and re-entered, with a bare Shift
            // press before the Backtab. None of those keys may count as typing in the guest field.
            for (int slot = 1; slot <= 5; ++slot) {
                Page::key(Qt::Key_Tab);
                QCOMPARE(Page::focusName(), QStringLiteral("NcdbChar%1").arg(slot));
                Page::key(Qt::Key_Shift, Qt::ShiftModifier);
                Page::key(Qt::Key_Backtab, Qt::ShiftModifier);
                Page::key(Qt::Key_Tab);
            }
            // After the fifth slot, one more Tab reaches Add.
            Page::key(Qt::Key_Tab);
            QCOMPARE(Page::focusName(), QStringLiteral("NbtnAdd"));
        } else if (how == QLatin1String("typed")) {
            // Typing a letter and deleting it leaves the field empty but still counts as a touch.
            p.typeInto("NcdbChar2", QStringLiteral("x"));
            Page::key(Qt::Key_Backspace);
        }
        p.add();
        QVERIFY(p.prompter.messages.isEmpty());
        QCOMPARE(p.rows(QStringLiteral("Guest")), stored ? 1 : 0);
        const QVariant guestId =
            p.value(QStringLiteral("SELECT GuestID FROM \"10Batman\" WHERE Issue = 2"));
        QCOMPARE(guestId.isNull(), !stored);
        if (stored) {
            // Five empty slots of -1 each add up to -5.
            QCOMPARE(p.value(QStringLiteral("SELECT Char1 + Char2 + Char3 + Char4 + Char5 FROM "
                                            "Guest"))
                         .toInt(),
                     -5);
        }
    }

    // Leaving a new name without choosing Hero or Villain leaves both options clear. Enter on the
    // option then shows a reminder with no title and no icon, and the focus stays on the option.
    void heroVillainReminder()
    {
        Page p(seedCollection);
        p.typeInto("NcdbChar1", QStringLiteral("Venom"));
        Page::key(Qt::Key_Tab);
        // Leaving a new name asks for its leaning: both options clear.
        QCOMPARE(Page::focusName(), QStringLiteral("NrbChar1"));
        QVERIFY(!p.option(1)->isChecked() && !p.option(6)->isChecked());
        Page::enter();
        // The expected text has doubled quotes and a space after the name, exactly as shown.
        QCOMPARE(p.prompter.messages.size(), 1);
        const auto& message = p.prompter.messages.first();
        QCOMPARE(message.text,
                 QStringLiteral("You need to fill in the Hero/Villain catagory for ''Venom ''."));
        QCOMPARE(message.title, QString());
        QCOMPARE(message.icon, MessageIcon::None);
        QCOMPARE(Page::focusName(), QStringLiteral("NrbChar1"));
        // Space checks the focused option, and the following Enter moves on with no second
        // message.
        Page::key(Qt::Key_Space);
        QVERIFY(p.option(1)->isChecked());
        Page::enter();
        QCOMPARE(Page::focusName(), QStringLiteral("NcdbChar2"));
        QCOMPARE(p.prompter.messages.size(), 1);
    }

    // A character stored as a hero keeps that leaning when reused, even if the other option is
    // clicked. Its use count rises from 1 to 2.
    void knownCharacterKeepsItsLeaning()
    {
        Page p([](Page& q) {
            seedCollection(q);
            // The last argument true stores the character as a hero, which the test later reads
            // back as HeroVillain 1.
            KeyForCharacter(q.session.library, q.session.state, QStringLiteral("Wolverine"), true);
        });
        p.typeInto("NcdbSeries", QStringLiteral("Batman"));
        Page::enter();
        Page::type(QStringLiteral("3"));
        p.typeInto("NcdbChar1", QStringLiteral("wol"));
        QCOMPARE(p.combo("NcdbChar1")->currentText(), QStringLiteral("Wolverine"));
        Page::enter();
        QVERIFY(p.option(1)->isChecked());
        QCOMPARE(Page::focusName(), QStringLiteral("NcdbChar2"));
        QTest::mouseClick(p.option(6), Qt::LeftButton); // the "wrong" option
        p.add();
        QSqlQuery row = p.query(QStringLiteral("SELECT HeroVillain, keycount FROM Charactor"));
        QVERIFY(row.next());
        // Still a single Charactor row: the known name was reused, not added again.
        QCOMPARE(row.value(0).toInt(), 1);
        QCOMPARE(row.value(1).toInt(), 2);
        QVERIFY(!row.next());
    }

    // Guests typed one after another from the keyboard: Enter on a known
    // name goes on to the next row's name, so the next name typed lands there.
    void guestsTypedOneAfterAnother()
    {
        // The character is seeded with false, so its Villain option is checked when it is chosen.
        Page p([](Page& q) {
            seedCollection(q);
            KeyForCharacter(q.session.library, q.session.state, QStringLiteral("Joker"), false);
        });
        p.typeInto("NcdbSeries", QStringLiteral("Batman"));
        Page::enter();
        Page::type(QStringLiteral("2"));
        p.focusOn(QStringLiteral("NcdbChar1"));
        Page::type(QStringLiteral("Jok"));
        Page::enter();
        QCOMPARE(Page::focusName(), QStringLiteral("NcdbChar2"));
        // Option 6 is slot 1's Villain option, checked from the stored leaning.
        QVERIFY(p.option(6)->isChecked());
        Page::type(QStringLiteral("Mole"));
        Page::enter();
        QCOMPARE(Page::focusName(), QStringLiteral("NrbChar2")); // a new name's leaning
        Page::enter();
        QCOMPARE(Page::focusName(), QStringLiteral("NcdbChar3"));
        Page::key(Qt::Key_A, Qt::AltModifier);
        // Alt+A starts the add. QTRY_COMPARE keeps polling, and processing events, until the issue
        // table has its second row.
        QTRY_COMPARE(p.rows(QStringLiteral("10Batman")), 2);

        QCOMPARE(p.prompter.allTexts(), QStringList());
        QSqlQuery guest = p.query(
            QStringLiteral("SELECT j.Char, m.Char, m.HeroVillain FROM Guest g JOIN \"10Batman\" b "
                           "ON b.GuestID = g.GuestID JOIN Charactor j ON j.CharID = g.Char1 "
                           "JOIN Charactor m ON m.CharID = g.Char2 WHERE b.Issue = 2"));
        QVERIFY(guest.next());
        QCOMPARE(guest.value(0).toString(), QStringLiteral("Joker"));
        QCOMPARE(guest.value(1).toString(), QStringLiteral("Mole"));
        QCOMPARE(guest.value(2).toInt(), 1);
    }

    void enterInTheLastVillainOptionGoesToAdd()
    {
        Page p;
        // NrbChar10 is slot 5's Villain option, the last option in the chain. Enter there moves to
        // Add but does not press it, since no publisher row appears.
        p.focusOn(QStringLiteral("NrbChar10"));
        Page::enter();
        QCOMPARE(Page::focusName(), QStringLiteral("NbtnAdd"));
        QVERIFY(p.prompter.messages.isEmpty());
        QCOMPARE(p.rows(QStringLiteral("Pub")), 0);
    }

    // Each row leaves out one required field for a type. The row gives the message expected and
    // the field that must receive the focus.
    void requiredFieldMessages_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("publisher");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("series") << 0 << ""
                                << "Marvel"
                                << "Need to fill Series Box"
                                << "NcdbSeries";
        QTest::newRow("publisher") << 0 << "Venom"
                                   << ""
                                   << "Need to fill in Publishers Name."
                                   << "NcdbPub";
        QTest::newRow("issue") << 0 << "Venom"
                               << "Marvel"
                               << "You need to specify an Issue Number."
                               << "NtxtIssue";
        QTest::newRow("annual") << 1 << "Venom"
                                << "Marvel"
                                << "You need to specify an Annual Number."
                                << "NtxtIssue";
        QTest::newRow("trade") << 2 << "Venom"
                               << "Marvel"
                               << "You need to specify the Title of the book."
                               << "NtxtTitle";
        // In the misc row the issue is also empty, yet only the category message is expected.
        QTest::newRow("misc") << 3 << "Venom"
                              << "Marvel"
                              << "You need to specify what Catagory its in."
                              << "NcdbCatagory";
    }
    // A refused add shows exactly one information message, moves the focus to the missing field,
    // keeps what was typed and writes nothing.
    void requiredFieldMessages()
    {
        QFETCH(int, index);
        QFETCH(QString, series);
        QFETCH(QString, publisher);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Page p;
        p.clickType(index);
        p.typeInto("NcdbSeries", series);
        p.typeInto("NcdbPub", publisher);
        // A comment typed first shows that a refused add keeps the other fields untouched.
        p.typeInto("NtxtComments", QStringLiteral("kept"));
        p.add();
        QCOMPARE(p.prompter.messages.size(), 1);
        QCOMPARE(p.prompter.messages.first().text, message);
        QCOMPARE(p.prompter.messages.first().title, QStringLiteral("Inkwarden Message Box"));
        QCOMPARE(p.prompter.messages.first().icon, MessageIcon::Information);
        QCOMPARE(Page::focusName(), focus);
        QCOMPARE(p.line("NtxtComments")->text(), QStringLiteral("kept"));
        QCOMPARE(p.combo("NcdbPub")->currentText(), publisher);
        // No publisher row and no series table means the check happened before any write.
        QCOMPARE(p.rows(QStringLiteral("Pub")), 0);
        QVERIFY(!p.session.library.hasTable(QStringLiteral("10Venom")));
    }

    // The same series and issue with a different grade: the test expects the store to refuse the
    // row instead of asking about a copy.
    void anAddRefusedByTheUniqueIndex()
    {
        Page p(seedCollection);
        Page::type(QStringLiteral("Batman"));
        Page::enter();
        Page::type(QStringLiteral("1"));
        // Setting the index from code updates the session's CurrentCondID, which the test confirms
        // before adding.
        p.combo("NcdbCondition")->setCurrentIndex(6); // Poor: not the stored copy's grade
        QCOMPARE(int(p.session.state.CurrentCondID), 6);
        p.typeInto("NcdbCreators0", QStringLiteral("Bob Kane"));
        p.add();
        // Only the failure text is shown, with the error title. There is no copy question, because
        // the grade differs.
        QCOMPARE(p.prompter.allTexts(), QStringList{FailureText});
        QCOMPARE(p.prompter.messages.first().title, QStringLiteral("Inkwarden Error Message."));
        QCOMPARE(p.rows(QStringLiteral("10Batman")), 1);
        QCOMPARE(p.rows(QStringLiteral("Writer")), 0);
        // Nothing from the refused add sticks: the writer is not stored, the publisher's count
        // stays at its seeded 1 and the creators combo stays empty.
        QCOMPARE(p.useCount(QStringLiteral("Pub"), QStringLiteral("DC")), 1);
        QCOMPARE(Page::items(p.combo("NcdbCreators0")), QStringList());
        // The page is emptied all the same and shows the series.
        QCOMPARE(p.combo("NcdbSeries")->currentText(), QString());
        QCOMPARE(Page::items(p.list("NlbxIssue")), QStringList({"Series #1", "1"}));
    }

    // A value its column cannot hold is refused by name before anything is
    // written, and everything typed stays on the page.
    void refusedValueLeavesNothingBehind()
    {
        // An issue number outside the 16-bit range is refused by name, and nothing is written.
        Page p(seedCollection);
        p.typeInto("NcdbSeries", QStringLiteral("Venom"));
        p.typeInto("NcdbPub", QStringLiteral("Image"));
        // 40000 fits the six-character field but not the range -32768 to 32767 named in the
        // message.
        p.typeInto("NtxtIssue", QStringLiteral("40000"));
        p.typeInto("NtxtCopies", QStringLiteral("2"));
        p.add();
        QCOMPARE(p.prompter.allTexts(),
                 QStringList{"The Issue# ''40000'' is out of range: it must lie between -32768 "
                             "and 32767."});
        QCOMPARE(p.prompter.messages.first().title, QStringLiteral("Inkwarden Message Box"));
        QVERIFY(!p.session.library.hasTable(QStringLiteral("10Venom")));
        // tablesInFile checks the database file itself, on top of the session's own view.
        QVERIFY(!p.tablesInFile().contains(QStringLiteral("10Venom")));
        QVERIFY(!Page::items(p.list("NlbxSeries")).contains(QStringLiteral("Venom")));
        QVERIFY(!Page::items(p.combo("NcdbPub")).contains(QStringLiteral("Image")));
        // Only the two seeded publishers remain, so the typed publisher was never written.
        QCOMPARE(p.rows(QStringLiteral("Pub")), 2);
        QCOMPARE(p.combo("NcdbSeries")->currentText(), QStringLiteral("Venom"));
        QCOMPARE(p.combo("NcdbPub")->currentText(), QStringLiteral("Image"));
        QCOMPARE(p.line("NtxtIssue")->text(), QStringLiteral("40000"));
        QCOMPARE(p.line("NtxtCopies")->text(), QStringLiteral("2"));
        // The focus goes back to the refused field.
        QCOMPARE(Page::focusName(), QStringLiteral("NtxtIssue"));
    }

    // Reopens the library from a file that has been made unchangeable, expecting the add to report
    // read-only with the library's message and to keep every entry typed.
    void readOnlyLibraryKeepsTheEntries()
    {
        Page p(seedCollection);
        const QString path = p.session.library.path();
        p.session.library.close();
        // Marks the file unchangeable for as long as the frozen object is in scope. The test is
        // skipped where that is not possible.
        test::Immutable frozen(path);
        if (!frozen.ok())
            QSKIP("chattr is not available here");
        QVERIFY(p.session.library.open(path));
        QVERIFY(p.session.library.isReadOnly());
        p.typeInto("NcdbSeries", QStringLiteral("Venom"));
        p.typeInto("NcdbPub", QStringLiteral("Image"));
        p.typeInto("NtxtIssue", QStringLiteral("5"));
        p.add();
        QCOMPARE(p.prompter.allTexts(), QStringList{LibraryDatabase::readOnlyText(path)});
        QCOMPARE(p.combo("NcdbSeries")->currentText(), QStringLiteral("Venom"));
        QCOMPARE(p.combo("NcdbPub")->currentText(), QStringLiteral("Image"));
        QCOMPARE(p.line("NtxtIssue")->text(), QStringLiteral("5"));
    }

    // Key issues are worth far more than $9,999.99: a Mint copy of a
    // $12,500.00 near-mint value is stored at $18,750.00; a condition value
    // too wide for its column is refused by name and the page kept.
    void largeAmountsThroughTheAdd()
    {
        // The first add goes through, and the condition value computed for Mint is stored. The
        // second add overflows that value's column.
        Page p;
        p.typeInto("NcdbSeries", QStringLiteral("Action Comics"));
        p.typeInto("NcdbPub", QStringLiteral("DC"));
        p.typeInto("NtxtIssue", QStringLiteral("1"));
        p.combo("NcdbCondition")->setCurrentIndex(0); // Mint
        p.typeInto("NmtValue", QStringLiteral("12500"));
        // Enter leaves the near-mint value field, which computes the condition value: Mint is 1.5
        // times, so 12,500 gives 18,750.
        Page::enter();
        p.add();
        QVERIFY(p.prompter.messages.isEmpty());
        QSqlQuery row =
            p.query(QStringLiteral("SELECT NMValue, Value, CondID FROM \"10Action Comics\""));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("$12,500.00"));
        // The stored CondID is 0 for Mint, the first entry of the picker.
        QCOMPARE(row.value(1).toString(), QStringLiteral("$18,750.00"));
        QCOMPARE(row.value(2).toInt(), 0);

        // The next issue of the series: Enter takes its publisher over.
        Page::type(QStringLiteral("Action"));
        Page::enter();
        QCOMPARE(p.combo("NcdbPub")->currentText(), QStringLiteral("DC"));
        Page::type(QStringLiteral("2"));
        p.combo("NcdbCondition")->setCurrentIndex(0);
        // 9,000,000 at 1.5 gives "$13,500,000.00", which is 14 characters. The column takes 13.
        // The near-mint value itself formats to exactly 13 and passes.
        p.typeInto("NmtValue", QStringLiteral("9000000"));
        Page::enter();
        p.add();
        QCOMPARE(p.prompter.allTexts(),
                 QStringList{"The Condition Value ''$13,500,000.00'' is too long: it can hold at "
                             "most 13 characters."});
        QCOMPARE(p.rows(QStringLiteral("10Action Comics")), 1);
        QCOMPARE(p.combo("NcdbSeries")->currentText(), QStringLiteral("Action Comics"));
        QCOMPARE(p.line("NtxtIssue")->text(), QStringLiteral("2"));
        // All typed values stay, and the focus lands on the condition value field that was
        // refused.
        QCOMPARE(p.line("NmtValue")->text(), QStringLiteral("$9,000,000.00"));
        QCOMPARE(Page::focusName(), QStringLiteral("NmbxComicValue"));
    }

    // Each name is paired with the table name it must produce. Only periods become '*';
    // apostrophes, double quotes, slashes and spaces stay as typed.
    void seriesNamesWithDotsAndQuotes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        QTest::newRow("periods") << "H.A.M.M.E.R."
                                 << "10H*A*M*M*E*R*";
        QTest::newRow("apostrophe") << "Baroness S'Bak"
                                    << "10Baroness S'Bak";
        QTest::newRow("apostrophe and space") << "Jack O' Lantern"
                                              << "10Jack O' Lantern";
        QTest::newRow("double quotes") << "Mr. \"Fixit\""
                                       << "10Mr* \"Fixit\"";
        QTest::newRow("slash") << "Elastigirl/Mrs.Incredible"
                               << "10Elastigirl/Mrs*Incredible";
    }
    void seriesNamesWithDotsAndQuotes()
    {
        QFETCH(QString, name);
        QFETCH(QString, table);
        Page p(seedCollection);
        // Issue 2 is added before issue 1, so the expected list "1", "2" shows that issues are
        // sorted by number, not by when they were added.
        for (const QString issue : {"2", "1"}) {
            p.typeInto("NcdbSeries", name);
            Page::key(Qt::Key_Tab);
            // The second time round the series is known and brings its publisher.
            if (p.combo("NcdbPub")->currentText().isEmpty())
                p.typeInto("NcdbPub", QStringLiteral("Marvel"));
            p.typeInto("NtxtIssue", issue);
            p.add();
        }
        QCOMPARE(p.prompter.allTexts(), QStringList());
        QVERIFY(p.session.library.hasTable(table));
        QCOMPARE(p.rows(table), 2);
        QVERIFY(Page::items(p.list("NlbxSeries")).contains(name));
        QCOMPARE(p.list("NlbxSeries")->currentItem()->text(), name);
        // A double-click on the listed name must take the same series over, which shows that the
        // name can be matched back to the stored table.
        QCOMPARE(Page::items(p.list("NlbxIssue")), QStringList({"Series #1", "1", "2"}));
        // Taken over from the list, it is the same series again.
        p.selectSeries(name, true);
        QCOMPARE(p.combo("NcdbSeries")->currentText(), name);
        QCOMPARE(p.combo("NcdbPub")->currentText(), QStringLiteral("Marvel"));
        QCOMPARE(Page::focusName(), QStringLiteral("NtxtIssue"));
    }

    // The series seeded as an empty table gets its first issue in that same table. No second table
    // is made, and the series is still listed once.
    void emptySeriesIsListedOnceWithItsFirstIssue()
    {
        Page p(seedCollection);
        p.typeInto("NcdbSeries", QStringLiteral("Thor"));
        Page::key(Qt::Key_Tab);
        p.typeInto("NcdbPub", QStringLiteral("Marvel"));
        p.typeInto("NtxtIssue", QStringLiteral("1"));
        p.add();
        QVERIFY(p.prompter.messages.isEmpty());
        QVERIFY(p.session.library.hasTable(QStringLiteral("10Thor")));
        // There is no second table beside the one created empty.
        QVERIFY(!p.session.library.hasTable(QStringLiteral("11Thor")));
        QCOMPARE(Page::items(p.list("NlbxSeries")), QStringList({"Batman", "Beast", "Thor"}));
        QCOMPARE(Page::items(p.list("NlbxIssue")), QStringList({"Series #1", "1"}));
    }

    // Covers three things. A double-click on a series without issues takes nothing over. A single
    // click empties only the series fields. Enter or a double-click on a series with issues fills
    // series, publisher and series number.
    void takingASeriesOver()
    {
        Page p(seedCollection);
        // The empty series has nothing to take over, so the series field and issue list stay
        // empty.
        p.selectSeries(QStringLiteral("Thor"), true); // no issues: not taken over
        QCOMPARE(p.combo("NcdbSeries")->currentText(), QString());
        QCOMPARE(p.list("NlbxIssue")->count(), 0);

        p.typeInto("NtxtIssue", QStringLiteral("9"));
        p.typeInto("NtxtTitle", QStringLiteral("kept"));
        p.selectSeries(QStringLiteral("Beast"));
        // A click in the list empties the series fields, not the others.
        QCOMPARE(p.line("NtxtIssue")->text(), QString());
        QCOMPARE(p.line("NtxtSeriesNo")->text(), QString());
        QCOMPARE(p.line("NtxtTitle")->text(), QStringLiteral("kept"));
        QCOMPARE(Page::items(p.list("NlbxIssue")),
                 QStringList({"Series #1", "3", "Series #2", "7A"}));
        Page::enter(); // Enter in the list takes the series, as a double-click does
        QCOMPARE(p.combo("NcdbSeries")->currentText(), QStringLiteral("Beast"));
        QCOMPARE(p.combo("NcdbPub")->currentText(), QStringLiteral("Marvel"));
        QCOMPARE(p.line("NtxtSeriesNo")->text(), QStringLiteral("2"));
        QCOMPARE(Page::focusName(), QStringLiteral("NtxtIssue"));
        // Taking a series over from the list sets the type-ahead flag, unlike the typed completion
        // in seriesCompletesWhileTyping.
        QVERIFY(p.session.state.TypeAheadArmed);

        // Trade paperbacks have no issue field: the title takes the focus.
        p.seedIssue(3, QStringLiteral("Watchmen"),
                    {{"SeriesNo", "1"}, {"PubID", p.keyOf("Pub", "DC")}, {"Title", "Watchmen"}});
        // Switching to trades lists the series seeded after the page was built, which the
        // following select relies on.
        p.clickType(2);
        p.selectSeries(QStringLiteral("Watchmen"), true);
        QCOMPARE(p.combo("NcdbSeries")->currentText(), QStringLiteral("Watchmen"));
        QCOMPARE(p.combo("NcdbPub")->currentText(), QStringLiteral("DC"));
        QCOMPARE(Page::focusName(), QStringLiteral("NtxtTitle"));
    }

    // Books without an issue number show by their title, not as blank lines.
    void tradesAreListedByTitle()
    {
        // Two trades without issue numbers, seeded in reverse title order.
        Page p([](Page& q) {
            const qlonglong dc = q.keyOf(QStringLiteral("Pub"), QStringLiteral("DC"));
            q.seedIssue(
                3, QStringLiteral("Sandman"),
                {{"SeriesNo", "1"}, {"PubID", dc}, {"Title", "The Doll's House"}, {"CondID", 2}});
            q.seedIssue(3, QStringLiteral("Sandman"),
                        {{"SeriesNo", "1"}, {"PubID", dc}, {"Title", "Preludes"}, {"CondID", 3}});
        });
        p.clickType(2);
        p.selectSeries(QStringLiteral("Sandman"));
        // Trades are listed by title and sorted, so "Preludes" comes before "The Doll's House"
        // even though it was seeded second.
        QCOMPARE(Page::items(p.list("NlbxIssue")),
                 QStringList({"Series #1", "Preludes", "The Doll's House"}));

        // The first trade of a new series, typed in and added.
        p.typeInto("NcdbSeries", QStringLiteral("Watchmen"));
        p.typeInto("NcdbPub", QStringLiteral("DC"));
        p.typeInto("NtxtTitle", QStringLiteral("Watchmen"));
        p.add();
        QCOMPARE(p.prompter.allTexts(), QStringList());
        QCOMPARE(Page::items(p.list("NlbxIssue")), QStringList({"Series #1", "Watchmen"}));
    }

    // Clicking the series already chosen runs its click again: the series
    // fields are emptied and its issues listed afresh.
    void clickingTheChosenSeriesAgain()
    {
        // Clicking the already current series row must run the click handler again, even though
        // the current item does not change.
        Page p(seedCollection);
        p.selectSeries(QStringLiteral("Beast"));
        QCOMPARE(p.list("NlbxSeries")->currentItem()->text(), QStringLiteral("Beast"));
        p.typeInto("NtxtIssue", QStringLiteral("9"));
        p.typeInto("NcdbPub", QStringLiteral("DC"));
        // The issue list is emptied by hand so that its refill proves the second click listed the
        // issues again.
        p.list("NlbxIssue")->clear();
        p.selectSeries(QStringLiteral("Beast"));
        QCOMPARE(p.line("NtxtIssue")->text(), QString());
        QCOMPARE(p.combo("NcdbPub")->currentText(), QString());
        QCOMPARE(Page::items(p.list("NlbxIssue")),
                 QStringList({"Series #1", "3", "Series #2", "7A"}));
        // A double-click still takes the series over.
        p.selectSeries(QStringLiteral("Beast"), true);
        QCOMPARE(p.combo("NcdbSeries")->currentText(), QStringLiteral("Beast"));
        QCOMPARE(p.combo("NcdbPub")->currentText(), QStringLiteral("Marvel"));
        QCOMPARE(Page::focusName(), QStringLiteral("NtxtIssue"));
    }

    // Leaving a known series fills its publisher and series number; only
    // Tab and Enter also carry the focus on to the issue number.
    void leavingTheSeriesFieldMovesOnOnlyByKey_data()
    {
        // Each row names how the series field is left and where the focus should end. A field name
        // in the first column means a click on that field.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("focus");
        QTest::newRow("Tab") << "tab"
                             << "NtxtIssue";
        QTest::newRow("Enter") << "enter"
                               << "NtxtIssue";
        QTest::newRow("click on the title") << "NtxtTitle"
                                            << "NtxtTitle";
        QTest::newRow("click on the comments") << "NtxtComments"
                                               << "NtxtComments";
        // Clicking the series list itself empties the series fields, so that row skips the
        // publisher and series number checks.
        QTest::newRow("click on the series list") << "list"
                                                  << "NlbxSeries";
    }
    void leavingTheSeriesFieldMovesOnOnlyByKey()
    {
        QFETCH(QString, how);
        QFETCH(QString, focus);
        Page p(seedCollection);
        p.typeInto("NcdbSeries", QStringLiteral("Batman"));
        if (how == QLatin1String("tab")) {
            Page::key(Qt::Key_Tab);
        } else if (how == QLatin1String("enter")) {
            Page::enter();
        } else if (how == QLatin1String("list")) {
            QListWidget* series = p.list("NlbxSeries");
            // Clicks the third row of the series list.
            QTest::mouseClick(series->viewport(), Qt::LeftButton, {},
                              series->visualItemRect(series->item(2)).center());
        } else {
            QTest::mouseClick(p.find(how), Qt::LeftButton);
        }
        QCOMPARE(Page::focusName(), focus);
        if (how != QLatin1String("list")) {
            QCOMPARE(p.combo("NcdbPub")->currentText(), QStringLiteral("DC"));
            QCOMPARE(p.line("NtxtSeriesNo")->text(), QStringLiteral("1"));
        }
    }

    // Texts no longer than the columns that keep them: a field takes no more.
    void entryFieldsTakeAtMostTheirColumnsWidth_data()
    {
        // Widths match the column sizes: 50 for names and texts, 6 for the issue (a sign and five
        // digits, as "-32768"), 4 for copies, 3 for autographs and 2 for series number and print.
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("width");
        QTest::newRow("series") << "NcdbSeries" << 50;
        QTest::newRow("series no") << "NtxtSeriesNo" << 2;
        QTest::newRow("publisher") << "NcdbPub" << 50;
        QTest::newRow("issue") << "NtxtIssue" << 6;
        QTest::newRow("print") << "NtxtIssueNo" << 2;
        QTest::newRow("title") << "NtxtTitle" << 50;
        QTest::newRow("category") << "NcdbCatagory" << 50;
        QTest::newRow("copies") << "NtxtCopies" << 4;
        QTest::newRow("location") << "NcdbLoc" << 50;
        QTest::newRow("comments") << "NtxtComments" << 50;
        QTest::newRow("for sale") << "NtxtSale" << 6;
        QTest::newRow("autographs") << "NtxtAutographNo" << 3;
        QTest::newRow("writer") << "NcdbCreators0" << 50;
        QTest::newRow("penciller") << "NcdbCreators1" << 50;
        QTest::newRow("inker") << "NcdbCreators2" << 50;
        for (int s = 1; s <= 5; ++s)
            QTest::addRow("guest %d", s) << QStringLiteral("NcdbChar%1").arg(s) << 50;
    }
    // Selects all first, so a default such as "0" or "1" is replaced and does not add to the
    // length. Sixty characters are typed and the field must keep exactly its width.
    void entryFieldsTakeAtMostTheirColumnsWidth()
    {
        QFETCH(QString, field);
        QFETCH(int, width);
        Page p;
        p.clickType(3); // every field shown
        auto* box = p.page->findChild<QComboBox*>(field);
        // For a combo box the limit lives on its line edit, so that is the widget measured.
        QLineEdit* edit = box ? box->lineEdit() : p.line(field);
        p.focusOn(field);
        edit->selectAll();
        Page::type(QString(60, QLatin1Char('1')));
        QCOMPARE(edit->text().size(), width);
    }

    // The longest texts the fields take are stored, not refused with
    // everything typed lost.
    void longestTextsAreStored()
    {
        // Fills every field to its width, with extra characters that get cut off. The add must
        // store each value unchanged, and no column may refuse it.
        Page p(seedCollection);
        // The final 'y' marks character 50: a stored text equal to this proves the cut fell
        // exactly after it.
        const QString fifty = QString(49, QLatin1Char('x')) + QLatin1Char('y');
        p.clickType(3);
        const QStringList names = {"NcdbSeries",    "NcdbPub",       "NtxtTitle",
                                   "NcdbCatagory",  "NcdbLoc",       "NtxtComments",
                                   "NcdbCreators0", "NcdbCreators1", "NcdbCreators2"};
        for (const QString& name : names)
            p.typeInto(name, fifty + QStringLiteral("zzz"));
        // Cut to six characters, "-32768", the lowest issue number the range message allows.
        p.typeInto("NtxtIssue", QStringLiteral("-327680"));
        // Cut to four characters, "1234"; the autograph count below is cut to three, "123".
        p.typeInto("NtxtCopies", QStringLiteral("12345"));
        p.focusOn(QStringLiteral("NtxtAutographNo"));
        p.line("NtxtAutographNo")->selectAll(); // over its "0"
        Page::type(QStringLiteral("1234"));
        p.typeInto("NcdbChar1", fifty + QStringLiteral("zzz"));
        Page::enter(); // a new character: Hero
        p.add();
        QCOMPARE(p.prompter.allTexts(), QStringList());
        // The table name is built from the misc type's "40" prefix and the cut series name.
        // quoteIdentifier is used below because the name is not otherwise quoted.
        const QString table = QStringLiteral("40") + fifty;
        QVERIFY(p.session.library.hasTable(table));
        QSqlQuery row = p.query(QStringLiteral("SELECT Issue, Title, Comments, Copies, Autograph "
                                               "FROM %1")
                                    .arg(quoteIdentifier(table)));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toInt(), -32768);
        QCOMPARE(row.value(1).toString(), fifty);
        QCOMPARE(row.value(2).toString(), fifty);
        QCOMPARE(row.value(3).toString(), QStringLiteral("1234"));
        QCOMPARE(row.value(4).toString(), QStringLiteral("123"));
        // Each lookup table gets the 50-character name once. The three creator fields feed Writer,
        // Artist and Inker in that order.
        for (const char* lookup :
             {"Pub", "Catagory", "Location", "Writer", "Artist", "Inker", "Charactor"})
            QCOMPARE(p.useCount(lookup, fifty), 1);
    }

    // A known character chosen from the list, by key or by mouse, is a
    // guest of the issue as much as one typed in.
    void guestChosenFromTheList_data()
    {
        // Three ways of picking a known character from the guest combo without typing it.
        QTest::addColumn<QString>("how");
        QTest::newRow("Down in the empty field") << "down";
        QTest::newRow("Alt+Down, Down, Enter") << "popup keys";
        QTest::newRow("Alt+Down, then a click on the name") << "popup click";
    }
    // Whichever way it is chosen, the known character must end up in slot 1 of a single guest set,
    // and its use count must go from 1 to 2.
    void guestChosenFromTheList()
    {
        QFETCH(QString, how);
        Page p([](Page& q) {
            seedCollection(q);
            KeyForCharacter(q.session.library, q.session.state, QStringLiteral("Wolverine"), true);
        });
        p.typeInto("NcdbSeries", QStringLiteral("Batman"));
        Page::enter();
        Page::type(QStringLiteral("2"));
        p.focusOn(QStringLiteral("NcdbChar1"));
        QComboBox* guest = p.combo("NcdbChar1");
        if (how == QLatin1String("down")) {
            Page::key(Qt::Key_Down);
        } else {
            Page::key(Qt::Key_Down, Qt::AltModifier);
            QAbstractItemView* view = guest->view();
            // The popup opens asynchronously, so the test waits until its view is visible before
            // sending keys or clicks to it.
            QTRY_VERIFY(view->isVisible());
            if (how == QLatin1String("popup keys")) {
                QTest::keyClick(view, Qt::Key_Down);
                QTest::keyClick(view, Qt::Key_Return);
            } else {
                const QRect at = view->visualRect(guest->model()->index(0, 0));
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.center());
            }
            // The test waits until the popup has closed, so the chosen text is committed before it
            // is read.
            QTRY_VERIFY(!view->isVisible());
        }
        QCOMPARE(guest->currentText(), QStringLiteral("Wolverine"));
        p.add();
        QCOMPARE(p.prompter.allTexts(), QStringList());
        QCOMPARE(p.rows(QStringLiteral("Guest")), 1);
        QCOMPARE(p.value(QStringLiteral("SELECT Char1 FROM Guest")).toLongLong(),
                 p.value(QStringLiteral("SELECT CharID FROM Charactor")).toLongLong());
        QCOMPARE(p.useCount(QStringLiteral("Charactor"), QStringLiteral("Wolverine")), 2);
    }

    // However the add is started, the field being typed in is finished
    // first: the condition value is worked out, money and dates formatted.
    void addFinishesTheFieldBeingEdited_data()
    {
        // Add is started while the focus is still in the near-mint value field, either by its
        // shortcut or by a click.
        QTest::addColumn<QString>("how");
        QTest::newRow("Alt+A in the near-mint value") << "alt";
        QTest::newRow("click on Add") << "click";
    }
    // The date and near-mint value are typed without leaving their fields. The stored row must
    // still hold the formatted money, the computed condition value and the four-digit date.
    void addFinishesTheFieldBeingEdited()
    {
        QFETCH(QString, how);
        Page p(seedCollection);
        p.typeInto("NcdbSeries", QStringLiteral("Batman"));
        Page::enter();
        Page::type(QStringLiteral("2"));
        p.focusOn(QStringLiteral("NmxDate"));
        p.line("NmxDate")->home(false);
        Page::type(QStringLiteral("997"));
        p.combo("NcdbCondition")->setCurrentIndex(2); // Very Fine
        p.typeInto("NmtValue", QStringLiteral("20"));
        // Alt+A goes to the focused field as a shortcut. The test then waits with QTRY_COMPARE,
        // because the add may run only after further event processing.
        if (how == QLatin1String("alt"))
            Page::key(Qt::Key_A, Qt::AltModifier);
        else
            p.add();
        QTRY_COMPARE(p.rows(QStringLiteral("10Batman")), 2);
        QCOMPARE(p.prompter.allTexts(), QStringList());
        QSqlQuery row = p.query(
            QStringLiteral("SELECT NMValue, Value, Date FROM \"10Batman\" WHERE Issue = 2"));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("$20.00"));
        // 20 at Very Fine gives $14.00, and "997" typed from the start of the date field is stored
        // as "0997".
        QCOMPARE(row.value(1).toString(), QStringLiteral("$14.00"));
        QCOMPARE(row.value(2).toString(), QStringLiteral("0997"));
    }

    // Misc issues are listed by category. A filter combo picks the category, and taking a series
    // over carries the chosen category into the entry's category field.
    void miscellaneousIssuesByCategory()
    {
        Page p([](Page& q) {
            const qlonglong pub = q.keyOf(QStringLiteral("Pub"), QStringLiteral("Dark Horse"));
            const qlonglong horror = q.keyOf(QStringLiteral("Catagory"), QStringLiteral("Horror"));
            const qlonglong western =
                q.keyOf(QStringLiteral("Catagory"), QStringLiteral("Western"));
            q.seedIssue(4, QStringLiteral("Tales"),
                        {{"SeriesNo", "1"}, {"PubID", pub}, {"Issue", 1}, {"CatID", horror}});
            q.seedIssue(4, QStringLiteral("Tales"),
                        {{"SeriesNo", "1"}, {"PubID", pub}, {"Issue", 2}, {"CatID", western}});
        });
        p.clickType(3);
        QComboBox* filter = p.combo("NcdlCatagory");
        // The filter's first entry is a prompt, followed by the stored categories in name order.
        QCOMPARE(Page::items(filter),
                 QStringList({"*Select Catagory To List Issues*", "Horror", "Western"}));
        QCOMPARE(filter->currentIndex(), 0);
        QCOMPARE(p.combo("NcdbCatagory")->currentText(), QString());
        p.selectSeries(QStringLiteral("Tales"));
        // With the prompt entry selected, only the series header is listed, with no issues.
        QCOMPARE(Page::items(p.list("NlbxIssue")), QStringList{"Series #1"});
        // Choosing a category lists only that category's issues and also sets the entry's category
        // field.
        filter->setCurrentIndex(2);
        QCOMPARE(p.combo("NcdbCatagory")->currentText(), QStringLiteral("Western"));
        QCOMPARE(Page::items(p.list("NlbxIssue")), QStringList({"Series #1", "2"}));
        p.selectSeries(QStringLiteral("Tales"), true);
        QCOMPARE(p.combo("NcdbSeries")->currentText(), QStringLiteral("Tales"));
        QCOMPARE(p.combo("NcdbCatagory")->currentText(), QStringLiteral("Western"));
        QCOMPARE(Page::focusName(), QStringLiteral("NtxtIssue"));

        // A new category is counted and listed.
        Page::type(QStringLiteral("3"));
        // A category not yet stored is set as the combo's edit text, so the add has to create it.
        p.combo("NcdbCatagory")->setEditText(QStringLiteral("Romance"));
        p.add();
        QVERIFY(p.prompter.messages.isEmpty());
        QCOMPARE(p.useCount(QStringLiteral("Catagory"), QStringLiteral("Romance")), 1);
        QVERIFY(Page::items(p.combo("NcdbCatagory")).contains(QStringLiteral("Romance")));
        // The new category appears both in the entry combo and in the filter.
        QVERIFY(Page::items(filter).contains(QStringLiteral("Romance")));
    }

    // The print letter is turned to upper case when the field is left, the date field shapes "997"
    // into "09/97", and the location combo completes text set from code.
    void fieldsOfTheirOwnKind()
    {
        Page p;
        p.typeInto("NtxtIssueNo", QStringLiteral("b"));
        Page::key(Qt::Key_Tab);
        QCOMPARE(p.line("NtxtIssueNo")->text(), QStringLiteral("B"));
        p.focusOn(QStringLiteral("NmxDate"));
        p.line("NmxDate")->home(false);
        Page::type(QStringLiteral("997"));
        Page::key(Qt::Key_Tab);
        QCOMPARE(p.line("NmxDate")->text(), QStringLiteral("09/97"));
        // The location completes even when the program sets its text.
        p.combo("NcdbLoc")->addItem(QStringLiteral("Basement"));
        p.combo("NcdbLoc")->setEditText(QStringLiteral("Base"));
        QCOMPARE(p.combo("NcdbLoc")->currentText(), QStringLiteral("Basement"));
    }

    void conditionValueFollowsValueAndGrade()
    {
        Page p;
        p.combo("NcdbCondition")->setCurrentIndex(6); // Poor
        p.typeInto("NmtValue", QStringLiteral("12.50"));
        Page::enter();
        QCOMPARE(Page::focusName(), QStringLiteral("NmbxComicValue"));
        // At Poor, 12.50 gives 1.25 (a tenth). The value is shown unformatted while the focus is
        // in the field.
        QCOMPARE(p.line("NmbxComicValue")->text(), QStringLiteral("1.25"));
        QCOMPARE(p.line("NmtValue")->text(), QStringLiteral("$12.50"));
        p.combo("NcdbCondition")->setCurrentIndex(0); // Mint
        QCOMPARE(int(p.session.state.CurrentCondID), 0);
        // Changing the grade recomputes at once: Mint 1.5 times 12.50 is 18.75. The dollar format
        // appears once the field loses the focus.
        QCOMPARE(p.line("NmbxComicValue")->text(), QStringLiteral("18.75"));
        p.focusOn(QStringLiteral("NcdbLoc"));
        QCOMPARE(p.line("NmbxComicValue")->text(), QStringLiteral("$18.75"));
        // Leaving the near-mint value recomputes too; a bare "$" gives nothing.
        p.typeInto("NmtValue", QStringLiteral("$"));
        Page::key(Qt::Key_Tab);
        QCOMPARE(p.line("NmbxComicValue")->text(), QString());
    }

    // Clear must restore every default: series number "1", for-sale count "0", Near Mint with
    // CondID 1, empty money and guest fields, and cleared options.
    void clearEmptiesThePage()
    {
        Page p(seedCollection);
        p.typeInto("NcdbSeries", QStringLiteral("Venom"));
        p.typeInto("NtxtSeriesNo", QStringLiteral("2"));
        p.typeInto("NmbxSale", QStringLiteral("5"));
        p.typeInto("NtxtSale", QStringLiteral("1"));
        p.typeInto("NcdbChar2", QStringLiteral("Storm"));
        QTest::mouseClick(p.option(7), Qt::LeftButton);
        p.combo("NcdbCondition")->setCurrentIndex(4);
        p.click(QStringLiteral("NbtnClear"));
        QCOMPARE(p.combo("NcdbSeries")->currentText(), QString());
        // Clear refills the default texts instead of leaving the fields empty.
        QCOMPARE(p.line("NtxtSeriesNo")->text(), QStringLiteral("1"));
        QCOMPARE(p.line("NmbxSale")->text(), QString());
        QCOMPARE(p.line("NtxtSale")->text(), QStringLiteral("0"));
        QCOMPARE(p.combo("NcdbChar2")->currentText(), QString());
        QVERIFY(!p.option(7)->isChecked());
        QCOMPARE(p.combo("NcdbCondition")->currentText(), QStringLiteral("Near Mint"));
        QCOMPARE(int(p.session.state.CurrentCondID), 1);
        // The series field still completes afterwards.
        QCOMPARE(Page::items(p.combo("NcdbSeries")),
                 QStringList({"Batman", "Beast", "Hulk", "Thor"}));
    }

    // The add takes the grade its own picker shows, whatever another form
    // picked since.
    void addReadsTheGradeOfItsOwnPicker()
    {
        // The grade stored comes from the page's own condition picker, not from the session state.
        Page p;
        p.typeInto(QStringLiteral("NcdbSeries"), QStringLiteral("Hulk"));
        p.typeInto(QStringLiteral("NcdbPub"), QStringLiteral("Marvel"));
        p.typeInto(QStringLiteral("NtxtIssue"), QStringLiteral("3"));
        QComboBox* grade = p.combo(QStringLiteral("NcdbCondition"));
        grade->setCurrentIndex(grade->findText(QStringLiteral("Very Fine")));
        p.session.state.CurrentCondID = 6; // picked on another form
        p.add();
        // Very Fine from the picker is stored as 2, ignoring the 6 put in the state.
        QCOMPARE(p.value(QStringLiteral("SELECT CondID FROM \"10Hulk\"")).toInt(), 2);
    }

    // When the shown check reports false, addIssue only resets the page: there is no message and
    // no row, and the typed fields are emptied.
    void addWhileThePageIsNotShownOnlyResets()
    {
        Page p;
        // Replaces the check the page uses to tell whether it is on screen.
        p.page->setShownCheck([] { return false; });
        p.typeInto("NcdbSeries", QStringLiteral("Venom"));
        p.typeInto("NcdbPub", QStringLiteral("Marvel"));
        p.typeInto("NtxtIssue", QStringLiteral("1"));
        p.page->addIssue();
        QVERIFY(p.prompter.messages.isEmpty());
        QCOMPARE(p.rows(QStringLiteral("Pub")), 0);
        QCOMPARE(p.combo("NcdbSeries")->currentText(), QString());
        QCOMPARE(p.line("NtxtIssue")->text(), QString());
    }

    // After an add the series field is not read again: a new series joins it
    // where the case-blind order puts it, once, as a fresh read would have it.
    void newSeriesJoinsTheSeriesFieldInOrder_data()
    {
        // A new series is inserted into the existing completion list in case-blind order, and at
        // most once.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("series");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("regular, between")
            << 0 << "Beaver" << QStringList({"Batman", "Beast", "Beaver", "Hulk", "Thor"});
        QTest::newRow("regular, first")
            << 0 << "Aquaman" << QStringList({"Aquaman", "Batman", "Beast", "Hulk", "Thor"});
        // "zorro" sorts after "Thor" despite its lower-case first letter, so the order ignores
        // case.
        QTest::newRow("regular, last")
            << 0 << "zorro" << QStringList({"Batman", "Beast", "Hulk", "Thor", "zorro"});
        // The name differs only in case from the seeded annual already in the list, so no second
        // entry is added.
        QTest::newRow("regular, named as an annual")
            << 0 << "hulk" << QStringList({"Batman", "Beast", "Hulk", "Thor"});
        // For the annual type the field holds only annuals, and the new annual joins the seeded
        // one.
        QTest::newRow("annual") << 1 << "Batman" << QStringList({"Batman", "Hulk"});
    }
    void newSeriesJoinsTheSeriesFieldInOrder()
    {
        QFETCH(int, type);
        QFETCH(QString, series);
        QFETCH(QStringList, listed);
        Page p(seedCollection);
        p.clickType(type);
        p.typeInto("NcdbSeries", series);
        p.typeInto("NcdbPub", QStringLiteral("Marvel"));
        p.typeInto("NtxtIssue", QStringLiteral("1"));
        p.add();
        QVERIFY(p.prompter.messages.isEmpty());
        QCOMPARE(Page::items(p.combo("NcdbSeries")), listed);
        QCOMPARE(p.combo("NcdbSeries")->currentText(), QString());
    }

    // Other pages and forms add names and series too (the wish transfer, the
    // block form); entering the page again lists them.
    void enteringThePageListsNamesMadeElsewhere()
    {
        // Adds a publisher, a writer and a series behind the page's back. pageEntered must list
        // all three.
        Page p(seedCollection);
        p.keyOf(QStringLiteral("Pub"), QStringLiteral("Image"));
        p.keyOf(QStringLiteral("Writer"), QStringLiteral("Moore"));
        QString spawn = QStringLiteral("Spawn");
        CreateSeriesTable(p.session.library, p.session.state, spawn, SeriesTableState::WithIssues);
        // Only entering the page again refreshes these lists; nothing refreshes them in between.
        p.page->pageEntered();
        QCOMPARE(Page::items(p.combo("NcdbPub")), QStringList({"DC", "Image", "Marvel"}));
        QCOMPARE(Page::items(p.combo("NcdbCreators0")), QStringList{"Moore"});
        QVERIFY(Page::items(p.combo("NcdbSeries")).contains(QStringLiteral("Spawn")));
        QVERIFY(Page::items(p.list("NlbxSeries")).contains(QStringLiteral("Spawn")));
    }

    // The name lists are filled independently: one lookup table that cannot be read leaves its
    // combo as it was and does not stop the others from refreshing.
    void nameListsAreFilledEachOnItsOwn()
    {
        Page p(seedCollection);
        p.keyOf(QStringLiteral("Location"), QStringLiteral("Attic"));
        p.page->fillNameLists();
        QCOMPARE(Page::items(p.combo("NcdbLoc")), QStringList{"Attic"});
        p.keyOf(QStringLiteral("Pub"), QStringLiteral("Image"));
        // Renaming the location table makes its next read fail.
        p.query(QStringLiteral("ALTER TABLE Location RENAME TO Elsewhere"));
        p.page->fillNameLists();
        // The location combo keeps the names read before, while the publisher combo still picks up
        // the new name.
        QCOMPARE(Page::items(p.combo("NcdbLoc")), QStringList{"Attic"});
        QCOMPARE(Page::items(p.combo("NcdbPub")), QStringList({"DC", "Image", "Marvel"}));
    }

    // Exit does nothing on the page itself but emit exitRequested exactly once.
    void exitAsksTheMainWindow()
    {
        Page p;
        QSignalSpy spy(p.page.get(), &InputPage::exitRequested);
        p.click(QStringLiteral("NbtnExit"));
        QCOMPARE(spy.count(), 1);
    }

    // Alt+R from a field turns to the Cover tab with the picture focused;
    // Tab and Space there choose a file. The cover is stored with the issue
    // by Add, and the page is without one again; a picture refused is
    // stored nowhere.
    void coverIsStoredWithTheAdd_data()
    {
        // One file holds a real picture, the other holds text under a .jpg name. The expected
        // message is empty when the picture should be accepted.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // A 1200 by 1800 drawing encoded as JPEG.
        QTest::newRow("a picture")
            << test::encodedPicture(test::drawnPicture(1200, 1800), "jpeg") << QString();
        QTest::newRow("a text named .jpg")
            << QByteArray("words")
            << "The picture ''cover.jpg'' cannot be used as a cover: it "
               "is not a picture this program can read.";
    }
    // Goes to the cover tab by shortcut, chooses the file through the scripted prompter, then adds
    // the issue. It checks what is stored under the new row and that the preview is empty
    // afterwards.
    void coverIsStoredWithTheAdd()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("cover.jpg");
        QVERIFY(test::writeFile(path, bytes));
        Page p;
        p.typeInto("NcdbSeries", "Hulk");
        p.typeInto("NcdbPub", "Marvel");
        p.typeInto("NtxtIssue", "1");
        // Alt+R turns to the fourth inner tab, and the focus lands on the cover frame.
        Page::key(Qt::Key_R, Qt::AltModifier);
        QCOMPARE(p.inner()->currentIndex(), 3);
        QCOMPARE(Page::focusName(), QStringLiteral("NfraCover"));
        Page::key(Qt::Key_Tab);
        QCOMPARE(Page::focusName(), QStringLiteral("NbtnCover"));
        // Queues the path for the file dialog, which the prompter answers instead of showing a
        // window.
        p.prompter.files << path;
        QSignalSpy chosen(p.find<QPushButton>("NbtnCover"), &QPushButton::clicked);
        Page::key(Qt::Key_Space);
        // Space presses the focused button. The spy waits in case the click signal arrives after
        // the key event.
        QVERIFY(!chosen.isEmpty() || chosen.wait());
        const auto* picture = p.find<QLabel>("NimgCover");
        QCOMPARE(picture->pixmap().isNull(), !message.isEmpty());
        p.add();
        const qint64 row = p.value("SELECT rowid FROM \"10Hulk\"").toLongLong();
        // The cover is looked up by series table and by the rowid of the newly added issue.
        const auto stored = readCover(p.session.library, "10Hulk", row);
        if (message.isEmpty()) {
            // The only recorded message is the file dialog itself.
            QCOMPARE(p.prompter.messages.size(), 1); // the file dialog
            // The 1200 by 1800 picture is stored scaled to 666 by 1000, keeping its 2:3 shape:
            // 1200 × 1000 / 1800 = 666.67, truncated to 666.
            QCOMPARE(coverPicture(stored.value_or("")).size(), QSize(666, 1000));
        } else {
            QCOMPARE(p.prompter.messages.last().text, message);
            QVERIFY(!stored);
        }
        // In both cases the preview is empty after the add, and the cover table holds a row only
        // for the readable picture.
        QVERIFY(picture->pixmap().isNull());
        QCOMPARE(p.rows(CoverTable), message.isEmpty() ? 1 : 0);
    }
};

// Creates the QApplication that the widget tests need and runs every private slot of
// TestInputPage.
QTEST_MAIN(TestInputPage)
#include "tst_input_page.moc"

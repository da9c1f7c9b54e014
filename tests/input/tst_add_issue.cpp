/*
 * Exercises AddIssue end to end against a real library file. Each test builds a fresh Library, may
 * seed stored rows with seedIssue, fills an AddIssueRequest and then checks the returned outcome,
 * the messages the ScriptedPrompter recorded and what the file holds afterwards. Answers must be
 * scripted on the prompter before any add that asks whether to count an additional copy. Table
 * lists and row counts taken before and after show that a refused or failed add leaves no table,
 * name or count behind.
 */
#include "collection_fixture.h"
#include "immutable.h"
#include "input/add_issue.h"
#include "input/series_issues.h"

#include <QtTest>

using namespace iw;
using iw::test::Library;
using iw::test::ScriptedPrompter;

namespace
{

// Shown with this title and an information icon after an add ends Failed or Cancelled; refusals by
// name and missing inputs use other texts and the title Inkwarden Message Box.
const QString FailureText =
    QStringLiteral("Unable to enter issue or canceled. Addition was unsuccessful.");
const QString FailureTitle = QStringLiteral("Inkwarden Error Message.");

// Fills only series, publisher and issue; every other field keeps its default, so a test sets just
// the fields it is about.
AddIssueRequest request(const QString& series, const QString& publisher, const QString& issue)
{
    AddIssueRequest r;
    r.series = series;
    r.publisher = publisher;
    r.issue = issue;
    return r;
}

} // namespace

class TestAddIssue : public QObject
{
    Q_OBJECT
private slots:
    // A library that cannot be written to refuses the add before anything is
    // asked or tried, with the text it was opened with.
    void readOnlyLibraryRefusesTheAdd()
    {
        // Seeded while the file can still be written; once it is immutable not even this setup
        // could write.
        Library lib;
        lib.seedIssue(1, QStringLiteral("Batman"), {{"SeriesNo", "1"}, {"Issue", 1}});
        // Closed before the attribute is set and reopened after, so the session opens the file as
        // it is now.
        lib.session.library.close();
        test::Immutable locked(lib.files.path());
        // Where the attribute cannot be set the test is skipped rather than failed.
        if (!locked.ok())
            QSKIP("chattr is not available here");
        QVERIFY(lib.session.library.open(lib.files.path()));
        // Snapshot of the file's tables, compared after the add to show no series table was made.
        const QStringList tables = lib.tablesInFile();
        AddIssueRequest r =
            request(QStringLiteral("Batman"), QStringLiteral("DC"), QStringLiteral("2"));

        const AddIssueResult result = AddIssue(lib.session, r);

        QCOMPARE(result.outcome, AddOutcome::ReadOnly);
        QVERIFY(!result.stored());
        // The message names the file by the name Library was built with, its default here, between
        // doubled single quotes.
        QCOMPARE(lib.prompter.allTexts(),
                 QStringList{QStringLiteral("The library ''test.iwl'' is read-only (the file or "
                                            "its folder cannot be written to): it can be looked "
                                            "at, but nothing can be added to it or changed.")});
        QCOMPARE(lib.prompter.messages.first().title, QStringLiteral("Inkwarden"));
        QCOMPARE(lib.tablesInFile(), tables);
        // The seeded row is still the only one and no publisher row exists for DC, so the refusal
        // came before any name was resolved.
        QCOMPARE(lib.rows(QStringLiteral("10Batman")), 1);
        QCOMPARE(lib.rows(QStringLiteral("Pub")), 0);
        // locked was declared after lib and so is destroyed first; closing here releases the file
        // while it is still locked.
        lib.session.library.close();
    }

    void firstIssueOfANewSeriesStoresEveryField()
    {
        Library lib;
        // The session's current condition is what the add stores as CondID: 2 is the last expected
        // column below.
        lib.session.state.CurrentCondID = 2;
        // Blanks around series and publisher are trimmed: the result, the table and the stored
        // publisher read Dr. Strange and Marvel.
        AddIssueRequest r = request(QStringLiteral("  Dr. Strange "), QStringLiteral(" Marvel"),
                                    QStringLiteral("5"));
        r.seriesNo = QStringLiteral("2");
        r.print = QStringLiteral("B");
        r.title = QStringLiteral("The Eye of Agamotto");
        // The date text 99/7 is stored as 0997, as the expected row shows.
        r.date = QStringLiteral("99/7");
        r.copies = QStringLiteral("2");
        r.price = QStringLiteral("$12.50");
        r.nearMint = QStringLiteral("$20.00");
        r.conditionValue = QStringLiteral("$14.00");
        r.location = QStringLiteral("Box 3");
        r.comments = QStringLiteral("spine roll");
        r.sale = QStringLiteral("1");
        r.salePrice = QStringLiteral("$25.00");
        // The autograph count is kept as text, while the sale count and the issue go in as
        // integers, which the typeof checks below prove.
        r.autographs = QStringLiteral("1");
        r.autographValue = QStringLiteral("$40.00");
        r.writer = QStringLiteral("Stan Lee");
        r.penciller = QStringLiteral("Steve Ditko");
        r.inker = QStringLiteral("Steve Ditko");

        const AddIssueResult result = AddIssue(lib.session, r);
        QCOMPARE(result.outcome, AddOutcome::Added);
        QCOMPARE(result.seriesName, QStringLiteral("Dr. Strange"));
        QVERIFY(result.seriesCreated);
        QCOMPARE(result.newPublishers, QStringList{"Marvel"});
        QCOMPARE(result.newLocations, QStringList{"Box 3"});
        QCOMPARE(result.newWriters, QStringList{"Stan Lee"});
        // Each new-name list holds the names this add made new in its own list, so Steve Ditko is
        // reported once as penciller and once as inker.
        QCOMPARE(result.newPencillers, QStringList{"Steve Ditko"});
        QCOMPARE(result.newInkers, QStringList{"Steve Ditko"});
        QVERIFY(lib.prompter.messages.isEmpty());

        // The dot in the series name becomes ''*'' in the table name.
        QVERIFY(lib.session.library.hasTable(QStringLiteral("10Dr* Strange")));
        QSqlQuery row = lib.query(QStringLiteral(
            "SELECT SeriesNo, Issue, Print, Title, Date, Copies, Cost, NMValue, Value, Sale, "
            "SalePrice, Autograph, AutographValue, Comments, CondID, GuestID, CatID, "
            "typeof(Issue), typeof(Sale) FROM \"10Dr* Strange\""));
        QVERIFY(row.next());
        // Compared as text in the order of the SELECT: index 9 is Sale, 11 Autograph and 14
        // CondID.
        const QVariantList expected = {"2",      5,
                                       "B",      "The Eye of Agamotto",
                                       "0997",   "2",
                                       "$12.50", "$20.00",
                                       "$14.00", 1,
                                       "$25.00", "1",
                                       "$40.00", "spine roll",
                                       2};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(row.value(i).toString(), expected.at(i).toString());
        QVERIFY(row.value(15).isNull()); // no guest set: the guest rows were never touched
        QVERIFY(row.value(16).isNull()); // no category outside miscellaneous issues
        QCOMPARE(row.value(17).toString(), QStringLiteral("integer"));
        QCOMPARE(row.value(18).toString(), QStringLiteral("integer"));
        QVERIFY(!row.next());

        // Each ID column holds the key its list gives for the name; the penciller's key lives in
        // ArtistID and the Artist list.
        QSqlQuery keys = lib.query(QStringLiteral(
            "SELECT PubID, LocID, WriterID, ArtistID, InkID FROM \"10Dr* Strange\""));
        QVERIFY(keys.next());
        QCOMPARE(keys.value(0).toLongLong(), lib.keyOf(QStringLiteral("Pub"), "Marvel"));
        QCOMPARE(keys.value(1).toLongLong(), lib.keyOf(QStringLiteral("Location"), "Box 3"));
        QCOMPARE(keys.value(2).toLongLong(), lib.keyOf(QStringLiteral("Writer"), "Stan Lee"));
        QCOMPARE(keys.value(3).toLongLong(), lib.keyOf(QStringLiteral("Artist"), "Steve Ditko"));
        QCOMPARE(keys.value(4).toLongLong(), lib.keyOf(QStringLiteral("Inker"), "Steve Ditko"));
        // No guest slot was filled, so no guest set row was made.
        QCOMPARE(lib.rows(QStringLiteral("Guest")), 0);
    }

    void emptyCountsTakeTheirDefaults_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("issue");
        QTest::addColumn<QString>("title");
        QTest::newRow("regular issue") << 1 << "7"
                                       << "";
        // A trade paperback needs a title to pass the required-input check; its issue number 7 is
        // given only to show it is dropped.
        QTest::newRow("trade paperback: no issue number") << 3 << "7"
                                                          << "Born Again";
    }
    void emptyCountsTakeTheirDefaults()
    {
        QFETCH(int, type);
        QFETCH(QString, issue);
        QFETCH(QString, title);
        Library lib;
        lib.session.state.CurrentSeriesType = SeriesType(type);
        AddIssueRequest r = request(QStringLiteral("Daredevil"), QStringLiteral("Marvel"), issue);
        r.title = title;
        // A date with neither year nor month is stored as null.
        r.date = QStringLiteral("/");
        QCOMPARE(AddIssue(lib.session, r).outcome, AddOutcome::Added);
        const QString table = SeriesTableName(SeriesType(type), SeriesTableState::WithIssues,
                                              QStringLiteral("Daredevil"));
        QSqlQuery row = lib.query(
            QStringLiteral("SELECT SeriesNo, Copies, Sale, Autograph, Date, Issue FROM %1")
                .arg(quoteIdentifier(table)));
        QVERIFY(row.next());
        // Empty entries take their defaults: series number ''1'', copies ''1'', sale 0 and
        // autograph ''0''.
        QCOMPARE(row.value(0).toString(), QStringLiteral("1"));
        QCOMPARE(row.value(1).toString(), QStringLiteral("1"));
        QCOMPARE(row.value(2).toInt(), 0);
        QCOMPARE(row.value(3).toString(), QStringLiteral("0"));
        QVERIFY(row.value(4).isNull());
        // The entered issue number is stored for a regular issue but not for type 3.
        QCOMPARE(row.value(5).isNull(), type == 3);
    }

    void additionalCopyIsCounted_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("autographValue");
        QTest::addColumn<QString>("autographs");
        QTest::addColumn<QString>("copiesAfter");
        QTest::addColumn<QString>("autographsAfter");
        // Against a stored row with 2 copies and 1 autograph: no count entered adds one copy (2 +
        // 1 = 3) and 3 entered gives 5. Entered autographs are added (1 + 2 = 3) only with an
        // autograph value, and a bare ''$'' counts as none, leaving 1.
        QTest::newRow("no count entered adds one") << ""
                                                   << ""
                                                   << "0"
                                                   << "3"
                                                   << "1";
        QTest::newRow("three entered") << "3"
                                       << ""
                                       << "0"
                                       << "5"
                                       << "1";
        QTest::newRow("autographs counted with a value") << "1"
                                                         << "$50.00"
                                                         << "2"
                                                         << "3"
                                                         << "3";
        QTest::newRow("autographs ignored without a value") << "1"
                                                            << "$"
                                                            << "2"
                                                            << "3"
                                                            << "1";
    }
    void additionalCopyIsCounted()
    {
        QFETCH(QString, entered);
        QFETCH(QString, autographValue);
        QFETCH(QString, autographs);
        QFETCH(QString, copiesAfter);
        QFETCH(QString, autographsAfter);
        Library lib;
        lib.session.state.CurrentCondID = 1;
        // The key the seeded row points at; before the add Marvel is counted once.
        const qlonglong marvel = lib.keyOf(QStringLiteral("Pub"), QStringLiteral("Marvel"));
        lib.seedIssue(1, QStringLiteral("Thor"),
                      {{"SeriesNo", "1"},
                       {"PubID", marvel},
                       {"Issue", 5},
                       {"Print", ""},
                       {"CondID", 1},
                       {"Copies", "2"},
                       {"Autograph", "1"},
                       {"Title", "Kept"}});
        // Scripts a Yes for the additional-copy question; with false the add ends Cancelled, as
        // the next test shows.
        lib.prompter.answer(true, true);

        // Series and publisher in another letter case still find the stored copy.
        AddIssueRequest r =
            request(QStringLiteral("thor"), QStringLiteral("MARVEL"), QStringLiteral("5"));
        r.copies = entered;
        r.autographValue = autographValue;
        r.autographs = autographs;
        // Title and location are entered to show the stored row keeps its own: only Copies and
        // Autograph change.
        r.title = QStringLiteral("Not stored");
        r.location = QStringLiteral("Shelf");
        r.guestsChanged = true;
        r.guests[0] = {QStringLiteral("Beast"), true};
        const AddIssueResult result = AddIssue(lib.session, r);

        QCOMPARE(result.outcome, AddOutcome::CopiesAdded);
        QCOMPARE(lib.prompter.messages.size(), 1);
        const auto& question = lib.prompter.messages.first();
        QCOMPARE(question.kind, ScriptedPrompter::Kind::Ask);
        // The question quotes the stored count, 2, not the count after the add.
        QCOMPARE(question.text, QStringLiteral("Issue already has 2 copies in your collection. "
                                               "Would you like to add this as an additional copy"));
        QCOMPARE(question.title, QStringLiteral("Inkwarden Issue Control Engine"));
        QCOMPARE(question.icon, MessageIcon::None);

        QCOMPARE(lib.rows(QStringLiteral("10Thor")), 1);
        QSqlQuery row = lib.query(
            QStringLiteral("SELECT Copies, Autograph, Title, LocID, GuestID FROM \"10Thor\""));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), copiesAfter);
        QCOMPARE(row.value(1).toString(), autographsAfter);
        QCOMPARE(row.value(2).toString(), QStringLiteral("Kept"));
        // Neither the entered location nor the guest set is written into the stored row.
        QVERIFY(row.value(3).isNull());
        QVERIFY(row.value(4).isNull());
        // The names were resolved all the same, and the guest set stored on its own.
        QCOMPARE(lib.useCount(QStringLiteral("Pub"), QStringLiteral("Marvel")), 2);
        QCOMPARE(lib.useCount(QStringLiteral("Location"), QStringLiteral("Shelf")), 1);
        QCOMPARE(result.newLocations, QStringList{"Shelf"});
        QCOMPARE(lib.rows(QStringLiteral("Guest")), 1);
        QCOMPARE(result.newCharacters, QStringList{"Beast"});
    }

    void declinedOrUncountableCopyChangesNothing_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("storedCopies");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<AddOutcome>("outcome");
        // A No cancels; a stored or entered count that is not a number cannot be summed, so the
        // add fails after the Yes.
        QTest::newRow("No") << false << "2"
                            << "1" << AddOutcome::Cancelled;
        QTest::newRow("stored count not a number") << true << "two"
                                                   << "1" << AddOutcome::Failed;
        QTest::newRow("entered count not a number") << true << "2"
                                                    << "x" << AddOutcome::Failed;
    }
    void declinedOrUncountableCopyChangesNothing()
    {
        QFETCH(bool, answer);
        QFETCH(QString, storedCopies);
        QFETCH(QString, entered);
        QFETCH(AddOutcome, outcome);
        Library lib;
        lib.session.state.CurrentCondID = 1;
        const qlonglong marvel = lib.keyOf(QStringLiteral("Pub"), QStringLiteral("Marvel"));
        lib.seedIssue(1, QStringLiteral("Thor"),
                      {{"SeriesNo", "1"},
                       {"PubID", marvel},
                       {"Issue", 5},
                       {"Print", ""},
                       {"CondID", 1},
                       {"Copies", storedCopies}});
        // The first argument is the answer to the question; only the first row answers No.
        lib.prompter.answer(answer, true);
        AddIssueRequest r =
            request(QStringLiteral("Thor"), QStringLiteral("Marvel"), QStringLiteral("5"));
        r.copies = entered;
        r.writer = QStringLiteral("Walt Simonson");
        r.guestsChanged = true;
        // Writer and guest are entered so the checks below can show no name was resolved when the
        // copy is not counted.
        r.guests[2] = {QStringLiteral("Abomination"), false};

        const AddIssueResult result = AddIssue(lib.session, r);
        QCOMPARE(result.outcome, outcome);
        // Two messages even for the No: the question, then the failure text.
        QCOMPARE(lib.prompter.messages.size(), 2);
        QCOMPARE(lib.prompter.messages.last().text, FailureText);
        QCOMPARE(lib.prompter.messages.last().title, FailureTitle);
        QCOMPARE(lib.prompter.messages.last().icon, MessageIcon::Information);
        QCOMPARE(lib.value(QStringLiteral("SELECT Copies FROM \"10Thor\"")).toString(),
                 storedCopies);
        // Marvel stays at 1: unlike an accepted copy, names are not counted when nothing is
        // stored.
        QCOMPARE(lib.useCount(QStringLiteral("Pub"), QStringLiteral("Marvel")), 1);
        QCOMPARE(lib.rows(QStringLiteral("Writer")), 0);
        QCOMPARE(lib.rows(QStringLiteral("Charactor")), 0);
        QCOMPARE(lib.rows(QStringLiteral("Guest")), 0);
        QVERIFY(result.newWriters.isEmpty());
        QVERIFY(result.newCharacters.isEmpty());
    }

    // An absent issue number or category matches an absent stored one, so the
    // same copy is found; another category is another row, which the unique
    // index on series number, publisher, issue and print refuses.
    void sameCopySeekMatchesAbsentValues()
    {
        Library lib;
        lib.session.state.CurrentCondID = 1;
        const qlonglong pub = lib.keyOf(QStringLiteral("Pub"), QStringLiteral("Dark Horse"));
        // Seeded with no Issue and no CatID, as a trade row holds neither.
        lib.seedIssue(3, QStringLiteral("Sin City"),
                      {{"SeriesNo", "1"},
                       {"PubID", pub},
                       {"Print", ""},
                       {"CondID", 1},
                       {"Copies", "1"},
                       {"Title", "The Hard Goodbye"}});
        lib.prompter.answer(true, true);
        AddIssueRequest trade = request(QStringLiteral("Sin City"), QStringLiteral("Dark Horse"),
                                        QStringLiteral("9")); // hidden for trades: not used
        trade.title = QStringLiteral("The Hard Goodbye");
        QCOMPARE(AddIssue(lib.session, trade).outcome, AddOutcome::CopiesAdded);
        QCOMPARE(lib.value(QStringLiteral("SELECT Copies FROM \"30Sin City\"")).toString(),
                 QStringLiteral("2"));

        // Categories are a name list like publishers; the seeded row points at Horror's key.
        const qlonglong horror = lib.keyOf(QStringLiteral("Catagory"), QStringLiteral("Horror"));
        lib.seedIssue(4, QStringLiteral("Tales"),
                      {{"SeriesNo", "1"},
                       {"PubID", pub},
                       {"Issue", 1},
                       {"Print", ""},
                       {"CondID", 1},
                       {"CatID", horror},
                       {"Copies", "1"}});
        lib.prompter.answer(true, true);
        AddIssueRequest misc =
            request(QStringLiteral("Tales"), QStringLiteral("Dark Horse"), QStringLiteral("1"));
        // Lower case horror still matches the stored Horror.
        misc.category = QStringLiteral("horror");
        QCOMPARE(AddIssue(lib.session, misc).outcome, AddOutcome::CopiesAdded);

        misc.category = QStringLiteral("Western");
        // Cleared so allTexts holds only this add's messages; no question is asked, since no
        // stored copy matches Western.
        lib.prompter.messages.clear();
        // A new row is tried and collides with the stored one, so the outcome is Failed, not a
        // refusal by name.
        QCOMPARE(AddIssue(lib.session, misc).outcome, AddOutcome::Failed);
        QCOMPARE(lib.prompter.allTexts(), QStringList{FailureText});
        QCOMPARE(lib.rows(QStringLiteral("40Tales")), 1);
        // The Western name made for the attempt is rolled back: the category list still holds only
        // Horror.
        QCOMPARE(lib.rows(QStringLiteral("Catagory")), 1);
    }

    // Rows without an issue number (trades, numberless miscellaneous items)
    // are told apart by their title, letter case ignored: another title is
    // another book, the same title another copy.
    void rowsWithoutAnIssueNumberAreToldApartByTitle_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("category");
        // Type 3 needs no category; type 4 needs one to pass the required-input check, so its row
        // carries Horror.
        QTest::newRow("second trade paperback") << 3 << "";
        QTest::newRow("numberless miscellaneous item") << 4 << "Horror";
    }
    void rowsWithoutAnIssueNumberAreToldApartByTitle()
    {
        QFETCH(int, type);
        QFETCH(QString, category);
        Library lib;
        lib.session.state.CurrentCondID = 1;
        const qlonglong pub = lib.keyOf(QStringLiteral("Pub"), QStringLiteral("Dark Horse"));
        // No Issue is seeded: these are rows without an issue number.
        QVariantMap seeded = {{"SeriesNo", "1"}, {"PubID", pub},  {"Print", ""},
                              {"CondID", 1},     {"Copies", "1"}, {"Title", "The Hard Goodbye"}};
        if (!category.isEmpty())
            seeded.insert("CatID", lib.keyOf(QStringLiteral("Catagory"), category));
        lib.seedIssue(type, QStringLiteral("Sin City"), seeded);
        const QString table = SeriesTableName(SeriesType(type), SeriesTableState::WithIssues,
                                              QStringLiteral("Sin City"));
        lib.session.state.CurrentSeriesType = SeriesType(type);

        // No issue number is entered either, so only the title tells this book from the stored
        // one.
        AddIssueRequest book =
            request(QStringLiteral("Sin City"), QStringLiteral("Dark Horse"), QString());
        book.category = category;
        book.title = QStringLiteral("A Dame to Kill For");
        QCOMPARE(AddIssue(lib.session, book).outcome, AddOutcome::Added);
        QVERIFY(lib.prompter.messages.isEmpty()); // no additional-copy question
        QCOMPARE(lib.rows(table), 2);

        lib.prompter.answer(true, true);
        // Another case and a trailing blank still match The Hard Goodbye, so the same copy is
        // found and the question asked.
        book.title = QStringLiteral("the hard goodbye ");
        QCOMPARE(AddIssue(lib.session, book).outcome, AddOutcome::CopiesAdded);
        QCOMPARE(lib.prompter.messages.size(), 1);
        // In rowid order the seeded row comes first, now with 2 copies, and the new book second
        // with 1.
        QSqlQuery rows = lib.query(QStringLiteral("SELECT Title, Copies FROM %1 ORDER BY rowid")
                                       .arg(quoteIdentifier(table)));
        const QList<std::pair<QString, QString>> expected = {{"The Hard Goodbye", "2"},
                                                             {"A Dame to Kill For", "1"}};
        for (const auto& [title, copies] : expected) {
            QVERIFY(rows.next());
            QCOMPARE(rows.value(0).toString(), title);
            QCOMPARE(rows.value(1).toString(), copies);
        }
        QVERIFY(!rows.next());
    }

    void anotherGradeIsRefusedByTheUniqueIndex()
    {
        Library lib;
        const qlonglong marvel = lib.keyOf(QStringLiteral("Pub"), QStringLiteral("Marvel"));
        lib.seedIssue(1, QStringLiteral("Hulk"),
                      {{"SeriesNo", "1"},
                       {"PubID", marvel},
                       {"Issue", 5},
                       {"Print", ""},
                       {"CondID", 1},
                       {"Copies", "1"}});
        // Condition 6 differs from the stored CondID 1, so the stored row is not the same copy;
        // set after seeding, since seedIssue takes CondID from its fields.
        lib.session.state.CurrentCondID = 6;
        AddIssueRequest r =
            request(QStringLiteral("Hulk"), QStringLiteral("Marvel"), QStringLiteral("5"));
        r.location = QStringLiteral("Long box");
        const AddIssueResult result = AddIssue(lib.session, r);
        // The row for the new grade collides with the stored one, so the add fails; Long box is
        // not kept and Marvel's count does not move.
        QCOMPARE(result.outcome, AddOutcome::Failed);
        QCOMPARE(lib.prompter.allTexts(), QStringList{FailureText});
        QCOMPARE(lib.rows(QStringLiteral("10Hulk")), 1);
        QCOMPARE(lib.rows(QStringLiteral("Location")), 0);
        QCOMPARE(lib.useCount(QStringLiteral("Pub"), QStringLiteral("Marvel")), 1);
    }

    // Values the series table refuses fail the add; the new series, its new
    // names and every count are gone with it.
    void refusedValuesLeaveNothingBehind_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // Issue and sale hold integers, so 5a or many is refused by the series table itself when
        // the row is written, giving Failed rather than a refusal by name.
        QTest::newRow("issue not a number") << "issue"
                                            << "5a";
        QTest::newRow("sale count not a number") << "sale"
                                                 << "many";
    }
    void refusedValuesLeaveNothingBehind()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        Library lib;
        const QStringList tablesBefore = lib.tablesInFile();
        AddIssueRequest r =
            request(QStringLiteral("Venom"), QStringLiteral("Marvel"), QStringLiteral("1"));
        r.location = QStringLiteral("Shelf");
        r.guestsChanged = true;
        r.guests[0] = {QStringLiteral("Spider-Man"), true};
        // Each data row must name a key of this map: value() on a missing key yields a null
        // pointer, which the assignment below writes through.
        const QMap<QString, QString*> fields = {
            {"issue", &r.issue},   {"title", &r.title},        {"comments", &r.comments},
            {"copies", &r.copies}, {"print", &r.print},        {"price", &r.price},
            {"sale", &r.sale},     {"publisher", &r.publisher}};
        *fields.value(field) = text;

        const AddIssueResult result = AddIssue(lib.session, r);
        QCOMPARE(result.outcome, AddOutcome::Failed);
        QCOMPARE(lib.prompter.allTexts(), QStringList{FailureText});
        // The series table made for the add is gone with the failure, and no publisher is reported
        // new.
        QVERIFY(!result.seriesCreated);
        QVERIFY(result.newPublishers.isEmpty());
        QCOMPARE(lib.tablesInFile(), tablesBefore);
        QVERIFY(!lib.session.library.hasTable(QStringLiteral("10Venom")));
        for (const char* table : {"Pub", "Location", "Charactor", "Guest"})
            QCOMPARE(lib.rows(QString::fromLatin1(table)), 0);
    }

    // A value wider or outside the range of its column is refused before
    // anything is written, with a message naming the field; the caller keeps
    // the entries.
    void valuesThatDoNotFitAreRefusedByName_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("message");
        // The first arg call fills label and text, the second the width: tooLong.arg("Print
        // letter", "ABC").arg(2) reads The Print letter ''ABC'' is too long: it can hold at most 2
        // characters.
        const QString tooLong = "The %1 ''%2'' is too long: it can hold at most %3 characters.";
        // Issue and sale counts are 16-bit: 40000 and 70000 lie past 32767.
        QTest::newRow("issue beyond 16 bits")
            << "issue"
            << "40000"
            << "Issue"
            << "The Issue# ''40000'' is out of range: it must lie between -32768 and 32767.";
        QTest::newRow("title of 51") << "title" << QString(51, QLatin1Char('T')) << "Title"
                                     << tooLong.arg("Title", QString(51, QLatin1Char('T'))).arg(50);
        QTest::newRow("comments of 51")
            << "comments" << QString(51, QLatin1Char('c')) << "Comments"
            << tooLong.arg("Comments", QString(51, QLatin1Char('c'))).arg(50);
        // Copies are text of at most 4 characters; 12345 has 5.
        QTest::newRow("copies of 5 characters")
            << "copies"
            << "12345"
            << "Copies" << tooLong.arg("Total Copies", "12345").arg(4);
        QTest::newRow("print of 3") << "print"
                                    << "ABC"
                                    << "Print" << tooLong.arg("Print letter", "ABC").arg(2);
        // Money columns hold 13 characters; $12,345,678.00 has 14.
        QTest::newRow("price of 14")
            << "price"
            << "$12,345,678.00"
            << "Cost" << tooLong.arg("Price Paid", "$12,345,678.00").arg(13);
        QTest::newRow("condition value of 14")
            << "conditionValue"
            << "$15,000,000.00"
            << "Value" << tooLong.arg("Condition Value", "$15,000,000.00").arg(13);
        QTest::newRow("sale count beyond 16 bits")
            << "sale"
            << "70000"
            << "Sale"
            << "The # Of Copies For Sale ''70000'' is out of range: it must lie between -32768 "
               "and 32767.";
        // Names too long for their lists, refused before the write, not by it.
        QTest::newRow("publisher of 51")
            << "publisher" << QString(51, QLatin1Char('P')) << "PubID"
            << tooLong.arg("Publisher", QString(51, QLatin1Char('P'))).arg(50);
        QTest::newRow("writer of 5,000")
            << "writer" << QString(5000, QLatin1Char('W')) << "WriterID"
            << tooLong.arg("Writer", QString(5000, QLatin1Char('W'))).arg(50);
        // Blanks around a guest are trimmed before the width check, so the message quotes the 51
        // letters alone and names the Charactor list, while the column reported is GuestID.
        QTest::newRow("guest of 51, blanks around")
            << "guest"
            << "  " + QString(51, QLatin1Char('G')) + " "
            << "GuestID" << tooLong.arg("Charactor", QString(51, QLatin1Char('G'))).arg(50);
    }
    void valuesThatDoNotFitAreRefusedByName()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, column);
        QFETCH(QString, message);
        Library lib;
        const QStringList tablesBefore = lib.tablesInFile();
        AddIssueRequest r =
            request(QStringLiteral("Venom"), QStringLiteral("Marvel"), QStringLiteral("1"));
        r.location = QStringLiteral("Shelf");
        r.guestsChanged = true;
        r.guests[0] = {QStringLiteral("Spider-Man"), true};
        // Adds the condition value, the writer and guest slot 1 to the fields a refusal can name.
        const QMap<QString, QString*> fields = {
            {"issue", &r.issue},         {"title", &r.title},
            {"comments", &r.comments},   {"copies", &r.copies},
            {"print", &r.print},         {"price", &r.price},
            {"sale", &r.sale},           {"conditionValue", &r.conditionValue},
            {"publisher", &r.publisher}, {"writer", &r.writer},
            {"guest", &r.guests[1].name}};
        *fields.value(field) = text;

        const AddIssueResult result = AddIssue(lib.session, r);
        // ValueRefused, unlike Failed, reports the column in refusedColumn; one message, with no
        // question asked.
        QCOMPARE(result.outcome, AddOutcome::ValueRefused);
        QCOMPARE(result.refusedColumn, column);
        QCOMPARE(lib.prompter.messages.size(), 1);
        QCOMPARE(lib.prompter.messages.first().text, message);
        QCOMPARE(lib.prompter.messages.first().title, QStringLiteral("Inkwarden Message Box"));
        QCOMPARE(lib.prompter.messages.first().icon, MessageIcon::Information);
        QVERIFY(!result.seriesCreated);
        QCOMPARE(lib.tablesInFile(), tablesBefore);
        for (const char* table : {"Pub", "Location", "Charactor", "Guest"})
            QCOMPARE(lib.rows(QString::fromLatin1(table)), 0);
    }

    // Money texts up to "$9,999,999.99" are stored whole.
    void largeAmountsAreStored()
    {
        Library lib;
        lib.session.state.CurrentCondID = 0; // Mint
        AddIssueRequest r =
            request(QStringLiteral("Action Comics"), QStringLiteral("DC"), QStringLiteral("1"));
        r.nearMint = QStringLiteral("$12,500.00");
        r.conditionValue = QStringLiteral("$18,750.00");
        // $9,999,999.99 has exactly 13 characters, the most a money column holds; the other
        // amounts are shorter.
        r.price = QStringLiteral("$9,999,999.99");
        r.salePrice = QStringLiteral("$1,000,000.00");
        r.autographValue = QStringLiteral("$250,000.00");
        QCOMPARE(AddIssue(lib.session, r).outcome, AddOutcome::Added);
        QVERIFY(lib.prompter.messages.isEmpty());
        QSqlQuery row = lib.query(QStringLiteral(
            "SELECT NMValue, Value, Cost, SalePrice, AutographValue FROM \"10Action Comics\""));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("$12,500.00"));
        QCOMPARE(row.value(1).toString(), QStringLiteral("$18,750.00"));
        QCOMPARE(row.value(2).toString(), QStringLiteral("$9,999,999.99"));
        QCOMPARE(row.value(3).toString(), QStringLiteral("$1,000,000.00"));
        QCOMPARE(row.value(4).toString(), QStringLiteral("$250,000.00"));
    }

    // A series table made before money took 13 characters keeps its own
    // checks: the add knows them and refuses by name, keeping the entries.
    void olderSeriesTableRefusesWideMoneyByName()
    {
        Library lib;
        // Made by hand as a STRICT table whose Value and NMValue checks allow only 9 characters.
        lib.query(QStringLiteral(
            "CREATE TABLE \"10Hulk\" (\"SeriesNo\" TEXT, \"Issue\" INTEGER, \"Print\" TEXT, "
            "\"Value\" TEXT CHECK (\"Value\" IS NULL OR length(\"Value\") <= 9), \"NMValue\" "
            "TEXT CHECK (\"NMValue\" IS NULL OR length(\"NMValue\") <= 9), \"Title\" TEXT, "
            "\"CatID\" INTEGER, \"LocID\" INTEGER, \"PubID\" INTEGER, \"ArtistID\" INTEGER, "
            "\"InkID\" INTEGER, \"WriterID\" INTEGER, \"CondID\" INTEGER, \"GuestID\" "
            "INTEGER, \"Sale\" INTEGER, \"SalePrice\" TEXT, \"Autograph\" TEXT, "
            "\"AutographValue\" TEXT, \"Cost\" TEXT, \"Date\" TEXT, \"Copies\" TEXT, "
            "\"Comments\" TEXT) STRICT"));
        // The table was made outside the library's own calls, so its table list is refreshed
        // before the add looks for Hulk.
        lib.session.library.refreshTables();
        lib.session.state.CurrentCondID = 0;
        AddIssueRequest r =
            request(QStringLiteral("Hulk"), QStringLiteral("Marvel"), QStringLiteral("181"));
        // Both amounts have 10 characters, one past the table's 9; the refusal names Value.
        r.nearMint = QStringLiteral("$12,500.00");
        r.conditionValue = QStringLiteral("$18,750.00");
        const AddIssueResult result = AddIssue(lib.session, r);
        QCOMPARE(result.outcome, AddOutcome::ValueRefused);
        QCOMPARE(result.refusedColumn, QStringLiteral("Value"));
        QCOMPARE(lib.prompter.allTexts(),
                 QStringList{"The Condition Value ''$18,750.00'' is too long: it can hold at most "
                             "9 characters."});
        QCOMPARE(lib.rows(QStringLiteral("10Hulk")), 0);
        // No row and no publisher: the refusal came before anything was written.
        QCOMPARE(lib.rows(QStringLiteral("Pub")), 0);
        // What fits is stored as before.
        lib.prompter.messages.clear();
        // $4,000.00 and $6,000.00 have 9 characters each and fit.
        r.nearMint = QStringLiteral("$4,000.00");
        r.conditionValue = QStringLiteral("$6,000.00");
        QCOMPARE(AddIssue(lib.session, r).outcome, AddOutcome::Added);
        QCOMPARE(lib.rows(QStringLiteral("10Hulk")), 1);
    }

    // Copies counted onto a stored row must fit its column too; the stored
    // row is left as it was.
    void additionalCopiesBeyondTheWidthAreRefused()
    {
        Library lib;
        lib.session.state.CurrentCondID = 1;
        const qlonglong marvel = lib.keyOf(QStringLiteral("Pub"), QStringLiteral("Marvel"));
        // 9999 fills the 4-character Copies column.
        lib.seedIssue(1, QStringLiteral("Thor"),
                      {{"SeriesNo", "1"},
                       {"PubID", marvel},
                       {"Issue", 5},
                       {"Print", ""},
                       {"CondID", 1},
                       {"Copies", "9999"}});
        lib.prompter.answer(true, true);
        AddIssueRequest r =
            request(QStringLiteral("Thor"), QStringLiteral("Marvel"), QStringLiteral("5"));
        // No count is entered, so one copy is added: 9999 + 1 = 10000 has 5 characters and is
        // refused.
        r.writer = QStringLiteral("Walt Simonson");
        const AddIssueResult result = AddIssue(lib.session, r);
        QCOMPARE(result.outcome, AddOutcome::ValueRefused);
        QCOMPARE(result.refusedColumn, QStringLiteral("Copies"));
        // The question comes first, the refusal by name second.
        QCOMPARE(lib.prompter.messages.size(), 2);
        QCOMPARE(lib.prompter.messages.last().text,
                 QStringLiteral("The Total Copies ''10000'' is too long: it can hold at most 4 "
                                "characters."));
        QCOMPARE(lib.value(QStringLiteral("SELECT Copies FROM \"10Thor\"")).toString(),
                 QStringLiteral("9999"));
        QCOMPARE(lib.useCount(QStringLiteral("Pub"), QStringLiteral("Marvel")), 1);
        QCOMPARE(lib.rows(QStringLiteral("Writer")), 0);
    }

    // A statement failing late, in the guest step, undoes the table and the
    // names made before it.
    void aLateFailureRollsBackEverything()
    {
        Library lib;
        // A temporary trigger makes every insert into Guest abort.
        lib.query(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.Guest "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        AddIssueRequest r =
            request(QStringLiteral("Storm"), QStringLiteral("Marvel"), QStringLiteral("1"));
        r.writer = QStringLiteral("Chris Claremont");
        r.guestsChanged = true;
        r.guests[1] = {QStringLiteral("Magneto"), false};
        QCOMPARE(AddIssue(lib.session, r).outcome, AddOutcome::Failed);
        QCOMPARE(lib.prompter.allTexts(), QStringList{FailureText});
        // Neither the library's own table list nor the file holds the series table.
        QVERIFY(!lib.session.library.hasTable(QStringLiteral("10Storm")));
        QVERIFY(!lib.tablesInFile().contains(QStringLiteral("10Storm")));
        // Charactor is empty too, so Magneto, written before the guest row, went back with the
        // rest.
        for (const char* table : {"Pub", "Writer", "Charactor", "Guest"})
            QCOMPARE(lib.rows(QString::fromLatin1(table)), 0);
    }

    void seriesThatCannotBeATableIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // Series names become table names: more than 50 characters, a control character such as a
        // tab, or a star are refused, each with its own message.
        QTest::newRow("51 characters")
            << QString(51, QLatin1Char('S')) << "A series name can be at most 50 characters long.";
        QTest::newRow("control character") << "Storm\tWarning"
                                           << "A series name cannot hold control characters.";
        QTest::newRow("star") << "Star*Man"
                              << "A series name cannot hold ''*''. Use another character, such "
                                 "as ''.'' or ''-''.";
    }
    void seriesThatCannotBeATableIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        Library lib;
        const QStringList tablesBefore = lib.tablesInFile();
        const AddIssueResult result =
            AddIssue(lib.session, request(name, QStringLiteral("Marvel"), QStringLiteral("1")));
        // Refused before any table or name is made.
        QCOMPARE(result.outcome, AddOutcome::BadSeriesName);
        QCOMPARE(lib.prompter.messages.size(), 1);
        QCOMPARE(lib.prompter.messages.first().text, message);
        QCOMPARE(lib.prompter.messages.first().title, QStringLiteral("Inkwarden Message Box"));
        QCOMPARE(lib.tablesInFile(), tablesBefore);
        QCOMPARE(lib.rows(QStringLiteral("Pub")), 0);
    }

    // Table names hold "*" for ".": a series typed with "*" is refused even
    // when the series with "." answers to its table name.
    void starIsRefusedEvenWhereADotSeriesExists()
    {
        Library lib;
        const qlonglong pub = lib.keyOf(QStringLiteral("Pub"), QStringLiteral("Marvel"));
        // The seeded Star.Man is stored in 10Star*Man, the table name Star*Man would map to as
        // well.
        lib.seedIssue(1, QStringLiteral("Star.Man"),
                      {{"SeriesNo", "1"}, {"PubID", pub}, {"Issue", 1}, {"Copies", "1"}});
        const AddIssueResult result = AddIssue(
            lib.session, request(QStringLiteral("Star*Man"), QStringLiteral("Marvel"), "2"));
        QCOMPARE(result.outcome, AddOutcome::BadSeriesName);
        QCOMPARE(lib.prompter.allTexts(),
                 QStringList{"A series name cannot hold ''*''. Use another character, such as "
                             "''.'' or ''-''."});
        // The stored series keeps its one row and Marvel its single count.
        QCOMPARE(lib.rows(QStringLiteral("10Star*Man")), 1);
        QCOMPARE(lib.useCount(QStringLiteral("Pub"), QStringLiteral("Marvel")), 1);
    }

    void requiredInputs_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("publisher");
        QTest::addColumn<QString>("issue");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("category");
        QTest::addColumn<RequiredField>("missing");
        QTest::addColumn<QString>("message");
        // Series and publisher are required for every type; the third entry depends on the type:
        // issue number for 1, annual number for 2, title for 3, category for 4, each reported as
        // RequiredField::Third. Entries of blanks alone count as empty.
        QTest::newRow("series of spaces")
            << 1 << "   "
            << "Marvel"
            << "1"
            << ""
            << "" << RequiredField::Series << "Need to fill Series Box";
        QTest::newRow("publisher")
            << 1 << "Thor"
            << " "
            << "1"
            << ""
            << "" << RequiredField::Publisher << "Need to fill in Publishers Name.";
        QTest::newRow("issue number")
            << 1 << "Thor"
            << "Marvel"
            << ""
            << ""
            << "" << RequiredField::Third << "You need to specify an Issue Number.";
        QTest::newRow("annual number")
            << 2 << "Thor"
            << "Marvel"
            << " "
            << ""
            << "" << RequiredField::Third << "You need to specify an Annual Number.";
        // The trade row enters an issue number, which does not meet the title requirement.
        QTest::newRow("trade title")
            << 3 << "Thor"
            << "Marvel"
            << "1"
            << ""
            << "" << RequiredField::Third << "You need to specify the Title of the book.";
        QTest::newRow("misc category")
            << 4 << "Thor"
            << "Marvel"
            << "1"
            << ""
            << "" << RequiredField::Third << "You need to specify what Catagory its in.";
    }
    void requiredInputs()
    {
        QFETCH(int, type);
        QFETCH(QString, series);
        QFETCH(QString, publisher);
        QFETCH(QString, issue);
        QFETCH(QString, title);
        QFETCH(QString, category);
        QFETCH(RequiredField, missing);
        QFETCH(QString, message);
        Library lib;
        lib.session.state.CurrentSeriesType = SeriesType(type);
        AddIssueRequest r = request(series, publisher, issue);
        r.title = title;
        r.category = category;
        const AddIssueResult result = AddIssue(lib.session, r);
        QCOMPARE(result.outcome, AddOutcome::MissingInput);
        QCOMPARE(result.missing, missing);
        QCOMPARE(lib.prompter.messages.size(), 1);
        QCOMPARE(lib.prompter.messages.first().text, message);
        QCOMPARE(lib.prompter.messages.first().title, QStringLiteral("Inkwarden Message Box"));
        QCOMPARE(lib.prompter.messages.first().icon, MessageIcon::Information);
        // No publisher is made when an input is missing.
        QCOMPARE(lib.rows(QStringLiteral("Pub")), 0);
    }

    void emptySeriesGetsItsFirstIssue()
    {
        Library lib;
        QString name = QStringLiteral("Mr. Fantastic");
        // An empty series, made before any issue is added.
        CreateSeriesTable(lib.session.library, lib.session.state, name, SeriesTableState::Empty);
        // Typed in lower case, the series still finds the empty table.
        const AddIssueResult result =
            AddIssue(lib.session, request(QStringLiteral("mr. fantastic"), QStringLiteral("Marvel"),
                                          QStringLiteral("1")));
        QCOMPARE(result.outcome, AddOutcome::Added);
        // seriesFilled, not seriesCreated: the empty series received its first issue, and
        // afterwards 10Mr* Fantastic exists while 11Mr* Fantastic does not.
        QVERIFY(result.seriesFilled);
        QVERIFY(!result.seriesCreated);
        QVERIFY(lib.session.library.hasTable(QStringLiteral("10Mr* Fantastic")));
        QVERIFY(!lib.session.library.hasTable(QStringLiteral("11Mr* Fantastic")));
        QCOMPARE(lib.rows(QStringLiteral("10Mr* Fantastic")), 1);
    }

    // Every named character counts; a new one takes its slot's leaning, a
    // known one keeps its own; an empty slot (spaces too) is -1.
    void guestSetKeysAndLeanings()
    {
        Library lib;
        // Wolverine exists before the add with leaning true; the add counts him a second time.
        const QString known = KeyForCharacter(lib.session.library, lib.session.state,
                                              QStringLiteral("Wolverine"), true);
        AddIssueRequest r =
            request(QStringLiteral("X-Men"), QStringLiteral("Marvel"), QStringLiteral("1"));
        r.guestsChanged = true;
        // Typed in lower case with leaning false, yet he keeps his stored key and leaning 1.
        r.guests[0] = {QStringLiteral("wolverine"), false};
        // A slot of blanks alone is stored as -1, like slot 3, which is never set.
        r.guests[1] = {QStringLiteral("   "), true};
        r.guests[2] = {QStringLiteral(" Magneto "), false};
        r.guests[4] = {QStringLiteral("Storm"), true};
        const AddIssueResult result = AddIssue(lib.session, r);
        QCOMPARE(result.outcome, AddOutcome::Added);
        // Only names made new by this add are listed, in slot order; Wolverine is not.
        QCOMPARE(result.newCharacters, QStringList({"Magneto", "Storm"}));

        // A cross join of the one Guest row with the one series row; column 6 is the series row's
        // GuestID.
        QSqlQuery guest = lib.query(QStringLiteral(
            "SELECT g.GuestID, Char1, Char2, Char3, Char4, Char5, s.GuestID FROM Guest g, "
            "\"10X-Men\" s"));
        QVERIFY(guest.next());
        QCOMPARE(guest.value(6).toLongLong(), guest.value(0).toLongLong());
        QCOMPARE(guest.value(1).toString(), known);
        QCOMPARE(guest.value(2).toInt(), -1);
        // value(4) is Char4, the slot never set.
        QCOMPARE(guest.value(4).toInt(), -1);
        QCOMPARE(NameOfKey(lib.session.library, QStringLiteral("Charactor"), guest.value(3)),
                 QStringLiteral("Magneto"));
        QCOMPARE(NameOfKey(lib.session.library, QStringLiteral("Charactor"), guest.value(5)),
                 QStringLiteral("Storm"));
        QSqlQuery leanings = lib.query(
            QStringLiteral("SELECT Char, HeroVillain, keycount FROM Charactor ORDER BY CharID"));
        // In key order: Wolverine counted twice, the two new characters once each with their
        // slot's leaning.
        const QList<std::tuple<QString, int, int>> expected = {
            {"Wolverine", 1, 2}, {"Magneto", 0, 1}, {"Storm", 1, 1}};
        for (const auto& [name, hero, count] : expected) {
            QVERIFY(leanings.next());
            QCOMPARE(leanings.value(0).toString(), name);
            QCOMPARE(leanings.value(1).toInt(), hero);
            QCOMPARE(leanings.value(2).toInt(), count);
        }
    }

    void issueListShowsHeadingsPerSeriesNumber()
    {
        Library lib;
        const qlonglong pub = lib.keyOf(QStringLiteral("Pub"), QStringLiteral("Marvel"));
        // Stored out of order: the list sorts by series number, issue, print.
        const QList<QVariantMap> rows = {
            {{"SeriesNo", "2"}, {"Issue", 1}, {"Print", ""}},
            {{"SeriesNo", "1"}, {"Issue", 12}, {"Print", "A"}},
            {{"SeriesNo", "1"}, {"Issue", 3}, {"Print", ""}},
            {{"SeriesNo", "1"}, {"Issue", 12}, {"Print", ""}},
            {{"SeriesNo", "10"}, {"Issue", 1}, {"Print", ""}},
        };
        // Each row is a copy, so PubID can be added before seeding.
        for (QVariantMap row : rows) {
            row.insert(QStringLiteral("PubID"), pub);
            lib.seedIssue(1, QStringLiteral("Hulk"), row);
        }
        // Series numbers sort as text, so 10 comes before 2, while issues sort as numbers, 3
        // before 12; a print letter follows its issue, 12A after 12, and each series number opens
        // with its Series # heading.
        QCOMPARE(IssueListEntries(lib.session.library, lib.session.state, QStringLiteral("Hulk")),
                 QStringList({"Series #1", "3", "12", "12A", "Series #10", "1", "Series #2", "1"}));
        // The first row as stored, series number 2, not the first in list order; the publisher
        // comes back as its name rather than its key.
        const auto first =
            FirstRowOfSeries(lib.session.library, lib.session.state, QStringLiteral("Hulk"));
        QVERIFY(first);
        QCOMPARE(first->seriesNo, QStringLiteral("2"));
        QCOMPARE(first->publisher, QStringLiteral("Marvel"));
    }
};

// Runs the tests with a core application and no GUI; the moc output is included because the
// Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestAddIssue)
#include "tst_add_issue.moc"

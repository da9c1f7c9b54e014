/*
 * Checks the wish list: adding and deleting wishes, moving a wish into the collection and an issue
 * back out to the wish list, and the WishRows model that shows them. Wishes builds a library that
 * holds Batman #7 from Acme; wish() inserts through QWish and returns the newest WishID read from
 * Wish. transfer() calls TransferToCollection with a type callback that records whether it was
 * called. The scripted prompter gives publisher texts and answers in order and keeps every message
 * shown, so the tests compare texts, titles and icons word for word.
 */
#include "input/collection_fixture.h"
#include "wish/wish_list.h"
#include "wish/wish_rows.h"

#include <QtTest>

using namespace iw;
using iw::test::Library;
using iw::test::ScriptedPrompter;

namespace
{

// The transfer's text when no wish is chosen; the delete shows only its first sentence.
const QString NotSelected = QStringLiteral(
    "No Issue was selected. You must highlight the issue by clicking on the block at the start "
    "of the issue you want transfered.");
// Added to the end of each refused or failed transfer into the collection.
const QString Stays = QStringLiteral(" The issue stays on the Wish List.");

// A library with the publisher Acme (used once) and Batman #7 from Acme.
struct Wishes : Library {
    qlonglong acme = 0;
    Wishes()
    {
        acme = keyOf("Pub", "Acme");
        // Type 1 puts Batman in 10Batman, and its publisher Acme counts one use, which later
        // checks of the use count start from.
        seedIssue(1, "Batman", {{"SeriesNo", "1"}, {"Issue", 7}, {"Print", ""}, {"PubID", acme}});
        session.state.CurrentSeriesType = SeriesType::Regular;
    }
    // A wish stored as the page stores one; its WishID.
    qint64 wish(const QVariant& type, const QString& series, const QString& issue,
                const QString& seriesNo = "1", const QString& title = {},
                const QString& comments = {})
    {
        // Print is always stored empty here; the type is a QVariant so that a null int can stand
        // for a wish without a type.
        query("INSERT INTO QWish (Type, Series, SeriesNo, Issue, Print, Title, Comments) "
              "VALUES (?, ?, ?, ?, '', ?, ?)",
              {type, series, seriesNo, issue, title, comments});
        return value("SELECT max(WishID) FROM Wish").toLongLong();
    }
    int wishes() { return rows("Wish"); }
    // typeAsked is reset on each call, so after a transfer it tells only whether that transfer
    // asked for the type.
    TransferResult transfer(std::optional<qint64> id, SeriesType asked = SeriesType::Regular)
    {
        typeAsked = false;
        return TransferToCollection(session, id, [this, asked] {
            typeAsked = true;
            return asked;
        });
    }
    bool typeAsked = false;
};

// typeIndex is the chosen row of the type list: in the add tests 0 is stored as type 1, 2 as 3 and
// 3 as 4, and -1 means none was chosen.
WishEntry entry(const QString& series, const QString& issue, int typeIndex,
                const QString& seriesNo = {})
{
    WishEntry e;
    e.series = series;
    e.issue = issue;
    e.typeIndex = typeIndex;
    e.seriesNo = seriesNo;
    return e;
}

} // namespace

class TestWishList : public QObject
{
    Q_OBJECT
private slots:
    // A library found damaged takes no wish, added or deleted: its file
    // stays exactly as it was.
    void damagedLibraryTakesNoWishes()
    {
        Wishes w;
        const qint64 id = w.wish(1, "Batman", "9");
        QVERIFY(w.damageAndReopen("Guest"));
        // The bytes are taken after the damaged file is reopened and compared after both refusals,
        // so even a rolled back write would show.
        const QByteArray bytes = w.fileBytes();
        QCOMPARE(AddWish(w.session, entry("Batman", "5", 0)).outcome, AddWishOutcome::Refused);
        QVERIFY2(w.prompter.messages.last().text.contains("is damaged"),
                 qPrintable(w.prompter.messages.last().text));
        w.session.state.ConfirmDeletes = false;
        QCOMPARE(DeleteWish(w.session, id), WishDeleteOutcome::Failed);
        QVERIFY2(w.prompter.messages.last().text.contains("is damaged"),
                 qPrintable(w.prompter.messages.last().text));
        QCOMPARE(w.fileBytes(), bytes);
    }

    void addStoresTheWish_data()
    {
        QTest::addColumn<QString>("seriesNo");
        QTest::addColumn<int>("typeIndex");
        QTest::addColumn<QString>("storedSeriesNo");
        QTest::addColumn<int>("storedType");
        // The stored type is one more than the index, and an empty series number is stored as 1.
        QTest::newRow("no series number is 1") << "" << 0 << "1" << 1;
        QTest::newRow("trade paperback is 3") << "2" << 2 << "2" << 3;
        QTest::newRow("misc is 4") << "1" << 3 << "1" << 4;
    }
    void addStoresTheWish()
    {
        QFETCH(QString, seriesNo);
        QFETCH(int, typeIndex);
        Wishes w;
        // The spaces around the series name are trimmed before it is stored.
        WishEntry e = entry("  Harbor Patrol ", "12", typeIndex, seriesNo);
        e.print = "B";
        e.title = "Night";
        e.comments = "Signed";
        QCOMPARE(AddWish(w.session, e).outcome, AddWishOutcome::Added);
        QVERIFY(w.prompter.messages.isEmpty());
        QSqlQuery row = w.query("SELECT Type, Series, SeriesNo, Issue, Print, Title, Comments "
                                "FROM QWish");
        QVERIFY(row.next());
        QTEST(row.value(0).toInt(), "storedType");
        QCOMPARE(row.value(1).toString(), QStringLiteral("Harbor Patrol"));
        QTEST(row.value(2).toString(), "storedSeriesNo");
        QCOMPARE(row.value(3).toString(), QStringLiteral("12"));
        QCOMPARE(row.value(4).toString(), QStringLiteral("B"));
        QCOMPARE(row.value(5).toString(), QStringLiteral("Night"));
        QCOMPARE(row.value(6).toString(), QStringLiteral("Signed"));
    }

    void addNeedsSeriesIssueAndType_data()
    {
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("issue");
        QTest::addColumn<int>("typeIndex");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("message");
        // A series of only spaces counts as missing, like an empty issue or a type index of -1;
        // the result names the field to go back to.
        QTest::newRow("series") << " "
                                << "1" << 0 << int(WishField::Series)
                                << "You need to fill in the name of the Series.";
        QTest::newRow("issue") << "Batman"
                               << "" << 0 << int(WishField::Issue)
                               << "You need to fill in the Issue Number.";
        QTest::newRow("type") << "Batman"
                              << "1" << -1 << int(WishField::Type)
                              << "You need to fill in the type of the Series.";
    }
    void addNeedsSeriesIssueAndType()
    {
        QFETCH(QString, series);
        QFETCH(QString, issue);
        QFETCH(int, typeIndex);
        Wishes w;
        const AddWishResult result = AddWish(w.session, entry(series, issue, typeIndex));
        QCOMPARE(result.outcome, AddWishOutcome::Missing);
        QTEST(int(result.field), "field");
        QFETCH(QString, message);
        QCOMPARE(w.prompter.allTexts(), QStringList{message});
        QCOMPARE(w.prompter.messages.first().title, QStringLiteral("Inkwarden"));
        QCOMPARE(w.prompter.messages.first().icon, MessageIcon::Information);
        QCOMPARE(w.wishes(), 0);
    }

    // A series number wider than its column is refused with the field named;
    // nothing is stored.
    void addRefusesWhatDoesNotFit()
    {
        Wishes w;
        // The series number column holds at most 2 characters, so 1234 is refused before any
        // insert.
        const AddWishResult result = AddWish(w.session, entry("Batman", "5", 0, "1234"));
        QCOMPARE(result.outcome, AddWishOutcome::Refused);
        QCOMPARE(result.field, WishField::SeriesNo);
        QCOMPARE(w.prompter.allTexts(),
                 QStringList{"The Series No ''1234'' is too long: it can hold at most 2 "
                             "characters."});
        QCOMPARE(w.wishes(), 0);
    }

    void deleteAsksWhileConfirmationsAreOn_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("left");
        // With confirmations on, yes deletes one of the two wishes and no keeps both; with them
        // off the wish is deleted without a question.
        QTest::newRow("asked, yes") << true << true << 1;
        QTest::newRow("asked, no") << true << false << 2;
        QTest::newRow("not asked") << false << false << 1;
    }
    void deleteAsksWhileConfirmationsAreOn()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, answer);
        Wishes w;
        w.session.state.ConfirmDeletes = confirm;
        w.wish(1, "Batman", "8");
        const qint64 id = w.wish(1, "Superman", "3");
        // The Print A is joined to the issue number in the question, which reads 3A.
        w.query("UPDATE Wish SET Print = 'A' WHERE WishID = ?", {id});
        if (confirm)
            w.prompter.answer(answer, false);
        DeleteWish(w.session, id);
        QTEST(w.wishes(), "left");
        if (confirm) {
            QCOMPARE(w.prompter.allTexts(),
                     QStringList{"Are you sure you want to Delete  ''Superman'' Issue Number "
                                 "''3A'' ?"});
            QCOMPARE(w.prompter.messages.first().title, QStringLiteral("Inkwarden Delete Box"));
        } else {
            QVERIFY(w.prompter.messages.isEmpty());
        }
        // In every row the Batman wish stays: only the chosen wish can go.
        QCOMPARE(w.value("SELECT count(*) FROM Wish WHERE Series = 'Batman'").toInt(), 1);
    }

    void nothingSelected()
    {
        Wishes w;
        w.wish(1, "Batman", "8");
        // No id stands for no highlighted row; neither call touches the wish.
        QCOMPARE(DeleteWish(w.session, std::nullopt), WishDeleteOutcome::NothingSelected);
        QCOMPARE(w.transfer(std::nullopt).outcome, TransferOutcome::NothingSelected);
        QCOMPARE(w.prompter.allTexts(), (QStringList{"No Issue was selected.", NotSelected}));
        QCOMPARE(w.prompter.messages.at(0).title, QString());
        QCOMPARE(w.wishes(), 1);
    }

    void transferNeedsAPublisher()
    {
        Wishes w;
        const qint64 id = w.wish(1, "Batman", "8");
        // A publisher of only spaces counts as none, so neither the wish nor the issue changes.
        w.prompter.texts << "   ";
        QCOMPARE(w.transfer(id).outcome, TransferOutcome::NoPublisher);
        QCOMPARE(w.prompter.allTexts(), (QStringList{"The name of the Publisher.",
                                                     "The Publisher is needed to Transfer the "
                                                     "Issue."}));
        QCOMPARE(w.wishes(), 1);
        QCOMPARE(w.rows("10Batman"), 1);
    }

    // A wish for a series the library does not know makes the series, with
    // the issue in Near Mint and a new publisher.
    void transferToANewSeries()
    {
        Wishes w;
        // Type 2 and series number 2; the series is new, so the transfer makes its table and the
        // publisher.
        const qint64 id = w.wish(2, "Mr. Monster", "3", "2", "Doc", "From the fair");
        w.prompter.texts << " Dark Horse ";
        const TransferResult result = w.transfer(id);
        QCOMPARE(result.outcome, TransferOutcome::Transferred);
        QVERIFY(result.seriesCreated);
        QVERIFY(result.publisherCreated);
        QCOMPARE(w.prompter.allTexts(), QStringList{"The name of the Publisher."});
        QCOMPARE(w.prompter.messages.first().title, QString());
        // The wish carries its type, so the callback is never called.
        QVERIFY(!w.typeAsked);
        QCOMPARE(w.wishes(), 0);
        // The table name holds an asterisk where the series name has a dot, while the series list
        // shows Mr. Monster with its dot.
        QVERIFY(w.session.library.hasTable("20Mr* Monster"));
        QSqlQuery row = w.query("SELECT SeriesNo, Issue, Print, Title, Comments, CondID, PubID, "
                                "Copies, Cost FROM \"20Mr* Monster\"");
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("2"));
        QCOMPARE(row.value(1).toInt(), 3);
        QCOMPARE(row.value(2).toString(), QString());
        QCOMPARE(row.value(3).toString(), QStringLiteral("Doc"));
        QCOMPARE(row.value(4).toString(), QStringLiteral("From the fair"));
        QCOMPARE(row.value(5).toInt(), 1);
        QCOMPARE(row.value(6).toLongLong(), w.keyOf("Pub", "Dark Horse"));
        // The new issue gets condition 1, and its Copies and Cost stay null.
        QVERIFY(row.value(7).isNull());
        QVERIFY(row.value(8).isNull());
        QVERIFY(!row.next());
        QCOMPARE(ListSeriesOfType(w.session.library, w.session.state, SeriesListMode::EditPage),
                 QStringList{"Mr. Monster"});
    }

    void transferToAnEmptySeries()
    {
        Wishes w;
        w.session.state.CurrentSeriesType = SeriesType::Regular;
        QString name = "Sandman";
        CreateSeriesTable(w.session.library, w.session.state, name, SeriesTableState::Empty);
        // The lower-case series and publisher still match Sandman and Acme: the empty table
        // becomes 10Sandman, and Acme's uses rise from 1 to 2.
        const qint64 id = w.wish(1, "sandman", "4");
        w.prompter.texts << "acme";
        const TransferResult result = w.transfer(id);
        QCOMPARE(result.outcome, TransferOutcome::Transferred);
        QVERIFY(result.seriesFilled);
        QVERIFY(!result.publisherCreated);
        QCOMPARE(w.tablesInFile().filter("Sandman"), QStringList{"10Sandman"});
        QCOMPARE(w.rows("10Sandman"), 1);
        QCOMPARE(w.useCount("Pub", "Acme"), 2);
        QCOMPARE(w.wishes(), 0);
    }

    // The issue is owned already: nothing changes, the publisher is not
    // counted, the wish stays, and the message says why.
    void duplicateIsRefusedAndTheWishKept()
    {
        Wishes w;
        // Batman #7 from Acme is already in the collection.
        const qint64 id = w.wish(1, "Batman", "7");
        w.prompter.texts << "Acme";
        QCOMPARE(w.transfer(id).outcome, TransferOutcome::Refused);
        QCOMPARE(w.prompter.allTexts().last(),
                 QStringLiteral("The collection already holds Issue Number ''7'' of ''Batman'' "
                                "from ''Acme''.") +
                     Stays);
        QCOMPARE(w.prompter.messages.last().title, QStringLiteral("Inkwarden Error Message."));
        QCOMPARE(w.useCount("Pub", "Acme"), 1);
        QCOMPARE(w.rows("10Batman"), 1);
        QCOMPARE(w.wishes(), 1);
    }

    // An issue number the collection cannot hold leaves an empty series empty.
    void issueThatIsNoNumberLeavesTheSeriesEmpty()
    {
        Wishes w;
        QString name = "Sandman";
        CreateSeriesTable(w.session.library, w.session.state, name, SeriesTableState::Empty);
        // 12a is refused before anything is written: the table keeps its empty name and Vertigo is
        // never added.
        const qint64 id = w.wish(1, "Sandman", "12a");
        w.prompter.texts << "Vertigo";
        QCOMPARE(w.transfer(id).outcome, TransferOutcome::Refused);
        QCOMPARE(w.prompter.allTexts().last(),
                 QStringLiteral("The Issue Number ''12a'' is not a whole number, so it cannot go "
                                "into the collection.") +
                     Stays);
        QCOMPARE(w.tablesInFile().filter("Sandman"), QStringList{"11Sandman"});
        QVERIFY(w.session.library.hasTable("11Sandman"));
        QCOMPARE(w.value("SELECT count(*) FROM Pub WHERE Pub = 'Vertigo'").toInt(), 0);
        QCOMPARE(w.wishes(), 1);
    }

    // The library refuses the issue row after the series took the state with
    // issues and the publisher was made: all of it is undone.
    void refusalAfterTheSeriesChangedRollsBack()
    {
        Wishes w;
        QString name = "Sandman";
        CreateSeriesTable(w.session.library, w.session.state, name, SeriesTableState::Empty);
        // The trigger stays on the table when it is renamed to its with-issues name, so the insert
        // fails only after the rename and the new publisher.
        w.query("CREATE TRIGGER refuse BEFORE INSERT ON \"11Sandman\" BEGIN "
                "SELECT RAISE(ABORT, 'no room'); END");
        const qint64 id = w.wish(1, "Sandman", "12");
        w.prompter.texts << "Vertigo";
        QCOMPARE(w.transfer(id).outcome, TransferOutcome::Failed);
        QCOMPARE(w.prompter.allTexts().last(),
                 QStringLiteral("The issue could not be transferred to the collection: no "
                                "room.") +
                     Stays);
        // The rollback brings back the empty name and removes the publisher that was made.
        QCOMPARE(w.tablesInFile().filter("Sandman"), QStringList{"11Sandman"});
        QVERIFY(w.session.library.hasTable("11Sandman"));
        QVERIFY(!w.session.library.hasTable("10Sandman"));
        QCOMPARE(w.value("SELECT count(*) FROM Pub WHERE Pub = 'Vertigo'").toInt(), 0);
        QCOMPARE(w.wishes(), 1);
    }

    // A wish without a type is asked for one before its publisher.
    void wishWithoutTypeAsksForIt()
    {
        Wishes w;
        // A null int stores a wish without a type; the chosen Annual type names the table 20Harbor
        // Patrol and becomes the session's current type.
        const qint64 id = w.wish(QVariant(QMetaType(QMetaType::Int)), "Harbor Patrol", "2");
        w.prompter.texts << "Acme";
        QCOMPARE(w.transfer(id, SeriesType::Annual).outcome, TransferOutcome::Transferred);
        QVERIFY(w.typeAsked);
        QCOMPARE(w.rows("20Harbor Patrol"), 1);
        QCOMPARE(w.session.state.CurrentSeriesType, SeriesType::Annual);
    }

    // The issue becomes a wish of its series' type with its comments, in one
    // step with the delete, never asking, whatever the confirmations.
    void transferToTheWishList()
    {
        Wishes w;
        // Type 3 is Trade, and the second Watchmen issue keeps the series from emptying when the
        // first one goes.
        w.seedIssue(3, "Watchmen",
                    {{"SeriesNo", "1"},
                     {"Title", "Absolute"},
                     {"Print", "B"},
                     {"PubID", w.acme},
                     {"Comments", "Slipcase"}});
        w.seedIssue(3, "Watchmen", {{"SeriesNo", "1"}, {"Title", "Deluxe"}, {"PubID", w.acme}});
        w.session.state.CurrentSeriesType = SeriesType::Trade;
        w.session.state.ConfirmDeletes = true;
        const qint64 rowid =
            w.value("SELECT rowid FROM \"30Watchmen\" WHERE Title = 'Absolute'").toLongLong();
        QCOMPARE(TransferToWishList(w.session, "Watchmen", rowid), DeleteOutcome::Deleted);
        QVERIFY(w.prompter.messages.isEmpty());
        QVERIFY(w.session.state.ConfirmDeletes);
        QCOMPARE(w.rows("30Watchmen"), 1);
        QCOMPARE(w.useCount("Pub", "Acme"), 0); // its one use given back
        const QList<Wish> wishes = readWishes(w.session.library);
        QCOMPARE(wishes.size(), 1);
        const Wish& made = wishes.first();
        QCOMPARE(made.type, std::optional<SeriesType>(SeriesType::Trade));
        QCOMPARE(made.series, QStringLiteral("Watchmen"));
        QCOMPARE(made.seriesNo, QStringLiteral("1"));
        // The seeded issue has no Issue value, so the wish holds an empty issue.
        QCOMPARE(made.issue, QString());
        QCOMPARE(made.print, QStringLiteral("B"));
        QCOMPARE(made.title, QStringLiteral("Absolute"));
        QCOMPARE(made.comments, QStringLiteral("Slipcase"));

        // And back: the wish goes into the same series again, with no question of its type.
        w.prompter.texts << "Acme";
        // The queued Acme answers the publisher prompt; the wish's stored Trade type means the
        // type is not asked again.
        QCOMPARE(w.transfer(made.id).outcome, TransferOutcome::Transferred);
        QVERIFY(!w.typeAsked);
        QCOMPARE(w.value("SELECT Comments FROM \"30Watchmen\" WHERE Title = 'Absolute'").toString(),
                 QStringLiteral("Slipcase"));
    }

    void transferOfTheLastIssueEmptiesTheSeries()
    {
        Wishes w;
        // Batman #7 is the only issue, so moving it empties the series, whose table becomes
        // 11Batman; the wish keeps issue 7 and type 1.
        const qint64 rowid = w.value("SELECT rowid FROM \"10Batman\"").toLongLong();
        QCOMPARE(TransferToWishList(w.session, "Batman", rowid), DeleteOutcome::SeriesEmptied);
        QCOMPARE(w.tablesInFile().filter("Batman"), QStringList{"11Batman"});
        QCOMPARE(w.useCount("Pub", "Acme"), 0);
        QCOMPARE(w.value("SELECT Issue || '/' || Type FROM Wish").toString(),
                 QStringLiteral("7/1"));
    }

    // A delete the library refuses leaves no wish behind and the issue where
    // it was; the confirmations stay as the user set them.
    void failedTransferToTheWishListChangesNothing_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmations on") << true;
        QTest::newRow("confirmations off") << false;
    }
    void failedTransferToTheWishListChangesNothing()
    {
        QFETCH(bool, confirm);
        Wishes w;
        w.session.state.ConfirmDeletes = confirm;
        // Every delete from 10Batman is refused, so the transfer fails at its delete.
        w.query("CREATE TRIGGER keep BEFORE DELETE ON \"10Batman\" BEGIN "
                "SELECT RAISE(ABORT, 'kept'); END");
        const qint64 rowid = w.value("SELECT rowid FROM \"10Batman\"").toLongLong();
        QCOMPARE(TransferToWishList(w.session, "Batman", rowid), DeleteOutcome::Failed);
        QCOMPARE(w.prompter.allTexts(),
                 QStringList{updateErrorText(19, "kept", "Transfer To Wish List")});
        QCOMPARE(w.prompter.messages.first().title, QStringLiteral("Inkwarden Update Box"));
        // In both rows the transfer leaves ConfirmDeletes as the user set it.
        QCOMPARE(w.session.state.ConfirmDeletes, confirm);
        QCOMPARE(w.wishes(), 0);
        QCOMPARE(w.rows("10Batman"), 1);
        QCOMPARE(w.useCount("Pub", "Acme"), 1);
    }

    void transferToTheWishListNeedsASelection()
    {
        Wishes w;
        // With no row chosen, the transfer to the wish list shows only the short message, titled
        // Inkwarden with the Information icon.
        QCOMPARE(TransferToWishList(w.session, "Batman", std::nullopt),
                 DeleteOutcome::NothingSelected);
        QCOMPARE(w.prompter.allTexts(), QStringList{"No Issue was selected."});
        QCOMPARE(w.prompter.messages.first().title, QStringLiteral("Inkwarden"));
        QCOMPARE(w.prompter.messages.first().icon, MessageIcon::Information);
        QCOMPARE(w.wishes(), 0);
    }

    void rowsShowTheWishes()
    {
        Wishes w;
        w.wish(3, "Watchmen", "1", "1", "Absolute");
        w.wish(1, "Batman", "8");
        WishRows rows;
        // load returns true when the wishes were read.
        QVERIFY(rows.load(w.session.library));
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(rows.columnCount(), 7);
        QCOMPARE(rows.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Series"));
        // Batman is in row 0 though its wish was inserted second, so the rows are not in insertion
        // order; column 0 holds the type, 1 the series and 5 the title.
        QCOMPARE(rows.index(0, 1).data().toString(), QStringLiteral("Batman"));
        QCOMPARE(rows.index(1, 0).data().toInt(), 3);
        QCOMPARE(rows.index(1, 5).data().toString(), QStringLiteral("Absolute"));
        // rowOf gives back the row whose wish has the given id.
        QCOMPARE(rows.rowOf(rows.wish(1).id), 1);
    }
};

QTEST_GUILESS_MAIN(TestWishList)
#include "tst_wish_list.moc"

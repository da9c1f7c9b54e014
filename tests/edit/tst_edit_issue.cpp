/*
 * Exercises the issue editing path against a seeded library. Opening an issue fills an EditedIssue
 * form, SaveEditedIssue writes it back and moves name use counts and guest sets, DeleteIssue
 * removes a row under an optional confirmation, and EditRowSet commits single grid cells. Most
 * tests build a fresh Stocked fixture, so nothing carries between test slots. The fixture's
 * opened() must run before a save, because it fills session.state.OpenedIssueNames and
 * CurrentCondID from the stored row. Failures are provoked with temporary SQLite triggers that
 * abort an update or delete, and the tests then check that nothing of the attempt remains.
 */
#include "data/delete_issue.h"
#include "data/opened_issue.h"
#include "edit/edit_rows.h"
#include "edit/save_edited_issue.h"
#include "input/collection_fixture.h"

#include <QtTest>

using namespace iw;
using iw::test::Library;
using iw::test::ScriptedPrompter;

namespace
{

// The tests compare the saver's messages as whole strings, so any change to this wording must be
// made in both places.
const QString Success = QStringLiteral("Your Update Was Successful.");
// Shown when the library refuses a save part-way, under the error title checked in
// failedSaveRollsBack.
const QString Failure =
    QStringLiteral("Unable to enter issue or canceled. Addition was unsuccessful.");

// An issue of Batman with publisher Acme, location Box 1, in Near Mint.
struct Stocked : Library {
    // Key of the Acme publisher name, kept so tests can compare the stored PubID against it.
    qlonglong acme = 0;
    // Key of the Box 1 location name, looked up the same way as acme.
    qlonglong box = 0;
    Stocked()
    {
        acme = keyOf(QStringLiteral("Pub"), QStringLiteral("Acme"));
        box = keyOf(QStringLiteral("Location"), QStringLiteral("Box 1"));
        // Registers Marvel with no issue pointing at it. The tests read its starting use count as
        // 1, so a switch to Marvel shows 2, and deleting the Batman issue leaves it at 1.
        keyOf(QStringLiteral("Pub"), QStringLiteral("Marvel"));
        // Seeds issue 7 into the table the tests later query as "10Batman". Date is held as
        // "0997", which the grid shows as "09/97". The near-mint value is $20.00 and the grade key
        // is 1.
        seedIssue(1, QStringLiteral("Batman"),
                  {{"SeriesNo", "1"},
                   {"Issue", 7},
                   {"PubID", acme},
                   {"LocID", box},
                   {"CondID", 1},
                   {"NMValue", "$20.00"},
                   {"Value", "20"},
                   {"Copies", "1"},
                   {"Date", "0997"},
                   {"Title", "Dark"}});
        // The save and its checks read the series type from session state.
        // twoTradesWithTheSameSixValues switches it to Trade before opening its own series.
        session.state.CurrentSeriesType = SeriesType::Regular;
    }
    // Returns the lowest rowid that matches where. The default "1" matches every row, so with
    // several Batman issues seeded this yields the earliest one.
    qint64 rowid(const QString& table = QStringLiteral("10Batman"), const QString& where = "1")
    {
        // Table names begin with a digit, so they must be quoted as identifiers. The where text is
        // pasted in raw, so callers pass literal SQL such as "Title = 'Second'".
        return value(QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY rowid")
                         .arg(quoteIdentifier(table), where))
            .toLongLong();
    }
    // Reads one cell by rowid. The column name is quoted as an identifier and the rowid is bound
    // as a parameter.
    QVariant column(const QString& column, qint64 id,
                    const QString& table = QStringLiteral("10Batman"))
    {
        return value(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                         .arg(quoteIdentifier(column), quoteIdentifier(table)),
                     {id});
    }
    // The form as it opens on `id`: what the user would see.
    EditedIssue opened(qint64 id, const QString& series = QStringLiteral("Batman"))
    {
        // Besides returning the row, this call fills session.state.OpenedIssueNames. qFatal stops
        // the whole run rather than just this test when no row is found.
        const auto row = OpenIssueHandover(session.library, session.state, series, id);
        if (!row)
            qFatal("no row");
        // Display names are indexed by OpenedSlot, so the form gets the same names a user would
        // see in each field.
        const QStringList& n = session.state.OpenedIssueNames;
        EditedIssue e;
        e.series = series;
        e.rowid = id;
        e.category = n.at(OpenedSlot::Category);
        e.publisher = n.at(OpenedSlot::Publisher);
        e.location = n.at(OpenedSlot::Location);
        e.penciller = n.at(OpenedSlot::Penciller);
        e.inker = n.at(OpenedSlot::Inker);
        e.writer = n.at(OpenedSlot::Writer);
        e.grade = n.at(OpenedSlot::Grade);
        e.guestKey = n.at(OpenedSlot::GuestKey);
        // The five guest names sit in consecutive slots starting at FirstGuest.
        for (int i = 0; i < 5; ++i)
            e.guests[i].name = n.at(OpenedSlot::FirstGuest + i);
        const auto text = [&](const char* c) {
            return row->value(QString::fromLatin1(c)).toString();
        };
        e.print = text("Print");
        e.title = text("Title");
        e.copies = text("Copies");
        e.cost = text("Cost");
        e.nearMint = text("NMValue");
        e.conditionValue = text("Value");
        e.date = text("Date");
        e.comments = text("Comments");
        e.sale = text("Sale");
        e.salePrice = text("SalePrice");
        e.autographs = text("Autograph");
        e.autographValue = text("AutographValue");
        // The save takes the grade key from state, not from form.grade. That is why tests that
        // change the grade set CurrentCondID alongside the form.
        session.state.CurrentCondID = quint8(row->value(QStringLiteral("CondID")).toInt());
        return e;
    }
};

} // namespace

// A Qt Test class: each private slot is one test, and a slot ending in _data supplies the rows for
// the slot of the same name.
class TestEditIssue : public QObject
{
    Q_OBJECT
private slots:
    // An untouched form still reports Saved with one plain success message and no icon. Use counts
    // stay at 1, and no Guest row appears because guestsChanged is false.
    void saveWithNothingChangedCountsNothing()
    {
        Stocked lib;
        const qint64 id = lib.rowid();
        const EditedIssue form = lib.opened(id);

        const SaveEditedResult result = SaveEditedIssue(lib.session, form);

        QCOMPARE(result.outcome, SaveOutcome::Saved);
        QCOMPARE(lib.prompter.allTexts(), QStringList{Success});
        QCOMPARE(lib.prompter.messages.first().title, QStringLiteral("Inkwarden"));
        QCOMPARE(lib.prompter.messages.first().icon, MessageIcon::None);
        QCOMPARE(lib.useCount("Pub", "Acme"), 1);
        QCOMPARE(lib.useCount("Location", "Box 1"), 1);
        QCOMPARE(lib.column("PubID", id).toLongLong(), lib.acme);
        QCOMPARE(lib.column("Date", id).toString(), QStringLiteral("0997"));
        QCOMPARE(lib.column("CondID", id).toInt(), 1);
        QCOMPARE(lib.rows("Guest"), 0);
    }

    // Every bound field and the grade reach the row in the one save.
    void saveWritesTheGradeAndEveryBoundField()
    {
        Stocked lib;
        const qint64 id = lib.rowid();
        EditedIssue form = lib.opened(id);
        // Changing the grade takes both steps: the key in state, which is stored in CondID, and
        // the name in the form, which ends up in OpenedIssueNames.
        lib.session.state.CurrentCondID = 5;
        form.grade = QStringLiteral("Fine");
        form.title = QStringLiteral("Darker");
        form.copies = QStringLiteral("3");
        form.sale = QStringLiteral("2");
        form.comments = QStringLiteral("signed");
        form.date = QStringLiteral("1297");

        QVERIFY(SaveEditedIssue(lib.session, form).saved());

        QCOMPARE(lib.column("CondID", id).toInt(), 5);
        QCOMPARE(lib.column("Title", id).toString(), QStringLiteral("Darker"));
        QCOMPARE(lib.column("Copies", id).toString(), QStringLiteral("3"));
        QCOMPARE(lib.column("Sale", id).toInt(), 2);
        QCOMPARE(lib.column("Comments", id).toString(), QStringLiteral("signed"));
        QCOMPARE(lib.column("Date", id).toString(), QStringLiteral("1297"));
        // After a successful save the opened names follow the new grade, so the form and state
        // agree without reopening.
        QCOMPARE(lib.session.state.OpenedIssueNames.at(OpenedSlot::Grade), QStringLiteral("Fine"));
    }

    // Each row names the publisher and location typed, then the expected counts. pubName is the
    // stored name, which is trimmed and matched whatever its case. locCleared says whether LocID
    // ends up NULL.
    void changedNamesMoveTheirUseCounts_data()
    {
        QTest::addColumn<QString>("publisher");
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("acmeCount");
        QTest::addColumn<QString>("pubName");
        QTest::addColumn<int>("pubCount");
        QTest::addColumn<int>("boxCount");
        QTest::addColumn<bool>("locCleared");
        // Moving to Marvel takes Acme from 1 to 0 and Marvel from 1 to 2.
        QTest::newRow("another publisher") << "Marvel"
                                           << "Box 1" << 0 << "Marvel" << 2 << 1 << false;
        // Surrounding spaces are trimmed, so " Ink Co " creates "Ink Co" with a count of 1, and
        // the save reports it among its new names.
        QTest::newRow("a new publisher") << " Ink Co "
                                         << "Box 1" << 0 << "Ink Co" << 1 << 1 << false;
        // A case-only difference matches the existing names, so both counts stay at 1 and no new
        // name row is made.
        QTest::newRow("same name, other case") << "acme"
                                               << "BOX 1" << 1 << "Acme" << 1 << 1 << false;
        // A blank location clears LocID to NULL and drops Box 1 to 0, without inserting a blank
        // Location row.
        QTest::newRow("emptied location") << "Acme"
                                          << "  " << 1 << "Acme" << 1 << 0 << true;
    }
    void changedNamesMoveTheirUseCounts()
    {
        QFETCH(QString, publisher);
        QFETCH(QString, location);
        Stocked lib;
        const qint64 id = lib.rowid();
        EditedIssue form = lib.opened(id);
        form.publisher = publisher;
        form.location = location;
        // The location row count is taken before the save to prove that a blank name adds no row.
        const int locations = lib.rows("Location");

        const SaveEditedResult result = SaveEditedIssue(lib.session, form);

        QVERIFY(result.saved());
        QTEST(lib.useCount("Pub", "Acme"), "acmeCount");
        QFETCH(QString, pubName);
        QTEST(lib.useCount("Pub", pubName), "pubCount");
        // Compared as text because KeyOfName returns the key as a variant.
        QCOMPARE(lib.column("PubID", id).toString(),
                 KeyOfName(lib.session.library, "Pub", pubName));
        QTEST(lib.useCount("Location", "Box 1"), "boxCount");
        QFETCH(bool, locCleared);
        QCOMPARE(lib.column("LocID", id).isNull(), locCleared);
        QCOMPARE(lib.rows("Location"), locations); // no blank name row
        // newNames holds (table, trimmed name) pairs only for names the save created, so it
        // contains the pair only in the Ink Co row.
        QCOMPARE(result.newNames.contains(std::pair{QStringLiteral("Pub"), pubName}),
                 pubName == "Ink Co");
    }

    // The guest flag decides HeroVillain: false stores 0 and true stores 1. Slot 1 maps to Char2,
    // so a fresh set leaves Char1 NULL.
    void newVillainMakesAGuestSet()
    {
        Stocked lib;
        const qint64 id = lib.rowid();
        EditedIssue form = lib.opened(id);
        form.guestsChanged = true;
        // The name is trimmed, so the character is found later as "Doom".
        form.guests[1] = {QStringLiteral(" Doom "), false};

        QVERIFY(SaveEditedIssue(lib.session, form).saved());

        QCOMPARE(lib.rows("Guest"), 1);
        const QVariant guestId = lib.column("GuestID", id);
        QVERIFY(!guestId.isNull());
        const qlonglong doom = KeyOfName(lib.session.library, "Charactor", "Doom").toLongLong();
        QCOMPARE(lib.value("SELECT Char2 FROM Guest WHERE GuestID = ?", {guestId}).toLongLong(),
                 doom);
        QVERIFY(lib.value("SELECT Char1 FROM Guest WHERE GuestID = ?", {guestId}).isNull());
        QCOMPARE(lib.value("SELECT HeroVillain FROM Charactor WHERE CharID = ?", {doom}).toInt(),
                 0);
        QCOMPARE(lib.useCount("Charactor", "Doom"), 1);
        // The GuestKey slot holds the new GuestID as text after the save.
        QCOMPARE(lib.session.state.OpenedIssueNames.at(OpenedSlot::GuestKey), guestId.toString());

        // Replacing and emptying guests: the old character counts one use less, the slot -1.
        EditedIssue again = lib.opened(id);
        QCOMPARE(again.guests[1].name, QStringLiteral("Doom"));
        again.guestsChanged = true;
        // Emptying a slot writes -1 into its column and lowers the old character's count. The same
        // Guest row is reused, since the row count stays 1 under the same GuestID.
        again.guests[1] = {QString(), false};
        again.guests[0] = {QStringLiteral("Hawk"), true};
        QVERIFY(SaveEditedIssue(lib.session, again).saved());
        QCOMPARE(lib.rows("Guest"), 1);
        QCOMPARE(lib.value("SELECT Char2 FROM Guest WHERE GuestID = ?", {guestId}).toLongLong(),
                 -1);
        QCOMPARE(lib.useCount("Charactor", "Doom"), 0);
        QCOMPARE(lib.value("SELECT HeroVillain FROM Charactor WHERE Char = 'Hawk'").toInt(), 1);
    }

    // An issue whose guest key names no guest set opens with empty slots, and
    // a save with a guest gives it a fresh set.
    void danglingGuestKeyOpensEmpty()
    {
        Stocked lib;
        const qint64 id = lib.rowid();
        // GuestID 99 points at no Guest row, so opening must cope with a key that finds nothing.
        lib.query("UPDATE \"10Batman\" SET GuestID = 99");
        EditedIssue form = lib.opened(id);
        for (int i = 0; i < 5; ++i)
            QVERIFY(form.guests[i].name.isEmpty());
        form.guestsChanged = true;
        form.guests[0] = {QStringLiteral("Hawk"), true};
        QVERIFY(SaveEditedIssue(lib.session, form).saved());
        const QVariant guestId = lib.column("GuestID", id);
        // The save creates a new set instead of writing a row under the dangling key 99.
        QVERIFY(guestId.toLongLong() != 99);
        QCOMPARE(lib.value("SELECT count(*) FROM Guest WHERE GuestID = ?", {guestId}).toInt(), 1);
    }

    // A save the library refuses half-way keeps nothing of the attempt and
    // reports no success.
    void failedSaveRollsBack()
    {
        Stocked lib;
        const qint64 id = lib.rowid();
        EditedIssue form = lib.opened(id);
        const QStringList openedNames = lib.session.state.OpenedIssueNames;
        form.publisher = QStringLiteral("Ink Co");
        form.guestsChanged = true;
        form.guests[0] = {QStringLiteral("Hawk"), true};
        form.title = QStringLiteral("Changed");
        lib.session.state.CurrentCondID = 6;
        // The trigger aborts every UPDATE of the issue row. The checks below then prove that no
        // new publisher, guest or character row outlives the failed save.
        lib.query("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.\"10Batman\" "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END");

        const SaveEditedResult result = SaveEditedIssue(lib.session, form);

        QCOMPARE(result.outcome, SaveOutcome::Failed);
        QCOMPARE(lib.prompter.allTexts(), QStringList{Failure});
        QCOMPARE(lib.prompter.messages.first().title, QStringLiteral("Inkwarden Error Message."));
        // Two publishers means only the fixture's Acme and Marvel; Ink Co was not kept.
        QCOMPARE(lib.rows("Pub"), 2);
        QCOMPARE(lib.rows("Guest"), 0);
        QCOMPARE(lib.rows("Charactor"), 0);
        QCOMPARE(lib.useCount("Pub", "Acme"), 1);
        QCOMPARE(lib.column("Title", id).toString(), QStringLiteral("Dark"));
        QCOMPARE(lib.column("CondID", id).toInt(), 1);
        // On failure the opened names stay exactly as they were before the call.
        QCOMPARE(lib.session.state.OpenedIssueNames, openedNames);
    }

    // The values fail validation: words in whole-number fields, and an amount of 14 characters
    // where at most 13 fit. Messages wrap the value in doubled single quotes.
    void refusedValueWritesNothing_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("for sale") << "Sale"
                                  << "two"
                                  << "The # Of Copies For Sale ''two'' is not a whole number.";
        QTest::newRow("copies") << "Copies"
                                << "2x"
                                << "The Total Copies ''2x'' is not a whole number.";
        QTest::newRow("money") << "Cost"
                               << "$12,345,678.00"
                               << "The Price Paid ''$12,345,678.00'' is too long: it can hold at "
                                  "most 13 characters.";
    }
    void refusedValueWritesNothing()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        Stocked lib;
        const qint64 id = lib.rowid();
        EditedIssue form = lib.opened(id);
        form.publisher = QStringLiteral("Marvel");
        form.title = QStringLiteral("Changed");
        if (column == "Sale")
            form.sale = text;
        else if (column == "Copies")
            form.copies = text;
        else
            form.cost = text;

        const SaveEditedResult result = SaveEditedIssue(lib.session, form);

        // Validation runs before any write: the switch to Marvel leaves its count at 1 and the
        // title stays "Dark".
        QCOMPARE(result.outcome, SaveOutcome::ValueRefused);
        QFETCH(QString, message);
        QCOMPARE(lib.prompter.allTexts(), QStringList{message});
        QCOMPARE(lib.useCount("Pub", "Marvel"), 1);
        QCOMPARE(lib.column("Title", id).toString(), QStringLiteral("Dark"));
    }

    // The type is cast to SeriesType in the test. A publisher of only spaces counts as empty. Per
    // the row names, a trade needs a title, misc needs a category, and an annual needs neither.
    void requiredFields_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("publisher");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("missing");
        QTest::addColumn<QString>("message");
        QTest::newRow("no publisher")
            << 1 << " "
            << ""
            << "" << int(EditedField::Publisher) << "Need to fill in Publishers Name.";
        QTest::newRow("trade, blank title")
            << 3 << "Acme"
            << "   "
            << "" << int(EditedField::Title) << "You need to specify the Title of the book.";
        QTest::newRow("misc, no category")
            << 4 << "Acme"
            << ""
            << "" << int(EditedField::Category) << "You need to specify what Catagory its in.";
        QTest::newRow("annual, no title") << 2 << "Acme"
                                          << ""
                                          << "" << int(EditedField::None) << "";
    }
    void requiredFields()
    {
        QFETCH(int, type);
        QFETCH(QString, publisher);
        QFETCH(QString, title);
        QFETCH(QString, category);
        ScriptedPrompter prompter;
        // Returns the field to fill and shows at most one message, or returns None and stays
        // silent.
        const EditedField missing =
            CheckEditedIssue(prompter, SeriesType(type), publisher, title, category);
        QTEST(int(missing), "missing");
        QFETCH(QString, message);
        QCOMPARE(prompter.allTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty())
            QCOMPARE(prompter.messages.first().title, QStringLiteral("Inkwarden Message Box"));
    }

    // Two trades alike in series number, publisher, issue, print, grade and
    // category: the save changes the one opened, never the other.
    void twoTradesWithTheSameSixValues()
    {
        // The two trades share every value the comment lists, so the save must find its row by
        // rowid and not by matching those values.
        Stocked lib;
        const qlonglong acme = lib.acme;
        for (const char* title : {"First", "Second"})
            lib.seedIssue(3, QStringLiteral("Sagas"),
                          {{"SeriesNo", "1"}, {"PubID", acme}, {"CondID", 1}, {"Title", title}});
        const qint64 second = lib.rowid("30Sagas", "Title = 'Second'");
        const qint64 first = lib.rowid("30Sagas", "Title = 'First'");
        lib.session.state.CurrentSeriesType = SeriesType::Trade;
        EditedIssue form = lib.opened(second, QStringLiteral("Sagas"));
        form.publisher = QStringLiteral("Marvel");
        form.title = QStringLiteral("Second Edition");
        // The new grade key is stored on the edited row only; the first trade keeps key 1.
        lib.session.state.CurrentCondID = 3;

        QVERIFY(SaveEditedIssue(lib.session, form).saved());

        QCOMPARE(lib.column("Title", second, "30Sagas").toString(),
                 QStringLiteral("Second Edition"));
        QCOMPARE(lib.column("CondID", second, "30Sagas").toInt(), 3);
        QCOMPARE(lib.column("Title", first, "30Sagas").toString(), QStringLiteral("First"));
        QCOMPARE(lib.column("CondID", first, "30Sagas").toInt(), 1);
        QCOMPARE(lib.column("PubID", first, "30Sagas").toLongLong(), acme);
    }

    void deletingTheOnlyIssueEmptiesTheSeries()
    {
        Stocked lib;
        const qint64 id = lib.rowid();
        // The Hawk key is placed in a hand-made guest set; -1 marks the empty second slot, in the
        // same way the save writes it.
        const qlonglong hawk = lib.keyOf("Charactor", "Hawk");
        lib.query("INSERT INTO Guest (GuestID, Char1, Char2) VALUES (5, ?, -1)", {hawk});
        lib.query("UPDATE \"10Batman\" SET GuestID = 5");
        // Scripts a yes to the delete confirmation.
        lib.prompter.answer(true, false);

        const DeleteOutcome outcome = DeleteIssue(lib.session, QStringLiteral("Batman"), id);

        // Deleting the only issue reports SeriesEmptied. The series table reappears under the name
        // "11Batman" with no rows, both in the file and in the session's library.
        QCOMPARE(outcome, DeleteOutcome::SeriesEmptied);
        QCOMPARE(lib.prompter.allTexts(),
                 QStringList{QStringLiteral("Do you want to Delete Issue Number ''7'' ?")});
        QCOMPARE(lib.prompter.messages.first().title, QStringLiteral("Inkwarden Delete Box"));
        QVERIFY(lib.tablesInFile().contains("11Batman"));
        QVERIFY(!lib.tablesInFile().contains("10Batman"));
        QVERIFY(lib.session.library.hasTable("11Batman"));
        QCOMPARE(lib.rows("11Batman"), 0);
        // The guest set goes with the issue, and each name it used drops to 0, while Marvel's
        // unrelated count stays 1.
        QCOMPARE(lib.rows("Guest"), 0);
        QCOMPARE(lib.useCount("Charactor", "Hawk"), 0);
        QCOMPARE(lib.useCount("Pub", "Acme"), 0);
        QCOMPARE(lib.useCount("Location", "Box 1"), 0);
        QCOMPARE(lib.useCount("Pub", "Marvel"), 1);
    }

    void deleteAsksOnlyWhenConfirming()
    {
        Stocked lib;
        lib.seedIssue(1, QStringLiteral("Batman"), {{"SeriesNo", "1"}, {"Issue", 8}});
        // With confirmation off, no prompt is shown and the earliest of the two rows is deleted.
        lib.session.state.ConfirmDeletes = false;
        QCOMPARE(DeleteIssue(lib.session, QStringLiteral("Batman"), lib.rowid()),
                 DeleteOutcome::Deleted);
        QVERIFY(lib.prompter.messages.isEmpty());
        QCOMPARE(lib.rows("10Batman"), 1);

        lib.session.state.ConfirmDeletes = true;
        // A scripted no leaves both the row and the outcome as Declined.
        lib.prompter.answer(false, false);
        QCOMPARE(DeleteIssue(lib.session, QStringLiteral("Batman"), lib.rowid()),
                 DeleteOutcome::Declined);
        QCOMPARE(lib.rows("10Batman"), 1);

        // With no rowid, nothing is deleted and the user is told to pick an issue.
        QCOMPARE(DeleteIssue(lib.session, QStringLiteral("Batman"), std::nullopt),
                 DeleteOutcome::NothingSelected);
        QCOMPARE(lib.prompter.allTexts().last(),
                 QStringLiteral("No issue was selected, click on issue number."));
    }

    // A delete the library refuses half-way leaves names, guests, row and table as they were.
    void failedDeleteChangesNothing()
    {
        Stocked lib;
        const qint64 id = lib.rowid();
        const qlonglong hawk = lib.keyOf("Charactor", "Hawk");
        lib.query("INSERT INTO Guest (GuestID, Char1) VALUES (5, ?)", {hawk});
        lib.query("UPDATE \"10Batman\" SET GuestID = 5");
        // This trigger aborts the delete. Only the start and end of the error text are checked,
        // not what comes between.
        lib.query("CREATE TEMP TRIGGER refuse BEFORE DELETE ON main.\"10Batman\" "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        lib.session.state.ConfirmDeletes = false;

        QCOMPARE(DeleteIssue(lib.session, QStringLiteral("Batman"), id), DeleteOutcome::Failed);

        QCOMPARE(lib.prompter.messages.size(), 1);
        const QString text = lib.prompter.messages.first().text;
        QVERIFY2(text.startsWith("Runtime error # .19 ''refused '' "), qPrintable(text));
        QVERIFY(text.endsWith("Update Delete Button ''"));
        QCOMPARE(lib.prompter.messages.first().title, QStringLiteral("Inkwarden Update Box"));
        QCOMPARE(lib.rows("10Batman"), 1);
        // The guest set, Hawk's count, Acme's count and the table all survive the refused delete.
        QCOMPARE(lib.rows("Guest"), 1);
        QCOMPARE(lib.useCount("Charactor", "Hawk"), 1);
        QCOMPARE(lib.useCount("Pub", "Acme"), 1);
        QVERIFY(lib.session.library.hasTable("10Batman"));
    }

    // cellCommit turns one typed cell into the columns to store. The date forms 9/97, 09/97 and
    // 997 all become "0997", and blank copies become "1".
    void cellCommitRules_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("nearMint");
        QTest::addColumn<QString>("wantColumn");
        QTest::addColumn<QString>("want");
        QTest::newRow("date 9/97") << "Date"
                                   << "9/97"
                                   << ""
                                   << "Date"
                                   << "0997";
        QTest::newRow("date 09/97") << "Date"
                                    << "09/97"
                                    << ""
                                    << "Date"
                                    << "0997";
        QTest::newRow("date 997") << "Date"
                                  << "997"
                                  << ""
                                  << "Date"
                                  << "0997";
        QTest::newRow("empty copies") << "Copies"
                                      << "  "
                                      << ""
                                      << "Copies"
                                      << "1";
        // With a near-mint amount and grade key 3, the typed value is replaced by a computed one:
        // $20.00 gives 10 and $30.00 gives 15. It is kept when the near-mint value is empty or not
        // an amount.
        QTest::newRow("typed value computed") << "Value"
                                              << "$99.00"
                                              << "$20.00"
                                              << "Value"
                                              << "10";
        QTest::newRow("typed value kept, no near mint") << "Value"
                                                        << "$99.00"
                                                        << ""
                                                        << "Value"
                                                        << "$99.00";
        QTest::newRow("typed value kept, not an amount") << "Value"
                                                         << "$99.00"
                                                         << "abc"
                                                         << "Value"
                                                         << "$99.00";
        QTest::newRow("near mint gives value") << "NMValue"
                                               << "$30.00"
                                               << ""
                                               << "Value"
                                               << "15";
    }
    void cellCommitRules()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, nearMint);
        QFETCH(QString, wantColumn);
        // Every row starts from grade key 3 and a stored value of $1.00. Only the near-mint text
        // changes between rows.
        const QVariantMap row = {{"NMValue", nearMint}, {"CondID", 3}, {"Value", "$1.00"}};
        // The checked column can differ from the edited one: editing NMValue is judged by the
        // Value it produces.
        QTEST(cellCommit(column, typed, row).value(wantColumn).toString(), "want");
    }

    // The grid writes a cell at once; a value the library will not hold is
    // reported and the row keeps what is stored.
    void gridEdits()
    {
        // EditRowSet shows stored dates as MM/YY and writes each accepted cell to the library at
        // once.
        Stocked lib;
        EditRowSet rows(lib.session.library, lib.prompter);
        QVERIFY(rows.load("10Batman"));
        QCOMPARE(rows.rowCount(), 1);
        // columnOf is static, so column positions are the same for any loaded table.
        const int date = EditRowSet::columnOf("Date");
        QCOMPARE(rows.index(0, date).data().toString(), QStringLiteral("09/97"));
        QCOMPARE(rows.index(0, EditRowSet::columnOf("NMValue")).data().toString(),
                 QStringLiteral("$20.00"));

        QVERIFY(rows.setData(rows.index(0, date), "3/98"));
        QCOMPARE(lib.column("Date", lib.rowid()).toString(), QStringLiteral("0398"));

        const int copies = EditRowSet::columnOf("Copies");
        // A refused cell returns false and shows one message. The stored value and the displayed
        // value both stay "1".
        QVERIFY(!rows.setData(rows.index(0, copies), "two"));
        QCOMPARE(lib.prompter.allTexts(), QStringList{"The Copies ''two'' is not a whole number."});
        QCOMPARE(lib.column("Copies", lib.rowid()).toString(), QStringLiteral("1"));
        QCOMPARE(rows.index(0, copies).data().toString(), QStringLiteral("1"));

        const int cost = EditRowSet::columnOf("Cost");
        QVERIFY(!rows.setData(rows.index(0, cost), "$12,345,678.00"));
        // The too-long cost adds a second message and leaves Cost NULL.
        QCOMPARE(lib.prompter.messages.size(), 2);
        QVERIFY(lib.column("Cost", lib.rowid()).isNull());

        // Key and grade columns are not flagged editable, and setData refuses them, so PubID keeps
        // the Acme key.
        for (const char* locked : {"SeriesNo", "Issue", "Print", "LocID", "PubID", "ArtistID",
                                   "CatID", "WriterID", "GuestID", "InkID", "CondID"}) {
            const QModelIndex cell = rows.index(0, EditRowSet::columnOf(locked));
            QVERIFY2(!(cell.flags() & Qt::ItemIsEditable), locked);
            QVERIFY(!rows.setData(cell, "3"));
        }
        QCOMPARE(lib.column("PubID", lib.rowid()).toLongLong(), lib.acme);

        // A table that cannot be read shows no rows, never the previous ones.
        QVERIFY(!rows.load("10Missing"));
        QCOMPARE(rows.rowCount(), 0);
        QVERIFY(rows.table().isEmpty());
    }
};

// Runs the tests without a GUI application. The moc include is needed because Q_OBJECT is declared
// in this .cpp file.
QTEST_GUILESS_MAIN(TestEditIssue)
#include "tst_edit_issue.moc"

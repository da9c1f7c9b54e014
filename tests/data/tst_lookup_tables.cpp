/*
 * Tests the library's name lookup tables against what their SQL rows actually hold. Most tests
 * open a fresh LibraryFixture and a SharedState, whose NewKeyCreated flag tells whether the last
 * lookup added a row. The two helpers read counts and row totals straight from SQL, so each check
 * compares what the lookup functions return with the stored tables. The tests cover key creation
 * and keycount adjustment, lookups in both directions, releasing the names of an issue row or a
 * guest row, filling name lists and resolving tables by code, errors reaching the caller, and the
 * wording of the update error message.
 */
#include "data/db_error.h"
#include "data/issue_row.h"
#include "data/library_database.h"
#include "data/lookup_tables.h"
#include "data/series_tables.h"
#include "data/shared_state.h"
#include "library_fixture.h"
#include "scripted_prompter.h"

#include <QSqlQuery>
#include <QtTest>

using namespace iw;
using iw::test::LibraryFixture;

namespace
{

// Reads the keycount of the row whose name column equals name, with nameTable giving the table and
// column names; when no row matches it returns the text "no row" rather than a null value.
QVariant countOf(const LibraryDatabase& library, const QString& table, const QString& name)
{
    const auto t = nameTable(table);
    QSqlQuery q = runSql(
        library.database(),
        QStringLiteral("SELECT keycount FROM \"%1\" WHERE \"%2\" = ?").arg(t->table, t->nameColumn),
        {name});
    return q.next() ? q.value(0) : QVariant(QStringLiteral("no row"));
}

// The table name is quoted, so names that begin with a digit, such as "10Batman", can be counted
// too.
int rowCount(const LibraryDatabase& library, const QString& table)
{
    QSqlQuery q =
        runSql(library.database(), QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table));
    // An aggregate query always yields exactly one row, so the result of next() is not checked.
    q.next();
    return q.value(0).toInt();
}

} // namespace

class TestLookupTables : public QObject
{
    Q_OBJECT
private slots:
    // The first lookup adds a row with count 1 and sets NewKeyCreated. A second lookup in another
    // case finds that same row, clears the flag and raises the count to 2 without adding a row.
    void keyForNameCreatesThenCounts()
    {
        LibraryFixture f;
        QVERIFY(f.ok());
        SharedState state;
        const QString first = KeyForName(f.library, state, "Marvel", "Pub");
        QVERIFY(state.NewKeyCreated);
        QCOMPARE(countOf(f.library, "Pub", "Marvel").toInt(), 1);

        const QString again = KeyForName(f.library, state, "marvel", "Pub"); // case-blind
        QCOMPARE(again, first);
        QVERIFY(!state.NewKeyCreated);
        QCOMPARE(countOf(f.library, "Pub", "Marvel").toInt(), 2);
        QCOMPARE(rowCount(f.library, "Pub"), 1);

        // A new row's key is the greatest of the table, even after deletions.
        const QString dc = KeyForName(f.library, state, "DC", "Pub");
        runSql(f.library.database(), "DELETE FROM Pub WHERE Pub = 'DC'");
        const QString image = KeyForName(f.library, state, "Image", "Pub");
        QVERIFY(image.toLongLong() > dc.toLongLong());
        QVERIFY(dc.toLongLong() > first.toLongLong());
        // The key of the newest row is also the table's current maximum PubID, compared here as
        // text.
        QSqlQuery max = runSql(f.library.database(), "SELECT max(PubID) FROM Pub");
        QVERIFY(max.next());
        QCOMPARE(max.value(0).toString(), image);
    }

    // KeyOfName ignores case but not punctuation, so "Dr Strange" misses. NameOfKey takes the key
    // as text or as a number, and it gives an empty string for -1, for an absent key, for a null
    // QVariant and for an empty string.
    void keysAndNamesBothWays()
    {
        LibraryFixture f;
        QVERIFY(f.ok());
        SharedState state;
        const QString key = KeyForName(f.library, state, "Dr. Strange", "Charactor");
        QCOMPARE(KeyOfName(f.library, "Charactor", "DR. STRANGE"), key);
        QCOMPARE(KeyOfName(f.library, "Charactor", "Dr Strange"), QString());
        QCOMPARE(KeyOfName(f.library, "Charactor", QString()), QString());
        QCOMPARE(NameOfKey(f.library, "Charactor", key), QStringLiteral("Dr. Strange"));
        QCOMPARE(NameOfKey(f.library, "Charactor", key.toLongLong()),
                 QStringLiteral("Dr. Strange"));
        QCOMPARE(NameOfKey(f.library, "Charactor", -1), QString());
        QCOMPARE(NameOfKey(f.library, "Pub", 999), QString());
        QCOMPARE(NameOfKey(f.library, "Pub", QVariant()), QString());
        QCOMPARE(NameOfKey(f.library, "Pub", QString()), QString());
    }

    void adjustKeyCountRules()
    {
        LibraryFixture f;
        QVERIFY(f.ok());
        runSql(f.library.database(),
               "INSERT INTO Writer (Writer, keycount) VALUES ('Stan Lee', NULL)");
        // A null count becomes 1, whatever the amount.
        const QString key = AdjustKeyCount(f.library, "Writer", "stan lee", IndexName, -1);
        // Looking up by IndexName finds "Stan Lee" from the lower-case name and returns that row's
        // key.
        QVERIFY(!key.isEmpty());
        QCOMPARE(countOf(f.library, "Writer", "Stan Lee").toInt(), 1);
        // With IndexID the returned key addresses the same row, so adding 3 to a count of 1 gives
        // 4.
        QCOMPARE(AdjustKeyCount(f.library, "Writer", key, IndexID, +3), key);
        QCOMPARE(countOf(f.library, "Writer", "Stan Lee").toInt(), 4);
        // An unknown name, an empty name or a null id each return an empty string and leave the
        // count at 4.
        QCOMPARE(AdjustKeyCount(f.library, "Writer", "Nobody", IndexName, 1), QString());
        QCOMPARE(AdjustKeyCount(f.library, "Writer", QString(), IndexName, 1), QString());
        QCOMPARE(AdjustKeyCount(f.library, "Writer", QVariant(), IndexID, 1), QString());
        QCOMPARE(countOf(f.library, "Writer", "Stan Lee").toInt(), 4);
    }

    // The first call creates the character with the flag false; the later call with true raises
    // the count to 2 but leaves HeroVillain at 0. An empty name returns an empty string and does
    // not set NewKeyCreated.
    void newCharacterTakesLeaningOldOneKeepsIt()
    {
        LibraryFixture f;
        QVERIFY(f.ok());
        SharedState state;
        const QString key = KeyForCharacter(f.library, state, "Dr. Doom", false);
        QVERIFY(state.NewKeyCreated);
        KeyForCharacter(f.library, state, "dr. doom", true);
        QVERIFY(!state.NewKeyCreated);
        QSqlQuery q = runSql(f.library.database(),
                             "SELECT HeroVillain, keycount FROM Charactor WHERE CharID = ?", {key});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QCOMPARE(q.value(1).toInt(), 2);
        QCOMPARE(KeyForCharacter(f.library, state, QString(), true), QString());
        QVERIFY(!state.NewKeyCreated);
    }

    void releasingAnIssueLowersOnlyItsNames()
    {
        LibraryFixture f;
        QVERIFY(f.ok());
        SharedState state;
        QString series = "Batman";
        CreateSeriesTable(f.library, state, series, SeriesTableState::WithIssues);
        const QString pub = KeyForName(f.library, state, "DC", "Pub");
        const QString loc = KeyForName(f.library, state, "Box 1", "Location");
        const QString writer = KeyForName(f.library, state, "Bob Kane", "Writer");
        KeyForName(f.library, state, "DC", "Pub"); // a second issue's use
        KeyForName(f.library, state, "Jim Aparo", "Artist");
        const qint64 rowId = insertIssue(f.library, "10Batman",
                                         IssueRow()
                                             .set(u"SeriesNo", "1")
                                             .set(u"Issue", 5)
                                             .set(u"Print", "")
                                             .set(u"PubID", pub)
                                             .set(u"LocID", loc)
                                             .set(u"WriterID", writer));

        // DC was counted twice, so the release takes it from 2 to 1. Location and Writer fall from
        // 1 to 0, and Artist, which the issue row never referenced, stays at 1. The issue row
        // itself is deleted.
        ReleaseIssueKeys(f.library, "10Batman", rowId);
        QCOMPARE(countOf(f.library, "Pub", "DC").toInt(), 1);
        QCOMPARE(countOf(f.library, "Location", "Box 1").toInt(), 0);
        QCOMPARE(countOf(f.library, "Writer", "Bob Kane").toInt(), 0);
        QCOMPARE(countOf(f.library, "Artist", "Jim Aparo").toInt(), 1);
        QCOMPARE(rowCount(f.library, "10Batman"), 0);
        // Names whose count fell to 0 stay.
        QCOMPARE(rowCount(f.library, "Location"), 1);
    }

    // Storm is counted twice and Magneto once. The guest row holds Storm, -1, Magneto, NULL and
    // -1, so the release lowers only Storm, to 1, and Magneto, to 0.
    void releasingAGuestRowSkipsEmptySlots()
    {
        LibraryFixture f;
        QVERIFY(f.ok());
        SharedState state;
        const QString storm = KeyForCharacter(f.library, state, "Storm", true);
        const QString magneto = KeyForCharacter(f.library, state, "Magneto", false);
        KeyForCharacter(f.library, state, "Storm", true);
        runSql(f.library.database(),
               "INSERT INTO Guest (Char1, Char2, Char3, Char4, Char5) VALUES (?, -1, ?, NULL, -1)",
               {storm, magneto});
        QSqlQuery id = runSql(f.library.database(), "SELECT max(GuestID) FROM Guest");
        QVERIFY(id.next());
        const QString guest = id.value(0).toString();
        // Ends the read query, so it is no longer active while the release calls change Guest.
        id.finish();

        ReleaseGuestRecord(f.library, "999"); // no such row: nothing happens
        QCOMPARE(rowCount(f.library, "Guest"), 1);
        // An empty id is accepted as well; the row survives it and is removed by the real release
        // that follows.
        ReleaseGuestRecord(f.library, QString());
        ReleaseGuestRecord(f.library, guest);
        QCOMPARE(rowCount(f.library, "Guest"), 0);
        QCOMPARE(countOf(f.library, "Charactor", "Storm").toInt(), 1);
        QCOMPARE(countOf(f.library, "Charactor", "Magneto").toInt(), 0);
    }

    void fillNameListInKeyOrderAndKinds()
    {
        LibraryFixture f;
        QVERIFY(f.ok());
        SharedState state;
        for (const char* name : {"Zatanna", "Aquaman", "T'Challa"})
            KeyForName(f.library, state, QString::fromUtf8(name), "Charactor");
        // Names come back in key order, which here is the order they were added, not alphabetical
        // order. "Loc" has no rows yet and "Nope" matches no table, so both give an empty list.
        QCOMPARE(FillNameList(f.library, "Char"), QStringList({"Zatanna", "Aquaman", "T'Challa"}));
        QCOMPARE(FillNameList(f.library, "Loc"), QStringList());
        QCOMPARE(FillNameList(f.library, "Nope"), QStringList());
        QCOMPARE(nameTableForCode("Cat")->table, QStringLiteral("Catagory"));
        QCOMPARE(nameTableForCode("Ink")->keyColumn, QStringLiteral("InkID"));
        // OpenNameTable accepts either a short code or a full table name, and it returns null for
        // "Series".
        QCOMPARE(OpenNameTable("Char")->table, QStringLiteral("Charactor"));
        QCOMPARE(OpenNameTable("Location")->table, QStringLiteral("Location"));
        QVERIFY(!OpenNameTable("Series"));
    }

    void failuresTravelToTheCaller()
    {
        LibraryFixture f;
        QVERIFY(f.ok());
        SharedState state;
        // Longer than the name column takes: the engine refuses, the caller hears.
        QVERIFY_THROWS_EXCEPTION(DbError, KeyForName(f.library, state, QString(51, 'x'), "Pub"));
        // The refused insert leaves no partial row in Pub.
        QCOMPARE(rowCount(f.library, "Pub"), 0);
    }

    void updateErrorMessage()
    {
        iw::test::ScriptedPrompter prompter;
        ShowUpdateError(prompter, 3022, "duplicate values", "Update Delete Button");
        QCOMPARE(prompter.messages.size(), 1);
        const auto& m = prompter.messages.first();
        // The text is matched exactly, including the dot before the error number and the doubled
        // quotes around each part.
        QCOMPARE(
            m.text,
            QStringLiteral("Runtime error # .3022 ''duplicate values '' Update Delete Button ''"));
        QCOMPARE(m.title, QStringLiteral("Inkwarden Update Box"));
        QCOMPARE(m.icon, MessageIcon::Information);
    }
};

// The tests need no GUI, so a core application is enough to run them.
QTEST_GUILESS_MAIN(TestLookupTables)
#include "tst_lookup_tables.moc"

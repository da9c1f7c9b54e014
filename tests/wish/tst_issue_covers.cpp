// A cover follows its issue through every change the program makes to series
// tables and rows, in the same transaction as the change.

#include "data/covers.h"
#include "data/delete_issue.h"
#include "fieldlist/field_entries.h"
#include "input/add_issue.h"
#include "input/collection_fixture.h"
#include "wish/wish_list.h"

#include <QtTest>

using namespace iw;
using iw::test::Library;

namespace
{

// Bytes standing for a picture: storage does not look inside them.
QByteArray picture(const char* name)
{
    // The text prefix only makes each picture distinct and readable in a failed comparison.
    return QByteArray("cover of ") + name;
}

struct Covers : Library {
    qlonglong acme = 0;
    // The Acme key is looked up once and used as the PubID of every issue this fixture seeds.
    Covers() { acme = keyOf("Pub", "Acme"); }

    // Batman #`issue` from Acme in the series `name` of `type`; its row id.
    qint64 issue(int number, const QString& name = "Batman", SeriesType type = SeriesType::Regular)
    {
        // Each seeded issue is series number 1 with an empty Print, so two issues of one series
        // differ only by their Issue number.
        seedIssue(type, name,
                  {{"SeriesNo", "1"}, {"Issue", number}, {"Print", ""}, {"PubID", acme}});
        // The session's current type is set to the seeded one, so calls that read the session
        // state work on the same series type as the seeded issue.
        session.state.CurrentSeriesType = type;
        // The largest rowid of the with-issues table is the row just seeded; the name is quoted
        // because table names such as 10Batman begin with a digit and may hold spaces.
        return value(QStringLiteral("SELECT max(rowid) FROM %1")
                         .arg(quoteIdentifier(
                             SeriesTableName(type, SeriesTableState::WithIssues, name))))
            .toLongLong();
    }
    void give(const QString& holder, qint64 row, const char* name)
    {
        // The cover is committed at once, so it is in the file before the step under test begins
        // and any rollback of that step cannot take it away.
        Transaction transaction(session.library);
        storeCover(session.library, holder, row, picture(name));
        transaction.commit();
    }
    QByteArray coverOf(const QString& holder, qint64 row)
    {
        // A missing cover reads as an empty QByteArray, which no picture() value equals, so a lost
        // cover shows as a failed comparison.
        return readCover(session.library, holder, row).value_or(QByteArray());
    }
    int covers() { return rows(CoverTable); }
    qint64 rowOfIssue(const QString& table, int number)
    {
        return value(QStringLiteral("SELECT rowid FROM %1 WHERE Issue = ?")
                         .arg(quoteIdentifier(table)),
                     {number})
            .toLongLong();
    }
    // A statement of the engine that fails from now on.
    void refuse(const char* when, const QString& table)
    {
        // A TEMP trigger belongs to this connection and is not written into the file; RAISE(ABORT)
        // makes every matching statement on the named main table fail, so the step under test
        // meets a refused statement in the middle of its transaction.
        query(QStringLiteral("CREATE TEMP TRIGGER refuse %1 ON main.%2 "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                  .arg(QLatin1String(when), quoteIdentifier(table)));
    }
};

} // namespace

class TestIssueCovers : public QObject
{
    Q_OBJECT
private slots:
    // Storing twice for the same holder and row leaves one row with the later picture, and the
    // next row id has no cover at all.
    void storedCoverReplacesTheOldAndIsFoundInAnyLetterCase()
    {
        Covers c;
        const qint64 row = c.issue(7);
        c.give("10Batman", row, "first");
        c.give("10Batman", row, "second");
        QCOMPARE(c.covers(), 1);
        // The engine takes table names in any letter case; so do covers.
        QCOMPARE(c.coverOf("10BATMAN", row), picture("second"));
        QVERIFY(!readCover(c.session.library, "10Batman", row + 1));
    }

    // With two issues, deleting one keeps the series and removes only that issue's cover;
    // confirmations are off so no question is asked.
    void deleteRemovesTheCover()
    {
        Covers c;
        const qint64 kept = c.issue(7);
        const qint64 gone = c.issue(8);
        c.give("10Batman", kept, "seven");
        c.give("10Batman", gone, "eight");
        c.session.state.ConfirmDeletes = false;
        QCOMPARE(DeleteIssue(c.session, "Batman", gone), DeleteOutcome::Deleted);
        QCOMPARE(c.covers(), 1);
        QCOMPARE(c.coverOf("10Batman", kept), picture("seven"));
    }

    // A row id comes again after the last row went: a cover left behind for
    // it (by a file changed elsewhere) never passes to the new issue.
    void addedIssueTakesNoCoverLeftBehind()
    {
        Covers c;
        const qint64 row = c.issue(7);
        // The stray cover waits at row + 1, the row id the next insert is given, as the check of
        // issue 8's row below shows.
        c.give("10Batman", row + 1, "stray");
        AddIssueRequest request;
        request.series = "Batman";
        request.seriesNo = "1";
        request.publisher = "Acme";
        request.issue = "8";
        QCOMPARE(AddIssue(c.session, request).outcome, AddOutcome::Added);
        QCOMPARE(c.rowOfIssue("10Batman", 8), row + 1);
        QVERIFY(!readCover(c.session.library, "10Batman", row + 1));
    }

    // Deleting the only issue empties the series and leaves the cover table with no rows.
    void deleteOfTheLastIssueLeavesNoCover()
    {
        Covers c;
        const qint64 row = c.issue(7);
        c.give("10Batman", row, "seven");
        c.session.state.ConfirmDeletes = false;
        QCOMPARE(DeleteIssue(c.session, "Batman", row), DeleteOutcome::SeriesEmptied);
        QCOMPARE(c.covers(), 0);
    }

    // Whichever statement fails, the issue and its cover stay together.
    void failedDeleteKeepsIssueAndCover_data()
    {
        // One row makes the cover table refuse its delete, the other makes the series table refuse
        // the issue's delete; both must undo the whole step.
        QTest::addColumn<QString>("failing");
        QTest::newRow("the cover's delete") << CoverTable;
        QTest::newRow("the issue's delete") << QStringLiteral("10Batman");
    }
    void failedDeleteKeepsIssueAndCover()
    {
        QFETCH(QString, failing);
        Covers c;
        // Issue 6 stays in the series, so the delete of issue 7 does not empty it.
        c.issue(6);
        const qint64 row = c.issue(7);
        c.give("10Batman", row, "seven");
        c.refuse("BEFORE DELETE", failing);
        c.session.state.ConfirmDeletes = false;
        QCOMPARE(DeleteIssue(c.session, "Batman", row), DeleteOutcome::Failed);
        QCOMPARE(c.rows("10Batman"), 2);
        QCOMPARE(c.coverOf("10Batman", row), picture("seven"));
    }

    // A series table whose name says empty but that holds rows takes the
    // name of a series with issues at the next add; its covers go along.
    void coverFollowsAStateChange()
    {
        Covers c;
        const qint64 row = c.issue(7);
        c.give("10Batman", row, "seven");
        // The table and the holder of its cover are moved by hand to the name 11Batman, which the
        // add must turn back into 10Batman.
        c.session.library.renameTable("10Batman", "11Batman");
        c.query("UPDATE Cover SET Holder = '11Batman'");
        c.session.state.CurrentSeriesType = SeriesType::Regular;
        AddIssueRequest request;
        request.series = "Batman";
        request.seriesNo = "1";
        request.publisher = "Acme";
        request.issue = "8";
        QCOMPARE(AddIssue(c.session, request).outcome, AddOutcome::Added);
        QVERIFY(c.session.library.hasTable("10Batman"));
        QCOMPARE(c.coverOf("10Batman", row), picture("seven"));
        QVERIFY(!readCover(c.session.library, "11Batman", row));
    }

    // A rename in the field list, to another name, to another letter case
    // (by way of a name in between) or to another type.
    void coverFollowsASeriesRename_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<int>("newType");
        QTest::addColumn<QString>("newTable");
        // In these rows the table name is the type digit, then 0, then the series name: type 1
        // gives 10Dark Knight and type 2 gives 20Batman.
        QTest::newRow("another name") << "Dark Knight" << 1 << "10Dark Knight";
        QTest::newRow("letter case") << "BATMAN" << 1 << "10BATMAN";
        QTest::newRow("another type") << "Batman" << 2 << "20Batman";
    }
    void coverFollowsASeriesRename()
    {
        QFETCH(QString, newName);
        QFETCH(int, newType);
        QFETCH(QString, newTable);
        Covers c;
        const qint64 row = c.issue(7);
        c.give("10Batman", row, "seven");
        // The scripted answers let the rename go ahead without a real dialog.
        c.prompter.answers.enqueue({true, true});
        QCOMPARE(RenameSeriesEntry(c.session, "1  Batman", newName,
                                   [newType] { return SeriesType(newType); }),
                 EntryOutcome::Done);
        QCOMPARE(c.value("SELECT Holder FROM Cover").toString(), newTable);
        QCOMPARE(c.coverOf(newTable, row), picture("seven"));
    }

    void failedRenameKeepsTheCoverWithItsTable()
    {
        Covers c;
        const qint64 row = c.issue(7);
        c.give("10Batman", row, "seven");
        c.refuse("BEFORE UPDATE", CoverTable);
        c.prompter.answers.enqueue({true, true});
        QCOMPARE(RenameSeriesEntry(c.session, "1  Batman", "Dark Knight",
                                   [] { return SeriesType::Regular; }),
                 EntryOutcome::Failed);
        // The table list is read again after the failed rename, so hasTable checks what the file
        // holds now.
        c.session.library.refreshTables();
        QVERIFY(c.session.library.hasTable("10Batman"));
        QCOMPARE(c.coverOf("10Batman", row), picture("seven"));
    }

    // A wish keeps the cover of the issue it was, and gives it back when it
    // becomes an issue again; a deleted wish takes its cover with it.
    void coverGoesToTheWishListAndBack()
    {
        Covers c;
        // Issue 6 keeps the series from emptying, so the transfer reports Deleted rather than
        // SeriesEmptied.
        c.issue(6);
        const qint64 row = c.issue(7);
        c.give("10Batman", row, "seven");
        QCOMPARE(TransferToWishList(c.session, "Batman", row), DeleteOutcome::Deleted);
        // A wish's cover is held under WishTable with the WishID as its row.
        const qint64 wish = c.value("SELECT WishID FROM Wish").toLongLong();
        QCOMPARE(c.coverOf(WishTable, wish), picture("seven"));
        QCOMPARE(c.covers(), 1);

        // The queued text answers the publisher prompt of the transfer back.
        c.prompter.texts.enqueue("Acme");
        QCOMPARE(TransferToCollection(c.session, wish, [] { return SeriesType::Regular; }).outcome,
                 TransferOutcome::Transferred);
        QCOMPARE(c.covers(), 1);
        // The row of issue 7 is looked up again, since the transfer back inserts the issue as a
        // new row.
        QCOMPARE(c.coverOf("10Batman", c.rowOfIssue("10Batman", 7)), picture("seven"));
    }

    void deletedWishTakesItsCover()
    {
        Covers c;
        const qint64 row = c.issue(7);
        c.issue(8);
        c.give("10Batman", row, "seven");
        // Issue 8 keeps the series, so issue 7 goes to the wish list with its cover before the
        // wish is deleted.
        QCOMPARE(TransferToWishList(c.session, "Batman", row), DeleteOutcome::Deleted);
        const qint64 wish = c.value("SELECT WishID FROM Wish").toLongLong();
        c.session.state.ConfirmDeletes = false;
        QCOMPARE(DeleteWish(c.session, wish), WishDeleteOutcome::Deleted);
        QCOMPARE(c.covers(), 0);
    }

    void failedTransferLeavesTheCoverWhereItWas_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::newRow("the cover's move") << CoverTable;
        QTest::newRow("the issue's delete") << QStringLiteral("10Batman");
    }
    void failedTransferLeavesTheCoverWhereItWas()
    {
        QFETCH(QString, failing);
        Covers c;
        c.issue(6);
        const qint64 row = c.issue(7);
        c.give("10Batman", row, "seven");
        // Moving the cover is an update of its holder, so the cover table refuses updates while
        // the series table refuses deletes.
        c.refuse(failing == CoverTable ? "BEFORE UPDATE" : "BEFORE DELETE", failing);
        QCOMPARE(TransferToWishList(c.session, "Batman", row), DeleteOutcome::Failed);
        QCOMPARE(c.rows("Wish"), 0);
        QCOMPARE(c.rows("10Batman"), 2);
        // The holder still names the series table: the cover never reached the wish list.
        QCOMPARE(c.value("SELECT Holder FROM Cover").toString(), QStringLiteral("10Batman"));
        QCOMPARE(c.coverOf("10Batman", row), picture("seven"));
    }

    void failedTransferBackKeepsTheWishsCover()
    {
        Covers c;
        const qint64 row = c.issue(7);
        c.issue(8);
        c.give("10Batman", row, "seven");
        QCOMPARE(TransferToWishList(c.session, "Batman", row), DeleteOutcome::Deleted);
        const qint64 wish = c.value("SELECT WishID FROM Wish").toLongLong();
        // The transfer back fails when it moves the cover, so the wish and its cover both stay.
        c.refuse("BEFORE UPDATE", CoverTable);
        c.prompter.texts.enqueue("Acme");
        QCOMPARE(TransferToCollection(c.session, wish, [] { return SeriesType::Regular; }).outcome,
                 TransferOutcome::Failed);
        QCOMPARE(c.rows("Wish"), 1);
        QCOMPARE(c.coverOf(WishTable, wish), picture("seven"));
    }

    // The add stores the cover it is given with the issue, in its
    // transaction; an additional copy gives its cover to the stored issue.
    void addStoresTheCover()
    {
        Covers c;
        c.session.state.CurrentSeriesType = SeriesType::Regular;
        AddIssueRequest request;
        request.series = "Superman";
        request.seriesNo = "1";
        request.publisher = "Acme";
        request.issue = "1";
        request.cover = picture("first");
        QCOMPARE(AddIssue(c.session, request).outcome, AddOutcome::Added);
        const qint64 row = c.rowOfIssue("10Superman", 1);
        QCOMPARE(c.coverOf("10Superman", row), picture("first"));

        request.cover = picture("better");
        // The second add of the same issue is taken as another copy once the scripted answers
        // agree; its cover replaces the stored one, and the cover table still has one row.
        c.prompter.answers.enqueue({true, true});
        QCOMPARE(AddIssue(c.session, request).outcome, AddOutcome::CopiesAdded);
        QCOMPARE(c.covers(), 1);
        QCOMPARE(c.coverOf("10Superman", row), picture("better"));
    }

    void failedAddStoresNoCover()
    {
        Covers c;
        c.session.state.CurrentSeriesType = SeriesType::Regular;
        // With inserts into the cover table refused, the new series table is undone as well, not
        // only the cover.
        c.refuse("BEFORE INSERT", CoverTable);
        AddIssueRequest request;
        request.series = "Superman";
        request.seriesNo = "1";
        request.publisher = "Acme";
        request.issue = "1";
        request.cover = picture("first");
        QCOMPARE(AddIssue(c.session, request).outcome, AddOutcome::Failed);
        QVERIFY(!c.tablesInFile().contains("10Superman"));
        QCOMPARE(c.covers(), 0);
    }
};

QTEST_GUILESS_MAIN(TestIssueCovers)
#include "tst_issue_covers.moc"

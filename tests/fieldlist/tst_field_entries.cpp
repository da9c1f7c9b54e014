/*
 * Tests adding, deleting and renaming list entries for the field list page, both for name lists
 * and for series, against a fixture library whose prompter records every message instead of
 * showing it. Each test builds a fresh Lists fixture, scripts the prompter's answers if a question
 * is expected, calls one entry function, and then checks the EntryOutcome, the rows or tables left
 * in the file, and the text, title and icon of each message. Series live in tables whose names, as
 * these tests expect them, start with the type digit, then 0 for a series holding issues or 1 for
 * an empty one, then the name with a period stored as an asterisk. Series checks therefore look at
 * both the program's table list and the tables really in the file.
 */
#include "fieldlist/field_entries.h"
#include "input/collection_fixture.h"

#include <QtTest>

using namespace iw;
using iw::test::Library;
using Kind = iw::test::ScriptedPrompter::Kind;

namespace
{

// The general failure texts that a rename or a delete shows when it cannot go ahead; several tests
// compare the prompter's last message with them.
const QString NotUpdated = QStringLiteral("Not able to update item yet.");
const QString NotDeleted = QStringLiteral("Not available to delete item yet.");

// The series type question is answered by this callable, which always returns `type`, so the test
// chooses the type and no dialog is shown.
SeriesTypeQuestion answerType(SeriesType type)
{
    return [type] { return type; };
}

// Library fixture plus helpers that read stored names, a character's leaning and series tables;
// the inherited prompter keeps every message in order.
struct Lists : Library {
    // An empty series of `type`, as the add of this page leaves it.
    void emptySeries(SeriesType type, const QString& name)
    {
        // CreateSeriesTable takes the type from session state rather than from an argument, so the
        // state has to be set before the call.
        session.state.CurrentSeriesType = type;
        QString encoded = name;
        CreateSeriesTable(session.library, session.state, encoded, SeriesTableState::Empty);
    }
    // A series with one issue row; tests expect its table to carry state digit 0, for example
    // 10Batman for a regular series.
    void seriesWithIssue(SeriesType type, const QString& name)
    {
        seedIssue(type, name, {{"SeriesNo", "1"}, {"Issue", 1}});
    }
    // Looks up the table's own table, name and key columns, so the same helper reads both Pub and
    // Charactor; the dereference assumes `table` is a known name table.
    QString nameColumnValue(const QString& table, qlonglong key)
    {
        const NameTable t = *nameTable(table);
        return value(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                         .arg(quoteIdentifier(t.nameColumn), quoteIdentifier(t.table),
                              quoteIdentifier(t.keyColumn)),
                     {key})
            .toString();
    }
    // The stored HeroVillain value; tests expect 1 for a hero and 0 for a villain.
    QVariant heroOf(const QString& name)
    {
        return value(QStringLiteral("SELECT HeroVillain FROM Charactor WHERE Char = ?"), {name});
    }
    // The program's list of tables and the file agree on `table`.
    bool hasSeriesTable(const QString& table)
    {
        // The two sources are compared separately so that a drop or create that updates only one
        // of them is noticed.
        const bool listed = session.library.hasTable(table);
        const bool inFile = tablesInFile().contains(table);
        // A mismatch only logs a warning; the result below is still false, so the test fails on it
        // anyway.
        if (listed != inFile)
            qWarning("table list and file disagree on %s", qPrintable(table));
        return listed && inFile;
    }
    // The newest message; callers must already have caused at least one message, or the list is
    // empty.
    const test::ScriptedPrompter::Message& last() const { return prompter.messages.last(); }
};

} // namespace

class TestFieldEntries : public QObject
{
    Q_OBJECT
private slots:
    // In test mode QStandardPaths points at test locations, so the tests never touch the user's
    // real settings or data folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A library found damaged takes no new name: its file stays as it was.
    void damagedLibraryTakesNoName()
    {
        Lists l;
        QVERIFY(l.damageAndReopen("Guest"));
        const QByteArray bytes = l.fileBytes();
        QString column;
        // The first view that has a column is used; views with an empty column are passed over.
        for (const FieldListView& view : fieldListViews()) {
            if (column.isEmpty())
                column = view.column;
        }
        QVERIFY(!column.isEmpty());
        // The add has to throw DbError; if it returns normally instead, QFAIL ends the test.
        try {
            AddNameEntry(l.session, column, "Acme Comics", true);
            QFAIL("the name was added to a damaged library");
        } catch (const DbError& refused) {
            QVERIFY2(refused.description().contains("is damaged"),
                     qPrintable(refused.description()));
        }
        // A byte-for-byte comparison shows that the refused add wrote nothing to the file, not
        // even a rolled-back change.
        QCOMPARE(l.fileBytes(), bytes);
    }

    // One row for each field list that has a name column, named by its kind, paired with the table
    // that OpenNameTable gives for that column.
    void addsATrimmedNameWithNoUses_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("table");
        for (const FieldListView& view : fieldListViews()) {
            if (!view.column.isEmpty())
                QTest::newRow(qPrintable(view.kind))
                    << view.column << OpenNameTable(view.column)->table;
        }
    }
    void addsATrimmedNameWithNoUses()
    {
        QFETCH(QString, column);
        QFETCH(QString, table);
        Lists l;
        const int before = l.rows(table);
        // The blanks around the name are expected to be stripped: the row is found later as 'Acme
        // Comics', with a use count of 0 and a keycount that is set rather than null.
        QCOMPARE(AddNameEntry(l.session, column, "  Acme Comics  ", true), EntryOutcome::Done);
        QCOMPARE(l.rows(table), before + 1);
        QCOMPARE(l.useCount(table, "Acme Comics"), 0);
        QVERIFY(!l.value(QStringLiteral("SELECT keycount FROM %1 WHERE %2 = 'Acme Comics'")
                             .arg(quoteIdentifier(table),
                                  quoteIdentifier(nameTable(table)->nameColumn)))
                     .isNull());
        // An add that succeeds shows no message at all.
        QVERIFY(l.prompter.messages.isEmpty());

        // The same name in other letter case is the same name.
        QCOMPARE(AddNameEntry(l.session, column, "ACME comics", true), EntryOutcome::Refused);
        // The duplicate in another letter case was refused, so the row count stays at before + 1,
        // and the message quotes the name exactly as typed.
        QCOMPARE(l.rows(table), before + 1);
        QCOMPARE(l.last().text, QStringLiteral("ACME comics  is already part of your library "
                                               "collection!"));
        QCOMPARE(l.last().title, QStringLiteral("Inkwarden"));
        QCOMPARE(l.last().icon, MessageIcon::Information);

        // A name longer than the list holds is refused before the write.
        const QString tooLong = "  " + QString(51, 'n') + " ";
        // After trimming, the name is 51 n's, one more than the 50 the message names. The message
        // quotes it without blanks, so trimming comes before the length check and nothing is
        // written.
        QCOMPARE(AddNameEntry(l.session, column, tooLong, false), EntryOutcome::Refused);
        QCOMPARE(l.rows(table), before + 1);
        QCOMPARE(l.last().text,
                 QStringLiteral("The %1 ''%2'' is too long: it can hold at most 50 characters.")
                     .arg(table, QString(51, 'n')));
        // The length refusal uses a different title from the duplicate refusal.
        QCOMPARE(l.last().title, QStringLiteral("Inkwarden Message Box"));
    }

    void addsACharacterWithItsLeaning_data()
    {
        QTest::addColumn<bool>("hero");
        QTest::newRow("hero") << true;
        QTest::newRow("villain") << false;
    }
    void addsACharacterWithItsLeaning()
    {
        QFETCH(bool, hero);
        Lists l;
        // Adding to the Char list makes a character, and the last argument is stored as its
        // leaning.
        QCOMPARE(AddNameEntry(l.session, "Char", "Magneto", hero), EntryOutcome::Done);
        QCOMPARE(l.heroOf("Magneto").toInt(), hero ? 1 : 0);
    }

    // chosen is the SeriesType value as an int. Its digit leads the expected table name, and the
    // second digit is 1 because an added series starts empty, so 3 gives 31Hellboy.
    void addsASeriesOfTheChosenType_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("table");
        QTest::newRow("regular") << 1 << "Add  ''  Hellboy ''  as new ISSUE Series?"
                                 << "11Hellboy";
        QTest::newRow("annual beside the regular series")
            << 2 << "Add  ''  Hellboy ''  as new ANNUAL Series?"
            << "21Hellboy";
        QTest::newRow("trade") << 3 << "Add  ''  Hellboy ''  as new TRADE PAPERBACK Series?"
                               << "31Hellboy";
    }
    void addsASeriesOfTheChosenType()
    {
        QFETCH(int, chosen);
        QFETCH(QString, question);
        QFETCH(QString, table);
        Lists l;
        // For the annual and trade rows a regular Hellboy with one issue is made first, so adding
        // the same name under another type still has to succeed.
        if (chosen != 1)
            l.seriesWithIssue(SeriesType::Regular, "Hellboy");
        // The confirmation question is answered Yes.
        l.prompter.answer(true, true);
        QCOMPARE(AddSeriesEntry(l.session, "  Hellboy ", answerType(SeriesType(chosen))),
                 EntryOutcome::Done);
        // Only the confirmation is shown; a successful add adds no message after it.
        QCOMPARE(l.prompter.messages.size(), 1);
        QCOMPARE(l.last().text, question);
        QCOMPARE(l.last().title, QStringLiteral("Inkwarden"));
        QVERIFY(l.hasSeriesTable(table));
        // Typed entries are the type digit, two blanks and the name, so chosen 2 is expected to
        // list '2  Hellboy'.
        QVERIFY(ListAllSeries(l.session.library, SeriesEntryForm::Typed)
                    .contains(QString::number(chosen) + "  Hellboy"));

        // Once there, in either state, it is refused.
        QCOMPARE(AddSeriesEntry(l.session, "hellboy", answerType(SeriesType(chosen))),
                 EntryOutcome::Refused);
        // The second add differs from the first only in letter case and blanks, and it is refused
        // with the name quoted as typed.
        QCOMPARE(l.last().text,
                 QStringLiteral("hellboy  is already part of your library collection!"));
    }

    void declinedSeriesAddChangesNothing()
    {
        Lists l;
        const QStringList before = l.tablesInFile();
        // Answering No to the add question gives Nothing, and the file keeps exactly the same
        // tables.
        l.prompter.answer(false, true);
        QCOMPARE(AddSeriesEntry(l.session, "Hellboy", answerType(SeriesType::Misc)),
                 EntryOutcome::Nothing);
        QCOMPARE(l.tablesInFile(), before);
    }

    // An empty refusal means the delete should go through; a keycount that was never set counts as
    // unused, and any other count appears in the refusal text.
    void deletesOnlyNamesNoIssueUses_data()
    {
        QTest::addColumn<QVariant>("count");
        QTest::addColumn<QString>("refusal"); // empty: deleted
        QTest::newRow("unused") << QVariant(0) << "";
        QTest::newRow("count never set") << QVariant() << "";
        QTest::newRow("one issue") << QVariant(1) << "''acme'' Is Being Referanced By 1 Issues!";
        QTest::newRow("three issues") << QVariant(3) << "''acme'' Is Being Referanced By 3 Issues!";
    }
    void deletesOnlyNamesNoIssueUses()
    {
        QFETCH(QVariant, count);
        QFETCH(QString, refusal);
        Lists l;
        // The publisher is inserted directly with this row's keycount, so the use count is set
        // without any issue rows.
        l.query("INSERT INTO Pub (Pub, keycount) VALUES ('Acme', ?)", {count});
        l.prompter.answer(true, false);
        // The name is given in lower case while the row holds 'Acme'; in the unused rows the row
        // is still removed, so the lookup ignores letter case.
        const EntryOutcome outcome = DeleteNameEntry(l.session, "Publisher", "Pub", "acme");
        // The confirmation comes first and quotes the name as typed, even in the rows where the
        // delete is then refused because of uses.
        QCOMPARE(l.prompter.messages.first().text,
                 QStringLiteral("Are you sure you want to Delete The Publisher  ''acme'' ?"));
        QCOMPARE(l.prompter.messages.first().title, QStringLiteral("DeletePublisherCollection"));
        QCOMPARE(l.prompter.messages.first().icon, MessageIcon::Question);
        if (refusal.isEmpty()) {
            QCOMPARE(outcome, EntryOutcome::Done);
            QCOMPARE(l.rows("Pub"), 0);
            // A delete that goes through shows nothing after the question.
            QCOMPARE(l.prompter.messages.size(), 1);
            return;
        }
        QCOMPARE(outcome, EntryOutcome::Refused);
        QCOMPARE(l.rows("Pub"), 1);
        QCOMPARE(l.last().text, refusal);
        QCOMPARE(l.last().title, QStringLiteral("Not Able To Delete."));
        // The refusal also carries the Question icon, like the confirmation before it.
        QCOMPARE(l.last().icon, MessageIcon::Question);
    }

    void deletingWithoutConfirmationStillRefusesUsedNames()
    {
        Lists l;
        // With confirmation turned off no question is asked, so the refusal is the only message
        // shown.
        l.session.state.ConfirmDeletes = false;
        // keyOf is expected to leave Moore with one use, which the refusal text then reports.
        l.keyOf("Writer", "Moore");
        QCOMPARE(DeleteNameEntry(l.session, "Writer", "Writer", "Moore"), EntryOutcome::Refused);
        QCOMPARE(l.prompter.allTexts(), QStringList{"''Moore'' Is Being Referanced By 1 Issues!"});
        QCOMPARE(l.rows("Writer"), 1);
    }

    void deletingANameNotInTheListFails()
    {
        Lists l;
        l.session.state.ConfirmDeletes = false;
        // A name missing from the list gives Failed, not Refused, and the general delete message.
        QCOMPARE(DeleteNameEntry(l.session, "Inker", "Inker", "Nobody"), EntryOutcome::Failed);
        QCOMPARE(l.last().text, NotDeleted);
        QCOMPARE(l.last().title, QStringLiteral("Inkwarden Message Box"));
    }

    void deletesAnEmptySeriesWithAPeriodInItsName()
    {
        Lists l;
        // The empty annual and the regular series with issues share a name that contains a period;
        // the tests expect their tables as 21Dr* Strange and 10Dr* Strange.
        l.emptySeries(SeriesType::Annual, "Dr. Strange");
        l.seriesWithIssue(SeriesType::Regular, "Dr. Strange");
        QVERIFY(l.hasSeriesTable("21Dr* Strange"));
        l.prompter.answer(true, true);
        // The entry's type digit 2 picks the annual, so only the empty annual table is dropped and
        // the regular one with issues stays.
        QCOMPARE(DeleteSeriesEntry(l.session, "2  Dr. Strange", "Dr. Strange"), EntryOutcome::Done);
        QCOMPARE(l.prompter.messages.size(), 1);
        QCOMPARE(
            l.last().text,
            QStringLiteral("Are you sure you want to Delete  ''Dr. Strange''  ANNUAL Series?"));
        QCOMPARE(l.last().title, QStringLiteral("Delete  Collection Item"));
        QCOMPARE(l.last().icon, MessageIcon::Question);
        // The table is gone from both the program's list and the file, not just hidden from the
        // list.
        QVERIFY(!l.hasSeriesTable("21Dr* Strange"));
        QVERIFY(!l.tablesInFile().contains("21Dr* Strange"));
        QVERIFY(l.hasSeriesTable("10Dr* Strange"));
    }

    void refusesToDeleteASeriesThatIsNotThereOrHoldsIssues_data()
    {
        // Type digit 4 asks for a MISC Batman, which has no table; digit 1 finds the regular
        // table, which holds an issue.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        QTest::newRow("with issues")
            << "1  Batman"
            << "Unable to Delete because the  ''Batman''  ISSUE Series has issues in it!";
        QTest::newRow("no table of that type")
            << "4  Batman"
            << "Unable to Delete because   ''Batman''  MISC Series is not in the Collection";
    }
    void refusesToDeleteASeriesThatIsNotThereOrHoldsIssues()
    {
        QFETCH(QString, entry);
        QFETCH(QString, message);
        Lists l;
        l.session.state.ConfirmDeletes = false;
        l.seriesWithIssue(SeriesType::Regular, "Batman");
        const QStringList before = l.tablesInFile();
        QCOMPARE(DeleteSeriesEntry(l.session, entry, "Batman"), EntryOutcome::Refused);
        QCOMPARE(l.prompter.allTexts(), QStringList{message});
        QCOMPARE(l.last().title, QStringLiteral("Not Able To Delete."));
        // A refusal leaves every table in the file where it was.
        QCOMPARE(l.tablesInFile(), before);
        // The regular series still holds its single issue row.
        QCOMPARE(l.rows("10Batman"), 1);
    }

    // The typed name is the one asked about and the one dropped, never the
    // entry that happens to be selected.
    void deletesTheTypedSeriesNotTheSelectedOne()
    {
        Lists l;
        l.emptySeries(SeriesType::Regular, "Keep");
        l.emptySeries(SeriesType::Regular, "Spare");
        l.prompter.answer(true, true);
        // The selected entry is 1  Keep, but the typed name Spare is the one that is asked about
        // and dropped.
        QCOMPARE(DeleteSeriesEntry(l.session, "1  Keep", "Spare"), EntryOutcome::Done);
        QCOMPARE(l.prompter.allTexts(),
                 QStringList{"Are you sure you want to Delete  ''Spare''  ISSUE Series?"});
        QVERIFY(!l.hasSeriesTable("11Spare"));
        QVERIFY(l.hasSeriesTable("11Keep"));
    }

    // A table whose name says "no issues" but that holds rows is not dropped.
    void neverDropsATableThatHoldsRows()
    {
        Lists l;
        l.session.state.ConfirmDeletes = false;
        l.emptySeries(SeriesType::Regular, "Odd");
        // A row is written directly into a table whose name says it is empty, so the refusal has
        // to come from the rows that are there and not from the state digit.
        l.query("INSERT INTO \"11Odd\" (SeriesNo, Issue) VALUES ('1', 5)");
        QCOMPARE(DeleteSeriesEntry(l.session, "1  Odd", "Odd"), EntryOutcome::Refused);
        QCOMPARE(
            l.prompter.allTexts(),
            QStringList{"Unable to Delete because the  ''Odd''  ISSUE Series has issues in it!"});
        QVERIFY(l.hasSeriesTable("11Odd"));
        QCOMPARE(l.rows("11Odd"), 1);
    }

    // newType is the SeriesType value. The new table joins its digit, the state digit the series
    // already had and the trimmed name, with a period stored as an asterisk, so type 2, with
    // issues, 'Mr. Knight' gives 20Mr* Knight.
    void renamingASeriesKeepsItsState_data()
    {
        QTest::addColumn<bool>("withIssues");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<int>("newType");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("newTable");
        QTest::newRow("with issues")
            << true << " Dark Knight " << 1
            << "Are you sure you want to change   ''Batman''  ''ISSUE''  to  ''Dark Knight''  "
               "''ISSUE'' ?"
            << "10Dark Knight";
        // An empty series keeps state 1 under its new name.
        QTest::newRow("empty") << false << "Dark Knight" << 1
                               << "Are you sure you want to change   ''Batman''  ''ISSUE''  to  "
                                  "''Dark Knight''  ''ISSUE'' ?"
                               << "11Dark Knight";
        QTest::newRow("another type, a period")
            << true << "Mr. Knight" << 2
            << "Are you sure you want to change   ''Batman''  ''ISSUE''  to  ''Mr. Knight''  "
               "''ANNUAL'' ?"
            << "20Mr* Knight";
        // A change of letter case alone counts as a rename and is not refused as a taken name.
        QTest::newRow("letter case only")
            << true << "BATMAN" << 1
            << "Are you sure you want to change   ''Batman''  ''ISSUE''  to  ''BATMAN''  "
               "''ISSUE'' ?"
            << "10BATMAN";
    }
    void renamingASeriesKeepsItsState()
    {
        QFETCH(bool, withIssues);
        QFETCH(QString, newName);
        QFETCH(int, newType);
        QFETCH(QString, question);
        QFETCH(QString, newTable);
        Lists l;
        if (withIssues)
            l.seriesWithIssue(SeriesType::Regular, "Batman");
        else
            l.emptySeries(SeriesType::Regular, "Batman");
        // The old table's state digit follows from how the series was made: 0 with an issue, 1
        // when empty.
        const QString oldTable = withIssues ? "10Batman" : "11Batman";
        l.prompter.answer(true, true);
        QCOMPARE(
            RenameSeriesEntry(l.session, "1  Batman", newName, answerType(SeriesType(newType))),
            EntryOutcome::Done);
        QCOMPARE(l.prompter.allTexts(), QStringList{question});
        QCOMPARE(l.last().title, QStringLiteral("Inkwarden"));
        QVERIFY(l.hasSeriesTable(newTable));
        // The old table has gone from the file, and the row count below shows the issue row now
        // sits in the new table.
        QVERIFY(!l.tablesInFile().contains(oldTable));
        QCOMPARE(l.rows(newTable), withIssues ? 1 : 0);
    }

    // One series, one table: a name taken in either state is refused.
    void refusesToRenameASeriesOntoATakenName_data()
    {
        // Each pairing of states for the two series, except both holding issues; Xmen is always
        // renamed onto ymen.
        QTest::addColumn<bool>("xHasIssues");
        QTest::addColumn<bool>("yHasIssues");
        QTest::newRow("empty onto one with issues") << false << true;
        QTest::newRow("with issues onto an empty one") << true << false;
        QTest::newRow("both empty") << false << false;
    }
    void refusesToRenameASeriesOntoATakenName()
    {
        QFETCH(bool, xHasIssues);
        QFETCH(bool, yHasIssues);
        Lists l;
        for (const auto& [name, issues] : {std::pair{"Xmen", xHasIssues}, {"Ymen", yHasIssues}}) {
            if (issues)
                l.seriesWithIssue(SeriesType::Regular, name);
            else
                l.emptySeries(SeriesType::Regular, name);
        }
        const QStringList before = l.tablesInFile();
        const QStringList listedBefore = l.session.library.tables();
        // Were the question asked, the answer would be Yes; it must not be asked.
        l.prompter.answer(true, true);
        // ymen differs from Ymen only in letter case and counts as taken. The result is Failed
        // with the general message, and the question is never asked even though a Yes is ready.
        QCOMPARE(RenameSeriesEntry(l.session, "1  Xmen", "ymen", answerType(SeriesType::Regular)),
                 EntryOutcome::Failed);
        QCOMPARE(l.prompter.allTexts(), QStringList{NotUpdated});
        QCOMPARE(l.last().title, QStringLiteral("Inkwarden Message Box"));
        QCOMPARE(l.last().icon, MessageIcon::Information);
        QCOMPARE(l.tablesInFile(), before);
        // The program's table list is compared as well as the file, so neither of them may change.
        QCOMPARE(l.session.library.tables(), listedBefore);
    }

    void renamingASeriesNotSelectedFails()
    {
        Lists l;
        // An empty old entry stands for nothing selected, and the rename fails before any
        // question.
        QCOMPARE(RenameSeriesEntry(l.session, "", "Hulk", answerType(SeriesType::Regular)),
                 EntryOutcome::Failed);
        QCOMPARE(l.prompter.allTexts(), QStringList{NotUpdated});
    }

    // Renamed names are stored exactly as typed, leading blanks and letter case included, while
    // the add test expects added names to be trimmed.
    void renamesANameAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("question");
        QTest::newRow("new name")
            << "Marvel"
            << "Are you sure you want to change   ''Timely''  to  ''Marvel\" ?";
        QTest::newRow("blanks kept")
            << "  Marvel"
            << "Are you sure you want to change   ''Timely''  to  ''  Marvel\" ?";
        QTest::newRow("letter case only")
            << "TIMELY"
            << "Are you sure you want to change   ''Timely''  to  ''TIMELY\" ?";
    }
    void renamesANameAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, question);
        Lists l;
        // keyOf gives Timely one use, and after the rename that use has to belong to the new name
        // under the same key.
        const qlonglong key = l.keyOf("Pub", "Timely");
        l.prompter.answer(true, true);
        QCOMPARE(RenameNameEntry(l.session, "Pub", "Timely", typed, false), EntryOutcome::Done);
        QCOMPARE(l.prompter.allTexts(), QStringList{question});
        QCOMPARE(l.last().title, QStringLiteral("Inkwarden"));
        QCOMPARE(l.nameColumnValue("Pub", key), typed);
        QCOMPARE(l.useCount("Pub", typed), 1);
        QCOMPARE(l.rows("Pub"), 1);
    }

    void renamesACharacterWithItsLeaning()
    {
        Lists l;
        // KeyForCharacter returns the key as a QVariant; the last argument makes Logan a hero.
        const qlonglong key =
            KeyForCharacter(l.session.library, l.session.state, "Logan", true).toLongLong();
        l.prompter.answer(true, true);
        // The last argument false makes the renamed character a villain, and the question shows
        // each name with its leaning after a slash.
        QCOMPARE(RenameNameEntry(l.session, "Char", "Logan", "Wolverine", false),
                 EntryOutcome::Done);
        QCOMPARE(l.prompter.allTexts(),
                 QStringList{"Are you sure you want to change   ''Logan/Hero''  to  "
                             "''Wolverine/Villain\" ?"});
        QCOMPARE(l.nameColumnValue("Charactor", key), QStringLiteral("Wolverine"));
        QCOMPARE(l.heroOf("Wolverine").toInt(), 0);
    }

    void declinedCharacterRenameSaysSoAndChangesNothing()
    {
        Lists l;
        KeyForCharacter(l.session.library, l.session.state, "Logan", false);
        // Answering No gives Nothing, and a second message then says that the update was
        // cancelled.
        l.prompter.answer(false, true);
        QCOMPARE(RenameNameEntry(l.session, "Char", "Logan", "Wolverine", true),
                 EntryOutcome::Nothing);
        QCOMPARE(l.prompter.allTexts(),
                 (QStringList{"Are you sure you want to change   ''Logan/Villain''  to  "
                              "''Wolverine/Hero\" ?",
                              "Update Canceled"}));
        QCOMPARE(l.last().icon, MessageIcon::Question);
        QCOMPARE(l.last().title, QStringLiteral("Inkwarden"));
        // The name, the leaning and the row count all stay as they were.
        QCOMPARE(l.heroOf("Logan").toInt(), 0);
        QCOMPARE(l.rows("Charactor"), 1);
    }

    void refusedNameRenamesChangeNothing_data()
    {
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("typed");
        // asked tells whether the rename gets as far as the question. Only the too-long name does,
        // and even with Yes its write fails; acme is taken by Acme despite the letter case.
        QTest::addColumn<bool>("asked");
        QTest::newRow("onto another name") << "Timely"
                                           << "acme" << false;
        QTest::newRow("nothing selected") << ""
                                          << "Marvel" << false;
        // 51 characters, one more than the 50 the name column holds.
        QTest::newRow("too long for the column") << "Timely" << QString(51, 'x') << true;
    }
    void refusedNameRenamesChangeNothing()
    {
        QFETCH(QString, oldName);
        QFETCH(QString, typed);
        QFETCH(bool, asked);
        Lists l;
        l.keyOf("Pub", "Timely");
        l.keyOf("Pub", "Acme");
        if (asked)
            l.prompter.answer(true, true);
        // Every case fails with the general message, both names keep their single use, and no row
        // is added.
        QCOMPARE(RenameNameEntry(l.session, "Pub", oldName, typed, false), EntryOutcome::Failed);
        QCOMPARE(l.last().text, NotUpdated);
        QCOMPARE(l.last().title, QStringLiteral("Inkwarden Message Box"));
        QCOMPARE(l.useCount("Pub", "Timely"), 1);
        QCOMPARE(l.useCount("Pub", "Acme"), 1);
        QCOMPARE(l.rows("Pub"), 2);
    }

    void nameListsFollowTheirSavedQuery()
    {
        Lists l;
        // Names are added out of order and in mixed letter case.
        for (const char* name : {"zeta", "Alpha", "beta"})
            l.keyOf("Inker", name);
        QStringList names;
        for (const NameEntry& entry : nameEntries(l.session.library, "Inker"))
            names << entry.name;
        // The expected order ignores letter case: Alpha, beta, zeta.
        QCOMPARE(names, (QStringList{"Alpha", "beta", "zeta"}));
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application; the moc include provides the
// Q_OBJECT code for the class declared in this file.
QTEST_GUILESS_MAIN(TestFieldEntries)
#include "tst_field_entries.moc"

/*
 * Carries out the add, rename and delete actions of the field list page on the library, for two
 * sorts of list: name tables, described by the NameTable that OpenNameTable finds for a column,
 * and series, each of which is a table of its own found through FindSeriesTable. Every action
 * follows one order: empty input returns Nothing, the input is checked, the user is asked where a
 * question applies, refusedReadOnly is consulted, and only then does a Transaction wrap the SQL
 * and commit it. Refusals and failures show their message through the session's prompter before
 * returning, so callers only act on the outcome. The series paths also leave CurrentSeriesType and
 * SeriesState in the shared state as their last lookup set them.
 */
#include "fieldlist/field_entries.h"

#include "data/covers.h"
#include "data/db_error.h"
#include "data/library_database.h"
#include "data/lookup_tables.h"
#include "data/name_order.h"
#include "data/prompter.h"
#include "data/series_tables.h"
#include "data/session.h"
#include "data/sql_names.h"

namespace iw
{

namespace
{

// Put after the text as the user typed it, untrimmed, when a name or a series already exists.
const QString AlreadyPresent = QStringLiteral("  is already part of your library collection!");
// Shown by each rename's failure path, whatever the cause: an unknown column, a missing row, a
// clash or a database error.
const QString NotUpdated = QStringLiteral("Not able to update item yet.");
const QString NotDeleted = QStringLiteral("Not available to delete item yet.");
// Used as the title of the box that explains a refused delete, not as its text.
const QString NotAbleToDelete = QStringLiteral("Not Able To Delete.");
// Two apostrophes, the quoting the prompts put around names; it is not an SQL escape, since values
// reach runSql as bound parameters.
const QString Quote = QStringLiteral("''");

// The series of a typed list entry: its type digit, two spaces, its name.
struct TypedEntry {
    SeriesType type;
    QString name;
};

// Splits an entry such as "1  Batman" into its type and name: the first character must be a digit
// that seriesTypeOfDigit accepts, and the name is everything from the fourth character on. Entries
// shorter than four characters, which could not hold a name, give nothing; the two characters
// between the digit and the name are skipped without being checked.
std::optional<TypedEntry> typedEntry(const QString& entry)
{
    if (entry.size() < 4)
        return std::nullopt;
    const auto type = seriesTypeOfDigit(entry.at(0).digitValue());
    if (!type)
        return std::nullopt;
    return TypedEntry{*type, entry.mid(3)};
}

// The word for a type as the prompts show it, reached through its digit, the same digit that
// starts a typed entry.
QString typeWord(SeriesType type)
{
    return SeriesTypeWord(QString::number(typeDigit(type)));
}

// One row found by seekName. The use count stays a QVariant, so a NULL count reads as 0 when
// converted; hero is false for tables without a leaning and for a NULL leaning.
struct NameRow {
    qlonglong key = 0;
    QVariant count;
    bool hero = false;
};

// The row of `name` (case-blind, as the name index seeks).
std::optional<NameRow> seekName(const LibraryDatabase& library, const NameTable& t,
                                const QString& name)
{
    // Tables without a leaning select a literal NULL in its place, so the query always has three
    // columns and the third reads as false.
    const QString leaning = t.hasLeaning ? QStringLiteral("HeroVillain") : QStringLiteral("NULL");
    // The name goes in as a bound value; the table and column names come from the NameTable and
    // are quoted. Ordering by key with LIMIT 1 makes the pick definite when several rows match:
    // the one with the lowest key.
    QSqlQuery query =
        runSql(library.database(),
               QStringLiteral("SELECT %1, keycount, %2 FROM %3 WHERE %4 = ? ORDER BY %1 LIMIT 1")
                   .arg(quoteIdentifier(t.keyColumn), leaning, quoteIdentifier(t.table),
                        quoteIdentifier(t.nameColumn)),
               {name});
    if (!query.next())
        return std::nullopt;
    return NameRow{query.value(0).toLongLong(), query.value(1), query.value(2).toInt() != 0};
}

// Whether the table holds any row at all, whatever its state digit says.
bool holdsRows(const LibraryDatabase& library, const QString& table)
{
    QSqlQuery query = runSql(
        library.database(), QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(quoteIdentifier(table)));
    return query.next();
}

} // namespace

// Built once on first use and shared after. The order here is the order of the page's buttons, and
// index 0, the series, is the only view with an empty column and row source. The column is also
// the key the page later hands to OpenNameTable.
const QList<FieldListView>& fieldListViews()
{
    static const QList<FieldListView> views = {
        {QStringLiteral("&Series"), QStringLiteral("List all Series for editing"), SeriesListKind,
         QString(), QString()},
        {QStringLiteral("&Publishers"), QStringLiteral("List all Publishers for editing"),
         QStringLiteral("Publisher"), QStringLiteral("Pub"), QStringLiteral("QPub")},
        {QStringLiteral("Ar&tists"), QStringLiteral("List all Artist/Pencilers for editing."),
         QStringLiteral("Artist"), QStringLiteral("Artist"), QStringLiteral("QArtist")},
        {QStringLiteral("&Inkers"), QStringLiteral("List all Inkers, Colorers for editing."),
         QStringLiteral("Inker"), QStringLiteral("Inker"), QStringLiteral("QInker")},
        {QStringLiteral("&Writers"), QStringLiteral("List all Writers, Creators for editing."),
         QStringLiteral("Writer"), QStringLiteral("Writer"), QStringLiteral("QWriter")},
        {QStringLiteral("&Location"), QStringLiteral("List all Comicbook Locations for editing."),
         QStringLiteral("Location"), QStringLiteral("Location"), QStringLiteral("QLocation")},
        {QStringLiteral("C&haractors"),
         QStringLiteral("List all Charactors and Public Preferance for editing."),
         QStringLiteral("Charactor"), QStringLiteral("Char"), QStringLiteral("QCharactor")},
        {QStringLiteral("&Catagory"), QStringLiteral("List all Special Catagories for editing."),
         QStringLiteral("Catagory"), QStringLiteral("Catagory"), QStringLiteral("QCatagory")},
    };
    return views;
}

QList<NameEntry> nameEntries(const LibraryDatabase& library, const QString& column)
{
    // An unknown column yields an empty list rather than an error.
    const auto t = OpenNameTable(column);
    if (!t)
        return {};
    QString rowSource;
    // Finds the saved query of the view with this column; the names are read from that query
    // rather than from the table, so the list takes its order.
    for (const FieldListView& view : fieldListViews()) {
        if (view.column == column)
            rowSource = view.rowSource;
    }
    const QString leaning = t->hasLeaning ? QStringLiteral("HeroVillain") : QStringLiteral("NULL");
    QSqlQuery query = runSql(library.database(),
                             QStringLiteral("SELECT %1, %2, %3 FROM %4")
                                 .arg(quoteIdentifier(t->nameColumn), quoteIdentifier(t->keyColumn),
                                      leaning, quoteIdentifier(rowSource)));
    QList<NameEntry> entries;
    while (query.next()) {
        NameEntry entry{query.value(0).toString(), query.value(1).toLongLong(), std::nullopt};
        // hero stays empty both for tables without a leaning and for a character whose leaning is
        // NULL.
        if (t->hasLeaning && !query.value(2).isNull())
            entry.hero = query.value(2).toInt() != 0;
        entries << entry;
    }
    return entries;
}

// Reads Charactor directly rather than through OpenNameTable; a NULL leaning converts to 0 and so
// reads as false, a villain.
std::optional<bool> characterLeaning(const LibraryDatabase& library, qlonglong key)
{
    QSqlQuery query = runSql(
        library.database(),
        QStringLiteral("SELECT \"HeroVillain\" FROM \"Charactor\" WHERE \"CharID\" = ?"), {key});
    if (!query.next())
        return std::nullopt;
    return query.value(0).toInt() != 0;
}

EntryOutcome AddNameEntry(Session& session, const QString& column, const QString& boxText,
                          bool hero)
{
    // An empty box does nothing; a box of spaces alone passes here and is caught after trimming
    // below.
    if (boxText.isEmpty())
        return EntryOutcome::Nothing;
    const auto t = OpenNameTable(column);
    if (!t)
        return EntryOutcome::Nothing;
    const QString name = boxText.trimmed();
    if (name.isEmpty())
        return EntryOutcome::Nothing;
    // All checks run before the read-only test, so a too-long or duplicate name is reported even
    // on a library that cannot be changed.
    if (const QString problem = nameLengthProblem(t->table, name); !problem.isEmpty()) {
        session.prompter.inform(problem, BoxTitle::Message, MessageIcon::Information);
        return EntryOutcome::Refused;
    }
    // The lookup uses the trimmed name, while the message quotes the box as typed.
    if (seekName(session.library, *t, name)) {
        session.prompter.inform(boxText + AlreadyPresent, BoxTitle::App, MessageIcon::Information);
        return EntryOutcome::Refused;
    }
    if (refusedReadOnly(session))
        return EntryOutcome::Refused;
    Transaction transaction(session.library);
    // The new row starts with a use count of 0, which DeleteNameEntry requires before it lets a
    // name go; only a table with a leaning gets the hero flag, stored as 1 or 0.
    if (t->hasLeaning)
        runSql(session.library.database(),
               QStringLiteral("INSERT INTO %1 (%2, keycount, \"HeroVillain\") VALUES (?, 0, ?)")
                   .arg(quoteIdentifier(t->table), quoteIdentifier(t->nameColumn)),
               {name, hero ? 1 : 0});
    else
        runSql(session.library.database(),
               QStringLiteral("INSERT INTO %1 (%2, keycount) VALUES (?, 0)")
                   .arg(quoteIdentifier(t->table), quoteIdentifier(t->nameColumn)),
               {name});
    transaction.commit();
    return EntryOutcome::Done;
}

EntryOutcome AddSeriesEntry(Session& session, const QString& boxText,
                            const SeriesTypeQuestion& askType)
{
    if (boxText.isEmpty())
        return EntryOutcome::Nothing;
    const QString name = boxText.trimmed();
    // A series is a table named after it: refuse what cannot be one first.
    if (const QString problem = seriesNameProblem(name); !problem.isEmpty()) {
        session.prompter.inform(problem, BoxTitle::Message, MessageIcon::Information);
        return EntryOutcome::Refused;
    }
    // The type is asked only after the name passes, and it goes into the shared state because
    // FindSeriesTable looks the name up under CurrentSeriesType.
    const SeriesType type = askType();
    session.state.CurrentSeriesType = type;
    QString encoded = name;
    // FindSeriesTable may rewrite `encoded` into the table's form of the name and sets
    // SeriesState; any state other than NoTable means a table of this name and type exists, empty
    // or with issues.
    FindSeriesTable(session.library, session.state, encoded);
    if (session.state.SeriesState != SeriesTableState::NoTable) {
        session.prompter.inform(boxText + AlreadyPresent, BoxTitle::App, MessageIcon::Information);
        return EntryOutcome::Refused;
    }
    if (!session.prompter.ask(QStringLiteral("Add  ''") + boxText + QStringLiteral("''  as new ") +
                                  typeWord(type) + QStringLiteral(" Series?"),
                              BoxTitle::App, true, MessageIcon::Question))
        return EntryOutcome::Nothing;
    if (refusedReadOnly(session))
        return EntryOutcome::Refused;
    // The table and its indexes come together or not at all.
    Transaction transaction(session.library);
    // The new table is created in the Empty state from the encoded name found above.
    CreateSeriesTable(session.library, session.state, encoded, SeriesTableState::Empty);
    transaction.commit();
    return EntryOutcome::Done;
}

EntryOutcome RenameNameEntry(Session& session, const QString& column, const QString& oldName,
                             const QString& newName, bool hero)
{
    if (newName.isEmpty())
        return EntryOutcome::Nothing;
    // Every failure path shows the same NotUpdated message, so the user is not told which check
    // failed.
    const auto failed = [&session] {
        session.prompter.inform(NotUpdated, BoxTitle::Message, MessageIcon::Information);
        return EntryOutcome::Failed;
    };
    const auto t = OpenNameTable(column);
    // An empty oldName means nothing was selected in the list.
    if (!t || oldName.isEmpty())
        return failed();
    try {
        // Only database errors thrown inside this block become the failure message; a No from the
        // user returns Nothing without touching the library.
        const auto row = seekName(session.library, *t, oldName);
        if (!row)
            return failed();
        // Two rows of one name would make every lookup of it ambiguous; a
        // change of letter case alone finds the row itself.
        const auto clash = seekName(session.library, *t, newName);
        if (clash && clash->key != row->key)
            return failed();

        const QString intro = QStringLiteral("Are you sure you want to change   ") + Quote;
        // Characters show the old and new leaning beside each name, e.g. changing Batman from Hero
        // to Villain asks about Batman/Hero to Batman/Villain; the clash test then finds the row
        // itself, so a change of leaning alone is a valid rename.
        if (!t->hasLeaning) {
            if (!session.prompter.ask(intro + oldName + Quote + QStringLiteral("  to  ") + Quote +
                                          newName + QStringLiteral("\" ?"),
                                      BoxTitle::App, true, MessageIcon::Question))
                return EntryOutcome::Nothing;
        } else {
            const auto word = [](bool isHero) {
                return isHero ? QStringLiteral("Hero") : QStringLiteral("Villain");
            };
            if (!session.prompter.ask(intro + oldName + QLatin1Char('/') + word(row->hero) + Quote +
                                          QStringLiteral("  to  ") + Quote + newName +
                                          QLatin1Char('/') + word(hero) + QStringLiteral("\" ?"),
                                      BoxTitle::App, true, MessageIcon::Question)) {
                // Only the character branch reports the cancel; both branches return Nothing.
                session.prompter.inform(QStringLiteral("Update Canceled"), BoxTitle::App,
                                        MessageIcon::Question);
                return EntryOutcome::Nothing;
            }
        }
        if (refusedReadOnly(session))
            return EntryOutcome::Refused;
        Transaction transaction(session.library);
        // The row is updated by its key, so the row found for oldName is the one changed even when
        // newName differs from it only in letter case.
        if (t->hasLeaning)
            runSql(session.library.database(),
                   QStringLiteral("UPDATE %1 SET %2 = ?, \"HeroVillain\" = ? WHERE %3 = ?")
                       .arg(quoteIdentifier(t->table), quoteIdentifier(t->nameColumn),
                            quoteIdentifier(t->keyColumn)),
                   {newName, hero ? 1 : 0, row->key});
        else
            runSql(session.library.database(),
                   QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                       .arg(quoteIdentifier(t->table), quoteIdentifier(t->nameColumn),
                            quoteIdentifier(t->keyColumn)),
                   {newName, row->key});
        transaction.commit();
    } catch (const DbError&) {
        return failed();
    }
    return EntryOutcome::Done;
}

EntryOutcome RenameSeriesEntry(Session& session, const QString& entry, const QString& boxText,
                               const SeriesTypeQuestion& askType)
{
    if (boxText.isEmpty())
        return EntryOutcome::Nothing;
    const auto failed = [&session] {
        session.prompter.inform(NotUpdated, BoxTitle::Message, MessageIcon::Information);
        return EntryOutcome::Failed;
    };
    // A malformed entry, including the empty one left when nothing is selected, counts as a
    // failure.
    const auto old = typedEntry(entry);
    if (!old)
        return failed();
    const QString newName = boxText.trimmed();
    if (const QString problem = seriesNameProblem(newName); !problem.isEmpty()) {
        session.prompter.inform(problem, BoxTitle::Message, MessageIcon::Information);
        return EntryOutcome::Refused;
    }
    SharedState& state = session.state;
    // The old series is looked up under the type from its entry, not the type about to be asked.
    state.CurrentSeriesType = old->type;
    QString oldEncoded = old->name;
    FindSeriesTable(session.library, state, oldEncoded);
    if (state.SeriesState == SeriesTableState::NoTable)
        return failed();
    // Saved now because the lookup of the new name below overwrites state.SeriesState; the renamed
    // table keeps this state digit.
    const SeriesTableState seriesState = state.SeriesState;
    const QString oldTable = SeriesTableName(old->type, seriesState, oldEncoded);

    const SeriesType newType = askType();
    // A series has one table: a name taken in either state under the new type
    // is refused, unless that table is the one being renamed (a change of
    // letter case).
    state.CurrentSeriesType = newType;
    QString newEncoded = newName;
    FindSeriesTable(session.library, state, newEncoded);
    // newTable is built from the old state, while the clash test builds the found table's name
    // from the state the new lookup reported, so a name taken in either state is caught.
    const QString newTable = SeriesTableName(newType, seriesState, newEncoded);
    if (state.SeriesState != SeriesTableState::NoTable &&
        !sameName(SeriesTableName(newType, state.SeriesState, newEncoded), oldTable))
        return failed();

    if (!session.prompter.ask(
            QStringLiteral("Are you sure you want to change   ") + Quote + old->name +
                QStringLiteral("''  ''") + typeWord(old->type) + QStringLiteral("''  to  ''") +
                newName + QStringLiteral("''  ''") + typeWord(newType) + QStringLiteral("'' ?"),
            BoxTitle::App, true, MessageIcon::Question))
        return EntryOutcome::Nothing;
    if (refusedReadOnly(session))
        return EntryOutcome::Refused;
    // The same name under the same type leaves nothing to rename, yet it is reported as Done.
    if (newTable == oldTable)
        return EntryOutcome::Done;
    try {
        Transaction transaction(session.library);
        // For example "batman" to "Batman" under the same type: the names match apart from case
        // but are not equal, so the table goes through "<old>~renaming" first, both steps in the
        // one transaction.
        if (sameName(oldTable, newTable)) {
            // The engine takes a change of letter case alone for a clash with
            // the table itself: go by way of a name of its own.
            const QString between = oldTable + QStringLiteral("~renaming");
            renameSeriesTable(session.library, oldTable, between);
            renameSeriesTable(session.library, between, newTable);
        } else {
            renameSeriesTable(session.library, oldTable, newTable);
        }
        transaction.commit();
    } catch (const DbError&) {
        return failed();
    }
    return EntryOutcome::Done;
}

EntryOutcome DeleteNameEntry(Session& session, const QString& kind, const QString& column,
                             const QString& name)
{
    if (name.isEmpty())
        return EntryOutcome::Nothing;
    const auto failed = [&session] {
        session.prompter.inform(NotDeleted, BoxTitle::Message, MessageIcon::Information);
        return EntryOutcome::Failed;
    };
    // The question comes before any lookup, so an unknown column or a missing name is reported
    // only after the user says Yes; with ConfirmDeletes off there is no question at all.
    if (session.state.ConfirmDeletes &&
        !session.prompter.ask(QStringLiteral("Are you sure you want to Delete The ") + kind +
                                  QStringLiteral("  ''") + name + QStringLiteral("'' ?"),
                              QStringLiteral("Delete") + kind + QStringLiteral("Collection"), false,
                              MessageIcon::Question))
        return EntryOutcome::Nothing;
    const auto t = OpenNameTable(column);
    if (!t)
        return failed();
    try {
        const auto row = seekName(session.library, *t, name);
        if (!row)
            return failed();
        // A NULL count converts to 0 and lets the delete go on; a positive count refuses and shows
        // the number, e.g. "Is Being Referanced By 3 Issues!".
        if (row->count.toLongLong() > 0) {
            session.prompter.inform(Quote + name + QStringLiteral("'' Is Being Referanced By ") +
                                        QString::number(row->count.toLongLong()) +
                                        QStringLiteral(" Issues!"),
                                    NotAbleToDelete, MessageIcon::Question);
            return EntryOutcome::Refused;
        }
        if (refusedReadOnly(session))
            return EntryOutcome::Refused;
        Transaction transaction(session.library);
        // Deleted by key, the row found just above.
        runSql(session.library.database(),
               QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                   .arg(quoteIdentifier(t->table), quoteIdentifier(t->keyColumn)),
               {row->key});
        transaction.commit();
    } catch (const DbError&) {
        return failed();
    }
    return EntryOutcome::Done;
}

EntryOutcome DeleteSeriesEntry(Session& session, const QString& entry, const QString& boxText)
{
    if (boxText.isEmpty())
        return EntryOutcome::Nothing;
    const auto failed = [&session] {
        session.prompter.inform(NotDeleted, BoxTitle::Message, MessageIcon::Information);
        return EntryOutcome::Failed;
    };
    // The type comes from the entry chosen in the list; the name is the one
    // typed, and it alone is asked about, probed, reported and dropped.
    const auto selected = typedEntry(entry);
    if (!selected)
        return failed();
    const QString name = boxText.trimmed();
    const QString word = typeWord(selected->type);
    if (session.state.ConfirmDeletes &&
        !session.prompter.ask(QStringLiteral("Are you sure you want to Delete  ''") + name +
                                  QStringLiteral("''  ") + word + QStringLiteral(" Series?"),
                              QStringLiteral("Delete ") + QStringLiteral(" Collection Item"), true,
                              MessageIcon::Question))
        return EntryOutcome::Nothing;

    SharedState& state = session.state;
    state.CurrentSeriesType = selected->type;
    QString encoded = name;
    // FindSeriesTable sets SeriesState for the typed name under the selected type and may rewrite
    // `encoded`, which then names the table to drop.
    FindSeriesTable(session.library, state, encoded);
    // Built once because both the WithIssues state and the row check below report it.
    const QString hasIssues = QStringLiteral("Unable to Delete because the  ''") + name +
                              QStringLiteral("''  ") + word +
                              QStringLiteral(" Series has issues in it!");
    if (state.SeriesState == SeriesTableState::NoTable) {
        session.prompter.inform(QStringLiteral("Unable to Delete because   ''") + name +
                                    QStringLiteral("''  ") + word +
                                    QStringLiteral(" Series is not in the Collection"),
                                NotAbleToDelete, MessageIcon::Question);
        return EntryOutcome::Refused;
    }
    if (state.SeriesState == SeriesTableState::WithIssues) {
        session.prompter.inform(hasIssues, NotAbleToDelete, MessageIcon::Question);
        return EntryOutcome::Refused;
    }
    if (refusedReadOnly(session))
        return EntryOutcome::Refused;
    // The table name is built in the Empty state, the only state that reaches this point.
    const QString table = SeriesTableName(selected->type, SeriesTableState::Empty, encoded);
    try {
        Transaction transaction(session.library);
        // The state digit is only a name: the rows decide.
        if (holdsRows(session.library, table)) {
            // Rolled back before the refusal, as nothing has been written.
            transaction.rollback();
            session.prompter.inform(hasIssues, NotAbleToDelete, MessageIcon::Question);
            return EntryOutcome::Refused;
        }
        // A DbError from the probe or the drop skips the commit and ends in the NotDeleted
        // message.
        session.library.dropTable(table);
        transaction.commit();
    } catch (const DbError&) {
        return failed();
    }
    return EntryOutcome::Done;
}

} // namespace iw

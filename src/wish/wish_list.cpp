/*
 * Reads, adds and deletes the wishes of the wish list, and moves issues between the wish list and
 * the series tables of the collection. Wishes are read from and written through the query named by
 * WishQuery. Each change runs inside a Transaction that is committed only once every step has
 * passed. DbError is caught and reported through the session's prompter. Each call returns an
 * outcome enum, so the page can decide what to refresh and where to put the focus. Value checks
 * and the read-only check come before any write, so a refusal leaves the library unchanged.
 */
#include "wish/wish_list.h"

#include "data/covers.h"
#include "data/db_error.h"
#include "data/issue_row.h"
#include "data/library_database.h"
#include "data/lookup_tables.h"
#include "data/opened_issue.h"
#include "data/prompter.h"
#include "data/session.h"
#include "data/sql_names.h"
#include "input/add_issue.h"

namespace iw
{

namespace
{

// This text is added to every transfer message that leaves the wish where it was.
const QString StaysOnTheList = QStringLiteral(" The issue stays on the Wish List.");

// The issue a transfer would add is owned already.
struct AlreadyOwned {
};

// The columns are read by position, in the order selectWishes lists them: 0 is Type and 7 is the
// key. A null Type leaves wish.type empty.
Wish wishOf(const QSqlQuery& row)
{
    Wish wish;
    if (!row.value(0).isNull())
        wish.type = seriesTypeOfDigit(row.value(0).toInt());
    wish.series = row.value(1).toString();
    wish.seriesNo = row.value(2).toString();
    wish.issue = row.value(3).toString();
    wish.print = row.value(4).toString();
    wish.title = row.value(5).toString();
    wish.comments = row.value(6).toString();
    wish.id = row.value(7).toLongLong();
    return wish;
}

// readWish adds a WHERE clause to this text, so it has to stay one plain SELECT with no trailing
// clause.
QString selectWishes()
{
    return QStringLiteral("SELECT Type, Series, SeriesNo, Issue, Print, Title, Comments, %1 "
                          "FROM %2")
        .arg(quoteIdentifier(WishKeyColumn), quoteIdentifier(WishQuery));
}

// Characters as the library counts them.
qsizetype characters(const QString& text)
{
    // Code points are counted, not UTF-16 units: a character outside the Basic Multilingual Plane
    // is 2 in QString::size but 1 here.
    return text.toUcs4().size();
}

// A stored issue with the same series number, publisher, issue number and
// print letter: the row the series table's unique index would refuse. A
// column without a value matches nothing, as the index ignores such rows.
bool ownedAlready(const LibraryDatabase& library, const QString& table, const IssueRow& row)
{
    // This builds, for example, "SeriesNo" = ? AND "PubID" = ? AND "Issue" = ? AND "Print" = ?,
    // with the values bound in the same order.
    QStringList where;
    QVariantList values;
    for (const char* column : {"SeriesNo", "PubID", "Issue", "Print"}) {
        const QVariant value = row.value(QString::fromLatin1(column));
        // One null column ends the check before any query is run.
        if (value.isNull())
            return false;
        where << quoteIdentifier(QString::fromLatin1(column)) + QStringLiteral(" = ?");
        values << value;
    }
    QSqlQuery found = runSql(library.database(),
                             QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                                 .arg(quoteIdentifier(table), where.join(QStringLiteral(" AND "))),
                             values);
    // LIMIT 1 stops the search at the first row found; a single next() is enough to answer the
    // question.
    const bool owned = found.next();
    found.finish();
    return owned;
}

// The encoded series name as the series' table spells it: a wish typed in
// other letters' case fills the series the library knows, under its own name.
QString storedSeriesName(const LibraryDatabase& library, SeriesType type,
                         SeriesTableState seriesState, const QString& encoded)
{
    // The tables are compared ignoring case. The name of the first match is returned without its
    // first two characters. When no table matches, the encoded name is returned unchanged.
    const QString wanted = SeriesTableName(type, seriesState, encoded);
    for (const QString& table : library.tables()) {
        if (table.compare(wanted, Qt::CaseInsensitive) == 0)
            return table.mid(2);
    }
    return encoded;
}

} // namespace

const QStringList& wishTypeEntries()
{
    // A type is stored as its position plus one, so "Annual" at position 1 is stored as 2.
    static const QStringList entries = {QStringLiteral("Series Issue"), QStringLiteral("Annual"),
                                        QStringLiteral("Trade Paperback"), QStringLiteral("Misc.")};
    return entries;
}

QList<Wish> readWishes(const LibraryDatabase& library)
{
    // A DbError from runSql leaves this function before any list is returned.
    QSqlQuery rows = runSql(library.database(), selectWishes());
    QList<Wish> wishes;
    while (rows.next())
        wishes << wishOf(rows);
    rows.finish();
    return wishes;
}

std::optional<Wish> readWish(const LibraryDatabase& library, qint64 id)
{
    QSqlQuery row = runSql(
        library.database(),
        selectWishes() + QStringLiteral(" WHERE %1 = ?").arg(quoteIdentifier(WishKeyColumn)), {id});
    std::optional<Wish> wish;
    // An id that matches no row gives an empty optional. Callers treat this the same as nothing
    // being selected.
    if (row.next())
        wish = wishOf(row);
    row.finish();
    return wish;
}

AddWishResult AddWish(Session& session, const WishEntry& entry)
{
    Prompter& prompter = session.prompter;
    // Each missing field is reported through this lambda. It returns the field, so the page can
    // move the focus to it.
    const auto missing = [&prompter](const QString& text, WishField field) {
        prompter.inform(text, BoxTitle::App, MessageIcon::Information);
        return AddWishResult{AddWishOutcome::Missing, field};
    };
    // The series is stored trimmed. The issue number is trimmed only for the emptiness check and
    // is stored as typed.
    const QString series = entry.series.trimmed();
    if (series.isEmpty())
        return missing(QStringLiteral("You need to fill in the name of the Series."),
                       WishField::Series);
    if (entry.issue.trimmed().isEmpty())
        return missing(QStringLiteral("You need to fill in the Issue Number."), WishField::Issue);
    // -1 means no type was chosen; any index past the four entries is treated the same way.
    if (entry.typeIndex < 0 || entry.typeIndex >= wishTypeEntries().size())
        return missing(QStringLiteral("You need to fill in the type of the Series."),
                       WishField::Type);

    // The default "1" is what gets length-checked below and what gets stored.
    const QString seriesNo = entry.seriesNo.isEmpty() ? QStringLiteral("1") : entry.seriesNo;
    // Checked keeps references, which is why every text it points to must outlive the loop below.
    // They do: they are locals of this function or fields of entry.
    struct Checked {
        WishField field;
        const char* caption;
        const QString& text;
        int width;
    };
    const Checked checked[] = {
        {WishField::Series, "Series", series, WishLength::Series},
        {WishField::Issue, "Issue", entry.issue, WishLength::Issue},
        {WishField::Print, "Print", entry.print, WishLength::Print},
        {WishField::SeriesNo, "Series No", seriesNo, WishLength::SeriesNo},
        {WishField::Title, "Title", entry.title, WishLength::Title},
        {WishField::Comments, "Comments", entry.comments, WishLength::Comments},
    };
    // Fields are checked in the order of the array, and only the first field that is too long is
    // reported. An Issue of "12345" has 5 characters, more than 4, so the result is Refused with
    // WishField::Issue.
    for (const Checked& c : checked) {
        if (characters(c.text) <= c.width)
            continue;
        prompter.inform(QStringLiteral("The %1 ''%2'' is too long: it can hold at most %3 "
                                       "characters.")
                            .arg(QString::fromLatin1(c.caption), c.text)
                            .arg(c.width),
                        BoxTitle::Message, MessageIcon::Information);
        return {AddWishOutcome::Refused, c.field};
    }
    // The read-only check comes after the values pass. A user working read-only is therefore told
    // about bad values first.
    if (refusedReadOnly(session))
        return {AddWishOutcome::ReadOnly, WishField::None};

    try {
        Transaction transaction(session.library);
        // typeIndex + 1 turns positions 0..3 into the stored types 1..4.
        runSql(session.library.database(),
               QStringLiteral("INSERT INTO %1 (Type, Series, SeriesNo, Issue, Print, Title, "
                              "Comments) VALUES (?, ?, ?, ?, ?, ?, ?)")
                   .arg(quoteIdentifier(WishQuery)),
               {entry.typeIndex + 1, series, seriesNo, entry.issue, entry.print, entry.title,
                entry.comments});
        // commit is reached only when the insert did not throw.
        transaction.commit();
    } catch (const DbError& error) {
        prompter.inform(QStringLiteral("The wish could not be saved: ") + error.description(),
                        BoxTitle::Update, MessageIcon::Information);
        return {AddWishOutcome::Refused, WishField::None};
    }
    return {AddWishOutcome::Added, WishField::None};
}

WishDeleteOutcome DeleteWish(Session& session, std::optional<qint64> id)
{
    std::optional<Wish> wish;
    try {
        // An empty id skips the read, so "nothing selected" covers both no selection and a wish
        // that has already gone.
        if (id)
            wish = readWish(session.library, *id);
    } catch (const DbError& error) {
        ShowUpdateError(session.prompter, error.code(), error.description(),
                        QStringLiteral("Wish List Delete"));
        return WishDeleteOutcome::Failed;
    }
    if (!wish) {
        session.prompter.inform(QStringLiteral("No Issue was selected."), QString(),
                                MessageIcon::None);
        return WishDeleteOutcome::NothingSelected;
    }
    if (session.state.ConfirmDeletes &&
        !session.prompter.ask(QStringLiteral("Are you sure you want to Delete  ''") + wish->series +
                                  QStringLiteral("'' Issue Number ''") + wish->issue + wish->print +
                                  QStringLiteral("'' ?"),
                              BoxTitle::Delete, false, MessageIcon::Question))
        return WishDeleteOutcome::Declined;
    // The read-only check comes after the question, so the question is still asked in a read-only
    // library.
    if (refusedReadOnly(session))
        return WishDeleteOutcome::ReadOnly;
    try {
        Transaction transaction(session.library);
        // The cover and the wish row are removed in the same transaction, so a failed delete keeps
        // both.
        removeCover(session.library, WishTable, wish->id);
        runSql(session.library.database(),
               QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                   .arg(quoteIdentifier(WishQuery), quoteIdentifier(WishKeyColumn)),
               {wish->id});
        transaction.commit();
    } catch (const DbError& error) {
        ShowUpdateError(session.prompter, error.code(), error.description(),
                        QStringLiteral("Wish List Delete"));
        return WishDeleteOutcome::Failed;
    }
    return WishDeleteOutcome::Deleted;
}

// Steps run in order: read the wish, settle its type, ask for the publisher, check read-only,
// check the series name, build and check the row, then write inside one transaction. Each early
// return leaves the library untouched.
TransferResult TransferToCollection(Session& session, std::optional<qint64> id,
                                    const std::function<SeriesType()>& askType)
{
    Prompter& prompter = session.prompter;
    LibraryDatabase& library = session.library;
    SharedState& state = session.state;
    TransferResult result;
    // The lambdas capture result by reference and return a copy of it after setting its outcome.
    const auto failed = [&](const QString& text) {
        prompter.inform(text + StaysOnTheList, BoxTitle::Error, MessageIcon::Information);
        result.outcome = TransferOutcome::Failed;
        return result;
    };

    std::optional<Wish> wish;
    try {
        if (id)
            wish = readWish(library, *id);
    } catch (const DbError& error) {
        return failed(QStringLiteral("The wish could not be read: ") + error.description() +
                      QLatin1Char('.'));
    }
    if (!wish) {
        prompter.inform(QStringLiteral("No Issue was selected. You must highlight the issue by "
                                       "clicking on the block at the start of the issue you want "
                                       "transfered."),
                        QString(), MessageIcon::None);
        result.outcome = TransferOutcome::NothingSelected;
        return result;
    }
    // The type chooses the series table; a wish without one is asked for it.
    const SeriesType type = wish->type ? *wish->type : askType();

    // The publisher is asked for before the read-only check. An empty or all-blank answer ends the
    // transfer.
    const QString publisher =
        prompter.askText(QStringLiteral("The name of the Publisher."), QString()).trimmed();
    if (publisher.isEmpty()) {
        prompter.inform(QStringLiteral("The Publisher is needed to Transfer the Issue."), QString(),
                        MessageIcon::None);
        result.outcome = TransferOutcome::NoPublisher;
        return result;
    }
    if (refusedReadOnly(session)) {
        result.outcome = TransferOutcome::ReadOnly;
        return result;
    }
    const auto refused = [&](const QString& text, const QString& title) {
        prompter.inform(text, title, MessageIcon::Information);
        result.outcome = TransferOutcome::Refused;
        return result;
    };

    // CurrentSeriesType is set first because FindSeriesTable looks among the tables of this type
    // and records what it finds in state.SeriesState.
    state.CurrentSeriesType = type;
    result.series = wish->series.trimmed();
    // probe is a copy, so FindSeriesTable can rewrite it while result.series keeps the name used
    // in messages. The rewritten probe is used to name the table when widths are read.
    QString probe = result.series;
    FindSeriesTable(library, state, probe);
    const SeriesTableState probedState = state.SeriesState;
    // A new series becomes a table named after it, as on the input page.
    const QString nameProblem = seriesNameProblem(result.series);
    // A name problem refuses the transfer only when a new table would be made, or when the name
    // contains '*'. An existing series with an unusual name still takes the issue.
    if (!nameProblem.isEmpty() &&
        (probedState == SeriesTableState::NoTable || result.series.contains(QLatin1Char('*'))))
        return refused(nameProblem, BoxTitle::Message);

    IssueRow row;
    const QString issue = wish->issue.trimmed();
    if (issue.isEmpty()) {
        // An empty issue number becomes an integer-typed null instead of a refusal.
        row.set(u"Issue", QVariant(QMetaType(QMetaType::LongLong)));
    } else {
        bool whole = false;
        // "12" becomes 12. "12a" and "1.5" are not whole numbers and are refused.
        const qlonglong number = issue.toLongLong(&whole);
        if (!whole)
            return refused(QStringLiteral("The Issue Number ''") + issue +
                               QStringLiteral("'' is not a whole number, so it cannot go into "
                                              "the collection.") +
                               StaysOnTheList,
                           BoxTitle::Error);
        row.set(u"Issue", number);
    }
    row.set(u"SeriesNo", wish->seriesNo.isEmpty() ? QStringLiteral("1") : wish->seriesNo);
    row.set(u"Print", wish->print);
    row.set(u"Title", wish->title);
    row.set(u"Comments", wish->comments);
    row.set(u"CondID", 1); // Near Mint: a copy just bought
    NarrowerWidths narrower;
    try {
        // Widths are read only from an existing table. A DbError leaves narrower as it was
        // default-constructed.
        if (probedState != SeriesTableState::NoTable)
            narrower = narrowerWidths(library, SeriesTableName(type, probedState, probe));
    } catch (const DbError&) {
        // Unreadable now: the transfer below meets the same failure and reports it.
    }
    // This check runs before the transaction, so a value that does not fit is refused without
    // opening one.
    if (const auto problem = issueRowProblem(row, narrower))
        return refused(problem->message + StaysOnTheList, BoxTitle::Message);

    try {
        Transaction transaction(library);
        QString name = result.series;
        // The series is looked up again inside the transaction, and MakeSeriesReady works from the
        // state that this lookup leaves.
        FindSeriesTable(library, state, name);
        if (state.SeriesState != SeriesTableState::NoTable)
            name = storedSeriesName(library, type, state.SeriesState, name);
        const SeriesForIssues ready = MakeSeriesReady(library, state, name);
        row.set(u"PubID",
                KeyForName(library, state, publisher, QStringLiteral("Pub")).toLongLong());
        // NewKeyCreated is read right after KeyForName, before any later call can change it.
        const bool publisherCreated = state.NewKeyCreated;
        if (ownedAlready(library, ready.table, row))
            throw AlreadyOwned{};
        const qint64 rowid = insertIssue(library, ready.table, row, narrower);
        // The wish's cover becomes the issue's.
        moveCover(library, WishTable, wish->id, ready.table, rowid);
        runSql(library.database(),
               QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                   .arg(quoteIdentifier(WishQuery), quoteIdentifier(WishKeyColumn)),
               {wish->id});
        transaction.commit();
        // These flags are set only after the commit, so a failed transfer never reports a series
        // or publisher as created.
        result.seriesCreated = ready.created;
        result.seriesFilled = ready.filled;
        result.publisherCreated = publisherCreated;
    } catch (const AlreadyOwned&) {
        return refused(QStringLiteral("The collection already holds Issue Number ''") + issue +
                           wish->print + QStringLiteral("'' of ''") + result.series +
                           QStringLiteral("'' from ''") + publisher + QStringLiteral("''.") +
                           StaysOnTheList,
                       BoxTitle::Error);
    } catch (const IssueRowRefused& refusal) {
        return refused(refusal.description() + StaysOnTheList, BoxTitle::Message);
    } catch (const DbError& error) {
        return failed(QStringLiteral("The issue could not be transferred to the collection: ") +
                      error.description() + QLatin1Char('.'));
    }
    result.outcome = TransferOutcome::Transferred;
    return result;
}

DeleteOutcome TransferToWishList(Session& session, const QString& seriesName,
                                 std::optional<qint64> rowid)
{
    LibraryDatabase& library = session.library;
    // An empty rowid is reported before the read-only check.
    if (!rowid) {
        session.prompter.inform(QStringLiteral("No Issue was selected."), BoxTitle::App,
                                MessageIcon::Information);
        return DeleteOutcome::NothingSelected;
    }
    if (refusedReadOnly(session))
        return DeleteOutcome::ReadOnly;
    const SeriesType type = session.state.CurrentSeriesType;
    // The table name is always built with the WithIssues state, from the trimmed and encoded
    // series name.
    const QString table =
        SeriesTableName(type, SeriesTableState::WithIssues, EncodeSeriesName(seriesName.trimmed()));
    bool emptied = false;
    try {
        // The wish and the delete are one change: the issue is never in
        // both places, nor in neither.
        Transaction transaction(library);
        const auto issue = readIssueRow(library, table, *rowid);
        // A missing row is turned into a DbError so that the single handler below reports it and
        // the transaction is left uncommitted.
        if (!issue)
            throw DbError(QSqlError(QStringLiteral("the issue is no longer in its series"),
                                    QString(), QSqlError::StatementError),
                          QStringLiteral("transfer"));
        // Each column is passed on as a string, or as a string-typed null when it is empty: Issue
        // 12 becomes "12".
        const auto text = [&issue](const char* column) {
            const QVariant value = issue->value(QString::fromLatin1(column));
            return value.isNull() ? QVariant(QMetaType(QMetaType::QString))
                                  : QVariant(value.toString());
        };
        runSql(library.database(),
               QStringLiteral("INSERT INTO %1 (Type, Series, SeriesNo, Issue, Print, Title, "
                              "Comments) VALUES (?, ?, ?, ?, ?, ?, ?)")
                   .arg(quoteIdentifier(WishQuery)),
               {typeDigit(type), seriesName.trimmed(), text("SeriesNo"), text("Issue"),
                text("Print"), text("Title"), text("Comments")});
        // The wish keeps the issue's cover. The view's trigger hides the new
        // key from the insert; keys only grow, so it is the largest.
        QSqlQuery wishKey = runSql(library.database(), QStringLiteral("SELECT max(%1) FROM %2")
                                                           .arg(quoteIdentifier(WishKeyColumn),
                                                                quoteIdentifier(WishTable)));
        // When no key comes back, the wish is stored without the cover, and the cover is left
        // where it was.
        if (wishKey.next())
            moveCover(library, table, *rowid, WishTable, wishKey.value(0).toLongLong());
        wishKey.finish();
        // RemoveIssue tells whether the series was emptied. It runs inside the same transaction as
        // the insert.
        emptied = RemoveIssue(library, type, seriesName, *rowid);
        transaction.commit();
    } catch (const DbError& error) {
        ShowUpdateError(session.prompter, error.code(), error.description(),
                        QStringLiteral("Transfer To Wish List"));
        return DeleteOutcome::Failed;
    }
    return emptied ? DeleteOutcome::SeriesEmptied : DeleteOutcome::Deleted;
}

} // namespace iw

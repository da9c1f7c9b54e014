/*
 * Deletes one issue row from its series table inside a transaction: it frees the row's guest
 * record and keys, removes its cover, and renames the table to its empty name when the last row
 * goes. DeleteIssue handles a missing selection, the optional confirmation and a read-only library
 * first; on DbError it refreshes the list of tables and reports the failure.
 */
#include "data/delete_issue.h"

#include "data/covers.h"
#include "data/db_error.h"
#include "data/library_database.h"
#include "data/lookup_tables.h"
#include "data/opened_issue.h"
#include "data/prompter.h"
#include "data/series_tables.h"
#include "data/session.h"
#include "data/sql_names.h"

namespace iw
{

namespace
{

// Leaves the delete for the failure path when its row is gone.
DbError rowGone()
{
    // Throwing this error sends a row that is already gone through the same catch, rollback and
    // report as a failed statement.
    return DbError(QSqlError(QStringLiteral("the issue is no longer in its series"), QString(),
                             QSqlError::StatementError),
                   QStringLiteral("delete"));
}

} // namespace

bool RemoveIssue(LibraryDatabase& library, SeriesType type, const QString& seriesName, qint64 rowid)
{
    const QString encoded = EncodeSeriesName(seriesName.trimmed());
    const QString table = SeriesTableName(type, SeriesTableState::WithIssues, encoded);
    const auto row = readIssueRow(library, table, rowid);
    if (!row)
        throw rowGone();
    const QVariant guestKey = row->value(QStringLiteral("GuestID"));
    if (!guestKey.isNull())
        ReleaseGuestRecord(library, guestKey.toString());
    // The cover goes while the table still has its name with issues; after the rename there is no
    // cover of this row left to follow.
    removeCover(library, table, rowid);
    ReleaseIssueKeys(library, table, rowid);
    QSqlQuery left = runSql(library.database(),
                            QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(table)));
    const bool emptied = left.next() && left.value(0).toLongLong() == 0;
    // finish ends the count read so no open statement is left on the table when it is renamed.
    left.finish();
    // Only a table that holds no rows any more changes its name.
    if (emptied)
        renameSeriesTable(library, table, SeriesTableName(type, SeriesTableState::Empty, encoded));
    return emptied;
}

DeleteOutcome DeleteIssue(Session& session, const QString& seriesName, std::optional<qint64> rowid)
{
    LibraryDatabase& library = session.library;
    if (!rowid) {
        session.prompter.inform(QStringLiteral("No issue was selected, click on issue number."),
                                BoxTitle::Delete, MessageIcon::Information);
        return DeleteOutcome::NothingSelected;
    }
    const QString encoded = EncodeSeriesName(seriesName.trimmed());
    const SeriesType type = session.state.CurrentSeriesType;
    const QString table = SeriesTableName(type, SeriesTableState::WithIssues, encoded);
    // The issue number only fills the question; when the row cannot be read the question names an
    // empty number.
    if (session.state.ConfirmDeletes) {
        QString issue;
        try {
            if (const auto row = readIssueRow(library, table, *rowid))
                issue = row->value(QStringLiteral("Issue")).toString();
        } catch (const DbError&) {
            // The delete below meets the same failure and reports it.
        }
        if (!session.prompter.ask(QStringLiteral("Do you want to Delete Issue Number ''") + issue +
                                      QStringLiteral("'' ?"),
                                  BoxTitle::Delete, false, MessageIcon::Question))
            return DeleteOutcome::Declined;
    }
    // The read-only check comes after the question, so a declined delete shows no read-only
    // message.
    if (refusedReadOnly(session))
        return DeleteOutcome::ReadOnly;
    bool emptied = false;
    try {
        Transaction transaction(library);
        emptied = RemoveIssue(library, type, seriesName, *rowid);
        transaction.commit();
    } catch (const DbError& error) {
        // Rolled back: the list of tables follows the file again.
        try {
            library.refreshTables();
        } catch (const DbError&) {
            // The report below is what the user needs; the list follows on the next open.
        }
        ShowUpdateError(session.prompter, error.code(), error.description(),
                        QStringLiteral("Update Delete Button"));
        return DeleteOutcome::Failed;
    }
    // SeriesEmptied tells the caller the series now has its empty table name.
    return emptied ? DeleteOutcome::SeriesEmptied : DeleteOutcome::Deleted;
}

} // namespace iw

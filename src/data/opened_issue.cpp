/*
 * Reads a stored issue row and turns its keys into the names the comic form opens with.
 * OpenIssueHandover builds the series' issue-table name, reads the row by rowid, resolves each key
 * into its slot through issueNames, and only then writes the names and series name into
 * SharedState. A missing row therefore leaves the state unchanged.
 */
#include "data/opened_issue.h"

#include "data/db_error.h"
#include "data/grades.h"
#include "data/guest_set.h"
#include "data/issue_row.h"
#include "data/library_database.h"
#include "data/lookup_tables.h"
#include "data/series_tables.h"
#include "data/shared_state.h"
#include "data/sql_names.h"

namespace iw
{

QString editedSeriesTable(SeriesType type, const QString& seriesName)
{
    // The series name is trimmed and encoded before the with-issues table name is built from it.
    return SeriesTableName(type, SeriesTableState::WithIssues,
                           EncodeSeriesName(seriesName.trimmed()));
}

std::optional<QVariantMap> readIssueRow(const LibraryDatabase& library, const QString& table,
                                        qint64 rowid)
{
    QStringList columns;
    for (const QString& name : issueColumnNames())
        columns << quoteIdentifier(name);
    QSqlQuery query = runSql(library.database(),
                             QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                 .arg(columns.join(QStringLiteral(", ")), quoteIdentifier(table)),
                             {rowid});
    if (!query.next())
        return std::nullopt;
    QVariantMap row;
    // Values are taken by position in issueColumnNames order, the order the SELECT listed them in.
    for (int i = 0; i < issueColumnNames().size(); ++i)
        row.insert(issueColumnNames().at(i), query.value(i));
    return row;
}

QStringList issueNames(const LibraryDatabase& library, const QVariantMap& row)
{
    // All Count slots start empty, so a row with a null GuestID keeps empty guest slots and an
    // empty guest key.
    QStringList names(OpenedSlot::Count);
    const QVariant guestKey = row.value(QStringLiteral("GuestID"));
    if (!guestKey.isNull()) {
        if (const auto keys = readGuestKeys(library, guestKey)) {
            for (int i = 0; i < GuestSlotCount; ++i)
                names[OpenedSlot::FirstGuest + i] =
                    NameOfKey(library, QStringLiteral("Charactor"), keys->at(i));
        }
        // The guest key is kept even when it names no guest set.
        names[OpenedSlot::GuestKey] = guestKey.toString();
    }
    const auto nameOf = [&](const char* table, const char* column) {
        return NameOfKey(library, QString::fromLatin1(table),
                         row.value(QString::fromLatin1(column)));
    };
    names[OpenedSlot::Category] = nameOf("Catagory", "CatID");
    names[OpenedSlot::Location] = nameOf("Location", "LocID");
    names[OpenedSlot::Publisher] = nameOf("Pub", "PubID");
    names[OpenedSlot::Penciller] = nameOf("Artist", "ArtistID");
    names[OpenedSlot::Inker] = nameOf("Inker", "InkID");
    names[OpenedSlot::Writer] = nameOf("Writer", "WriterID");
    // The grade comes from CondID through gradeNameOfCode, not from a name table.
    names[OpenedSlot::Grade] = gradeNameOfCode(row.value(QStringLiteral("CondID")));
    return names;
}

std::optional<QVariantMap> OpenIssueHandover(const LibraryDatabase& library, SharedState& state,
                                             const QString& seriesName, qint64 rowid)
{
    const auto row =
        readIssueRow(library, editedSeriesTable(state.CurrentSeriesType, seriesName), rowid);
    if (!row)
        return std::nullopt;
    // The state is written only once the row is known to exist.
    state.OpenedIssueNames = issueNames(library, *row);
    state.EditedSeriesName = seriesName;
    return row;
}

} // namespace iw

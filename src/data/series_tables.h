#pragma once

#include "data/series_type.h"

#include <QChar>
#include <QString>
#include <QStringList>

namespace iw
{

class LibraryDatabase;
struct SharedState;

// Longest series name a user may give.
constexpr int MaxSeriesNameLength = 50;

// How ListAllSeries writes an entry.
enum class SeriesEntryForm {
    Plain, // the series name only
    Typed, // type digit, two spaces, series name
};

// Who asks ListSeriesOfType: the number of the page that asks.
enum class SeriesListMode {
    InputPage = 1,   // series with and without issues
    EditPage = 2,    // only series that hold issues
    ReportsPage = 5, // series with and without issues
};

QString ReplaceChar(QString text, QChar find, const QString& with);
QString EncodeSeriesName(const QString& name);
QString DecodeSeriesName(const QString& text);
QString SeriesTableName(SeriesType type, SeriesTableState state, const QString& name);

// The 22 columns of a series table, as SQL column definitions (from the
// statement of the issue row, data/issue_columns.h).
const QString& seriesColumnsSql();
// Column names of a series table in their order.
const QStringList& seriesColumns();

// Why `name` (already trimmed) cannot be a series, as a message for the user;
// empty when it can.
QString seriesNameProblem(const QString& name);

// Sets state.SeriesState for `name` under state.CurrentSeriesType; `name` is
// changed in place to its encoded form.
void FindSeriesTable(const LibraryDatabase& library, SharedState& state, QString& name);

// Creates the table SeriesTableName(CurrentSeriesType, seriesState, name) with
// the issue layout and the unique index Auto, which serves the seeks of ID
// too; `name` is changed in place to its encoded form. Throws DbError when the engine refuses.
void CreateSeriesTable(LibraryDatabase& library, const SharedState& state, QString& name,
                       SeriesTableState seriesState);

// Every series of every type, in the library's table order.
QStringList ListAllSeries(const LibraryDatabase& library, SeriesEntryForm form);
// The series of CurrentSeriesType. The input page and the reports list
// series with and without issues; the edit page only those with issues,
// except while the block-add form is open.
QStringList ListSeriesOfType(const LibraryDatabase& library, const SharedState& state,
                             SeriesListMode mode);

// Word of the type of a typed list entry ("ISSUE", "ANNUAL" ...), or empty.
QString SeriesTypeWord(const QString& typedEntry);
// Word of a type ("Issue", "Annual", "Trade", "Misc"), or empty.
QString SeriesTypeName(SeriesType type);

// A series-table name's type; nothing when it is not a series table.
std::optional<SeriesType> seriesTypeOfTable(const QString& tableName);

} // namespace iw

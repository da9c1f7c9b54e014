#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace iw
{

class LibraryDatabase;
struct SharedState;

// Longest series name a user may give.
constexpr int MaxSeriesNameLength = 50;

// Modes of the list builders: the number of the page that asks.
enum SeriesListMode {
    PlainEntries = 1, // ListAllSeries: the series name only
    TypedEntries = 2, // ListAllSeries: type digit, two spaces, series name
};

QString ReplaceChar(QString text, QChar find, const QString& with);
QString EncodeSeriesName(const QString& name);
QString DecodeSeriesName(const QString& text);
QString SeriesTableName(int type, int state, const QString& name);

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
// the issue layout and its indexes ID and Auto; `name` is changed in place to
// its encoded form. Throws DbError when the engine refuses.
void CreateSeriesTable(LibraryDatabase& library, const SharedState& state, QString& name,
                       int seriesState);

// Every series of every type, in the library's table order.
QStringList ListAllSeries(const LibraryDatabase& library, int mode);
// The series of CurrentSeriesType. Modes 1 (input page) and 5 (reports) list
// series with and without issues; other modes only those with issues, except
// while the block-add form is open.
QStringList ListSeriesOfType(const LibraryDatabase& library, const SharedState& state, int mode);

// Word of the type of a typed list entry ("ISSUE", "ANNUAL" ...), or empty.
QString SeriesTypeWord(const QString& typedEntry);
// Word of a type ("Issue", "Annual", "Trade", "Misc"), or empty.
QString SeriesTypeName(int type);

// A series-table name's type digit 1..4, or 0 when it is not a series table.
int seriesTypeOfTable(const QString& tableName);

} // namespace iw

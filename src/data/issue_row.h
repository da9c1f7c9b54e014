#pragma once

#include "data/db_error.h"
#include "data/issue_columns.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>

namespace iw
{

class LibraryDatabase;
class StatementCache;

// The statement of a series-table column by its name (letter case ignored,
// as SQL names are); nullptr when the table has no such column.
const IssueColumn* issueColumn(QStringView name);
// The most characters a text column of a series table holds: what an entry
// field for it may take. 0 for an integer column or a name that is none.
int issueColumnWidth(QStringView name);
// The column names in table order.
const QStringList& issueColumnNames();
// The texts of the column table as the program shows them.
QString columnText(std::string_view text);
inline QString columnName(const IssueColumn& column)
{
    return columnText(column.name);
}
// What the user calls the column: the input page's caption.
inline QString fieldCaption(const IssueColumn& column)
{
    return columnText(column.field);
}
// The columns of the edit grid in its order.
const QList<const IssueColumn*>& gridColumns();
// The columns written to spreadsheets, in table order.
const QList<const IssueColumn*>& csvColumns();
// The headers a spreadsheet column of `column` may have: its own first.
QStringList csvHeaders(const IssueColumn& column);

// The value an entry field's text writes into `column`. An integer column
// takes a number, nothing for an empty text, and otherwise the text itself,
// which the table refuses; a text column takes the text, the empty text for
// none.
QVariant enteredValue(const IssueColumn& column, const QString& text);

// Values for some of the columns of an issue row. Written as a new row,
// the columns not set are null; written over a stored row, they are left
// as they are.
class IssueRow
{
public:
    // Throws std::invalid_argument for a name that is not a column.
    IssueRow& set(QStringView column, const QVariant& value);
    bool has(QStringView column) const;
    QVariant value(QStringView column) const;
    bool isEmpty() const;

    // The columns set, in table order, with their values.
    QList<std::pair<const IssueColumn*, QVariant>> values() const;

private:
    std::array<std::optional<QVariant>, IssueColumns.size()> m_values;
};

// Widths narrower than the statement's, by column name: those of a series
// table made by an earlier version, whose own checks still hold (its money
// columns take 9 characters).
using NarrowerWidths = QHash<QString, int>;
NarrowerWidths narrowerWidths(const LibraryDatabase& library, const QString& table);
// The same, from the table's CREATE statement (for a pass over many tables
// that reads their statements itself).
NarrowerWidths narrowerWidthsOfSql(const QString& createSql);

struct IssueRowProblem {
    QString column;
    QString message; // for the user, naming the field
};

// What a screen calls columns in its messages, by column name; a column not
// named here is called by the input page's caption.
using FieldNames = QHash<QString, QString>;

// The first value of `row` that its column cannot hold: a text longer than
// its width, a whole number outside its range. Types are the engine's to
// refuse (a text that is no number in an integer column passes here).
std::optional<IssueRowProblem> issueRowProblem(const IssueRow& row,
                                               const NarrowerWidths& narrower = {},
                                               const FieldNames& fieldNames = {});

// A row refused by issueRowProblem. It counts as a constraint failure of
// that one row (isRowLevel()), and description() is the message naming the
// field.
class IssueRowRefused : public DbError
{
public:
    explicit IssueRowRefused(const IssueRowProblem& problem);
    const QString& column() const { return m_column; }

private:
    QString m_column;
};

// Writes `row` as a new row of the series table `table` and returns its
// rowid; updates the stored row `rowid` with the columns `row` sets. Both
// check every value first and throw IssueRowRefused before writing anything
// that does not fit; a failed statement throws DbError.
// With `statements`, the insert is kept there for the next row.
qint64 insertIssue(const LibraryDatabase& library, const QString& table, const IssueRow& row,
                   const NarrowerWidths& narrower = {}, StatementCache* statements = nullptr);
void updateIssue(const LibraryDatabase& library, const QString& table, qint64 rowid,
                 const IssueRow& row, const NarrowerWidths& narrower = {});

// updateIssue for many rows of one table that each set the same columns: the
// statement is made once, not once a row. The same checks, the same throws;
// a row setting other columns than the first is refused with
// std::invalid_argument.
class IssueUpdater
{
public:
    IssueUpdater(const LibraryDatabase& library, const QString& table,
                 const NarrowerWidths& narrower = {});
    void update(qint64 rowid, const IssueRow& row);

private:
    const LibraryDatabase& m_library;
    QString m_table;
    NarrowerWidths m_narrower;
    QList<const IssueColumn*> m_columns;
    std::optional<QSqlQuery> m_statement;
};

} // namespace iw

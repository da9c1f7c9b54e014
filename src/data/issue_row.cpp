/*
 * Maps column names to the entries of IssueColumns, holds the values set for some columns of one
 * issue row, checks them against each column's width or range, and writes them with built INSERT
 * or UPDATE statements. IssueRow keeps one optional slot per IssueColumns entry, so values()
 * always comes out in table order. insertIssue, updateIssue and IssueUpdater::update each call
 * issueRowProblem first and throw IssueRowRefused before any SQL runs. Widths found narrower in an
 * older table's CREATE statement override the column table's own. IssueUpdater prepares its UPDATE
 * once, from the first non-empty row, and later rows must set exactly those columns.
 */
#include "data/issue_row.h"

#include "data/library_database.h"
#include "data/sql_names.h"
#include "data/statement_cache.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>

#include <cmath>
#include <stdexcept>

namespace iw
{

namespace
{

// The engine's constraint code, given to refusal() as the error's native code so a refused row
// reads as a constraint failure.
constexpr int SqliteConstraint = 19;

// Linear, case-insensitive search; the index it returns serves both IssueColumns and
// IssueRow::m_values, which share one order.
int indexOf(QStringView name)
{
    for (std::size_t i = 0; i < IssueColumns.size(); ++i) {
        if (name.compare(
                QLatin1String(IssueColumns[i].name.data(), qsizetype(IssueColumns[i].name.size())),
                Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// Characters as the engine counts them: a pair of surrogates is one.
qsizetype characters(const QString& text)
{
    qsizetype count = 0;
    for (const QChar c : text) {
        if (!c.isLowSurrogate())
            ++count;
    }
    return count;
}

// The whole number a value stands for, when it is one the engine would take
// as a number; nullopt otherwise (the engine then judges its type).
std::optional<double> numberOf(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    double number = 0;
    // Text is trimmed first: " 7 " gives 7, "1e3" fails toLongLong but reads as 1000 through the C
    // locale.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        const qlonglong whole = text.toLongLong(&ok);
        number = ok ? double(whole) : QLocale::c().toDouble(text, &ok);
    } else {
        number = value.toDouble(&ok);
    }
    // NaN, infinities and fractions such as 2.5 give nullopt, so issueRowProblem checks no range
    // for them and leaves them to the engine.
    if (!ok || !std::isfinite(number) || number != std::floor(number))
        return std::nullopt;
    return number;
}

QSqlError refusal(const QString& message)
{
    return QSqlError(QString(), message, QSqlError::StatementError,
                     QString::number(SqliteConstraint));
}

} // namespace

const IssueColumn* issueColumn(QStringView name)
{
    const int i = indexOf(name);
    return i < 0 ? nullptr : &IssueColumns[std::size_t(i)];
}

int issueColumnWidth(QStringView name)
{
    const IssueColumn* column = issueColumn(name);
    // An integer column or an unknown name gives 0, so narrowerWidthsOfSql never records a width
    // for either.
    return column && column->type == ColumnType::Text ? column->width : 0;
}

const QStringList& issueColumnNames()
{
    // Built once, on the first call, and shared after.
    static const QStringList names = [] {
        QStringList list;
        for (const IssueColumn& column : IssueColumns)
            list << columnName(column);
        return list;
    }();
    return names;
}

QString columnText(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

const QList<const IssueColumn*>& gridColumns()
{
    static const QList<const IssueColumn*> columns = [] {
        // The list has gridColumnCount() slots, and each column with a gridPlace fills its own; a
        // place no column claims stays nullptr.
        QList<const IssueColumn*> list(gridColumnCount());
        for (const IssueColumn& column : IssueColumns) {
            if (column.gridPlace >= 0)
                list[column.gridPlace] = &column;
        }
        return list;
    }();
    return columns;
}

const QList<const IssueColumn*>& csvColumns()
{
    static const QList<const IssueColumn*> columns = [] {
        QList<const IssueColumn*> list;
        for (const IssueColumn& column : IssueColumns) {
            if (column.inCsv)
                list << &column;
        }
        return list;
    }();
    return columns;
}

QStringList csvHeaders(const IssueColumn& column)
{
    // The aliases are split on '|': aliases "A|B" give the header, then "A", then "B".
    QStringList headers{columnText(column.header())};
    if (!column.csvAliases.empty())
        headers << columnText(column.csvAliases).split(QLatin1Char('|'));
    return headers;
}

QVariant enteredValue(const IssueColumn& column, const QString& text)
{
    // A null text is stored as the empty string, so a text column is never set to NULL from an
    // entry field.
    if (column.type == ColumnType::Text)
        return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
    const QString trimmed = text.trimmed();
    // A blank text gives a null LongLong value, which writes NULL.
    if (trimmed.isEmpty())
        return QVariant(QMetaType(QMetaType::LongLong));
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    // "12" gives 12; "12a" keeps the untrimmed text for the engine to refuse.
    return ok ? QVariant(value) : QVariant(text);
}

IssueRow& IssueRow::set(QStringView column, const QVariant& value)
{
    const int i = indexOf(column);
    if (i < 0)
        throw std::invalid_argument("not a column of a series table: " +
                                    column.toString().toStdString());
    // Setting a column again keeps only the last value; a null QVariant still counts as set and
    // writes NULL.
    m_values[std::size_t(i)] = value;
    return *this;
}

bool IssueRow::has(QStringView column) const
{
    const int i = indexOf(column);
    return i >= 0 && m_values[std::size_t(i)].has_value();
}

QVariant IssueRow::value(QStringView column) const
{
    const int i = indexOf(column);
    // An unknown name and an unset column both give an invalid QVariant; has() tells them apart.
    return i >= 0 ? m_values[std::size_t(i)].value_or(QVariant()) : QVariant();
}

bool IssueRow::isEmpty() const
{
    for (const auto& value : m_values) {
        if (value)
            return false;
    }
    return true;
}

QList<std::pair<const IssueColumn*, QVariant>> IssueRow::values() const
{
    QList<std::pair<const IssueColumn*, QVariant>> list;
    // Table order, so two rows setting the same columns list them identically, which IssueUpdater
    // depends on.
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        if (m_values[i])
            list.append({&IssueColumns[i], *m_values[i]});
    }
    return list;
}

NarrowerWidths narrowerWidths(const LibraryDatabase& library, const QString& table)
{
    // A table with no length check has no stored statement, which gives no narrower widths.
    return narrowerWidthsOfSql(library.checkedTableSql(table));
}

NarrowerWidths narrowerWidthsOfSql(const QString& createSql)
{
    // Tables of earlier versions carry their widths as checks of the form
    // length("Value") <= 9.
    static const QRegularExpression check(
        QStringLiteral("length\\(\"([A-Za-z0-9]+)\"\\)\\s*<=\\s*(\\d+)"));
    NarrowerWidths widths;
    for (auto it = check.globalMatch(createSql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int width = m.captured(2).toInt();
        // For length("X") <= 9 on a text column of width 12, X maps to 9; a non-text or unknown
        // name has width 0 and is never kept, so issueColumn() is non-null here.
        if (width < issueColumnWidth(m.captured(1)))
            widths.insert(columnName(*issueColumn(m.captured(1))), width);
    }
    return widths;
}

std::optional<IssueRowProblem> issueRowProblem(const IssueRow& row, const NarrowerWidths& narrower,
                                               const FieldNames& fieldNames)
{
    for (const auto& [column, value] : row.values()) {
        const QString name = columnName(*column);
        // NULL passes every check.
        if (value.isNull())
            continue;
        // Built only when a problem is reported.
        const auto field = [&] { return fieldNames.value(name, fieldCaption(*column)); };
        if (column->type == ColumnType::Text) {
            const QString text = value.toString();
            const int width = narrower.value(name, column->width);
            // Counted in characters, not UTF-16 units: at width 9, a ten-character text is
            // refused.
            if (characters(text) > width)
                return IssueRowProblem{
                    name, QStringLiteral("The %1 ''%2'' is too long: it can hold at most %3 "
                                         "characters.")
                              .arg(field(), text)
                              .arg(width)};
        } else {
            const auto number = numberOf(value);
            if (number && (*number < double(column->minimum) || *number > double(column->maximum)))
                return IssueRowProblem{
                    name, QStringLiteral("The %1 ''%2'' is out of range: it must lie between %3 "
                                         "and %4.")
                              .arg(field(), value.toString())
                              .arg(column->minimum)
                              .arg(column->maximum)};
        }
    }
    return std::nullopt;
}

IssueRowRefused::IssueRowRefused(const IssueRowProblem& problem)
    : DbError(refusal(problem.message), problem.column), m_column(problem.column)
{
}

qint64 insertIssue(const LibraryDatabase& library, const QString& table, const IssueRow& row,
                   const NarrowerWidths& narrower, StatementCache* statements)
{
    // Refused before the SQL is built, so nothing of the row is written.
    if (const auto problem = issueRowProblem(row, narrower))
        throw IssueRowRefused(*problem);
    QStringList columns;
    QStringList marks;
    QVariantList values;
    for (const auto& [column, value] : row.values()) {
        columns << quoteIdentifier(columnName(*column));
        marks << QStringLiteral("?");
        values << value;
    }
    // A row with nothing set still inserts a row, with every column at its default.
    const QString sql =
        columns.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(table))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoteIdentifier(table), columns.join(QStringLiteral(", ")),
                       marks.join(QStringLiteral(", ")));
    if (statements)
        return statements->run(sql, values).lastInsertId().toLongLong();
    const QSqlQuery query = runSql(library.database(), sql, values);
    return query.lastInsertId().toLongLong();
}

void updateIssue(const LibraryDatabase& library, const QString& table, qint64 rowid,
                 const IssueRow& row, const NarrowerWidths& narrower)
{
    IssueUpdater(library, table, narrower).update(rowid, row);
}

IssueUpdater::IssueUpdater(const LibraryDatabase& library, const QString& table,
                           const NarrowerWidths& narrower)
    : m_library(library), m_table(table), m_narrower(narrower)
{
}

void IssueUpdater::update(qint64 rowid, const IssueRow& row)
{
    if (const auto problem = issueRowProblem(row, m_narrower))
        throw IssueRowRefused(*problem);
    // Checked first, then skipped when empty: an empty row neither prepares the statement nor
    // fixes its columns.
    if (row.isEmpty())
        return;
    const auto values = row.values();
    // The first non-empty row fixes both the SQL and m_columns for every later row.
    if (!m_statement) {
        QStringList set;
        for (const auto& [column, value] : values) {
            set << quoteIdentifier(columnName(*column)) + QStringLiteral(" = ?");
            m_columns << column;
        }
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                .arg(quoteIdentifier(m_table), set.join(QStringLiteral(", ")));
        m_statement.emplace(m_library.database());
        m_statement->setForwardOnly(true);
        if (!m_statement->prepare(sql))
            throw DbError(m_statement->lastError(), sql);
    }
    // Comparing the IssueColumns pointers in order suffices, because values() always comes out in
    // table order.
    if (values.size() != m_columns.size())
        throw std::invalid_argument("an issue update sets other columns than the first");
    for (int i = 0; i < values.size(); ++i) {
        if (values.at(i).first != m_columns.at(i))
            throw std::invalid_argument("an issue update sets other columns than the first");
        m_statement->bindValue(i, values.at(i).second);
    }
    // The rowid takes the last placeholder: with two columns set, they bind at 0 and 1 and the
    // rowid at 2.
    m_statement->bindValue(int(values.size()), rowid);
    if (!m_statement->exec())
        throw DbError(m_statement->lastError(), m_statement->lastQuery());
}

} // namespace iw

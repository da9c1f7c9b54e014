/*
 * Backs the edit grid with a table model over one series table, keeping each row's rowid and grid
 * values in two parallel lists. load fills both lists in SeriesNo, Issue, Print order. data shows
 * money and dates formatted, while the edit role gives the raw stored text. setData checks a typed
 * cell, turns it into column values with cellCommit, and writes them in a transaction. It then
 * rereads the row, so the grid shows what is stored whether or not the write went through. Column
 * names, captions and the caption-by-name map are built once from gridColumns and shared by every
 * instance, so column i means the same column everywhere.
 */
#include "edit/edit_rows.h"

#include "data/db_error.h"
#include "data/entry_text.h"
#include "data/grades.h"
#include "data/issue_row.h"
#include "data/library_database.h"
#include "data/lookup_tables.h"
#include "data/prompter.h"
#include "data/sql_names.h"

namespace iw
{

namespace
{

// A count (Copies, Sale, Autograph) is typed as a whole number.
bool isCountColumn(const QString& name)
{
    // issueColumn gives null for a name that is not an issue column, and such a name is not a
    // count.
    const IssueColumn* column = issueColumn(name);
    return column && column->kind == ColumnKind::Count;
}

// "0997" as 09/97.
QString shownDate(const QString& stored)
{
    // Only a four-character value is split: "0997" becomes "09/97". Any other length, empty
    // included, shows as stored.
    if (stored.size() == 4)
        return stored.left(2) + QLatin1Char('/') + stored.mid(2);
    return stored;
}

} // namespace

const QStringList& EditRowSet::columnNames()
{
    // The static is built on the first call only. Its order is the gridColumns order, so index i
    // here is model column i and value i of each cached row.
    static const QStringList names = [] {
        QStringList list;
        for (const IssueColumn* column : gridColumns())
            list << columnName(*column);
        return list;
    }();
    return names;
}

const QStringList& EditRowSet::captions()
{
    // Same order as columnNames, so captions().at(i) heads column i.
    static const QStringList captions = [] {
        QStringList list;
        for (const IssueColumn* column : gridColumns())
            list << columnText(column->gridCaption);
        return list;
    }();
    return captions;
}

const FieldNames& EditRowSet::fieldNames()
{
    // Pairs names and captions by index, which holds because both lists come from the same
    // gridColumns walk.
    static const FieldNames names = [] {
        FieldNames byColumn;
        for (int i = 0; i < columnNames().size(); ++i)
            byColumn.insert(columnNames().at(i), captions().at(i));
        return byColumn;
    }();
    return names;
}

int EditRowSet::columnOf(const QString& name)
{
    // Gives -1 for a name that is not in the grid; stored() then returns an empty QVariant.
    return columnNames().indexOf(name);
}

bool EditRowSet::isLocked(int column)
{
    // QList::value gives null past the end, so an unknown column counts as locked and never
    // becomes editable.
    const IssueColumn* c = gridColumns().value(column);
    if (!c)
        return true;
    return c->placeInSeries || c->kind == ColumnKind::NameKey || c->kind == ColumnKind::Grade ||
           c->kind == ColumnKind::GuestSet;
}

EditRowSet::EditRowSet(LibraryDatabase& library, Prompter& prompter, QObject* parent)
    : QAbstractTableModel(parent), m_library(library), m_prompter(prompter)
{
}

// The reset brackets both the success and the failure path, so views see exactly one reset either
// way.
bool EditRowSet::load(const QString& table, QString* error)
{
    beginResetModel();
    m_table = table;
    m_rowIds.clear();
    m_rows.clear();
    bool ok = true;
    try {
        QStringList columns;
        for (const QString& name : columnNames())
            columns << quoteIdentifier(name);
        // The rowid is query column 0, so grid value i is read from query column i + 1.
        QSqlQuery query =
            runSql(m_library.database(),
                   QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY \"SeriesNo\", "
                                  "\"Issue\", \"Print\"")
                       .arg(columns.join(QStringLiteral(", ")), quoteIdentifier(table)));
        // Each row appends to both lists, keeping m_rowIds and m_rows the same length. readRow and
        // setData rely on this.
        while (query.next()) {
            m_rowIds << query.value(0).toLongLong();
            QVariantList values;
            for (int i = 0; i < columnNames().size(); ++i)
                values << query.value(i + 1);
            m_rows << values;
        }
    } catch (const DbError& e) {
        // Never the rows of another table under this one's name.
        m_table.clear();
        m_rowIds.clear();
        m_rows.clear();
        // With a null `error`, only the false return reports the failure.
        if (error)
            *error = e.description();
        ok = false;
    }
    endResetModel();
    return ok;
}

void EditRowSet::clear()
{
    beginResetModel();
    m_table.clear();
    m_rowIds.clear();
    m_rows.clear();
    endResetModel();
}

qint64 EditRowSet::rowId(int row) const
{
    // -1 for a row outside the loaded rows.
    return m_rowIds.value(row, -1);
}

QVariant EditRowSet::stored(int row, const QString& column) const
{
    const int c = columnOf(column);
    if (row < 0 || row >= m_rows.size() || c < 0)
        return {};
    return m_rows.at(row).at(c);
}

int EditRowSet::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int EditRowSet::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columnNames().size());
}

QVariant EditRowSet::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QVariant value = m_rows.at(index.row()).at(index.column());
    const ColumnKind kind = gridColumns().at(index.column())->kind;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // A null value shows as empty text in both display roles.
        if (value.isNull())
            return QString();
        // An empty money text stays empty; any other money text goes through moneyShownText.
        if (kind == ColumnKind::Money)
            return value.toString().isEmpty() ? QString() : moneyShownText(value.toString());
        if (kind == ColumnKind::Date)
            return shownDate(value.toString());
        return value.toString();
    case Qt::EditRole:
        // The editor opens on the stored text, for example "0997" rather than "09/97". cellCommit
        // accepts both, since it drops the slash.
        return value.isNull() ? QString() : value.toString();
    default:
        return {};
    }
}

QVariant EditRowSet::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical && role == Qt::AccessibleTextRole) {
        // The record selectors show no text, but a screen reader names them.
        const QString issue = stored(section, QStringLiteral("Issue")).toString();
        if (issue.isEmpty())
            return QStringLiteral("Row %1").arg(section + 1);
        return QStringLiteral("Issue ") + issue +
               stored(section, QStringLiteral("Print")).toString();
    }
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return captions().value(section);
    return QString(); // record selectors: a plain box at the start of each row
}

Qt::ItemFlags EditRowSet::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!isLocked(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

// The row must be in range, since m_rowIds.at is used. When the rowid is gone, it returns false
// and the cached values stay as they were.
bool EditRowSet::readRow(int row)
{
    QStringList columns;
    for (const QString& name : columnNames())
        columns << quoteIdentifier(name);
    QSqlQuery query = runSql(m_library.database(),
                             QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                 .arg(columns.join(QStringLiteral(", ")), quoteIdentifier(m_table)),
                             {m_rowIds.at(row)});
    if (!query.next())
        return false;
    QVariantList values;
    for (int i = 0; i < columnNames().size(); ++i)
        values << query.value(i);
    m_rows[row] = values;
    // Signals the whole row, because one commit can change more than the edited cell, such as
    // Value alongside NMValue.
    emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    return true;
}

bool EditRowSet::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Locked columns are refused here as well as in flags, so a caller that ignores the flags
    // still cannot write them.
    if (role != Qt::EditRole || !index.isValid() || isLocked(index.column()) ||
        index.row() >= m_rows.size())
        return false;
    if (m_library.isReadOnly()) {
        m_prompter.inform(m_library.readOnlyText(), BoxTitle::App, MessageIcon::Warning);
        return false;
    }
    const QString column = columnNames().at(index.column());
    const QString typed = value.toString();
    // A bad count, such as "2x" in Copies, is refused before any write, and the message names it
    // by its grid caption.
    if (const auto problem = countProblem(column, typed, captions().at(index.column()))) {
        m_prompter.inform(*problem, BoxTitle::Message, MessageIcon::Information);
        return false;
    }
    // cellCommit sees the row as cached, keyed by column name.
    QVariantMap row;
    for (int i = 0; i < columnNames().size(); ++i)
        row.insert(columnNames().at(i), m_rows.at(index.row()).at(i));
    IssueRow change;
    const QVariantMap values = cellCommit(column, typed, row);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        change.set(it.key(), it.value());
    bool written = false;
    try {
        Transaction transaction(m_library);
        // The widths are read inside the transaction. fieldNames makes a refusal name the column
        // as the grid heading does.
        const NarrowerWidths narrower = narrowerWidths(m_library, m_table);
        // A refusal names the column as its heading in the grid does.
        if (const auto problem = issueRowProblem(change, narrower, fieldNames()))
            throw IssueRowRefused(*problem);
        updateIssue(m_library, m_table, m_rowIds.at(index.row()), change, narrower);
        transaction.commit();
        written = true;
    } catch (const IssueRowRefused& refused) {
        m_prompter.inform(refused.description(), BoxTitle::Message, MessageIcon::Information);
    } catch (const DbError& error) {
        ShowUpdateError(m_prompter, error.code(), error.description(),
                        QStringLiteral("Update Grid"));
    }
    // Runs after success, refusal and failure alike, so a rejected edit falls back to the stored
    // value in the grid.
    try {
        readRow(index.row());
    } catch (const DbError&) {
        // The row shows what it showed; the next load reads it afresh.
    }
    // True only when the transaction committed.
    return written;
}

QVariantMap cellCommit(const QString& column, const QString& typed, const QVariantMap& row)
{
    QVariantMap values;
    // Typing NMValue "20" writes NMValue "20" and Value = ConditionValue("20", CondID). Typing
    // Value pairs the stored NMValue with the grade instead.
    if (column == QLatin1String("Value") || column == QLatin1String("NMValue")) {
        values.insert(column, typed);
        const QString nearMint = column == QLatin1String("NMValue")
                                     ? typed
                                     : row.value(QStringLiteral("NMValue")).toString();
        const QString computed = ConditionValue(nearMint, row.value(QStringLiteral("CondID")));
        // Nothing to compute from: a typed current value stays.
        if (!computed.isEmpty())
            values.insert(QStringLiteral("Value"), computed);
        return values;
    }
    if (column == QLatin1String("Copies")) {
        // Empty or blank text becomes "1"; any other text is kept as typed.
        values.insert(column, typed.trimmed().isEmpty() ? QStringLiteral("1") : typed);
        return values;
    }
    const IssueColumn* c = issueColumn(column);
    if (c && c->kind == ColumnKind::Date) {
        QString date = typed;
        // Only the first slash is removed, so "09/97" becomes "0997" before completeDate.
        const int slash = date.indexOf(QLatin1Char('/'));
        if (slash >= 0)
            date = date.left(slash) + date.mid(slash + 1);
        values.insert(column, completeDate(date));
        return values;
    }
    // Integer columns go through enteredValue, like the comic form's fields.
    if (c && c->type == ColumnType::Integer) {
        values.insert(column, enteredValue(*c, typed));
        return values;
    }
    values.insert(column, typed);
    return values;
}

std::optional<QString> countProblem(const QString& column, const QString& typed,
                                    const QString& field)
{
    // Only count columns can have a count problem.
    if (!isCountColumn(column))
        return std::nullopt;
    const QString trimmed = typed.trimmed();
    // A blank count is accepted; for Copies, cellCommit then writes 1.
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    // " 12 " passes after trimming; "1.5" and "two" fail toLongLong.
    trimmed.toLongLong(&ok);
    if (ok)
        return std::nullopt;
    // issueColumn is non-null here, since isCountColumn already found the column.
    return QStringLiteral("The %1 ''%2'' is not a whole number.")
        .arg(field.isEmpty() ? fieldCaption(*issueColumn(column)) : field, typed);
}

} // namespace iw

/*
 * Keeps the seven name tables that issue rows refer to by key as one static list, finds them by
 * table name, kind code or series-table column, and reads and writes their rows. Each name row
 * carries a keycount of uses. KeyForName and KeyForCharacter add one use, or insert a missing name
 * with a count of 1. ReleaseIssueKeys and ReleaseGuestRecord take one use off each name that a
 * deleted issue or Guest row referred to. Each look-up may take a StatementCache, which keeps its
 * statement for the next call; without one, the SQL runs through runSql. Any unknown table name
 * throws DbError.
 */
#include "data/lookup_tables.h"

#include "data/db_error.h"
#include "data/guest_set.h"
#include "data/library_database.h"
#include "data/name_order.h"
#include "data/prompter.h"
#include "data/shared_state.h"
#include "data/sql_names.h"
#include "data/statement_cache.h"

namespace iw
{

namespace
{

// A mistyped table name becomes a DbError with a statement-type QSqlError, so no SQL is built for
// a table outside the list.
NameTable requireTable(const QString& table)
{
    if (auto found = nameTable(table))
        return *found;
    throw DbError(QSqlError(QStringLiteral("no such name table: ") + table, QString(),
                            QSqlError::StatementError),
                  QStringLiteral("name table"));
}

// The column an index of a name table is on.
QString indexColumn(const NameTable& t, const QString& index)
{
    // Only "ID" (case-blind) seeks on the key column; "Index" or any other text seeks on the name
    // column. For example, ("Pub", "ID") seeks PubID.
    return index.compare(IndexID, Qt::CaseInsensitive) == 0 ? t.keyColumn : t.nameColumn;
}

// A number 0 is not blank; only null and the empty string count as no value, so an empty issue
// column releases nothing.
bool isBlank(const QVariant& value)
{
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

// The key of the first row whose `column` equals `value` (names case-blind).
QVariant seekKey(const LibraryDatabase& library, const NameTable& t, const QString& column,
                 const QVariant& value, StatementCache* statements = nullptr)
{
    // ORDER BY key with LIMIT 1 makes several rows holding the same value always resolve to the
    // oldest key.
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %1 LIMIT 1")
            .arg(quoteIdentifier(t.keyColumn), quoteIdentifier(t.table), quoteIdentifier(column));
    if (statements) {
        QSqlQuery& query = statements->run(sql, {value});
        const QVariant key = query.next() ? query.value(0) : QVariant();
        // finish() tells the driver no more rows are wanted, so the kept statement is idle before
        // its next run.
        query.finish();
        return key;
    }
    QSqlQuery query = runSql(library.database(), sql, {value});
    return query.next() ? query.value(0) : QVariant();
}

// Counts one more use of the row of `key`; a null count becomes 1.
void countOneUse(const LibraryDatabase& library, const NameTable& t, const QVariant& key,
                 StatementCache* statements)
{
    // A null keycount becomes 1 whatever delta is bound; otherwise the bound 1 is added, so 4
    // becomes 5.
    const QString sql = QStringLiteral("UPDATE %1 SET keycount = CASE WHEN keycount IS NULL THEN 1 "
                                       "ELSE keycount + ? END WHERE %2 = ?")
                            .arg(quoteIdentifier(t.table), quoteIdentifier(t.keyColumn));
    if (statements)
        statements->run(sql, {1, key});
    else
        runSql(library.database(), sql, {1, key});
}

} // namespace

// Built once on first use. Each entry is table, name column, key column, code, issue column and
// leaning flag. Only Charactor has an empty issue column and the leaning flag, and its name column
// is "Char".
const QList<NameTable>& nameTables()
{
    static const QList<NameTable> tables = {
        {QStringLiteral("Pub"), QStringLiteral("Pub"), QStringLiteral("PubID"),
         QStringLiteral("Pub"), QStringLiteral("PubID")},
        {QStringLiteral("Location"), QStringLiteral("Location"), QStringLiteral("LocID"),
         QStringLiteral("Loc"), QStringLiteral("LocID")},
        {QStringLiteral("Catagory"), QStringLiteral("Catagory"), QStringLiteral("CatagoryID"),
         QStringLiteral("Cat"), QStringLiteral("CatID")},
        {QStringLiteral("Charactor"), QStringLiteral("Char"), QStringLiteral("CharID"),
         QStringLiteral("Char"), QString(), true},
        {QStringLiteral("Artist"), QStringLiteral("Artist"), QStringLiteral("ArtistID"),
         QStringLiteral("Art"), QStringLiteral("ArtistID")},
        {QStringLiteral("Writer"), QStringLiteral("Writer"), QStringLiteral("WriterID"),
         QStringLiteral("Wri"), QStringLiteral("WriterID")},
        {QStringLiteral("Inker"), QStringLiteral("Inker"), QStringLiteral("InkID"),
         QStringLiteral("Ink"), QStringLiteral("InkID")},
    };
    return tables;
}

std::optional<NameTable> nameTable(const QString& table)
{
    for (const NameTable& t : nameTables()) {
        if (sameName(t.table, table))
            return t;
    }
    return std::nullopt;
}

// Unlike nameTable, codes compare exactly, so "pub" finds nothing.
std::optional<NameTable> nameTableForCode(const QString& code)
{
    for (const NameTable& t : nameTables()) {
        if (t.code == code)
            return t;
    }
    return std::nullopt;
}

// An empty issueColumn is skipped, so Charactor is never returned and an empty argument matches
// nothing; "pubid" finds Pub.
std::optional<NameTable> nameTableOfColumn(const QString& issueColumn)
{
    for (const NameTable& t : nameTables()) {
        if (!t.issueColumn.isEmpty() &&
            t.issueColumn.compare(issueColumn, Qt::CaseInsensitive) == 0)
            return t;
    }
    return std::nullopt;
}

// An unknown code gives an empty list, not an error. Names come back in key order, not sorted.
QStringList FillNameList(const LibraryDatabase& library, const QString& code)
{
    const auto t = nameTableForCode(code);
    if (!t)
        return {};
    QSqlQuery query = runSql(library.database(),
                             QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                 .arg(quoteIdentifier(t->nameColumn), quoteIdentifier(t->table),
                                      quoteIdentifier(t->keyColumn)));
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

// "Char" reaches Charactor, while "Charactor" itself gives nothing. Any other text goes to
// nameTable, so "location" finds Location but "Loc" finds nothing.
std::optional<NameTable> OpenNameTable(const QString& field)
{
    if (field == QLatin1String("Char"))
        return nameTable(QStringLiteral("Charactor"));
    if (field == QLatin1String("Charactor"))
        return std::nullopt;
    return nameTable(field);
}

QString KeyOfName(const LibraryDatabase& library, const QString& table, const QString& name,
                  StatementCache* statements)
{
    // This returns before requireTable, so an empty name gives the empty text even for an unknown
    // table.
    if (name.isEmpty())
        return {};
    const NameTable t = requireTable(table);
    const QVariant key = seekKey(library, t, t.nameColumn, name, statements);
    return key.isNull() ? QString() : key.toString();
}

QString NameOfKey(const LibraryDatabase& library, const QString& table, const QVariant& key)
{
    // Unlike KeyOfName, the table is checked before the blank test, so a wrong table throws even
    // for an empty key.
    const NameTable t = requireTable(table);
    if (isBlank(key))
        return {};
    bool isNumber = false;
    const qlonglong number = key.toLongLong(&isNumber);
    // A key that is not a number, such as "abc", gives the empty text without a query.
    if (!isNumber)
        return {};
    if (number == -1 && t.table == QLatin1String("Charactor"))
        return {};
    QSqlQuery query = runSql(library.database(),
                             QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                 .arg(quoteIdentifier(t.nameColumn), quoteIdentifier(t.table),
                                      quoteIdentifier(t.keyColumn)),
                             {number});
    return query.next() ? query.value(0).toString() : QString();
}

QString AdjustKeyCount(const LibraryDatabase& library, const QString& table, const QVariant& value,
                       const QString& index, int delta)
{
    const NameTable t = requireTable(table);
    if (isBlank(value))
        return {};
    // The update goes by the found key rather than the given value. So ("Pub", "Marvel", "Index",
    // 1) seeks the name, then updates by PubID.
    const QVariant key = seekKey(library, t, indexColumn(t, index), value);
    if (key.isNull())
        return {};
    // A null keycount becomes 1 for any delta, -1 included; otherwise delta is added, so 3 with -1
    // becomes 2.
    runSql(library.database(),
           QStringLiteral("UPDATE %1 SET keycount = CASE WHEN keycount IS NULL THEN 1 "
                          "ELSE keycount + ? END WHERE %2 = ?")
               .arg(quoteIdentifier(t.table), quoteIdentifier(t.keyColumn)),
           {delta, key});
    return key.toString();
}

QString KeyForName(const LibraryDatabase& library, SharedState& state, const QString& name,
                   const QString& table, StatementCache* statements)
{
    const NameTable t = requireTable(table);
    // The first row holding the name wins. A found name gets one more use; a missing one is
    // inserted with keycount 1, and its key is the insert's lastInsertId.
    const QVariant existing = seekKey(library, t, t.nameColumn, name, statements);
    if (existing.isNull()) {
        const QString sql = QStringLiteral("INSERT INTO %1 (%2, keycount) VALUES (?, 1)")
                                .arg(quoteIdentifier(t.table), quoteIdentifier(t.nameColumn));
        const QString key = statements
                                ? statements->run(sql, {name}).lastInsertId().toString()
                                : runSql(library.database(), sql, {name}).lastInsertId().toString();
        // KeyForCharacter reads this flag to tell a row made just now from an existing one.
        state.NewKeyCreated = true;
        return key;
    }
    // The key was found just now: counted through it, without seeking it again.
    countOneUse(library, t, existing, statements);
    state.NewKeyCreated = false;
    return existing.toString();
}

QString KeyForCharacter(const LibraryDatabase& library, SharedState& state, const QString& name,
                        bool hero, StatementCache* statements)
{
    // This is reset first, so an empty name leaves the flag false rather than carrying over the
    // last call's value.
    state.NewKeyCreated = false;
    if (name.isEmpty())
        return {};
    const QString key = KeyForName(library, state, name, QStringLiteral("Charactor"), statements);
    // Only a character inserted by this call gets the leaning, stored as 1 or 0.
    if (state.NewKeyCreated) {
        const QString sql =
            QStringLiteral("UPDATE \"Charactor\" SET \"HeroVillain\" = ? WHERE \"CharID\" = ?");
        const QVariantList values = {hero ? 1 : 0, key.toLongLong()};
        if (statements)
            statements->run(sql, values);
        else
            runSql(library.database(), sql, values);
    }
    return key;
}

void ReleaseIssueKeys(const LibraryDatabase& library, const QString& seriesTable, qint64 rowId)
{
    // Each pair is a name table and the series column holding its key, in the SELECT's column
    // order, so row value i belongs to references[i].
    static const QList<std::pair<QString, QString>> references = {
        {QStringLiteral("Pub"), QStringLiteral("PubID")},
        {QStringLiteral("Artist"), QStringLiteral("ArtistID")},
        {QStringLiteral("Inker"), QStringLiteral("InkID")},
        {QStringLiteral("Writer"), QStringLiteral("WriterID")},
        {QStringLiteral("Location"), QStringLiteral("LocID")},
        {QStringLiteral("Catagory"), QStringLiteral("CatID")},
    };
    const QString table = quoteIdentifier(seriesTable);
    QSqlQuery row =
        runSql(library.database(),
               QStringLiteral("SELECT \"PubID\", \"ArtistID\", \"InkID\", \"WriterID\", "
                              "\"LocID\", \"CatID\" FROM %1 WHERE rowid = ?")
                   .arg(table),
               {rowId});
    QVariantList keys;
    // A missing row leaves keys empty, so no counts change and the DELETE then matches nothing.
    if (row.next()) {
        for (int i = 0; i < references.size(); ++i)
            keys << row.value(i);
    }
    // The SELECT is released before the updates and delete run on the same connection.
    row.finish();
    for (int i = 0; i < keys.size(); ++i)
        AdjustKeyCount(library, references.at(i).first, keys.at(i), IndexID, -1);
    runSql(library.database(), QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(table),
           {rowId});
}

void ReleaseGuestRecord(const LibraryDatabase& library, const QString& guestKey)
{
    if (guestKey.isEmpty())
        return;
    bool isNumber = false;
    const qlonglong key = guestKey.toLongLong(&isNumber);
    if (!isNumber)
        return;
    // With no Guest row of that key, neither counts nor rows are touched.
    const auto characters = readGuestKeys(library, key);
    if (!characters)
        return;
    for (const QVariant& slot : *characters) {
        // -1 marks a slot emptied on the comic form: no character to release.
        if (!slot.isNull() && slot.toLongLong() != -1)
            AdjustKeyCount(library, QStringLiteral("Charactor"), slot, IndexID, -1);
    }
    // The row goes only after all of its characters have been released.
    deleteGuestRow(library, key);
}

QString updateErrorText(int number, const QString& description, const QString& where)
{
    // The parts are joined with doubled single quotes. For example, (3, "x", "Save") gives
    // "Runtime error # .3 ''x '' Save ''".
    return QStringLiteral("Runtime error # .") + QString::number(number) + QStringLiteral(" ''") +
           description + QStringLiteral(" '' ") + where + QStringLiteral(" ''");
}

void ShowUpdateError(Prompter& prompter, int number, const QString& description,
                     const QString& where)
{
    prompter.inform(updateErrorText(number, description, where), BoxTitle::Update,
                    MessageIcon::Information);
}

QString nameLengthProblem(const QString& label, const QString& name)
{
    // Length counts UTF-16 units, so a 50-unit name fits and 51 gets the message.
    if (name.size() <= MaxNameLength)
        return {};
    return QStringLiteral("The %1 ''%2'' is too long: it can hold at most %3 characters.")
        .arg(label, name)
        .arg(MaxNameLength);
}

} // namespace iw

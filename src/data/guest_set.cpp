/*
 * Reads, writes and deletes rows of the guest table, whose slot columns hold character keys, and
 * stores a whole guest set for an issue. StoreGuestSet turns each named slot into a character key
 * through KeyForCharacter, collects the names reported as new and inserts one row through
 * insertGuestKeys. Table and column names come from shared constants, quoted, and every value is
 * bound as a parameter.
 */
#include "data/guest_set.h"

#include "data/db_error.h"
#include "data/library_database.h"
#include "data/lookup_tables.h"
#include "data/shared_state.h"
#include "data/sql_names.h"
#include "data/statement_cache.h"

namespace iw
{

namespace
{

// "Char1", "Char2" ... quoted, one per slot.
QStringList slotColumns()
{
    QStringList columns;
    for (int i = 1; i <= GuestSlotCount; ++i)
        columns << quoteIdentifier(QStringLiteral("Char%1").arg(i));
    return columns;
}

} // namespace

std::optional<QVariantList> readGuestKeys(const LibraryDatabase& library, const QVariant& guestKey)
{
    // The slot columns are selected in slot order, so value i of the row is the key in slot i+1.
    QSqlQuery row = runSql(library.database(),
                           QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                               .arg(slotColumns().join(QStringLiteral(", ")),
                                    quoteIdentifier(GuestTable), quoteIdentifier(GuestKeyColumn)),
                           {guestKey});
    if (!row.next())
        return std::nullopt;
    QVariantList keys;
    for (int i = 0; i < GuestSlotCount; ++i)
        keys << row.value(i);
    return keys;
}

qint64 insertGuestKeys(const LibraryDatabase& library, const QVariantList& keys,
                       StatementCache* statements)
{
    // The five placeholders must match the slot count, and `keys` must hold exactly one value per
    // slot.
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?)")
            .arg(quoteIdentifier(GuestTable), slotColumns().join(QStringLiteral(", ")));
    // The cached statement is reused for the next set; lastInsertId gives the key of the new row.
    if (statements)
        return statements->run(sql, keys).lastInsertId().toLongLong();
    const QSqlQuery insert = runSql(library.database(), sql, keys);
    return insert.lastInsertId().toLongLong();
}

void updateGuestKeys(const LibraryDatabase& library, const QVariant& guestKey,
                     const QVariantList& keys)
{
    // Joining with " = ?, " plus the format's trailing " = ?" gives one placeholder per slot; the
    // guest key is bound last, for the WHERE.
    runSql(library.database(),
           QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
               .arg(quoteIdentifier(GuestTable), slotColumns().join(QStringLiteral(" = ?, ")),
                    quoteIdentifier(GuestKeyColumn)),
           keys + QVariantList{guestKey});
}

void deleteGuestRow(const LibraryDatabase& library, const QVariant& guestKey)
{
    runSql(library.database(),
           QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
               .arg(quoteIdentifier(GuestTable), quoteIdentifier(GuestKeyColumn)),
           {guestKey});
}

std::optional<bool> CharacterLeaning(const LibraryDatabase& library, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // When several characters share the name, only the one with the lowest CharID is read.
    QSqlQuery row =
        runSql(library.database(),
               QStringLiteral("SELECT \"HeroVillain\" FROM \"Charactor\" WHERE \"Char\" = "
                              "? ORDER BY \"CharID\" LIMIT 1"),
               {trimmed});
    if (!row.next())
        return std::nullopt;
    // A leaning never set reads as not a hero, as the options show it.
    return !row.value(0).isNull() && row.value(0).toInt() != 0;
}

StoredGuestSet StoreGuestSet(const LibraryDatabase& library, SharedState& state,
                             const GuestSet& guests, StatementCache* statements)
{
    StoredGuestSet stored;
    QVariantList keys;
    for (const GuestSlot& slot : guests) {
        const QString name = slot.name.trimmed();
        if (name.isEmpty()) {
            // -1 marks an empty slot, so the row holds a value in every slot.
            keys << qlonglong(-1);
            continue;
        }
        const QString key = KeyForCharacter(library, state, name, slot.hero, statements);
        // NewKeyCreated is read right after each lookup, so it tells about this slot's name.
        if (state.NewKeyCreated)
            stored.newCharacters << name;
        // The key comes back as text and is stored as a number; text that is not a number becomes
        // 0.
        keys << key.toLongLong();
    }
    stored.guestId = insertGuestKeys(library, keys, statements);
    return stored;
}

} // namespace iw

/*
 * Looks up a character's stored hero leaning and writes the five guest slots of an issue as one
 * Guest row. Each named slot becomes a character key and each empty slot becomes -1.
 */
#include "data/guest_step.h"

#include "data/db_error.h"
#include "data/library_database.h"
#include "data/lookup_tables.h"
#include "data/shared_state.h"

namespace iw
{

std::optional<bool> CharacterLeaning(const LibraryDatabase& library, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // When several characters share the name, the one with the lowest CharID decides.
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
                             const GuestSet& guests)
{
    StoredGuestSet stored;
    QVariantList keys;
    for (const GuestSlot& slot : guests) {
        const QString name = slot.name.trimmed();
        if (name.isEmpty()) {
            keys << qlonglong(-1);
            continue;
        }
        const QString key = KeyForCharacter(library, state, name, slot.hero);
        // A name is listed as new when the key lookup has just created it, as NewKeyCreated
        // reports.
        if (state.NewKeyCreated)
            stored.newCharacters << name;
        keys << key.toLongLong();
    }
    QSqlQuery insert =
        runSql(library.database(),
               QStringLiteral("INSERT INTO \"Guest\" (\"Char1\", \"Char2\", \"Char3\", \"Char4\", "
                              "\"Char5\") VALUES (?, ?, ?, ?, ?)"),
               keys);
    // The new row's key comes from the insert's last id; it is the value a GuestID column refers
    // to.
    stored.guestId = insert.lastInsertId().toLongLong();
    return stored;
}

} // namespace iw

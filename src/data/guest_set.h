#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>

namespace iw
{

class LibraryDatabase;
class StatementCache;
struct SharedState;

// An issue names up to five guest characters through one row of the guest
// table, whose slots hold character keys (-1 for a slot emptied on the comic
// form).
inline constexpr int GuestSlotCount = 5;

// One of the five guest rows of an issue: the name as typed and whether its
// Hero option is set (a Villain option or no option at all is not a hero).
struct GuestSlot {
    QString name;
    bool hero = false;
};
using GuestSet = std::array<GuestSlot, GuestSlotCount>;

// The character keys of the guest row `guestKey`, slot by slot; nothing when
// there is no such row. Throws DbError.
std::optional<QVariantList> readGuestKeys(const LibraryDatabase& library, const QVariant& guestKey);
// A new guest row holding `keys` (one per slot); returns its key. With
// `statements`, the insert is kept there for the next row. Throws DbError.
qint64 insertGuestKeys(const LibraryDatabase& library, const QVariantList& keys,
                       StatementCache* statements = nullptr);
// Writes `keys` into the slots of the guest row `guestKey`. Throws DbError.
void updateGuestKeys(const LibraryDatabase& library, const QVariant& guestKey,
                     const QVariantList& keys);
// Deletes the guest row `guestKey`. Throws DbError.
void deleteGuestRow(const LibraryDatabase& library, const QVariant& guestKey);

// The stored leaning of a known character (true hero, false villain), looked
// up without regard to case; nothing for an empty or unknown name.
// Throws DbError.
std::optional<bool> CharacterLeaning(const LibraryDatabase& library, const QString& name);

struct StoredGuestSet {
    qint64 guestId = 0;
    QStringList newCharacters; // names added to Charactor, as typed (trimmed)
};

// Writes one Guest row for the five slots: each trimmed name becomes its
// character key (one more use; a new character is created with the slot's
// leaning), an empty slot -1. Must run inside the caller's transaction.
// With `statements`, the statements are kept there for the next set. Throws
// DbError.
StoredGuestSet StoreGuestSet(const LibraryDatabase& library, SharedState& state,
                             const GuestSet& guests, StatementCache* statements = nullptr);

} // namespace iw

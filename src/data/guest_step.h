#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace iw
{

class LibraryDatabase;
struct SharedState;

// One of the five guest rows of an issue: the name as typed and whether its
// Hero option is set (a Villain option or no option at all is not a hero).
struct GuestSlot {
    QString name;
    bool hero = false;
};
using GuestSet = std::array<GuestSlot, 5>;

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
// Throws DbError.
StoredGuestSet StoreGuestSet(const LibraryDatabase& library, SharedState& state,
                             const GuestSet& guests);

} // namespace iw

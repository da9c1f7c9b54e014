#pragma once

#include "data/delete_issue.h"
#include "data/issue_columns.h"
#include "data/series_tables.h"
#include "data/series_type.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace iw
{

class LibraryDatabase;
struct Session;

// One wanted issue, as the wish list's query QWish gives it.
struct Wish {
    qint64 id = 0;                  // WishID: the row a delete or a transfer removes
    std::optional<SeriesType> type; // empty for a wish that never got one
    QString series;                 // as the user sees it, "." and all
    QString seriesNo;
    QString issue;
    QString print;
    QString title;
    QString comments;
};

// The most characters each field of a wish takes: what its column holds, and
// what the issue row it may become holds.
namespace WishLength
{
inline constexpr int Series = MaxSeriesNameLength;
inline constexpr int SeriesNo = issueFieldLength("SeriesNo");
inline constexpr int Issue = 4;
inline constexpr int Print = issueFieldLength("Print");
inline constexpr int Title = 20;
inline constexpr int Comments = issueFieldLength("Comments");
} // namespace WishLength

// The wish list's entries for the series type list, positions 0..3 for types 1..4.
const QStringList& wishTypeEntries();

// Every wish, in the order of QWish. Throws DbError.
QList<Wish> readWishes(const LibraryDatabase& library);
// The wish `id`, or nothing when it is gone. Throws DbError.
std::optional<Wish> readWish(const LibraryDatabase& library, qint64 id);

// The fields of the wish list page, as typed.
struct WishEntry {
    QString series;
    QString issue;
    QString print;
    QString seriesNo;
    int typeIndex = -1; // position in the type list; -1 when none is chosen
    QString title;
    QString comments;
};

enum class WishField { None, Series, Issue, Print, SeriesNo, Type, Title, Comments };

enum class AddWishOutcome {
    Missing,  // a required field is empty: message shown, nothing stored
    Refused,  // a value does not fit, or the library refused: reported, nothing stored
    ReadOnly, // the library cannot be changed: message shown
    Added,
};

struct AddWishResult {
    AddWishOutcome outcome = AddWishOutcome::Refused;
    WishField field = WishField::None; // the field that is missing or does not fit
};

// Stores the wish of `entry`: the series, the issue number and the type are
// required, an empty series number is "1", and every value must fit its
// column. A refusal says what was refused and stores nothing.
AddWishResult AddWish(Session& session, const WishEntry& entry);

enum class WishDeleteOutcome { NothingSelected, Declined, ReadOnly, Deleted, Failed };

// Deletes the wish `id` after asking, while ConfirmDeletes is set. Nothing
// selected: `id` is empty.
WishDeleteOutcome DeleteWish(Session& session, std::optional<qint64> id);

enum class TransferOutcome {
    NothingSelected, // message shown, nothing done
    NoPublisher,     // no publisher given: message shown, nothing done
    ReadOnly,        // the library cannot be changed: message shown
    Refused,         // the issue cannot go into the collection: reported, wish kept
    Failed,          // the library refused: rolled back, reported, wish kept
    Transferred,     // the issue is in the collection and the wish gone
};

struct TransferResult {
    TransferOutcome outcome = TransferOutcome::Failed;
    QString series;             // the series' name, trimmed
    bool seriesCreated = false; // the series got its table with this transfer
    bool seriesFilled = false;  // an empty series got its first issue
    bool publisherCreated = false;
};

// The bought wish `id` becomes an owned issue in Near Mint condition: asks
// for its publisher, finds or makes the series table of the wish's type (a
// wish without one gets the type `askType` answers), writes the issue row
// through the add's own checks and deletes the wish, all in one
// transaction. Any failure rolls everything back, keeps the wish and says
// what failed.
TransferResult TransferToCollection(Session& session, std::optional<qint64> id,
                                    const std::function<SeriesType()>& askType);

// The owned issue `rowid` of the series `seriesName` (as listed) of
// CurrentSeriesType leaves the collection for the wish list: a wish of the
// series' type with its series number, issue number, print letter, title and
// comments is stored and the issue deleted as the edit page deletes one
// (names and guest set released, an emptied series back in its empty
// state), all in one transaction and without the delete question.
DeleteOutcome TransferToWishList(Session& session, const QString& seriesName,
                                 std::optional<qint64> rowid);

} // namespace iw

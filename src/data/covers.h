#pragma once

#include "data/sql_names.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace iw
{

class LibraryDatabase;
class StatementCache;

// The cover pictures of issues and wishes, kept in the library file. A cover
// belongs to a row: `holder` is the table that holds the row (a series table
// by its name, or the wish list's table) and `row` its key there (the row id
// of a series table, the WishID of a wish). Whatever moves or renames a row
// moves its cover in the same transaction (moveCover, followRenamedTable).
// CoverTable and WishTable are spelled in data/sql_names.h.

// The most pixels a cover keeps on its long side, and the JPEG quality it is
// stored in: a typical cover comes to 60-150 KB.
inline constexpr int CoverLongSide = 1000;
inline constexpr int CoverQuality = 85;

// The stored bytes of the cover of `row` in `holder`; nothing when it has
// none (or the library is older than covers). Throws DbError.
std::optional<QByteArray> readCover(const LibraryDatabase& library, const QString& holder,
                                    qint64 row);
// Stores `picture` (JPEG bytes) as the cover of `row`, replacing any.
// Inside the caller's transaction; throws DbError.
void storeCover(const LibraryDatabase& library, const QString& holder, qint64 row,
                const QByteArray& picture);
// Removes the cover of `row`, if it has one. Inside the caller's
// transaction; throws DbError.
void removeCover(const LibraryDatabase& library, const QString& holder, qint64 row);
// The cover of `fromRow` becomes that of `toRow` (a row moved to another
// table). Inside the caller's transaction; throws DbError.
void moveCover(const LibraryDatabase& library, const QString& fromHolder, qint64 fromRow,
               const QString& toHolder, qint64 toRow);
// The covers of the rows of table `from` follow it to its new name `to`.
// Inside the caller's transaction; throws DbError.
void followRenamedTable(const LibraryDatabase& library, const QString& from, const QString& to);
// Renames a series table and its covers with it, inside the caller's
// transaction. Throws DbError.
void renameSeriesTable(LibraryDatabase& library, const QString& from, const QString& to);

// What a form does to an issue's cover on save: keep it, put in a new one,
// or remove it.
struct CoverEdit {
    bool changed = false;
    QByteArray picture; // the new cover's JPEG bytes; empty: the cover removed
};
// Writes `edit` for `row` of `holder`, inside the caller's transaction;
// with `statements`, the statement is kept there for the next row.
void applyCoverEdit(const LibraryDatabase& library, const QString& holder, qint64 row,
                    const CoverEdit& edit, StatementCache* statements = nullptr);

// An image file read for a cover: its JPEG bytes, or why it was refused.
struct CoverLoad {
    QByteArray picture;
    QString problem; // a message for the user; empty when `picture` holds the cover
};
// Reads an image file as a cover; the screens provide it, since reading
// images is not the core's work.
using CoverReader = std::function<CoverLoad(const QString& path)>;

} // namespace iw

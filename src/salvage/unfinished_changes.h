#pragma once

#include <QDateTime>
#include <QString>

namespace iw
{

// What became of the unfinished changes a library was left with.
struct UnfinishedChanges {
    enum class Outcome {
        // None to play back, or none that can be played back here (the
        // library or its folder is read-only: opening it says so).
        None,
        // Played back; the library opens and is sound. The copies are kept.
        PlayedBack,
        // Playing them back left the library damaged: the library and its
        // unfinished changes are back as they were, and the copies kept.
        PutBack,
        // Not played back (no copies could be kept first, or the library is
        // in use): nothing was changed; `problem` says why.
        Refused,
    };
    Outcome outcome = Outcome::None;
    // The copy of the library as it was before the playback, in its backup
    // folder, and of its journal beside it under a name SQLite does not read
    // as one, so that the copy opens as the file was.
    QString keptLibrary;
    QString keptChanges;
    // For the user: why they were not played back (Refused), or what could
    // not be put back (PutBack; empty when all of it was).
    QString problem;
};

// SQLite plays a journal left beside a library back into it the first time
// the library is read, and a journal left there by another file (a library
// copied back over a crashed one) cuts and scrambles it. So the library and
// its journal are first copied into the library's backup folder, and the
// library is then opened and checked through.
//
// Damaged by the playback means: once SQLite has played the journal back,
// the library does not open as a sound library (SQLite finds it malformed,
// it is shorter than its contents, a table the program needs is gone), or
// the engine's full integrity check finds anything wrong. That check, unlike
// the quick check of every opening, also compares each index with its
// table: pages of another file played in often leave only those at odds.
// Then both files are put back exactly as they were. Called before a library
// with unfinished changes is opened, backed up or moved.
UnfinishedChanges playBackUnfinishedChanges(const QString& libraryPath,
                                            const QDateTime& now = QDateTime::currentDateTime());

} // namespace iw

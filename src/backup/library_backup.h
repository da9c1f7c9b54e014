#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <atomic>

namespace iw
{

class Prompter;

// One backup of a library: a complete library file of its own.
struct BackupFile {
    QString path;
    QDateTime taken; // local time, from the file's name
    qint64 size = 0;
};

// Backups of a library lie in the folder "backups" beside it, named
// "<library name>-<yyyyMMdd-HHmmss-zzz>.iwl", the last ten of each library
// kept. Every copy is made with SQLite's online backup, so it is whole and
// consistent even while the library is open and being written to.
namespace backups
{

inline constexpr int KeptPerLibrary = 10;

// "backups" beside the library; when that folder cannot be made or written
// to (a read-only folder), one under the user's data folder that belongs to
// the library's folder.
QString folderOf(const QString& libraryPath);

// Copies the SQLite database at `from` into a new file `to` through the
// online backup. The copy appears under its name only when it is complete;
// `from` is never changed. False with `error` set when it cannot be done.
// With `stop`, the copy goes a part at a time and gives up, leaving no file,
// as soon as `stop` is set.
bool copyDatabase(const QString& from, const QString& to, QString* error,
                  const std::atomic<bool>* stop = nullptr);

// Takes a backup of the library at `libraryPath` and keeps the last ten.
// The path of the new backup, or the empty text with `error` set.
QString backUp(const QString& libraryPath, QString* error,
               const QDateTime& now = QDateTime::currentDateTime(),
               const std::atomic<bool>* stop = nullptr);

// The library at `libraryPath` has a backup from `now`'s day.
bool hasBackupOfDay(const QString& libraryPath,
                    const QDateTime& now = QDateTime::currentDateTime());

// At most one backup a day on opening: takes one unless the library already
// has one from `now`'s day. True when there was one or it was taken.
bool backUpOncePerDay(const QString& libraryPath, QString* error,
                      const QDateTime& now = QDateTime::currentDateTime(),
                      const std::atomic<bool>* stop = nullptr);

// A backup before a change that cannot be undone; when none can be made the
// user is told why, with `refusal` (what is therefore not done), and false
// comes back.
bool backUpBefore(const QString& libraryPath, Prompter& prompter, const QString& refusal);

// The backups of the library at `libraryPath`, newest first.
QList<BackupFile> listOf(const QString& libraryPath);

// The backups of a library the program no longer keeps (deleted, or taken
// off the File menu), found by their names in a backup folder.
struct LostLibraryBackups {
    QString libraryName; // "old.iwl"
    // Where the library lay, beside the folder of its backups; empty when the
    // folder is one of the data folder's, which do not say whose they are.
    QString libraryPath;
    QString folder;
    QList<BackupFile> files; // newest first
};

// The backup folders the program uses, "backups" beside each of `libraries`
// and in each of `libraryFolders` and every one under the data folder, and
// in them the backups of libraries other than `libraries`, by library name
// and folder. Makes no folder.
QList<LostLibraryBackups> backupsOfLostLibraries(const QStringList& libraries,
                                                 const QStringList& libraryFolders);

// After a library was renamed: its backups follow it under its new name.
void followRename(const QString& oldPath, const QString& newPath);

// The first half of a restore, while the library is still open: the backup
// is copied (and checked to be a library) into a file beside the library.
// The path of that file, or the empty text with `error` set.
QString stageRestore(const QString& backupPath, const QString& libraryPath, QString* error);
// The second half, with the library closed: the staged file takes the
// library's place in one rename, so the library is either the old file or
// the backup, never a mix. The staged file is removed on failure.
bool putStagedInPlace(const QString& stagedPath, const QString& libraryPath, QString* error);

} // namespace backups

} // namespace iw

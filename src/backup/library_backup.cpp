/*
 * Takes, lists, prunes, renames and restores backup copies of SQLite library files. Each copy is
 * made by copyDatabase, which runs SQLite's online backup into a ".part" file and renames it to
 * its final name only once the copy is complete. backUp picks a unique timestamped name in the
 * folder chosen by folderOf, then trims what backupsIn reads back from the file names down to
 * KeptPerLibrary. The stamp in a name is the only record of when a backup was taken. A restore is
 * two calls in order: stageRestore copies and checks the backup beside the library while it is
 * open, then putStagedInPlace renames it over the library once the library is closed.
 */
#include "backup/library_backup.h"

#include "data/library_database.h"
#include "data/prompter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace iw::backups
{

namespace
{

// backupsIn matches names against a fixed 8, 6 and 3 digit pattern and then parses them with this
// format, so the two must change together.
const QString StampFormat = QStringLiteral("yyyyMMdd-HHmmss-zzz");
// backupsIn also requires this extension, and backupsOfLostLibraries appends it to a base name to
// rebuild a library's file name.
const QString Extension = QStringLiteral(".iwl");
// A copy under way; never listed as a backup.
const QString PartSuffix = QStringLiteral(".part");

// How long a copy waits for a writer that is committing on another connection.
constexpr int BusyRetries = 200;
// The wait counter runs over the whole copy, so 200 pauses of 50 ms allow about ten seconds of
// busy or locked steps in all before the copy gives up.
constexpr int BusyPauseMs = 50;

// completeBaseName drops only the last suffix, so "a.b.iwl" gives "a.b", which is the same prefix
// the greedy group in backupsIn captures before the stamp.
QString baseNameOf(const QString& libraryPath)
{
    return QFileInfo(libraryPath).completeBaseName();
}

// Root ignores file modes, so a folder is writable when a file can be made in it.
bool canWriteIn(const QString& folder)
{
    // mkpath also succeeds when the folder already exists, so it fails only when the folder cannot
    // be made.
    if (!QDir().mkpath(folder))
        return false;
    // open() is what creates the probe file; the QTemporaryFile removes it again when it goes out
    // of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".probe-XXXXXX")));
    return probe.open();
}

// Prefers the connection's own message; when there is no connection, or it reports no error, the
// generic text for the code is used instead.
QString sqliteText(sqlite3* db, int code)
{
    if (db != nullptr && sqlite3_errcode(db) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(code));
}

// Lets every caller pass a null pointer when it does not need the text.
void setError(QString* error, const QString& text)
{
    if (error != nullptr)
        *error = text;
}

QString besideFolderOf(const QString& libraryPath)
{
    return QDir(QFileInfo(libraryPath).absolutePath()).filePath(QStringLiteral("backups"));
}

// The root under which fallbackFolderOf makes one subfolder for each library folder, and the
// folder that backupsOfLostLibraries scans.
QString dataBackupsRoot()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("backups"));
}

// One data folder serves libraries of many folders: each folder gets its own.
QString fallbackFolderOf(const QString& libraryPath)
{
    // The SHA-1 of the cleaned absolute folder path is cut to its first 12 hex digits. Libraries
    // in one folder therefore share one fallback folder, and their backups are told apart by base
    // name.
    const QByteArray key = QCryptographicHash::hash(
        QDir::cleanPath(QFileInfo(libraryPath).absolutePath()).toUtf8(), QCryptographicHash::Sha1);
    return QDir(dataBackupsRoot()).filePath(QString::fromLatin1(key.toHex().left(12)));
}

QString canonicalFolder(const QString& folder)
{
    // canonicalFilePath resolves links but is empty for a path that does not exist; in that case
    // the cleaned absolute path is used, so two spellings of a missing folder still compare equal.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}

// The backups in `folder` by the base name of their library, each newest first.
QMap<QString, QList<BackupFile>> backupsIn(const QString& folder)
{
    // Group 1 is the library's base name and group 2 is the stamp. The greedy group takes
    // everything up to the last stamp-shaped suffix, so a base name may itself contain hyphens.
    // ".part" files fail the anchored extension.
    static const QRegularExpression pattern(QStringLiteral("^(.+)-(\\d{8}-\\d{6}-\\d{3})%1$")
                                                .arg(QRegularExpression::escape(Extension)));
    QMap<QString, QList<BackupFile>> found;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const QRegularExpressionMatch match = pattern.match(file.fileName());
        if (!match.hasMatch())
            continue;
        // Digits that fit the pattern but form an impossible time, such as month 13, fail to
        // parse, and the file is skipped.
        const QDateTime taken = QDateTime::fromString(match.captured(2), StampFormat);
        if (taken.isValid())
            found[match.captured(1)] << BackupFile{file.absoluteFilePath(), taken, file.size()};
    }
    // Newest first is the order that pruning in backUp, hasBackupOfDay and the dialog's list all
    // rely on.
    for (QList<BackupFile>& backups : found)
        std::sort(backups.begin(), backups.end(),
                  [](const BackupFile& a, const BackupFile& b) { return a.taken > b.taken; });
    return found;
}

} // namespace

// Decided afresh on every call from whether the beside folder can be written now, so listOf,
// backUp and followRename each look in whichever folder wins at that moment.
QString folderOf(const QString& libraryPath)
{
    const QString beside = besideFolderOf(libraryPath);
    if (canWriteIn(beside))
        return beside;
    const QString fallback = fallbackFolderOf(libraryPath);
    QDir().mkpath(fallback);
    return fallback;
}

QList<LostLibraryBackups> backupsOfLostLibraries(const QStringList& libraries,
                                                 const QStringList& libraryFolders)
{
    // The backups a kept library owns, wherever its backups went.
    QSet<QString> owned;
    QStringList folders;
    for (const QString& library : libraries) {
        if (library.isEmpty())
            continue;
        // Both candidate folders are marked as owned, because folderOf may have chosen either of
        // them on an earlier call.
        for (const QString& folder : {besideFolderOf(library), fallbackFolderOf(library)})
            owned.insert(canonicalFolder(folder) + QLatin1Char('/') + baseNameOf(library));
        // Only the beside folder is queued here; fallback folders are reached through the scan of
        // the data root below.
        folders << besideFolderOf(library);
    }
    for (const QString& folder : libraryFolders)
        folders << QDir(folder).filePath(QStringLiteral("backups"));
    const QString root = dataBackupsRoot();
    for (const QString& code : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        folders << QDir(root).filePath(code);

    QList<LostLibraryBackups> lost;
    QSet<QString> seen;
    for (const QString& folder : folders) {
        const QString canonical = canonicalFolder(folder);
        // Missing folders are skipped, since nothing is created here, and a folder reached by
        // several routes is scanned only once.
        if (!QFileInfo(canonical).isDir() || seen.contains(canonical))
            continue;
        seen.insert(canonical);
        // The trailing slash keeps a sibling such as "backupsX" from counting as a folder inside
        // the root.
        const bool inDataFolder = canonical.startsWith(canonicalFolder(root) + QLatin1Char('/'));
        const auto sets = backupsIn(canonical);
        for (auto it = sets.begin(); it != sets.end(); ++it) {
            if (owned.contains(canonical + QLatin1Char('/') + it.key()))
                continue;
            const QString name = it.key() + Extension;
            // For a beside folder, the library is taken to lie in its parent: ".../lib/backups"
            // with base "old" gives ".../lib/old.iwl". Data folders are named by a hash, so no
            // path can be recovered from them.
            const QString libraryPath =
                inDataFolder
                    ? QString()
                    : QDir::cleanPath(QDir(canonical).filePath(QStringLiteral("../") + name));
            lost << LostLibraryBackups{name, libraryPath, canonical, it.value()};
        }
    }
    // Sorted by library name, then by folder, so the sets one name has in several folders sit
    // together.
    std::sort(lost.begin(), lost.end(),
              [](const LostLibraryBackups& a, const LostLibraryBackups& b) {
                  return a.libraryName != b.libraryName ? a.libraryName < b.libraryName
                                                        : a.folder < b.folder;
              });
    return lost;
}

bool copyDatabase(const QString& from, const QString& to, QString* error,
                  const std::atomic<bool>* stop)
{
    if (!QFileInfo(from).isFile()) {
        setError(error, QStringLiteral("The file %1 is not there.").arg(from));
        return false;
    }
    // The copy is built under a name that backupsIn never matches. Any leftover from an earlier
    // failed copy is removed first.
    const QString part = to + PartSuffix;
    QFile::remove(part);
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    // Read-write where it can, so that a journal left by a crash is played
    // back before the copy, as the program's own opening does; a library in
    // a folder that cannot be written to is copied as it lies.
    int rc = sqlite3_open_v2(from.toUtf8().constData(), &source, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, and that handle must be
        // closed before it is reused.
        sqlite3_close(source);
        source = nullptr;
        rc = sqlite3_open_v2(from.toUtf8().constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_open_v2(part.toUtf8().constData(), &target,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString failure;
    if (rc != SQLITE_OK) {
        // The handle opened last holds the message: the target if it exists, otherwise the source.
        failure = sqliteText(target != nullptr ? target : source, rc);
    } else if (sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main")) {
        // A writer committing on another connection holds the file for a
        // moment; the copy waits for it. A change made meanwhile through
        // another connection restarts the copy, so it is always consistent.
        // A copy that may be stopped goes a part at a time, so that it stops soon.
        constexpr int PagesAtOnce = 1024;
        // -1 copies every page in one step; steps of 1024 pages let the stop flag be read between
        // them.
        const int pages = stop != nullptr ? PagesAtOnce : -1;
        int waits = 0;
        bool stopped = false;
        do {
            rc = sqlite3_backup_step(backup, pages);
            // The post-increment allows exactly BusyRetries pauses. After the 200th pause, waits
            // is 200; the next busy result makes it 201 with no pause, and the loop condition ends
            // the copy.
            if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waits++ < BusyRetries)
                sqlite3_sleep(BusyPauseMs);
            // The flag is read only after a step returns, so a stop requested during a step takes
            // effect at its end.
            stopped = stop != nullptr && stop->load();
        } while (!stopped && (rc == SQLITE_OK || ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) &&
                                                  waits <= BusyRetries)));
        // Finish runs whatever happened; the outcome is judged by the last step's code, not by
        // what finish returns.
        sqlite3_backup_finish(backup);
        // A stop that arrives after the last step already returned DONE still counts as a complete
        // copy.
        if (stopped && rc != SQLITE_DONE)
            failure = QStringLiteral("the copy was stopped");
        else if (rc != SQLITE_DONE)
            failure = QString::fromUtf8(sqlite3_errstr(rc));
    } else {
        // sqlite3_backup_init records its error on the destination connection.
        failure = sqliteText(target, SQLITE_ERROR);
    }
    // Both handles are closed before the rename or removal; closing a null handle does nothing.
    sqlite3_close(target);
    sqlite3_close(source);
    if (failure.isEmpty()) {
        // rename() replaces nothing here: a backup's name is always new.
        if (!QFile::rename(part, to))
            failure = QStringLiteral("the copy could not be given its name");
    }
    if (!failure.isEmpty()) {
        QFile::remove(part);
        // The journal is removed as well, in case the target connection left one beside the part
        // file.
        QFile::remove(part + QStringLiteral("-journal"));
        setError(error, failure);
        return false;
    }
    return true;
}

QList<BackupFile> listOf(const QString& libraryPath)
{
    // Only the folder that folderOf chooses now is read.
    return backupsIn(folderOf(libraryPath)).value(baseNameOf(libraryPath));
}

QString backUp(const QString& libraryPath, QString* error, const QDateTime& now,
               const std::atomic<bool>* stop)
{
    const QString folder = folderOf(libraryPath);
    const QString base = baseNameOf(libraryPath);
    QDateTime stamp = now;
    QString target;
    // Two backups in one millisecond get distinct names.
    do {
        // If a name with stamp milliseconds 123 already exists, the next try uses 124, and so on
        // until a free name is found.
        target = QDir(folder).filePath(base + QLatin1Char('-') + stamp.toString(StampFormat) +
                                       Extension);
        stamp = stamp.addMSecs(1);
    } while (QFileInfo::exists(target));
    if (!copyDatabase(libraryPath, target, error, stop))
        return {};
    const QList<BackupFile> all = listOf(libraryPath);
    // The list is newest first, so indexes from KeptPerLibrary on are the oldest ones; with 11
    // backups, only index 10 is removed.
    for (qsizetype n = KeptPerLibrary; n < all.size(); ++n)
        QFile::remove(all.at(n).path);
    return target;
}

bool hasBackupOfDay(const QString& libraryPath, const QDateTime& now)
{
    const QList<BackupFile> all = listOf(libraryPath);
    // Only the newest backup's date is compared with the date of now; both are local times.
    return !all.isEmpty() && all.first().taken.date() == now.date();
}

bool backUpOncePerDay(const QString& libraryPath, QString* error, const QDateTime& now,
                      const std::atomic<bool>* stop)
{
    // When the day already has a backup, nothing is copied and the error is left untouched.
    if (hasBackupOfDay(libraryPath, now))
        return true;
    return !backUp(libraryPath, error, now, stop).isEmpty();
}

bool backUpBefore(const QString& libraryPath, Prompter& prompter, const QString& refusal)
{
    QString error;
    if (!backUp(libraryPath, &error).isEmpty())
        return true;
    // The folder is appended so the user can see where the backup should have gone.
    prompter.inform(QStringLiteral("No backup of the library ''%1'' could be made (%2), so %3")
                            .arg(QFileInfo(libraryPath).fileName(), error, refusal) +
                        QStringLiteral("\n\n") + QDir::toNativeSeparators(folderOf(libraryPath)),
                    BoxTitle::App, MessageIcon::Warning);
    return false;
}

void followRename(const QString& oldPath, const QString& newPath)
{
    const QString folder = folderOf(newPath);
    const QString base = baseNameOf(newPath);
    // The old backups are read from the folder chosen for the old path, while the targets go to
    // the folder chosen for the new path.
    for (const BackupFile& backup : listOf(oldPath)) {
        // Each backup keeps its stamp, so its order and the day checks are unchanged after the
        // move.
        const QString name =
            base + QLatin1Char('-') + backup.taken.toString(StampFormat) + Extension;
        const QString target = QDir(folder).filePath(name);
        // A backup whose target name already exists stays under its old name.
        if (QFileInfo::exists(target))
            continue;
        // Across file systems a rename fails; the backup stays under the old name.
        QFile::rename(backup.path, target);
    }
}

QString stageRestore(const QString& backupPath, const QString& libraryPath, QString* error)
{
    // Checked before copying, so a file that is not a library is refused without anything being
    // written.
    const QString problem = LibraryDatabase::checkLibraryFile(backupPath);
    if (!problem.isEmpty()) {
        setError(error, problem);
        return {};
    }
    // The staged file lies beside the library, so the later rename stays within one directory.
    const QString staged = libraryPath + QStringLiteral(".restoring");
    QFile::remove(staged);
    if (!copyDatabase(backupPath, staged, error))
        return {};
    // Checked again on the copy, because the copy is what will actually replace the library.
    const QString stagedProblem = LibraryDatabase::checkLibraryFile(staged);
    if (!stagedProblem.isEmpty()) {
        QFile::remove(staged);
        setError(error, stagedProblem);
        return {};
    }
    return staged;
}

bool putStagedInPlace(const QString& stagedPath, const QString& libraryPath, QString* error)
{
    // A journal of the old file would be played into the new one.
    if (LibraryDatabase::hasUnfinishedChanges(libraryPath)) {
        // The staged file is removed on this failure too, so a retry must stage the backup again.
        QFile::remove(stagedPath);
        setError(error, QStringLiteral("the library has unfinished changes beside it"));
        return false;
    }
    // POSIX rename replaces the old file in one step.
    if (std::rename(QFile::encodeName(stagedPath).constData(),
                    QFile::encodeName(libraryPath).constData()) != 0) {
        QFile::remove(stagedPath);
        setError(error, QStringLiteral("the backup could not take the library's place"));
        return false;
    }
    // Owner read and write are added to whatever mode the staged copy was made with, so the
    // restored library can be opened for writing.
    QFile::setPermissions(libraryPath,
                          QFile::permissions(libraryPath) | QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

} // namespace iw::backups

#include "salvage/unfinished_changes.h"

#include "backup/library_backup.h"
#include "data/db_error.h"
#include "data/file_copy.h"
#include "data/library_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>

#include <cstdio>

namespace iw
{

namespace
{

const QString StampFormat = QStringLiteral("yyyyMMdd-HHmmss-zzz");
const QString KeptMark = QStringLiteral("-unfinished");
// SQLite's names for what it keeps beside a library, and the copies' endings.
const QList<std::pair<QString, QString>> Companions = {
    {QStringLiteral("-journal"), QStringLiteral(".journal")},
    {QStringLiteral("-wal"), QStringLiteral(".wal")},
};

QString quoted(const QString& path)
{
    return QStringLiteral("''") + QFileInfo(path).fileName() + QStringLiteral("''");
}

// Replaces `to` with a copy of `from` in one rename, keeping `to`'s permissions.
bool copyInPlace(const QString& from, const QString& to, QString* error)
{
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    if (!copyWholeFile(from, part, error))
        return false;
    if (QFileInfo::exists(to))
        QFile::setPermissions(part, QFile::permissions(to));
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(to).constData()) != 0) {
        *error = QStringLiteral("the copy could not take its place");
        QFile::remove(part);
        return false;
    }
    return true;
}

// The sets kept before earlier playbacks of the same library beyond the
// newest few go, as its oldest backups do.
void dropOldSets(const QString& folder, const QString& base)
{
    const QRegularExpression pattern(
        QStringLiteral("^%1-(\\d{8}-\\d{6}-\\d{3})%2\\.")
            .arg(QRegularExpression::escape(base), QRegularExpression::escape(KeptMark)));
    QMap<QString, QStringList> sets; // by stamp, oldest first
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch())
            sets[match.captured(1)] << QDir(folder).filePath(name);
    }
    while (sets.size() > backups::KeptPerLibrary) {
        for (const QString& file : sets.first())
            QFile::remove(file);
        sets.remove(sets.firstKey());
    }
}

} // namespace

UnfinishedChanges playBackUnfinishedChanges(const QString& libraryPath, const QDateTime& now)
{
    UnfinishedChanges result;
    if (!LibraryDatabase::hasUnfinishedChanges(libraryPath))
        return result;
    const QFileInfo info(libraryPath);
    if (!info.isWritable() || !QFileInfo(info.absolutePath()).isWritable())
        return result;

    const QString folder = backups::folderOf(libraryPath);
    const QString base = info.completeBaseName();
    QString stem;
    QDateTime stamp = now;
    do {
        stem =
            QDir(folder).filePath(base + QLatin1Char('-') + stamp.toString(StampFormat) + KeptMark);
        stamp = stamp.addMSecs(1);
    } while (QFileInfo::exists(stem + QStringLiteral(".iwl")));

    QList<std::pair<QString, QString>> kept; // beside the library, and its copy
    kept << std::pair{libraryPath, stem + QStringLiteral(".iwl")};
    for (const auto& [suffix, ending] : Companions) {
        if (QFileInfo::exists(libraryPath + suffix))
            kept << std::pair{libraryPath + suffix, stem + ending};
    }
    const auto dropCopies = [&] {
        for (const auto& pair : kept)
            QFile::remove(pair.second);
    };
    for (const auto& [original, copy] : kept) {
        QString error;
        if (!copyWholeFile(original, copy, &error)) {
            dropCopies();
            result.outcome = UnfinishedChanges::Outcome::Refused;
            result.problem =
                QStringLiteral("The library %1 was left with unfinished changes in %2. They are "
                               "not played back, and the library is not opened, because no copy "
                               "of the two could be kept first in the folder %3: %4")
                    .arg(quoted(libraryPath), quoted(kept.value(1).first),
                         QDir::toNativeSeparators(folder), error);
            return result;
        }
    }
    result.keptLibrary = kept.first().second;
    result.keptChanges = kept.value(1).second;
    dropOldSets(folder, base);

    QString error;
    bool sound = false;
    {
        LibraryDatabase library;
        sound = library.open(libraryPath, &error, LibraryDatabase::SoundnessCheck::Now);
        // The quick check of every opening does not compare the indexes with
        // their tables, and pages played into the wrong file often leave
        // only those at odds.
        if (sound) {
            try {
                QSqlQuery check =
                    runSql(library.database(), QStringLiteral("PRAGMA integrity_check"));
                sound = check.next() && check.value(0).toString() == QLatin1String("ok");
            } catch (const DbError&) {
                sound = false;
            }
        }
    }
    if (sound) {
        result.outcome = UnfinishedChanges::Outcome::PlayedBack;
        return result;
    }
    if (LibraryDatabase::hasUnfinishedChanges(libraryPath)) {
        // Not even read (in use, another copy of the program has it): the
        // two files are as they were, and their copies are not needed.
        dropCopies();
        result = UnfinishedChanges();
        result.outcome = UnfinishedChanges::Outcome::Refused;
        result.problem = error;
        return result;
    }
    // The library first: should the program end in between, the file left is
    // the one that was there before, not the damaged one with a journal to
    // play into it again.
    result.outcome = UnfinishedChanges::Outcome::PutBack;
    QStringList failures;
    for (const auto& [original, copy] : kept) {
        QString failure;
        if (!copyInPlace(copy, original, &failure))
            failures << QStringLiteral("%1 could not be put back (%2); its copy is %3.")
                            .arg(quoted(original), failure, QDir::toNativeSeparators(copy));
    }
    result.problem = failures.join(QLatin1Char(' '));
    return result;
}

} // namespace iw

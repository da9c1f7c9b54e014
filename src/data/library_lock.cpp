#include "data/library_lock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <unistd.h>

namespace iw
{

namespace
{

QString quotedName(const QString& path)
{
    return QStringLiteral("''") + QFileInfo(path).fileName() + QStringLiteral("''");
}

// A lock file that names no process: its maker died between making it and
// writing into it (a copy killed as it started). One made that moment by a
// copy starting now is young; an old one is left over and would keep the
// library out for good.
bool leftEmptyLongAgo(const QString& lockPath)
{
    constexpr qint64 WritingTimeMs = 10000;
    const QFileInfo file(lockPath);
    return file.exists() &&
           qAbs(file.lastModified().msecsTo(QDateTime::currentDateTime())) > WritingTimeMs;
}

// The copy of the program that made the lock is still running: here, under
// the process number it wrote, or on another machine, which cannot be
// looked into.
bool heldByARunningCopy(const QLockFile& lock, const QString& lockPath)
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application))
        return !leftEmptyLongAgo(lockPath);
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true;
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH))
        return false;
    // A number the system has since given to another program is no copy of
    // this one. A program replaced while it runs is still this one.
    QString running = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    const QString replaced = QStringLiteral(" (deleted)");
    if (running.endsWith(replaced))
        running.chop(replaced.size());
    return running.isEmpty() || application.isEmpty() ||
           QFileInfo(running).fileName() == application;
}

// Why a small file cannot be written in `folder`: the system's error number,
// 0 when it can.
int writeFailureIn(const QString& folder)
{
    QByteArray name =
        QFile::encodeName(QDir(folder).filePath(QStringLiteral(".inkwarden-room-XXXXXX")));
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return errno;
    // About what a lock file holds.
    const char bytes[128] = {};
    errno = 0;
    int failure = 0;
    if (::write(fd, bytes, sizeof bytes) != ssize_t(sizeof bytes) || ::fsync(fd) != 0)
        failure = errno != 0 ? errno : ENOSPC;
    ::close(fd);
    ::unlink(name.constData());
    return failure;
}

} // namespace

std::unique_ptr<QLockFile> lockLibrary(const QString& libraryPath, const QString& lockPath,
                                       QString* refusal)
{
    refusal->clear();
    auto lock = std::make_unique<QLockFile>(lockPath);
    // A lock is left over when the copy that made it has ended, however young.
    lock->setStaleLockTime(0);
    bool locked = lock->tryLock(0);
    // QLockFile takes over the lock of a copy that ended, but not when it
    // cannot write beside the library to do so, nor an empty one.
    if (!locked && lock->error() == QLockFile::LockFailedError &&
        !heldByARunningCopy(*lock, lockPath)) {
        lock->removeStaleLockFile();
        locked = lock->tryLock(0);
    }
    if (locked)
        return lock;

    if (lock->error() == QLockFile::LockFailedError && heldByARunningCopy(*lock, lockPath)) {
        *refusal = QStringLiteral("The library %1 is open in another copy of the program. Close "
                                  "it there first, or open another library here.")
                       .arg(quotedName(libraryPath));
        return nullptr;
    }
    const int failure = writeFailureIn(QFileInfo(libraryPath).absolutePath());
    if (failure == ENOSPC || failure == EDQUOT) {
        *refusal = QStringLiteral("The disk that holds the library %1 is full, and opening it "
                                  "needs a little room beside it. Make room on the disk, then "
                                  "open the library again.")
                       .arg(quotedName(libraryPath));
    } else if (lock->error() == QLockFile::LockFailedError) {
        *refusal = QStringLiteral("The library %1 is still locked by a copy of the program that "
                                  "has ended, and its lock file %2 cannot be removed. Remove "
                                  "that file, then open the library again.")
                       .arg(quotedName(libraryPath), quotedName(lockPath));
    }
    // Otherwise no lock can be made there at all (a file system without
    // them): the library itself tells whether it can be used.
    return nullptr;
}

} // namespace iw

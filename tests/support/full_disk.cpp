/*
 * Stands in for the C library's write() and fails it with ENOSPC for any descriptor whose path
 * lies under one folder, while a FullDisk is alive. All other writes go straight to the system
 * call. The FullDisk constructor stores the folder's path in plain buffers before raising the
 * flag, so write() never needs Qt.
 */
#include "full_disk.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/syscall.h>
#include <unistd.h>

namespace
{

// Set before `full` is, read by write() from any thread without Qt.
char s_folder[4096];
std::size_t s_folderSize = 0;
std::atomic<bool> s_full{false};

// readlink adds no terminator, so the comparison goes by length. The '/' check means "/tmp/a" does
// not match "/tmp/ab", and the folder's own path, being no longer than the prefix, is not counted.
bool isBelowFullFolder(int fd)
{
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t size = ::readlink(link, target, sizeof target);
    return size > ssize_t(s_folderSize) && std::memcmp(target, s_folder, s_folderSize) == 0 &&
           target[s_folderSize] == '/';
}

} // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t count)
{
    if (s_full.load() && isBelowFullFolder(fd)) {
        errno = ENOSPC;
        return -1;
    }
    // The system call is used directly, since calling ::write here would come back into this
    // function.
    return ::syscall(SYS_write, fd, buffer, count);
}

namespace iw::test
{

FullDisk::FullDisk(const QString& folder)
{
    // Canonical, to match the resolved path that readlink returns.
    const QByteArray path = QFile::encodeName(QDir(folder).canonicalPath());
    std::memcpy(s_folder, path.constData(), std::size_t(path.size()));
    s_folderSize = std::size_t(path.size());
    s_full = true;
}

FullDisk::~FullDisk()
{
    s_full = false;
}

} // namespace iw::test

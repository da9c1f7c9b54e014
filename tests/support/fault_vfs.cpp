/*
 * Wraps SQLite's default file layer in one that forwards every call to the real one. Each write,
 * truncate, sync and delete counts as one point in a shared counter, across all files and threads,
 * and one chosen point can be made to fail. vfsOpen places the real file handle directly after the
 * wrapper in the space SQLite allots. It then hands SQLite one of three method tables, chosen by
 * the real file's version. install() registers the layer once as the default; arm() picks the
 * failing point and the kind of failure, disarm() turns failing off, and points() and struck()
 * report what happened since.
 */
#include "fault_vfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace iw::test::faults
{

namespace
{

// Points passed since the last arm() or disarm(); s_failAt at 0 or below means nothing fails.
std::atomic<int> s_points{0};
std::atomic<int> s_failAt{0};
std::atomic<bool> s_sticky{false};
std::atomic<bool> s_struck{false};
std::atomic<Fault> s_fault{Fault::IoError};

sqlite3_vfs* s_real = nullptr;

// Counts one point; true when it is to fail (or the process ends here).
bool failsHere()
{
    const int point = ++s_points;
    const int at = s_failAt.load();
    // With arm(3): points 1 and 2 pass, point 3 fails, and points 4 onward pass unless sticky is
    // set, in which case every one of them fails too.
    if (at <= 0 || point < at || (point > at && !s_sticky.load()))
        return false;
    // The process ends before the real operation runs, so nothing of this write, sync, truncate or
    // delete reaches the disk; _exit also skips destructors and exit handlers.
    if (s_fault.load() == Fault::Crash)
        _exit(CrashStatus);
    s_struck = true;
    return true;
}

// "Disk full" replaces the operation's own I/O error code for every kind of operation.
int failure(int ioError)
{
    return s_fault.load() == Fault::DiskFull ? SQLITE_FULL : ioError;
}

// `base` must stay the first member, because SQLite hands back a sqlite3_file* that is cast to
// FaultFile*.
struct FaultFile {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* realOf(sqlite3_file* file)
{
    return reinterpret_cast<FaultFile*>(file)->real;
}

// Only write, truncate, sync and delete call failsHere(); the forwarders that do not call it count
// no points.
int fileClose(sqlite3_file* f)
{
    return realOf(f)->pMethods->xClose(realOf(f));
}
int fileRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
}
int fileWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    if (failsHere())
        return failure(SQLITE_IOERR_WRITE);
    return realOf(f)->pMethods->xWrite(realOf(f), buffer, amount, offset);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    if (failsHere())
        return failure(SQLITE_IOERR_TRUNCATE);
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int fileSync(sqlite3_file* f, int flags)
{
    if (failsHere())
        return failure(SQLITE_IOERR_FSYNC);
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int fileLock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
int fileUnlock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int fileCheckReservedLock(sqlite3_file* f, int* result)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), result);
}
int fileControl(sqlite3_file* f, int op, void* arg)
{
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int fileSectorSize(sqlite3_file* f)
{
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int fileDeviceCharacteristics(sqlite3_file* f)
{
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int fileShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, out);
}
int fileShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void fileShmBarrier(sqlite3_file* f)
{
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int fileShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}
int fileFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
}
int fileUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
{
    return realOf(f)->pMethods->xUnfetch(realOf(f), offset, page);
}

// Two method tables: memory mapping (version 3) only where the real file
// offers it, so SQLite never calls a method the real file lacks.
sqlite3_io_methods methodsOf(int version)
{
    // Zero-filled, so methods above the requested version stay null.
    sqlite3_io_methods m{};
    m.iVersion = version;
    m.xClose = fileClose;
    m.xRead = fileRead;
    m.xWrite = fileWrite;
    m.xTruncate = fileTruncate;
    m.xSync = fileSync;
    m.xFileSize = fileSize;
    m.xLock = fileLock;
    m.xUnlock = fileUnlock;
    m.xCheckReservedLock = fileCheckReservedLock;
    m.xFileControl = fileControl;
    m.xSectorSize = fileSectorSize;
    m.xDeviceCharacteristics = fileDeviceCharacteristics;
    if (version >= 2) {
        m.xShmMap = fileShmMap;
        m.xShmLock = fileShmLock;
        m.xShmBarrier = fileShmBarrier;
        m.xShmUnmap = fileShmUnmap;
    }
    if (version >= 3) {
        m.xFetch = fileFetch;
        m.xUnfetch = fileUnfetch;
    }
    return m;
}

// Indexed by the real file's version minus one.
sqlite3_io_methods s_methods[3] = {methodsOf(1), methodsOf(2), methodsOf(3)};

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* wrapper = reinterpret_cast<FaultFile*>(file);
    // Stays null unless the real open sets its methods, so a failed open leaves SQLite nothing of
    // ours to close.
    wrapper->base.pMethods = nullptr;
    // The real handle lives in the bytes after the wrapper; install() sizes szOsFile as
    // sizeof(FaultFile) plus the real size so it fits.
    wrapper->real = reinterpret_cast<sqlite3_file*>(wrapper + 1);
    const int rc = s_real->xOpen(s_real, name, wrapper->real, flags, outFlags);
    if (wrapper->real->pMethods) {
        // A real file reporting version 4 still gets the version-3 table, and version 0 gets the
        // version-1 table.
        const int version = std::clamp(wrapper->real->pMethods->iVersion, 1, 3);
        wrapper->base.pMethods = &s_methods[version - 1];
    }
    return rc;
}
int vfsDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    if (failsHere())
        return failure(SQLITE_IOERR_DELETE);
    return s_real->xDelete(s_real, name, syncDir);
}
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* result)
{
    return s_real->xAccess(s_real, name, flags, result);
}
int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return s_real->xFullPathname(s_real, name, size, out);
}
void* vfsDlOpen(sqlite3_vfs*, const char* name)
{
    return s_real->xDlOpen(s_real, name);
}
void vfsDlError(sqlite3_vfs*, int size, char* out)
{
    s_real->xDlError(s_real, size, out);
}
void (*vfsDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return s_real->xDlSym(s_real, handle, symbol);
}
void vfsDlClose(sqlite3_vfs*, void* handle)
{
    s_real->xDlClose(s_real, handle);
}
int vfsRandomness(sqlite3_vfs*, int size, char* out)
{
    return s_real->xRandomness(s_real, size, out);
}
int vfsSleep(sqlite3_vfs*, int microseconds)
{
    return s_real->xSleep(s_real, microseconds);
}
int vfsCurrentTime(sqlite3_vfs*, double* now)
{
    return s_real->xCurrentTime(s_real, now);
}
int vfsGetLastError(sqlite3_vfs*, int size, char* out)
{
    // The real layer may leave this method null, so 0 is returned instead of calling it.
    return s_real->xGetLastError ? s_real->xGetLastError(s_real, size, out) : 0;
}
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now)
{
    return s_real->xCurrentTimeInt64(s_real, now);
}

sqlite3_vfs s_vfs{};

} // namespace

void install()
{
    // A second call returns here, so the layer is never registered or wrapped twice.
    if (s_real)
        return;
    sqlite3_initialize();
    s_real = sqlite3_vfs_find(nullptr);
    if (!s_real)
        std::abort();
    // Version 2 covers xCurrentTimeInt64, the newest method set here.
    s_vfs.iVersion = 2;
    s_vfs.szOsFile = int(sizeof(FaultFile)) + s_real->szOsFile;
    s_vfs.mxPathname = s_real->mxPathname;
    s_vfs.zName = "iw-faults";
    s_vfs.xOpen = vfsOpen;
    s_vfs.xDelete = vfsDelete;
    s_vfs.xAccess = vfsAccess;
    s_vfs.xFullPathname = vfsFullPathname;
    s_vfs.xDlOpen = vfsDlOpen;
    s_vfs.xDlError = vfsDlError;
    s_vfs.xDlSym = vfsDlSym;
    s_vfs.xDlClose = vfsDlClose;
    s_vfs.xRandomness = vfsRandomness;
    s_vfs.xSleep = vfsSleep;
    s_vfs.xCurrentTime = vfsCurrentTime;
    s_vfs.xGetLastError = vfsGetLastError;
    s_vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    // Made the default, so connections that name no file layer (Qt's among them) go through it.
    if (sqlite3_vfs_register(&s_vfs, 1) != SQLITE_OK)
        std::abort();
}

void arm(int n, Fault fault, bool sticky)
{
    s_fault = fault;
    s_sticky = sticky;
    s_struck = false;
    s_points = 0;
    // The fail point is set last, after the counter has been reset to 0.
    s_failAt = n;
}

void disarm()
{
    // s_struck is left as it is, so struck() still reports a fault that hit before disarming.
    s_failAt = 0;
    s_points = 0;
}

int points()
{
    return s_points.load();
}

bool struck()
{
    return s_struck.load();
}

} // namespace iw::test::faults

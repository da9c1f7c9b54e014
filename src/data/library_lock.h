#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace iw
{

// The lock file beside an open library (`lockPath`) that keeps a second copy
// of the program away from it. A lock left by a copy that ended (killed, or
// the machine switched off) is taken over.
//
// The lock, or nothing: then `refusal` says, for the user, why the library at
// `libraryPath` must not be opened (another copy has it, the disk is full),
// or stays empty when the library may be opened without a lock (a file system
// that cannot hold one).
std::unique_ptr<QLockFile> lockLibrary(const QString& libraryPath, const QString& lockPath,
                                       QString* refusal);

} // namespace iw

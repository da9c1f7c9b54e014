/*
 * Copies a file block by block into a newly created file and syncs it to the disk; on any failure
 * the partial copy is removed.
 */
#include "data/file_copy.h"

#include <QByteArray>
#include <QFile>

#include <unistd.h>

namespace iw
{

bool copyWholeFile(const QString& from, const QString& to, QString* error)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    // NewOnly makes the open fail when `to` already exists, so an existing file is never written
    // over or removed.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = out.errorString();
        return false;
    }
    QByteArray block;
    while (!(block = in.read(1 << 16)).isEmpty()) {
        if (out.write(block) != block.size())
            break;
    }
    const bool whole = in.error() == QFileDevice::NoError && out.error() == QFileDevice::NoError &&
                       out.flush() && ::fsync(out.handle()) == 0;
    if (!whole) {
        *error = out.error() != QFileDevice::NoError ? out.errorString() : in.errorString();
        out.close();
        out.remove();
        return false;
    }
    return true;
}

} // namespace iw

#pragma once

#include <QString>

namespace iw::test
{

// A full disk under one folder, for as long as the object lives: every
// write(2) into a file below `folder` fails as it does on a full disk
// (ENOSPC), while files can still be made, read, renamed and removed there.
// It stands in for the C library's write(), so only the test programs that
// link full_disk.cpp have it. SQLite's own writes go through pwrite and are
// left alone (fault_vfs.h fails those).
class FullDisk
{
public:
    explicit FullDisk(const QString& folder);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
};

} // namespace iw::test

#pragma once

#include "data/library_database.h"
#include "data/shared_state.h"

#include <QFileInfo>
#include <QString>

namespace iw
{

class Prompter;

// What every page and form works with: the open library (CurrentLibrary),
// the program-wide values, the way to ask the user, and the program's folder
// (where the template, the help file, the report layouts and the first
// library live). Owned by the main window; tests make their own.
struct Session {
    explicit Session(Prompter& p, QString folder = {})
        : prompter(p), programFolder(std::move(folder))
    {
    }

    // The folder of the open library, where a save dialog starts when the
    // user has saved nowhere yet; empty with no library open.
    QString openLibraryFolder() const
    {
        return library.isOpen() ? QFileInfo(library.path()).absolutePath() : QString();
    }

    LibraryDatabase library;
    SharedState state;
    Prompter& prompter;
    QString programFolder;
};

// A change to a library that cannot be written is refused before it is
// tried: the user is told so, and true comes back.
bool refusedReadOnly(Session& session);

} // namespace iw

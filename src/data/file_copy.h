#pragma once

#include <QString>

namespace iw
{

// Copies the file at `from` to `to`, a name not yet taken, and makes sure
// the copy is on the disk. On failure nothing is left under `to` and `error`
// says why.
bool copyWholeFile(const QString& from, const QString& to, QString* error);

} // namespace iw

#pragma once

#include <QString>

namespace iw
{

class LibraryDatabase;

// The month of the library's last price update as its information row holds
// it; the empty text when there is none or it cannot be read.
QString LastUpdatedOf(const LibraryDatabase& library);

} // namespace iw

#pragma once

#include <QString>

namespace iw
{

// Turns a filter list written as "Description|pattern;pattern|Description|pattern"
// into Qt's "Description (pattern pattern);;..." form. A description that
// already ends in its own pattern list in brackets is not given a second one;
// "*.*" becomes "*", since on this platform a file need not have an extension.
QString qtFileFilter(const QString& listFilter);

} // namespace iw

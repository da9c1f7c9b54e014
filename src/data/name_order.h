#pragma once

#include <QString>
#include <QStringList>

namespace iw
{

// Names compare without regard to letter case, as the library's name indexes
// and table names do. Names equal but for case keep a fixed order between
// them, so that every list sorts the same way each time.
bool lessCaseBlind(const QString& a, const QString& b);
bool sameName(const QString& a, const QString& b);
// `names` in case-blind order, each name once.
QStringList sortedNames(QStringList names);

} // namespace iw

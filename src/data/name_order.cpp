/*
 * Case-blind name comparison and sorting, with a fixed tie order between names equal but for case.
 */
#include "data/name_order.h"

#include <algorithm>

namespace iw
{

bool lessCaseBlind(const QString& a, const QString& b)
{
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    // "ABC" and "abc" tie case-blind, so plain comparison puts "ABC" first.
    return c != 0 ? c < 0 : a < b;
}

bool sameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

QStringList sortedNames(QStringList names)
{
    // removeDuplicates is case-sensitive: "Pub" and "pub" both stay.
    names.removeDuplicates();
    std::sort(names.begin(), names.end(), lessCaseBlind);
    return names;
}

} // namespace iw

#pragma once

#include "data/series_type.h"

#include <QString>

#include <optional>

namespace iw
{

// The entries an issue cannot be stored without: its series, its publisher,
// and by series type its issue number (regular issues and annuals), the
// title of the book (trade paperbacks) or its category (miscellaneous items).
enum class RequiredEntry { Series, Publisher, Issue, Title, Category };

// The entry a series type needs besides the series and the publisher.
constexpr RequiredEntry typeRequiredEntry(SeriesType type)
{
    return !hasIssueNumbers(type) ? RequiredEntry::Title
           : hasCategories(type)  ? RequiredEntry::Category
                                  : RequiredEntry::Issue;
}

// The entries as typed. An entry a screen does not let the user change (the
// series and issue number of an issue opened on the comic form) is nothing
// and is not checked.
struct RequiredEntries {
    std::optional<QString> series;
    QString publisher;
    std::optional<QString> issue;
    QString title;
    QString category;
};

struct MissingEntry {
    RequiredEntry entry;
    QString message; // for the user
};

// The first required entry that is empty after trimming, with its message;
// nothing when every one is there.
std::optional<MissingEntry> missingEntry(SeriesType type, const RequiredEntries& entries);

} // namespace iw

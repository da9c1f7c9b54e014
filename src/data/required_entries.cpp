/*
 * Finds the first required entry that is blank after trimming: the series, then the publisher,
 * then the entry the series type calls for, which typeRequiredEntry picks. It returns that entry
 * with a message for the user, and requiredPhrase words the message for the type.
 */
#include "data/required_entries.h"

namespace iw
{

namespace
{

// How the message asks for the entry a series type needs.
QString requiredPhrase(SeriesType type)
{
    switch (type) {
    case SeriesType::Annual:
        return QStringLiteral("an Annual Number.");
    case SeriesType::Trade:
        return QStringLiteral("the Title of the book.");
    case SeriesType::Misc:
        return QStringLiteral("what Catagory its in.");
    case SeriesType::Regular:
        break;
    }
    // Regular breaks out of the switch, so it and any value outside the enum get the issue-number
    // phrase.
    return QStringLiteral("an Issue Number.");
}

bool isEmpty(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace

std::optional<MissingEntry> missingEntry(SeriesType type, const RequiredEntries& entries)
{
    if (entries.series && isEmpty(*entries.series))
        return MissingEntry{RequiredEntry::Series, QStringLiteral("Need to fill Series Box")};
    if (isEmpty(entries.publisher))
        return MissingEntry{RequiredEntry::Publisher,
                            QStringLiteral("Need to fill in Publishers Name.")};
    // For example, Trade has no issue numbers and needs Title, Misc has categories and needs
    // Category, and Regular and Annual need Issue.
    const RequiredEntry third = typeRequiredEntry(type);
    bool missing = false;
    switch (third) {
    case RequiredEntry::Issue:
        // An unset issue is never checked; only one that is present but blank counts as missing.
        missing = entries.issue && isEmpty(*entries.issue);
        break;
    case RequiredEntry::Title:
        missing = isEmpty(entries.title);
        break;
    case RequiredEntry::Category:
        missing = isEmpty(entries.category);
        break;
    case RequiredEntry::Series:
    case RequiredEntry::Publisher:
        break;
    }
    if (missing)
        return MissingEntry{third, QStringLiteral("You need to specify ") + requiredPhrase(type)};
    return std::nullopt;
}

} // namespace iw

#pragma once

#include "data/series_type.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace iw
{

class LibraryDatabase;

// The fields an issue can be looked for by.
enum class SearchField { Comments, IssueDate, Title };

// The entries of the search form's field list, and the field of each.
QStringList searchFieldEntries();
std::optional<SearchField> searchFieldOfEntry(const QString& entry);
// The series-table column of a field ("Comments", "Date", "Title").
QString searchColumn(SearchField field);

// One issue found: where it is and what the form shows of it.
struct SearchHit {
    SeriesType type = SeriesType::Regular;
    QString table;      // its series table
    QString seriesName; // as the user sees it
    qint64 rowid = 0;
    QString seriesNo;
    QString issue;
    QString print;
};

// The first issue whose `field` holds `text`, letter case ignored, after
// `after` (from the beginning when there is none). Series are searched in the
// order the user sees them, regular series to miscellaneous and by name
// within a type, and the issues of a series by series number, issue number
// and print letter. The text is taken literally; an issue date typed as
// 09/97, 0997 or 997 matches the stored date 0997. Nothing when no issue
// (or no further one) holds it. Throws DbError.
std::optional<SearchHit> FindIssue(const LibraryDatabase& library, SearchField field,
                                   const QString& text,
                                   const std::optional<SearchHit>& after = std::nullopt);

} // namespace iw

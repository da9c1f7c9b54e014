#pragma once

#include "data/series_type.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace iw
{

// A report layout: what to read and how to lay it out. Layouts are small
// text files of ours, one per report, read by the report engine.
//
//     # a comment
//     title   Issues of {choice}
//     source  series 1 chosen
//     sql     SELECT SeriesNo, Issue, Title FROM {table}
//             WHERE Title <> ?
//     column  "No."   SeriesNo width=3 align=right
//     column  Issue   Issue    width=5 align=right
//     column  Value   Value    width=9 show=money total
//     group   series  caption=Series gaps=Issue runs=SeriesNo
//     sort    series, SeriesNo:number, Issue:number
//     count   issue issues
//
// A line that starts with a blank continues the line before it. Words with
// blanks go in double quotes.
//
// source: where the rows come from.
//   query             the sql runs once on the library;
//   series T          once on every series table of type T (1..4), or of
//                     every type with "all": {table} in the sql stands for the
//                     table, quoted as every table name is; each row also
//                     has the fields "series" (its name as the user sees it)
//                     and "type" (the type digit);
//   series T chosen   only the table of the series the user chose.
// In the sql every "?" is the entry the user chose, as a bound value: user
// text never becomes part of the statement. {choice} in the title is that
// entry as well.
//
// column: caption, field, then width= (relative: a printed column is as wide
// as its widest text and caption, and the widths share out the room a page
// has beyond that), align= (left, right, center), show= (text, money, count,
// date, grade, type; only text wraps on a page too narrow),
// total (summed in subtotals and the grand total; money and count only),
// times=FIELD (the amount times a count, as an asking price for all copies),
// minus=FIELD (the amount less that field's amount, as a change of value;
// an empty amount counts as nothing, one that is no amount counts as nothing
// and marks the change, as in their own columns' totals; empty when both are
// empty).
// group: rows with the same value of the field go under one heading, with
// a subtotal after them; gaps=FIELD names the missing whole numbers of that
// field (per value of runs=FIELD), as a collector's list of issues to find.
// sort: fields in order, ":number" compares as numbers; without a sort the
// rows keep the order in which the sql gives them.
// count: the words for one row and for several, for the totals' counts.

enum class ReportAlign { Left, Right, Center };
enum class ReportShow { Text, Money, Count, Date, Grade, Type };

struct ReportColumnSpec {
    QString caption;
    QString field;
    int width = 10;
    ReportAlign align = ReportAlign::Left;
    ReportShow show = ReportShow::Text;
    bool total = false;
    QString times;
    QString minus;
};

struct ReportSortKey {
    QString field;
    bool numeric = false;
};

enum class ReportSource { Query, Series };

struct ReportLayout {
    QString title;
    ReportSource source = ReportSource::Query;
    std::optional<SeriesType> seriesType; // Series: nothing for every type
    bool chosenSeries = false;
    QString sql;
    QList<ReportColumnSpec> columns;
    QString groupField;
    QString groupCaption;
    QString gapsField;
    QString runsField;
    QList<ReportSortKey> sort;
    QString countOne;
    QString countMany;
};

// A layout that cannot be read or used, with the text for the user.
class ReportLayoutError : public std::runtime_error
{
public:
    explicit ReportLayoutError(const QString& text);
    QString text() const;
};

// Throws ReportLayoutError naming the line at fault.
ReportLayout parseReportLayout(const QString& text, const QString& fileName = {});
// Reads and parses the layout file at `path`; throws ReportLayoutError.
ReportLayout loadReportLayout(const QString& path);

} // namespace iw

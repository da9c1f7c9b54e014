#pragma once

#include "data/sliced_tables.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class QSqlDatabase;

namespace iw
{

class LibraryDatabase;

// Price paid against current value over the issues that carry both.
struct PaidAgainstValue {
    qint64 issues = 0;
    qint64 paidCents = 0;
    qint64 valueCents = 0;
};

// What the statistics page shows, counted series by series in whole cents
// with the reports' rules for amounts: a text that is no amount counts for
// nothing and is counted as skipped.
struct CollectionStats {
    qint64 issues = 0;
    qint64 copies = 0;
    qint64 series = 0;
    qint64 valueCents = 0; // every Value that is an amount
    qint64 paidCents = 0;  // every Price Paid that is an amount

    // Value by publisher key; issues with no publisher under NoPublisherKey.
    QHash<qint64, qint64> valueByPublisher;
    // Value by condition code 0..6; index 7 holds issues with no grade.
    std::array<qint64, 8> valueByGrade{};
    // Value by series type, in the order of AllSeriesTypes.
    std::array<qint64, 4> valueByType{};

    PaidAgainstValue paidAgainstValue;
    QHash<qint64, PaidAgainstValue> paidByPublisher;
    qint64 withoutPaid = 0; // issues whose Price Paid is empty

    QMap<int, qint64> issuesByDecade; // 1990 -> issues dated 1990..1999
    qint64 undated = 0;               // issues with no readable issue date

    qint64 valueTextsSkipped = 0; // Values that are text and no amount
    qint64 paidTextsSkipped = 0;  // the same for Price Paid
};

inline constexpr qint64 NoPublisherKey = -1;
inline constexpr int NoGradeIndex = 7;

// The year of a stored issue date ("0997", "997", "09/97"): the two-digit
// year is taken as this century's up to `today`'s year and as the last
// century's above it. Nothing for a text that is no month and year.
std::optional<int> yearOfIssueDate(const QString& stored, const QDate& today);

// Adds the series tables among `tables` to `stats` (other tables count for
// nothing), read in one statement: pass at most TablesPerRead of them.
// Throws DbError when they cannot be read.
void AddStatsOfTables(const QSqlDatabase& db, const QStringList& tables, CollectionStats& stats,
                      const QDate& today = QDate::currentDate());
// Every series of the open library. Throws DbError.
CollectionStats CollectionStatsOf(const LibraryDatabase& library,
                                  const QDate& today = QDate::currentDate());

// The publishers' names by key (the Pub table). Throws DbError.
QHash<qint64, QString> PublisherNames(const QSqlDatabase& db);

// One chart's figures, as the chart and its table show them: a row per
// category, a number per set. Money is in cents.
struct ChartFigures {
    QString title;
    QStringList sets;            // the legend: one name per number of a row
    QStringList labels;          // the categories, in order
    QList<QList<qint64>> values; // values[row][set]
    bool money = true;           // cents, or counts of issues
};

// The ten largest publishers by value and the rest as "Other".
ChartFigures valueByPublisherFigures(const CollectionStats& stats,
                                     const QHash<qint64, QString>& publishers);
// Mint ... Poor, then "No grade" when any issue has none.
ChartFigures valueByGradeFigures(const CollectionStats& stats);
ChartFigures valueByTypeFigures(const CollectionStats& stats);
// "All issues" first, then the ten publishers with the most paid, the rest
// as "Other".
ChartFigures paidAgainstValueFigures(const CollectionStats& stats,
                                     const QHash<qint64, QString>& publishers);
// "1960s" ... in order; the undated are not among them.
ChartFigures decadeFigures(const CollectionStats& stats);

// The name of a publisher key as the charts show it.
QString publisherLabel(qint64 key, const QHash<qint64, QString>& publishers);

} // namespace iw

/*
 * Counts a library's series tables into a CollectionStats and turns the totals into the figures of
 * the statistics charts. CollectionStatsOf walks the tables in slices of TablesPerRead, and
 * AddStatsOfTables reads each slice with one UNION ALL statement. Each row adds its copies,
 * amounts, publisher, grade, series type and issue decade to the shared totals, with
 * yearOfIssueDate reading the stored month and year. The figure functions then take the finished
 * totals, with names from PublisherNames, and order, cap and label the rows each chart shows.
 */
#include "stats/collection_stats.h"

#include "data/db_error.h"
#include "data/entry_text.h"
#include "data/grades.h"
#include "data/library_database.h"
#include "data/lookup_tables.h"
#include "data/raw_statement.h"
#include "data/series_tables.h"
#include "data/sql_names.h"
#include "reports/report_amounts.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <tuple>
#include <utility>

namespace iw
{

namespace
{

// Publishers past this many in sorted order are summed into one Other row: with 13 publishers the
// chart has 10 named rows and Other.
constexpr int ShownPublishers = 10;
const QString OtherLabel = QStringLiteral("Other");

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// Keys ordered by their amount, largest first; equal amounts by name so that
// the chart does not change from one count to the next.
QList<qint64> largestFirst(const QHash<qint64, qint64>& amounts,
                           const QHash<qint64, QString>& publishers)
{
    QList<qint64> keys = amounts.keys();
    std::sort(keys.begin(), keys.end(), [&](qint64 a, qint64 b) {
        if (amounts.value(a) != amounts.value(b))
            return amounts.value(a) > amounts.value(b);
        // Labels, not keys, break ties, so publishers with equal amounts stand in name order;
        // every key without a name sorts as No publisher.
        return publisherLabel(a, publishers)
                   .compare(publisherLabel(b, publishers), Qt::CaseInsensitive) < 0;
    });
    return keys;
}

// A date as plain text (nearly every one) read without making a text of
// its digits: the digits 0 to 9 are the only ones there, and the date is
// complete with three of them.
std::optional<std::pair<int, int>> plainMonthAndYear(const QString& stored)
{
    // Holds up to four digit values; other ASCII characters, such as the slash in 09/97, are
    // passed over.
    int digits[4] = {};
    int count = 0;
    for (const QChar c : stored) {
        const char16_t u = c.unicode();
        // Any character beyond ASCII hands the text to storedDate instead.
        if (u >= 0x80)
            return std::nullopt;
        if (u >= u'0' && u <= u'9') {
            if (count == 4)
                return std::pair(0, 0); // too many: no date
            digits[count++] = u - u'0';
        }
    }
    // Three digits are a one-digit month and a two-digit year: 997 gives month 9, year 97.
    if (count == 3)
        return std::pair(digits[0], digits[1] * 10 + digits[2]);
    // Fewer than three digits is no date either, and the (0, 0) pair fails the month check in
    // yearOfIssueDate.
    if (count != 4)
        return std::pair(0, 0);
    // Four digits: 0997 or 09/97 gives month 9, year 97.
    return std::pair(digits[0] * 10 + digits[1], digits[2] * 10 + digits[3]);
}

} // namespace

std::optional<int> yearOfIssueDate(const QString& stored, const QDate& today)
{
    int month = 0;
    int yy = 0;
    if (const auto plain = plainMonthAndYear(stored)) {
        std::tie(month, yy) = *plain;
    } else {
        // Only a text that storedDate turns into exactly four digits, month then year, is read;
        // anything else has no year.
        const QString digits = storedDate(stored.trimmed());
        if (digits.size() != 4 ||
            !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
            return std::nullopt;
        month = digits.left(2).toInt();
        yy = digits.mid(2).toInt();
    }
    // Month 0, which includes the (0, 0) of an unreadable plain text, or any month above 12 gives
    // no year.
    if (month < 1 || month > 12)
        return std::nullopt;
    // With today in 2024 the century is 2000: a yy up to 24 gives 20yy, so 05 gives 2005 and 97
    // gives 1997.
    const int century = today.year() / 100 * 100;
    return yy <= today.year() % 100 ? century + yy : century - 100 + yy;
}

void AddStatsOfTables(const QSqlDatabase& db, const QStringList& tables, CollectionStats& stats,
                      const QDate& today)
{
    // One statement for many tables: preparing one per table cost more than
    // reading its rows.
    QStringList selects;
    QVariantList typeIndexes;
    // Only tables that seriesTypeOfTable recognises are counted; each adds one series, one SELECT
    // and the index of its type within AllSeriesTypes, in the same order.
    for (const QString& table : tables) {
        const auto type = seriesTypeOfTable(table);
        if (!type)
            continue;
        ++stats.series;
        selects << QStringLiteral("SELECT ?, Copies, Value, Cost, PubID, CondID, Date FROM ") +
                       quoteIdentifier(table);
        typeIndexes << qint64(
            std::find(std::begin(AllSeriesTypes), std::end(AllSeriesTypes), *type) -
            std::begin(AllSeriesTypes));
    }
    if (selects.isEmpty())
        return;
    // Read below Qt SQL: the price update counts every issue of the
    // collection again after its run.
    RawStatement rows(db, selects.join(QStringLiteral(" UNION ALL ")));
    // run binds the type indexes in order to the ? of each SELECT, so column 0 of every row
    // carries its table's series type; a false from run or next ends the loop.
    for (bool row = rows.run(typeIndexes); row; row = rows.next()) {
        const qsizetype typeIndex = rows.value(0).toLongLong();
        ++stats.issues;
        // A Copies text that parseCount cannot read adds no copies.
        stats.copies += parseCount(rows.value(1).toString()).value_or(0);

        const QString valueText = rows.value(2).toString();
        const QString paidText = rows.value(3).toString();
        const std::optional<qint64> value = parseCents(valueText);
        const std::optional<qint64> paid = parseCents(paidText);
        // A blank amount is neither counted nor skipped; only non-blank text that parseCents
        // rejects counts as skipped.
        if (!value && !isBlank(valueText))
            ++stats.valueTextsSkipped;
        if (!paid && !isBlank(paidText))
            ++stats.paidTextsSkipped;
        // withoutPaid counts only blank prices paid, not unreadable ones.
        if (isBlank(paidText))
            ++stats.withoutPaid;

        const QVariant pubKey = rows.value(4);
        // A null PubID files the amounts under NoPublisherKey.
        const qint64 publisher = pubKey.isNull() ? NoPublisherKey : pubKey.toLongLong();
        // The publisher, grade and type totals take only issues with a readable value, so each of
        // them sums to valueCents.
        if (value) {
            stats.valueCents += *value;
            stats.valueByPublisher[publisher] += *value;
            const QVariant condition = rows.value(5);
            bool isCode = false;
            const int code = condition.toInt(&isCode);
            // Only a condition that converts to an integer from 0 to 6 is a grade; a null, text or
            // any other number goes to NoGradeIndex.
            const bool graded = isCode && !condition.isNull() && code >= 0 && code <= 6;
            stats.valueByGrade[graded ? code : NoGradeIndex] += *value;
            stats.valueByType[typeIndex] += *value;
        }
        if (paid)
            stats.paidCents += *paid;
        // An issue enters the paid-against-value sums, both overall and for its publisher, only
        // when both amounts are readable.
        if (value && paid) {
            for (PaidAgainstValue* sum :
                 {&stats.paidAgainstValue, &stats.paidByPublisher[publisher]}) {
                ++sum->issues;
                sum->paidCents += *paid;
                sum->valueCents += *value;
            }
        }

        // The decade is the year rounded down: 1997 goes under 1990.
        if (const auto year = yearOfIssueDate(rows.value(6).toString(), today))
            ++stats.issuesByDecade[*year / 10 * 10];
        else
            ++stats.undated;
    }
}

CollectionStats CollectionStatsOf(const LibraryDatabase& library, const QDate& today)
{
    CollectionStats stats;
    const QSqlDatabase db = library.database();
    const QStringList tables = library.tables();
    // Each call gets at most TablesPerRead tables, the limit AddStatsOfTables requires, and the
    // last slice takes what remains; every slice adds into the same stats.
    for (qsizetype at = 0; at < tables.size(); at += TablesPerRead)
        AddStatsOfTables(db, tables.mid(at, TablesPerRead), stats, today);
    return stats;
}

QHash<qint64, QString> PublisherNames(const QSqlDatabase& db)
{
    // The key and name columns come from the Pub entry of the name tables and are read by
    // position, key first.
    const NameTable pub = *nameTable(QStringLiteral("Pub"));
    QHash<qint64, QString> names;
    QSqlQuery rows =
        runSql(db, QStringLiteral("SELECT %1, %2 FROM %3")
                       .arg(quoteIdentifier(pub.keyColumn), quoteIdentifier(pub.nameColumn),
                            quoteIdentifier(pub.table)));
    while (rows.next())
        names.insert(rows.value(0).toLongLong(), rows.value(1).toString());
    return names;
}

QString publisherLabel(qint64 key, const QHash<qint64, QString>& publishers)
{
    const QString name = publishers.value(key);
    // A key absent from the map, such as NoPublisherKey, or a blank name shows as No publisher.
    return name.trimmed().isEmpty() ? QStringLiteral("No publisher") : name;
}

ChartFigures valueByPublisherFigures(const CollectionStats& stats,
                                     const QHash<qint64, QString>& publishers)
{
    ChartFigures figures;
    figures.title = QStringLiteral("Value by publisher");
    figures.sets = {QStringLiteral("Value")};
    // Rows follow largestFirst, so the first ten are the ten largest by value.
    const QList<qint64> keys = largestFirst(stats.valueByPublisher, publishers);
    qint64 other = 0;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const qint64 cents = stats.valueByPublisher.value(keys.at(i));
        if (i < ShownPublishers) {
            figures.labels << publisherLabel(keys.at(i), publishers);
            figures.values << QList<qint64>{cents};
        } else {
            other += cents;
        }
    }
    // Other appears only when some publisher was left out, even when their sum is zero.
    if (keys.size() > ShownPublishers) {
        figures.labels << OtherLabel;
        figures.values << QList<qint64>{other};
    }
    return figures;
}

ChartFigures valueByGradeFigures(const CollectionStats& stats)
{
    ChartFigures figures;
    figures.title = QStringLiteral("Value by grade");
    figures.sets = {QStringLiteral("Value")};
    const QStringList grades = gradeNames();
    // Each grade name is matched to valueByGrade at the same index, and every grade is shown even
    // at zero.
    for (qsizetype code = 0; code < grades.size(); ++code) {
        figures.labels << grades.at(code);
        figures.values << QList<qint64>{stats.valueByGrade.at(code)};
    }
    // The No grade row is added only when ungraded issues carry some value.
    if (stats.valueByGrade.at(NoGradeIndex) != 0) {
        figures.labels << QStringLiteral("No grade");
        figures.values << QList<qint64>{stats.valueByGrade.at(NoGradeIndex)};
    }
    return figures;
}

ChartFigures valueByTypeFigures(const CollectionStats& stats)
{
    ChartFigures figures;
    figures.title = QStringLiteral("Value by series type");
    figures.sets = {QStringLiteral("Value")};
    figures.labels = {QStringLiteral("Regular"), QStringLiteral("Annual"), QStringLiteral("Trade"),
                      QStringLiteral("Misc")};
    // The four values follow valueByType in the order of AllSeriesTypes, one per label.
    for (const qint64 cents : stats.valueByType)
        figures.values << QList<qint64>{cents};
    return figures;
}

ChartFigures paidAgainstValueFigures(const CollectionStats& stats,
                                     const QHash<qint64, QString>& publishers)
{
    ChartFigures figures;
    figures.title = QStringLiteral("Price paid and value");
    figures.sets = {QStringLiteral("Price Paid"), QStringLiteral("Value")};
    figures.labels << QStringLiteral("All issues");
    figures.values << QList<qint64>{stats.paidAgainstValue.paidCents,
                                    stats.paidAgainstValue.valueCents};
    // Publishers are ranked by price paid here, not by value, so this chart's ten may differ from
    // the value chart's.
    QHash<qint64, qint64> paid;
    for (auto it = stats.paidByPublisher.cbegin(); it != stats.paidByPublisher.cend(); ++it)
        paid.insert(it.key(), it->paidCents);
    const QList<qint64> keys = largestFirst(paid, publishers);
    // Only Other's two amounts are summed; its issue count stays zero and is not shown.
    PaidAgainstValue other;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const PaidAgainstValue sum = stats.paidByPublisher.value(keys.at(i));
        if (i < ShownPublishers) {
            figures.labels << publisherLabel(keys.at(i), publishers);
            figures.values << QList<qint64>{sum.paidCents, sum.valueCents};
        } else {
            other.paidCents += sum.paidCents;
            other.valueCents += sum.valueCents;
        }
    }
    if (keys.size() > ShownPublishers) {
        figures.labels << OtherLabel;
        figures.values << QList<qint64>{other.paidCents, other.valueCents};
    }
    return figures;
}

ChartFigures decadeFigures(const CollectionStats& stats)
{
    ChartFigures figures;
    figures.title = QStringLiteral("Issues by decade");
    figures.sets = {QStringLiteral("Issues")};
    figures.money = false;
    // QMap iterates its keys in ascending order, so the decades appear earliest first.
    for (auto it = stats.issuesByDecade.cbegin(); it != stats.issuesByDecade.cend(); ++it) {
        figures.labels << QStringLiteral("%1s").arg(it.key());
        figures.values << QList<qint64>{it.value()};
    }
    return figures;
}

} // namespace iw

/*
 * Builds a benchmark comics library by copying a template database and filling it with
 * deterministic random series and issues, and reads the command-line size and the hero names that
 * supply every name. makeSyntheticLibrary opens the copy, makes lookup keys (publishers,
 * locations, writers, artists, inkers, categories, characters) through the shared helpers, then
 * creates each series table and inserts its issues with one prepared statement per series. A
 * SharedState carries the current series type and table state between the series helpers. All
 * writes share one Transaction, which is committed only after the last row.
 */
#include "synthetic_library.h"

#include "data/db_error.h"
#include "data/library_database.h"
#include "data/lookup_tables.h"
#include "data/series_tables.h"
#include "data/shared_state.h"
#include "data/sql_names.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTextStream>
#include <QVariant>

#include <stdexcept>

namespace iw::bench
{

namespace
{

// Prepares on the library's own connection and throws DbError carrying the SQL text if preparing
// fails, so callers never run a query that was not prepared.
QSqlQuery prepared(const LibraryDatabase& library, const QString& sql)
{
    QSqlQuery query(library.database());
    if (!query.prepare(sql))
        throw DbError(query.lastError(), sql);
    return query;
}

// Throws DbError with the query's text when execution fails, so a failed insert stops generation
// instead of leaving a row out.
void run(QSqlQuery& query)
{
    if (!query.exec())
        throw DbError(query.lastError(), query.lastQuery());
}

// The columns every generated issue fills, in the order of the values bound.
const QStringList RowColumns = {
    QStringLiteral("SeriesNo"),  QStringLiteral("Issue"),   QStringLiteral("Print"),
    QStringLiteral("Value"),     QStringLiteral("NMValue"), QStringLiteral("Title"),
    QStringLiteral("CatID"),     QStringLiteral("LocID"),   QStringLiteral("PubID"),
    QStringLiteral("ArtistID"),  QStringLiteral("InkID"),   QStringLiteral("WriterID"),
    QStringLiteral("CondID"),    QStringLiteral("GuestID"), QStringLiteral("Sale"),
    QStringLiteral("Autograph"), QStringLiteral("Cost"),    QStringLiteral("Date"),
    QStringLiteral("Copies"),    QStringLiteral("Comments")};

// Formats cents as dollars with two-digit cents, for example 1205 gives "$12.05" and 7 gives
// "$0.07". Callers here only pass positive amounts.
QString money(int cents)
{
    return QStringLiteral("$%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

// argv[1] gives the series count and argv[2] the issues per series. QString::toInt yields 0 for
// text that is not a number.
BenchSize benchSize(int argc, char** argv, int defaultSeries, int defaultIssues)
{
    return {argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : defaultSeries,
            argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : defaultIssues};
}

QStringList heroNames()
{
    QFile names(QStringLiteral(IW_HERO_NAMES));
    if (!names.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the hero names");
    QStringList heroes;
    for (const auto& v : QJsonDocument::fromJson(names.readAll()).array()) {
        // Whitespace is collapsed and names are cut to 40 characters. Non-string entries become
        // empty and are dropped, as are names that seriesNameProblem rejects. Duplicates are kept.
        const QString name = v.toString().simplified().left(40);
        if (!name.isEmpty() && seriesNameProblem(name).isEmpty())
            heroes << name;
    }
    if (heroes.size() < 100)
        throw std::runtime_error("too few hero names");
    return heroes;
}

void generateLibrary(QTextStream& out, const QString& path, BenchSize size, bool regularOnly)
{
    QElapsedTimer timer;
    timer.start();
    makeSyntheticLibrary(QStringLiteral(IW_TEMPLATE_PATH), QStringLiteral(IW_HERO_NAMES), path,
                         size.series, size.issues, regularOnly);
    // The size is reported in whole KiB, using integer division by 1024.
    out << "generate " << size.series << " series x " << size.issues
        << " issues: " << timer.elapsed() << " ms, " << QFileInfo(path).size() / 1024 << " KiB"
        << Qt::endl;
}

void makeSyntheticLibrary(const QString& templatePath, const QString&, const QString& path,
                          int seriesCount, int issuesPerSeries, bool regularOnly)
{
    // QFile::copy does not overwrite, so any earlier library at `path` is removed first.
    QFile::remove(path);
    if (!QFile::copy(templatePath, path))
        throw std::runtime_error("cannot copy the template");
    // The copy keeps the template's permissions, so the owner is given write access before the
    // database is opened for writing.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QStringList heroes = heroNames();

    LibraryDatabase library;
    QString error;
    if (!library.open(path, &error))
        throw std::runtime_error(error.toStdString());
    // A fixed seed makes every run with the same sizes produce the same library.
    QRandomGenerator random(20261213);
    // Picks a uniformly random element. Every list passed here is non-empty.
    const auto pick = [&](const QStringList& list) { return list.at(random.bounded(list.size())); };
    SharedState state;
    // Everything in one transaction: a commit per row would be the disk's cost,
    // not the program's.
    Transaction transaction(library);
    // Walks the heroes in steps of 7 from `offset`, wrapping around. For example, offset 3 and i =
    // 2 give heroes[17] + suffix. Each key comes back as text and is turned into a number when
    // bound.
    const auto keys = [&](const QString& table, const QString& suffix, int count, int offset) {
        QStringList made;
        for (int i = 0; i < count; ++i)
            made << KeyForName(library, state, heroes.at((offset + i * 7) % heroes.size()) + suffix,
                               table);
        return made;
    };
    const QStringList pubs = keys(QStringLiteral("Pub"), QStringLiteral(" Comics"), 40, 0);
    const QStringList locations = keys(QStringLiteral("Location"), QStringLiteral(" Box"), 12, 3);
    const QStringList writers = keys(QStringLiteral("Writer"), QString(), 60, 11);
    const QStringList artists = keys(QStringLiteral("Artist"), QString(), 60, 23);
    const QStringList inkers = keys(QStringLiteral("Inker"), QString(), 40, 37);
    const QStringList categories =
        keys(QStringLiteral("Catagory"), QStringLiteral(" Special"), 8, 5);
    QStringList characters;
    for (int i = 0; i < 300; ++i)
        characters << KeyForCharacter(library, state, heroes.at((i * 13 + 1) % heroes.size()),
                                      i % 3 != 0);
    QSqlQuery guest =
        prepared(library, QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?)")
                              .arg(quoteIdentifier(QStringLiteral("Guest")),
                                   QStringLiteral("Char1, Char2, Char3, Char4, Char5")));
    // Run straight after each guest insert on the same connection, so it returns that guest row's
    // id.
    QSqlQuery lastGuest = prepared(library, QStringLiteral("SELECT last_insert_rowid()"));

    QStringList columns;
    for (const QString& column : RowColumns)
        columns << quoteIdentifier(column);
    const QString placeholders = QStringList(RowColumns.size(), QStringLiteral("?")).join(u',');

    for (int s = 0; s < seriesCount; ++s) {
        // Every tenth series has no issues; those go round the four types too.
        const bool empty = !regularOnly && s % 10 == 9;
        state.CurrentSeriesType = regularOnly ? SeriesType::Regular
                                  : empty     ? AllSeriesTypes[(s / 10) % 4]
                                              : AllSeriesTypes[s % 4];
        // Names repeat after the hero list runs out, so a number is appended. For example, with
        // 150 heroes, series 160 becomes heroes[10] + " 2".
        QString name = heroes.at(s % heroes.size());
        if (s >= heroes.size())
            name += QStringLiteral(" %1").arg(s / heroes.size() + 1);
        // FindSeriesTable takes the name by reference, so a copy keeps `name` as generated. A name
        // that already has a table is skipped, so fewer than seriesCount series may be made.
        QString probe = name;
        FindSeriesTable(library, state, probe);
        if (state.SeriesState != SeriesTableState::NoTable)
            continue;
        CreateSeriesTable(library, state, name,
                          empty ? SeriesTableState::Empty : SeriesTableState::WithIssues);
        if (empty)
            continue;
        const QString table =
            SeriesTableName(state.CurrentSeriesType, SeriesTableState::WithIssues, name);
        QSqlQuery insert =
            prepared(library, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(quoteIdentifier(table), columns.join(QStringLiteral(", ")),
                                       placeholders));
        // One publisher is used for every issue of a series.
        const QString pub = pick(pubs);
        // CatID is bound as null for types without categories.
        const bool misc = hasCategories(state.CurrentSeriesType);
        for (int i = 1; i <= issuesPerSeries; ++i) {
            const int cents = random.bounded(100, 50000);
            QVariant guestId;
            if (random.bounded(5) == 0) {
                // Slot 0 always holds a character. A later slot k holds one only when a fresh draw
                // from 0 to 3 is at least k; otherwise it gets -1.
                for (int slot = 0; slot < 5; ++slot)
                    guest.bindValue(
                        slot, slot < 1 + random.bounded(4) ? pick(characters).toLongLong() : -1);
                run(guest);
                run(lastGuest);
                lastGuest.next();
                guestId = lastGuest.value(0);
                // finish() releases the result, so the same query can run again for the next
                // guest.
                lastGuest.finish();
            }
            // Values must follow the order of RowColumns. SeriesNo and Issue split i by 300: i =
            // 299 gives "1" and 300, while i = 300 gives "2" and 1. NMValue drops the cents
            // ($12.34 becomes $12.00). Date is a two-digit month followed by a year from 60 to 99,
            // such as "0775". Copies is "2" when the draw from 0 to 2 is 2, and "1" otherwise.
            const QVariantList values = {QString::number(1 + i / 300),
                                         i % 300 + 1,
                                         random.bounded(12) == 0 ? QStringLiteral("B") : QString(),
                                         money(cents),
                                         money(cents / 100 * 100),
                                         pick(heroes),
                                         misc ? QVariant(pick(categories).toLongLong())
                                              : QVariant(),
                                         pick(locations).toLongLong(),
                                         pub.toLongLong(),
                                         pick(artists).toLongLong(),
                                         pick(inkers).toLongLong(),
                                         pick(writers).toLongLong(),
                                         random.bounded(7),
                                         guestId,
                                         random.bounded(8) == 0 ? 1 : 0,
                                         QStringLiteral("0"),
                                         money(random.bounded(25, 400)),
                                         QStringLiteral("%1%2")
                                             .arg(1 + random.bounded(12), 2, 10, QLatin1Char('0'))
                                             .arg(60 + random.bounded(40)),
                                         QString::number(1 + random.bounded(3) / 2),
                                         random.bounded(6) == 0 ? pick(heroes) : QString()};
            for (int v = 0; v < values.size(); ++v)
                insert.bindValue(v, values.at(v));
            run(insert);
        }
    }
    // Nothing written above is committed until this point.
    transaction.commit();
}

} // namespace iw::bench

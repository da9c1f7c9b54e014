/*
 * Turns a library into a list of text lines so that two libraries can be compared with one
 * QCOMPARE. The series tables come first, in name order, and each row is given in rowid order as
 * column=value cells. Name keys and guest sets are written as the names they point to, so
 * libraries whose engines numbered their keys differently still compare equal. Unless only issues
 * are asked for, each name table's names with their use counts, and the number of guest sets,
 * follow.
 */
#pragma once

#include "data/library_database.h"
#include "data/lookup_tables.h"
#include "data/series_tables.h"
#include "data/sql_names.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace iw::test
{

// What a library holds, as lines to compare: every issue row of every series
// table with its keys written as the names they stand for (keys are the
// engine's to number), and, unless `issuesOnly`, every name with its use
// count and leaning and the number of guest sets.
inline QStringList libraryDump(const LibraryDatabase& library, bool issuesOnly = false)
{
    QStringList lines;
    const QSqlDatabase db = library.database();
    // A null key prints as <null>, the same as a null plain cell, so an unset name needs no
    // lookup.
    auto name = [&](const QString& table, const QVariant& key) {
        return key.isNull() ? QStringLiteral("<null>") : NameOfKey(library, table, key);
    };
    // Sorting fixes the order whatever order the library lists its tables in. Tables that are not
    // series tables are skipped by the check below.
    QStringList tables = library.tables();
    tables.sort();
    for (const QString& table : tables) {
        if (!seriesTypeOfTable(table))
            continue;
        lines << QStringLiteral("table ") + table;
        QSqlQuery row = runSql(
            db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quoteIdentifier(table)));
        while (row.next()) {
            QStringList cells;
            const QSqlRecord record = row.record();
            for (int c = 0; c < record.count(); ++c) {
                const QString column = record.fieldName(c);
                const QVariant v = row.value(c);
                QString text = v.isNull() ? QStringLiteral("<null>") : v.toString();
                // When the column is a name table's issue column, its key is replaced by the name.
                // A name table with an empty issue column never matches.
                for (const NameTable& t : nameTables()) {
                    if (!t.issueColumn.isEmpty() && t.issueColumn == column)
                        text = name(t.table, v);
                }
                // The guest key becomes the five character names of its set, joined by |, with
                // <null> for an empty place. For example: Doctor Doom|<null>|<null>|<null>|<null>.
                if (column == QLatin1String("GuestID") && !v.isNull()) {
                    QSqlQuery guests =
                        runSql(db,
                               QStringLiteral("SELECT \"Char1\", \"Char2\", "
                                              "\"Char3\", \"Char4\", \"Char5\" "
                                              "FROM \"Guest\" WHERE \"GuestID\" = ?"),
                               {v});
                    QStringList names;
                    while (guests.next()) {
                        for (int g = 0; g < 5; ++g)
                            names << name(QStringLiteral("Charactor"), guests.value(g));
                    }
                    text = names.join(QLatin1Char('|'));
                }
                cells << column + QLatin1Char('=') + text;
            }
            lines << cells.join(QStringLiteral("; "));
        }
    }
    if (issuesOnly)
        return lines;
    // Each line reads "table: name xcount leaning". For tables without HeroVillain the leaning is
    // empty, which leaves a trailing space, as in "Pub: Marvel x3 ".
    for (const NameTable& t : nameTables()) {
        QSqlQuery row =
            runSql(db, QStringLiteral("SELECT %1, keycount%2 FROM %3 ORDER BY %1")
                           .arg(quoteIdentifier(t.nameColumn),
                                t.hasLeaning ? QStringLiteral(", HeroVillain") : QString(),
                                quoteIdentifier(t.table)));
        while (row.next())
            lines << QStringLiteral("%1: %2 x%3 %4")
                         .arg(t.table, row.value(0).toString(), row.value(1).toString(),
                              t.hasLeaning ? row.value(2).toString() : QString());
    }
    // Only the number of guest sets is kept: their keys are the engine's, and their contents
    // already show in the issue rows.
    QSqlQuery guests = runSql(db, QStringLiteral("SELECT count(*) FROM \"Guest\""));
    guests.next();
    lines << QStringLiteral("guest sets: ") + guests.value(0).toString();
    return lines;
}

} // namespace iw::test

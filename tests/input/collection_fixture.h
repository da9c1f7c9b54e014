/*
 * Builds a fresh library file through LibraryFixture and opens it again inside a Session driven by
 * a ScriptedPrompter, then gives the tests raw SQL on that same connection. The helpers read
 * single values, row counts, the file's real table list and name use counts. seedIssue writes rows
 * through the same series-table and insert calls the add uses, and damageAndReopen zeroes one
 * table's page on disk. Every helper goes through session.library, so they need it open.
 */
#pragma once

#include "data/db_error.h"
#include "data/issue_row.h"
#include "data/lookup_tables.h"
#include "data/series_tables.h"
#include "data/session.h"
#include "data/sql_names.h"
#include "library_fixture.h"
#include "scripted_prompter.h"

#include <QFile>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantMap>

namespace iw::test
{

// A fresh library behind a session, as the input page has it.
struct Library {
    test::LibraryFixture files;
    ScriptedPrompter prompter;
    // Declared after prompter, and members are built in declaration order, so the prompter already
    // exists when the session is constructed from it.
    Session session{prompter};

    explicit Library(const QString& fileName = QStringLiteral("test.iwl")) : files(fileName)
    {
        // The fixture's own handle is closed first, so the session's connection is the one shared
        // by the tests and the code under test; a failed open ends the whole run.
        files.library.close();
        QString error;
        if (!session.library.open(files.path(), &error))
            qFatal("library: %s", qPrintable(error));
    }

    QSqlQuery query(const QString& sql, const QVariantList& values = {})
    {
        return runSql(session.library.database(), sql, values);
    }
    QVariant value(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q = query(sql, values);
        // Only the first column of the first row is read; with no row the result is an invalid
        // QVariant, which reads as 0 or an empty string.
        return q.next() ? q.value(0) : QVariant();
    }
    int rows(const QString& table)
    {
        // Quoted because series table names start with digits and can hold spaces and ''*'', such
        // as 10Dr* Strange.
        return value(QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(table))).toInt();
    }
    // Every table the file really holds (not the program's list of them).
    QStringList tablesInFile()
    {
        QStringList names;
        QSqlQuery q = query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                           "ORDER BY name"));
        while (q.next())
            names << q.value(0).toString();
        return names;
    }
    // A stored issue in the series `name` of `type`, written as the add would.
    void seedIssue(int type, const QString& name, const QVariantMap& fields)
    {
        seedIssue(SeriesType(type), name, fields);
    }
    void seedIssue(SeriesType type, const QString& name, const QVariantMap& fields)
    {
        // The type stays set in the session state after seeding, so a later add in the same test
        // uses it unless the test sets its own.
        session.state.CurrentSeriesType = type;
        // A copy is handed on, so the caller's name is untouched by the lookup; the table is only
        // created when the lookup leaves the state at NoTable.
        QString encoded = name;
        FindSeriesTable(session.library, session.state, encoded);
        if (session.state.SeriesState == SeriesTableState::NoTable)
            CreateSeriesTable(session.library, session.state, encoded,
                              SeriesTableState::WithIssues);
        IssueRow row;
        // Only the columns named in fields are set on the row.
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            row.set(it.key(), it.value());
        insertIssue(session.library, SeriesTableName(type, SeriesTableState::WithIssues, encoded),
                    row);
    }
    qlonglong keyOf(const QString& table, const QString& name)
    {
        return KeyForName(session.library, session.state, name, table).toLongLong();
    }
    int useCount(const QString& table, const QString& name)
    {
        // The result of nameTable is dereferenced as it comes, so table must be a list nameTable
        // knows; keycount is read where the name column equals name exactly.
        const NameTable t = *nameTable(table);
        return value(QStringLiteral("SELECT keycount FROM %1 WHERE %2 = ?")
                         .arg(quoteIdentifier(t.table), quoteIdentifier(t.nameColumn)),
                     {name})
            .toInt();
    }
    // Overwrites the first page of `table` with zeros and opens the library
    // again: it opens, and only the soundness check behind it sees the damage.
    bool damageAndReopen(const QString& table)
    {
        // Root pages count from 1 and page 1 holds the file header and schema, so the check below
        // refuses it, as it does 0 for a name not found. Page n starts at byte (n - 1) * page
        // size: root 3 with pages of 4096 bytes is zeroed from byte 8192.
        const qint64 root =
            value(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {table})
                .toLongLong();
        const qint64 pageSize = value(QStringLiteral("PRAGMA page_size")).toLongLong();
        // Closed so the write reaches the file with no connection holding it.
        session.library.close();
        {
            QFile file(files.path());
            if (root < 2 || !file.open(QIODevice::ReadWrite) || !file.seek((root - 1) * pageSize) ||
                file.write(QByteArray(pageSize, '\0')) != pageSize)
                return false;
        }
        // True only when the reopen succeeds despite the zeroed page; no error text is asked for.
        return session.library.open(files.path());
    }
    QByteArray fileBytes() const
    {
        QFile file(files.path());
        // An unreadable file and an empty one both give an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace iw::test

/*
 * Writes an update file as a SQLite database for tests. Each maker opens its own named connection
 * on the path, and chained calls create and fill the "**Info" edition table, the Pub table and one
 * table per series. Every statement runs at once through runSql. The connection is closed and
 * removed by close or by the destructor, which tests trigger by ending a scope before the update
 * reads the file.
 */
#pragma once

#include "data/db_error.h"
#include "data/sql_names.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace iw::test
{

// One row of a series update table.
struct UpdateRow {
    QVariant issue;
    QString seriesNo;
    QString print;
    QVariant pubId;
    QVariant value;
};

// An update file written statement by statement on a connection of the test's own.
class UpdateFileMaker
{
public:
    explicit UpdateFileMaker(const QString& path)
        : m_connection(QStringLiteral("update-maker-%1").arg(++s_counter))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path);
        // A file that cannot be opened aborts the whole test process.
        if (!db.open())
            qFatal("cannot make the update file %s", qPrintable(path));
    }
    ~UpdateFileMaker() { close(); }

    UpdateFileMaker& sql(const QString& statement, const QVariantList& values = {})
    {
        // Passing false fetches the already open connection without opening it again.
        runSql(QSqlDatabase::database(m_connection, false), statement, values);
        return *this;
    }
    UpdateFileMaker& info(const QVariant& edition)
    {
        sql(QStringLiteral("CREATE TABLE IF NOT EXISTS \"**Info\" (Edition TEXT)"));
        return sql(QStringLiteral("INSERT INTO \"**Info\" (Edition) VALUES (?)"), {edition});
    }
    UpdateFileMaker& pub(const QString& name, const QVariant& key)
    {
        sql(QStringLiteral("CREATE TABLE IF NOT EXISTS Pub (Pub TEXT, PubID INTEGER)"));
        return sql(QStringLiteral("INSERT INTO Pub (Pub, PubID) VALUES (?, ?)"), {name, key});
    }
    // A series update table; its index named as another program might name it,
    // or none at all.
    UpdateFileMaker& series(const QString& name, const QList<UpdateRow>& rows, bool indexed = true)
    {
        // The name is quoted, so series names with spaces or punctuation still make valid SQL.
        const QString table = quoteIdentifier(name);
        sql(QStringLiteral("CREATE TABLE %1 (Issue INTEGER, SeriesNo TEXT, Print TEXT, "
                           "PubID INTEGER, Value TEXT)")
                .arg(table));
        // Passing false for indexed leaves the table without the unique index over the four key
        // columns.
        if (indexed)
            sql(QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (Issue, SeriesNo, Print, PubID)")
                    .arg(quoteIdentifier(name + QStringLiteral(" idx_7f")), table));
        for (const UpdateRow& row : rows)
            sql(QStringLiteral("INSERT INTO %1 (Issue, SeriesNo, Print, PubID, Value) VALUES "
                               "(?, ?, ?, ?, ?)")
                    .arg(table),
                {row.issue, row.seriesNo, row.print, row.pubId, row.value});
        return *this;
    }
    QSqlDatabase database() const { return QSqlDatabase::database(m_connection, false); }
    void close()
    {
        // Repeated calls do nothing once the connection is removed, so an explicit close followed
        // by the destructor is harmless.
        if (!QSqlDatabase::contains(m_connection))
            return;
        // The temporary handle dies before removeDatabase, so no live QSqlDatabase still refers to
        // the connection when it is removed.
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }

private:
    static inline int s_counter = 0;
    QString m_connection;
};

} // namespace iw::test

#pragma once

#include "support/library_fixture.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace iw::test
{

// Every table and every row of a library file, read on a connection of the
// test's own, in a fixed order: two files with equal dumps hold the same data.
inline QStringList dumpOf(const QString& path)
{
    static int serial = 0;
    const QString name = QStringLiteral("dump-%1").arg(++serial);
    QStringList lines;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            return {QStringLiteral("cannot open ") + path};
        QSqlQuery tables(db);
        tables.exec(QStringLiteral(
            "SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name"));
        QStringList names;
        while (tables.next()) {
            names << tables.value(0).toString();
            lines << tables.value(1).toString();
        }
        for (const QString& table : names) {
            QSqlQuery rows(db);
            rows.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
            while (rows.next()) {
                QStringList cells{table};
                for (int c = 0; c < rows.record().count(); ++c)
                    cells << rows.value(c).toString();
                lines << cells.join(QLatin1Char('|'));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return lines;
}

// A statement on a library file through a connection of the test's own.
inline bool execOn(const QString& path, const QString& sql)
{
    static int serial = 0;
    const QString name = QStringLiteral("exec-%1").arg(++serial);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open() && QSqlQuery(db).exec(sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace iw::test

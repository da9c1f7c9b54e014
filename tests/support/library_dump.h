#pragma once

#include "data/db_error.h"
#include "data/library_database.h"
#include "data/sql_names.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace iw::test
{

// What a library holds: whether the engine finds it sound, every schema
// entry and every row. Two dumps are equal when the libraries are.
inline QString dumpOf(const QSqlDatabase& db)
{
    QStringList out;
    QSqlQuery check = runSql(db, QStringLiteral("PRAGMA integrity_check"));
    while (check.next())
        out << QStringLiteral("integrity: ") + check.value(0).toString();
    QSqlQuery schema =
        runSql(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name"));
    QStringList tables;
    while (schema.next()) {
        out << schema.value(0).toString() + QLatin1Char(' ') + schema.value(1).toString() +
                   QLatin1Char(' ') + schema.value(2).toString();
        if (schema.value(0).toString() == QLatin1String("table"))
            tables << schema.value(1).toString();
    }
    for (const QString& table : tables) {
        QSqlQuery rows = runSql(
            db,
            QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(quoteIdentifier(table)));
        while (rows.next()) {
            QStringList cells;
            for (int i = 0; i < rows.record().count(); ++i)
                cells << (rows.isNull(i) ? QStringLiteral("NULL") : rows.value(i).toString());
            out << table + QStringLiteral(": ") + cells.join(QLatin1Char('|'));
        }
    }
    return out.join(QLatin1Char('\n'));
}

// The same, of the library at `path`, opened as the program opens it.
inline QString dumpOf(const QString& path)
{
    LibraryDatabase library;
    QString error;
    if (!library.open(path, &error))
        return QStringLiteral("cannot open: ") + error;
    return dumpOf(library.database());
}

} // namespace iw::test

#pragma once

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <stdexcept>

class QSqlDatabase;

namespace iw
{

// A failed statement. Operations let it travel up to the one place that owns
// the transaction, which rolls back and shows the operation's own message.
class DbError : public std::runtime_error
{
public:
    DbError(const QSqlError& error, const QString& context);

    // SQLite's primary result code (19 constraint, 10 I/O, 13 full ...), 0 if unknown.
    int code() const;
    // The engine's own description of the failure.
    QString description() const;
    // True for a failure that concerns one row only (a constraint: a unique
    // index, a type or a width). Any other failure ends a whole run.
    bool isRowLevel() const;
    // True when another connection or program holds the library locked.
    bool isBusy() const;

private:
    QSqlError m_error;
};

// Prepares `sql`, binds `values` in order and runs it; throws DbError on failure.
QSqlQuery runSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
// The two halves of runSql, for a statement prepared once and run many times.
QSqlQuery prepareSql(const QSqlDatabase& db, const QString& sql);
void runPrepared(QSqlQuery& query, const QVariantList& values);

} // namespace iw

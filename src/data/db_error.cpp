/*
 * Wraps a failed QSqlError with a context text, sorts it by SQLite's primary result code, and
 * supplies the prepare and run helpers that throw it.
 */
#include "data/db_error.h"

#include <QSqlDatabase>

namespace iw
{

DbError::DbError(const QSqlError& error, const QString& context)
    : std::runtime_error((context + QStringLiteral(": ") + error.text()).toStdString()),
      m_error(error)
{
}

int DbError::code() const
{
    bool ok = false;
    const int extended = m_error.nativeErrorCode().toInt(&ok);
    // SQLite keeps the primary code in the low byte of an extended code, so 2067 gives 2067 & 0xff
    // = 19, a constraint; a native code that is not a number gives 0.
    return ok ? (extended & 0xff) : 0;
}

QString DbError::description() const
{
    const QString text = m_error.databaseText();
    return text.isEmpty() ? m_error.text() : text;
}

bool DbError::isRowLevel() const
{
    constexpr int SqliteConstraint = 19;
    constexpr int SqliteMismatch = 20;
    constexpr int SqliteTooBig = 18;
    const int c = code();
    return c == SqliteConstraint || c == SqliteMismatch || c == SqliteTooBig;
}

bool DbError::isBusy() const
{
    constexpr int SqliteBusy = 5;
    constexpr int SqliteLocked = 6;
    const int c = code();
    return c == SqliteBusy || c == SqliteLocked;
}

QSqlQuery prepareSql(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    // The results are only read in order, so Qt need not keep earlier rows for stepping back.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DbError(query.lastError(), sql);
    return query;
}

void runPrepared(QSqlQuery& query, const QVariantList& values)
{
    // Values bind by position, so the list must follow the order of the placeholders in the
    // statement.
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        throw DbError(query.lastError(), query.lastQuery());
}

QSqlQuery runSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query = prepareSql(db, sql);
    runPrepared(query, values);
    return query;
}

} // namespace iw

#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <memory>

namespace iw
{

// Statements kept prepared, by their text, for work that runs the same few
// many times over (the rows of an import): preparing one costs more than
// running it. Each run binds its values afresh.
class StatementCache
{
public:
    explicit StatementCache(const QSqlDatabase& db);
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // Runs `sql` with `values` as runSql does, preparing it on its first run
    // only; throws DbError. The query stays the cache's: read what it holds
    // before `sql` runs again, and finish() a SELECT read only in part, so
    // that no statement is left open under the writes that follow.
    QSqlQuery& run(const QString& sql, const QVariantList& values = {});

private:
    QSqlDatabase m_db;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_queries;
};

} // namespace iw

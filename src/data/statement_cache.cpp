/*
 * Keeps one prepared QSqlQuery per SQL text and reruns it with fresh bindings.
 */
#include "data/statement_cache.h"

#include "data/db_error.h"

namespace iw
{

StatementCache::StatementCache(const QSqlDatabase& db) : m_db(db) {}

StatementCache::~StatementCache() = default;

QSqlQuery& StatementCache::run(const QString& sql, const QVariantList& values)
{
    std::shared_ptr<QSqlQuery>& slot = m_queries[sql];
    if (!slot) {
        try {
            slot = std::make_shared<QSqlQuery>(prepareSql(m_db, sql));
        } catch (const DbError&) {
            // operator[] inserted an empty slot; removing it lets a later call try preparing
            // again.
            m_queries.remove(sql);
            throw;
        }
    }
    runPrepared(*slot, values);
    return *slot;
}

} // namespace iw

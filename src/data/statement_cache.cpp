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
        auto query = std::make_shared<QSqlQuery>(m_db);
        query->setForwardOnly(true);
        if (!query->prepare(sql)) {
            const QSqlError error = query->lastError();
            m_queries.remove(sql);
            throw DbError(error, sql);
        }
        slot = std::move(query);
    }
    QSqlQuery& query = *slot;
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw DbError(query.lastError(), sql);
    return query;
}

} // namespace iw

#include "stats/opening_point.h"

#include "data/db_error.h"
#include "data/library_database.h"
#include "stats/value_history.h"

#include <QElapsedTimer>

namespace iw
{

OpeningPoint::OpeningPoint(LibraryDatabase& library, QObject* parent)
    : QObject(parent), m_library(library)
{
    m_count.setSingleShot(true);
    connect(&m_count, &QTimer::timeout, this, &OpeningPoint::countSome);
}

void OpeningPoint::start()
{
    cancel();
    if (!firstOpeningDue(m_library))
        return;
    m_toCount = m_library.tables();
    m_count.start(0);
}

void OpeningPoint::cancel()
{
    m_count.stop();
    m_toCount.clear();
    m_counted = 0;
    m_sums = CollectionStats();
}

void OpeningPoint::countSome()
{
    // Slices short enough that typing and clicks are never held up.
    constexpr qint64 SliceMs = 15;
    if (!m_library.isOpen()) {
        cancel();
        return;
    }
    QElapsedTimer slice;
    slice.start();
    try {
        const QSqlDatabase db = m_library.database();
        while (m_counted < m_toCount.size() && slice.elapsed() < SliceMs) {
            const QStringList some = m_toCount.mid(m_counted, TablesPerRead);
            m_counted += some.size();
            AddStatsOfTables(db, some, m_sums);
        }
    } catch (const DbError&) {
        // A library that cannot be read gets no point; it is told of elsewhere.
        cancel();
        return;
    }
    if (m_counted < m_toCount.size()) {
        m_count.start(0);
        return;
    }
    const CollectionStats sums = m_sums;
    cancel();
    recordFirstOpening(m_library, sums);
}

} // namespace iw

/*
 * Runs the read callback over a table list in batches of m_perRead, driven by a zero-delay
 * single-shot timer. Each tick reads batches for up to 15 ms, then reschedules itself.
 * m_generation, which start and cancel raise, tells readSome that the callback restarted or
 * stopped the run.
 */
#include "data/sliced_tables.h"

#include "data/db_error.h"

#include <QElapsedTimer>

namespace iw
{

SlicedTables::SlicedTables(qsizetype perRead, Read read, QObject* parent)
    : QObject(parent), m_perRead(std::max<qsizetype>(1, perRead)), m_readTables(std::move(read))
{
    m_next.setSingleShot(true);
    connect(&m_next, &QTimer::timeout, this, &SlicedTables::readSome);
}

void SlicedTables::start(const QStringList& tables)
{
    ++m_generation;
    m_tables = tables;
    m_read = 0;
    m_next.start(0);
}

void SlicedTables::cancel()
{
    ++m_generation;
    m_next.stop();
    m_tables.clear();
    m_read = 0;
}

void SlicedTables::readSome()
{
    constexpr qint64 SliceMs = 15;
    // A read may cancel or start the count over: what follows is then its.
    const quint64 generation = m_generation;
    QElapsedTimer slice;
    slice.start();
    try {
        while (m_read < m_tables.size() && slice.elapsed() < SliceMs) {
            const QStringList some = m_tables.mid(m_read, m_perRead);
            m_read += some.size();
            m_readTables(some);
            // A changed generation means a newer run now owns the timer and the counts, so this
            // slice leaves them alone.
            if (m_generation != generation)
                return;
        }
    } catch (const DbError& e) {
        if (m_generation != generation)
            return;
        cancel();
        emit failed(e.description());
        return;
    }
    if (m_read < m_tables.size()) {
        m_next.start(0);
        emit progressed();
        return;
    }
    emit finished();
}

} // namespace iw

/*
 * When firstOpeningDue says a point is due, counts the open library slice by slice and hands the
 * finished totals to recordFirstOpening. m_sums gathers each slice; cancel resets it, so every
 * start counts from zero.
 */
#include "stats/opening_point.h"

#include "data/library_database.h"
#include "stats/value_history.h"

namespace iw
{

OpeningPoint::OpeningPoint(LibraryDatabase& library, QObject* parent)
    : QObject(parent), m_library(library), m_count(TablesPerRead, [this](const QStringList& some) {
          // If the library closes mid-count, the count stops instead of reading on.
          if (!m_library.isOpen()) {
              cancel();
              return;
          }
          AddStatsOfTables(m_library.database(), some, m_sums);
      })
{
    connect(&m_count, &SlicedTables::finished, this, &OpeningPoint::countDone);
    // A library that cannot be read gets no point; it is told of elsewhere.
    connect(&m_count, &SlicedTables::failed, this, &OpeningPoint::cancel);
}

void OpeningPoint::start()
{
    cancel();
    if (!firstOpeningDue(m_library))
        return;
    m_count.start(m_library.tables());
}

void OpeningPoint::cancel()
{
    m_count.cancel();
    m_sums = CollectionStats();
}

void OpeningPoint::countDone()
{
    // This copy is taken first because cancel clears m_sums.
    const CollectionStats sums = m_sums;
    cancel();
    recordFirstOpening(m_library, sums);
}

} // namespace iw

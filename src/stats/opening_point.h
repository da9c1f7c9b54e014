#pragma once

#include "data/sliced_tables.h"
#include "stats/collection_stats.h"

#include <QObject>

namespace iw
{

class LibraryDatabase;

// The day's first opening of a library adds a point to its value history.
// Counting a large collection takes a moment, so it is counted a few series
// at a time after the window is ready, and the point is written when the
// count is done.
class OpeningPoint : public QObject
{
    Q_OBJECT
public:
    explicit OpeningPoint(LibraryDatabase& library, QObject* parent = nullptr);

    // Starts the count when the open library is due a point today.
    void start();
    // The library is closing: nothing more is read or written.
    void cancel();
    bool counting() const { return m_count.running(); }

private:
    void countDone();

    LibraryDatabase& m_library;
    SlicedTables m_count;
    CollectionStats m_sums;
};

} // namespace iw

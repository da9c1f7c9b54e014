#pragma once

#include "stats/collection_stats.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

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
    bool counting() const { return m_count.isActive(); }

private:
    void countSome();

    LibraryDatabase& m_library;
    QTimer m_count;
    QStringList m_toCount;
    qsizetype m_counted = 0;
    CollectionStats m_sums;
};

} // namespace iw

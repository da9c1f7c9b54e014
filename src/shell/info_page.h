#pragma once

#include "library/collection_totals.h"
#include "widgets/window_page.h"

class QLabel;

namespace iw
{

// The first page: the product pictures and the month of the open library's last
// price update ("Not Yet AutoUpdated" while there is none), and below it
// the collection's totals.
class InfoPage : public WindowPage
{
    Q_OBJECT
public:
    InfoPage(Session& session, QWidget* parent = nullptr);

    void libraryChanged() override;
    void pageEntered() override;
    void pageLeft() override;
    void collectionChanged() override { libraryChanged(); }

    // Reads the totals of the open library afresh, a few series at a time
    // between the window's other work: a large collection takes a moment to
    // count, and the window is not kept waiting for it. The label shows them
    // when the count is done.
    void showTotals();
    // True while a count is under way (tests wait for it).
    bool countingTotals() const;

private:
    Session& m_session;
    QLabel* m_lastAuto = nullptr;
    QLabel* m_totals = nullptr;

    // The count under way and the sums so far.
    SlicedTables m_count;
    CollectionTotals m_sums;
};

} // namespace iw

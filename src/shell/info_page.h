#pragma once

#include "shell/window_page.h"

class QLabel;

namespace iw
{

// WindowPage 0: the product pictures and the month of the open library's last
// price update ("Not Yet AutoUpdated" while there is none), and below it
// the collection's totals.
class InfoPage : public WindowPage
{
    Q_OBJECT
public:
    InfoPage(Session& session, QWidget* parent = nullptr);

    void libraryChanged() override;
    void pageEntered() override;

    // Reads the totals of the open library afresh.
    void showTotals();

private:
    Session& m_session;
    QLabel* m_lastAuto = nullptr;
    QLabel* m_totals = nullptr;
};

} // namespace iw

#pragma once

#include "shell/window_page.h"

class QLabel;

namespace iw
{

// WindowPage 0: the product pictures and the month of the open library's last
// price update ("Not Yet AutoUpdated" while there is none).
class InfoPage : public WindowPage
{
    Q_OBJECT
public:
    InfoPage(Session& session, QWidget* parent = nullptr);

    void libraryChanged() override;

private:
    Session& m_session;
    QLabel* m_lastAuto = nullptr;
};

} // namespace iw

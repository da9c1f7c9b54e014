#pragma once

#include "reports/price_report_box.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace iw
{

struct Session;

// Where the form keeps the update file last chosen (LastAuto): the shell's
// settings, reached through these two calls.
struct LastAutoSetting {
    std::function<QString()> read;
    std::function<void(const QString&)> write;
};

// The form "Inkwarden AutoUpdate Engine": the update file to apply (typed or
// found with Browse), Start, a gauge that follows the run table by table,
// the month of the last update applied and the two reports on it. During a
// run the Exit button cancels it; otherwise it closes the form.
class AutoUpdate : public QDialog
{
    Q_OBJECT
public:
    AutoUpdate(Session& session, LastAutoSetting lastAuto, QWidget* parent = nullptr);

    // How the reports are shown; the report window by default.
    void setReportShower(ReportShower shower) { m_shower = std::move(shower); }

    bool isRunning() const { return m_running; }
    // A run was completed while the form was open: the library's last update
    // changed.
    bool libraryUpdated() const { return m_updated; }

    // The buttons' actions.
    void browse();
    void start();
    void exitForm();

    // Esc and the window's close box: as Exit.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setRunning(bool running);

    Session& m_session;
    LastAutoSetting m_lastAuto;
    ReportShower m_shower;
    bool m_running = false;
    bool m_cancelRequested = false;
    bool m_updated = false;
    bool m_centred = false;
    bool m_closing = false;

    QLineEdit* AtxtPath = nullptr;
    QPushButton* AbtnBrowse = nullptr;
    QPushButton* AbtnStart = nullptr;
    QPushButton* AbtnCancel = nullptr;
    QProgressBar* Agauge = nullptr;
    QLabel* lblLastUpdated = nullptr; // Label(0)
    QPushButton* AbtnAutoReport[2] = {};
};

} // namespace iw

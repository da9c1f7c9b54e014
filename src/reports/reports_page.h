#pragma once

#include "widgets/window_page.h"

#include <QList>

#include <functional>

class QGroupBox;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace iw
{

struct Session;
struct ReportDocument;

// The reports half of the Auto/Reports page: fourteen kinds of report, a
// heading that says what the chosen kind prints, the list of what it can
// print (fixed entries, series, names) and Print.
class ReportsPage : public WindowPage
{
    Q_OBJECT
public:
    explicit ReportsPage(Session& session, QWidget* parent = nullptr);

    void libraryChanged() override;

    // A kind's button: the heading, the frame's caption and the list.
    void ShowReportChoices(int index);
    // Prints the entry chosen in the list for the kind chosen last; nothing
    // when no kind or no entry is chosen.
    void printReport();

    // How a finished report is shown; the report window by default.
    void setReportShower(std::function<void(const ReportDocument&)> shower);

private:
    void showReport(const ReportDocument& doc);

    Session& m_session;
    int m_kind = -1;
    QList<QPushButton*> RbtnReport;
    QList<QPushButton*> RbtnAuto;
    QTextEdit* RtxtReport = nullptr;
    QGroupBox* frReport = nullptr;
    QListWidget* RcdbReport = nullptr;
    QPushButton* RbtnPrint = nullptr;
    std::function<void(const ReportDocument&)> m_shower;
};

} // namespace iw

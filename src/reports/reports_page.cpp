/*
 * Builds the reports page: three price-update buttons, a grid with one button per report kind, and
 * on the right a read-only heading, a two-column list of entries and Print. A kind's button calls
 * ShowReportChoices, which keeps the kind in m_kind and fills the list from the open library. A
 * double-click on an entry, or Print, calls printReport, which looks up the report for that kind
 * and entry and produces it behind a cancellable progress dialog. The finished report goes to the
 * shower set by setReportShower, or else to a modal ReportBox. libraryChanged forgets the kind, so
 * Print does nothing until a kind is chosen again.
 */
#include "reports/reports_page.h"

#include "data/name_order.h"
#include "data/prompter.h"
#include "data/session.h"
#include "help/help_topics.h"
#include "reports/price_report_box.h"
#include "reports/report_box.h"
#include "reports/report_catalogue.h"
#include "reports/report_engine.h"
#include "widgets/guarded_action.h"
#include "widgets/window_helpers.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace iw
{

namespace
{

// The choices flow down one column and on into a second, each half the
// list's width, unless an entry needs more room: then the columns are as
// wide as the widest entry, up to the whole list. More than fit scroll
// sideways.
class TwoColumnList : public QListWidget
{
public:
    TwoColumnList()
    {
        // Flowing top to bottom with wrapping fills one column and then starts the next; Adjust
        // lays the list out again on each resize.
        setFlow(QListView::TopToBottom);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setUniformItemSizes(true);
        setTextElideMode(Qt::ElideRight);
        // With no vertical scroll bar, entries that do not fit go into further columns to the
        // right.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    void fitColumns()
    {
        // Keeping room at 1 or more keeps room / 2 no greater than room, as std::clamp needs.
        const int room = std::max(1, viewport()->width());
        int widest = 0;
        for (int i = 0; i < count(); ++i)
            widest = std::max(widest, fontMetrics().horizontalAdvance(item(i)->text()));
        // In a list 400 wide: an entry 150 wide gives two columns of 200, one 300 wide gives 312,
        // and one 500 wide gives 400.
        const int column = std::clamp(widest + 12, room / 2, room);
        setGridSize(QSize(column, fontMetrics().height() + 4));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QListWidget::resizeEvent(event);
        // The column width follows the viewport's width, so it is worked out again on every
        // resize.
        fitColumns();
    }
};

} // namespace

ReportsPage::ReportsPage(Session& session, QWidget* parent) : WindowPage(parent), m_session(session)
{
    setObjectName(QStringLiteral("ReportsPage"));
    setHelpTopic(this, HelpTopic::ReportsPage);
    auto* page = new QVBoxLayout(this);

    // The price-update panel: the form, and the reports on its last run.
    auto* top = new QGroupBox;
    top->setObjectName(QStringLiteral("Panel1"));
    auto* priceUpdateArea = new QVBoxLayout(top);
    priceUpdateArea->setContentsMargins(6, 4, 6, 4);
    auto* autoRow = new QHBoxLayout;
    // An empty help text gives the button an empty tool tip.
    const struct {
        const char* caption;
        const char* help;
    } autoButtons[] = {
        {"AutoUpdate Collection", ""},
        {"Price Change Report",
         "Report that shows all prices that have changed in the last AutoUpdate Session."},
        {"NoMatch Report",
         "Report on all Series Issues that did not update or could not be found."},
    };
    // The buttons keep their size in a larger window, in the middle.
    autoRow->addStretch();
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(QString::fromUtf8(autoButtons[i].caption));
        button->setObjectName(QStringLiteral("RbtnAuto%1").arg(i));
        button->setToolTip(QString::fromUtf8(autoButtons[i].help));
        // Each button is as wide as 2800 twips in pixels, or as its caption needs if that is
        // wider.
        button->setFixedWidth(std::max(twipsToPixelsX(2800, this), button->sizeHint().width()));
        autoRow->addWidget(button);
        // The connections below index RbtnAuto, so it must already hold all three buttons.
        RbtnAuto << button;
    }
    autoRow->addStretch();
    priceUpdateArea->addLayout(autoRow);
    // The form belongs to the window, which keeps the settings it needs.
    connect(RbtnAuto[0], &QPushButton::clicked, this, &WindowPage::autoUpdateRequested);
    // The lambda reads m_shower when clicked, so a shower set after construction still applies.
    connectAction(RbtnAuto[1], &QPushButton::clicked, this, m_session.prompter, [this] {
        OpenPriceUpdateReport(m_session, PriceUpdateReport::PriceChange, m_shower, window());
    });
    connectAction(RbtnAuto[2], &QPushButton::clicked, this, m_session.prompter, [this] {
        OpenPriceUpdateReport(m_session, PriceUpdateReport::NoMatch, m_shower, window());
    });
    page->addWidget(top);

    auto* body = new QHBoxLayout;
    page->addLayout(body, 1);

    auto* kinds = new QGroupBox;
    kinds->setObjectName(QStringLiteral("Panel7"));
    auto* grid = new QGridLayout(kinds);
    grid->setSpacing(4);
    const QList<ReportKind>& all = reportKinds();
    // Half the kinds, rounded up: 14 kinds give 7 per column, and 13 kinds leave the second column
    // one short.
    const int perColumn = (int(all.size()) + 1) / 2;
    for (int i = 0; i < all.size(); ++i) {
        auto* button = new QPushButton(all.at(i).button);
        button->setObjectName(QStringLiteral("RbtnReport%1").arg(i));
        button->setToolTip(all.at(i).help);
        connectAction(button, &QPushButton::clicked, this, m_session.prompter,
                      [this, i] { ShowReportChoices(i); });
        // With 7 per column, kind 9 goes to row 2 of column 1.
        grid->addWidget(button, i % perColumn, i / perColumn);
        RbtnReport << button;
    }
    // A taller window leaves the buttons together at the top.
    grid->setRowStretch(perColumn, 1);
    body->addWidget(kinds);

    auto* right = new QVBoxLayout;
    RtxtReport = new QTextEdit;
    RtxtReport->setObjectName(QStringLiteral("RtxtReport"));
    RtxtReport->setReadOnly(true);
    RtxtReport->setFocusPolicy(Qt::NoFocus);
    RtxtReport->setAccessibleName(QStringLiteral("What the report prints"));
    RtxtReport->setStyleSheet(QStringLiteral("QTextEdit { background: #d4d0c8; }"));
    // Three lines of text plus 8 pixels.
    RtxtReport->setFixedHeight(RtxtReport->fontMetrics().lineSpacing() * 3 + 8);
    right->addWidget(RtxtReport);

    frReport = new QGroupBox;
    frReport->setObjectName(QStringLiteral("frReport"));
    auto* frame = new QVBoxLayout(frReport);
    // ShowReportChoices casts the list back to TwoColumnList, which holds because it is created as
    // one here.
    RcdbReport = new TwoColumnList;
    RcdbReport->setObjectName(QStringLiteral("RcdbReport"));
    RcdbReport->setAccessibleName(QStringLiteral("Report choices"));
    // Both a double-click and Print go to printReport, which reads the list's current item.
    connectAction(RcdbReport, &QListWidget::itemDoubleClicked, this, m_session.prompter,
                  &ReportsPage::printReport);
    frame->addWidget(RcdbReport);
    right->addWidget(frReport, 1);

    auto* printPanel = new QWidget;
    printPanel->setObjectName(QStringLiteral("Panel9"));
    auto* printRow = new QHBoxLayout(printPanel);
    printRow->setContentsMargins(0, 0, 0, 0);
    RbtnPrint = new QPushButton(QStringLiteral("&Print"));
    RbtnPrint->setObjectName(QStringLiteral("RbtnPrint"));
    RbtnPrint->setToolTip(QStringLiteral("Print Report"));
    connectAction(RbtnPrint, &QPushButton::clicked, this, m_session.prompter,
                  &ReportsPage::printReport);
    printRow->addStretch();
    printRow->addWidget(RbtnPrint);
    printRow->addStretch();
    right->addWidget(printPanel);
    // The right side takes the width the kind buttons leave over.
    body->addLayout(right, 1);
}

void ReportsPage::libraryChanged()
{
    // What was listed belongs to the library before.
    m_kind = -1;
    RcdbReport->clear();
    frReport->setTitle(QString());
    RtxtReport->clear();
}

void ReportsPage::ShowReportChoices(int index)
{
    // An index outside the kinds is ignored.
    if (index < 0 || index >= reportKinds().size())
        return;
    const ReportKind& kind = reportKinds().at(index);
    m_kind = index;
    RcdbReport->clear();
    frReport->setTitle(kind.frame);
    // A kind without a heading leaves the previous heading in place.
    if (!kind.heading.isEmpty()) {
        RtxtReport->setPlainText(kind.heading);
        // Selecting everything centres every paragraph; clearing the selection afterwards leaves
        // nothing highlighted.
        RtxtReport->selectAll();
        RtxtReport->setAlignment(Qt::AlignCenter);
        QTextCursor cursor = RtxtReport->textCursor();
        cursor.clearSelection();
        RtxtReport->setTextCursor(cursor);
    }
    // With the library closed, the kind's caption shows over an empty list.
    if (!m_session.library.isOpen())
        return;
    QStringList entries = reportEntries(m_session.library, m_session.state, index);
    // A sorted list: the fixed entries, which begin with "*", come first.
    std::stable_sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
        const bool fixedA = a.startsWith(QLatin1Char('*'));
        const bool fixedB = b.startsWith(QLatin1Char('*'));
        if (fixedA != fixedB)
            return fixedA;
        return fixedA ? a < b : lessCaseBlind(a, b);
    });
    for (const QString& entry : entries) {
        auto* item = new QListWidgetItem(entry, RcdbReport);
        // The tool tip shows the whole text of an entry elided by the column's width.
        item->setToolTip(entry);
    }
    // The columns are fitted only after filling, since their width follows the widest entry.
    static_cast<TwoColumnList*>(RcdbReport)->fitColumns();
    if (RcdbReport->count() > 0)
        RcdbReport->setCurrentRow(0);
}

void ReportsPage::setReportShower(std::function<void(const ReportDocument&)> shower)
{
    m_shower = std::move(shower);
}

void ReportsPage::printReport()
{
    const QListWidgetItem* item = RcdbReport->currentItem();
    // With no kind, no entry or a closed library, nothing happens.
    if (m_kind < 0 || !item || !m_session.library.isOpen())
        return;
    const auto order = reportForEntry(m_kind, item->text());
    // An entry with no report behind it prints nothing.
    if (!order)
        return;
    const ReportLayout layout =
        loadReportLayout(QDir(m_session.programFolder).filePath(order->layoutFile));

    QProgressDialog progress(QStringLiteral("Preparing the report..."), QStringLiteral("Cancel"), 0,
                             100, window());
    progress.setWindowTitle(QStringLiteral("Inkwarden"));
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only after 400 ms, so a quick report shows none; its range of 0 to 100
    // stands until the first callback sets the real total.
    progress.setMinimumDuration(400);
    const auto doc =
        produceReport(m_session.library, layout,
                      {order->choice, reportLibraryName(m_session.library), QDate::currentDate()},
                      [&progress](qsizetype done, qsizetype total) {
                          progress.setMaximum(int(total));
                          progress.setValue(int(done));
                          // The callback tells produceReport whether to go on: it returns false
                          // once Cancel was pressed.
                          return !progress.wasCanceled();
                      });
    // The dialog closes before the report is shown.
    progress.reset();
    // Only a document that was produced is shown.
    if (doc)
        showReport(*doc);
}

void ReportsPage::showReport(const ReportDocument& doc)
{
    // A shower, when set, takes the place of the report window.
    if (m_shower) {
        m_shower(doc);
        return;
    }
    // The box is modal and offers the open library's folder for saving.
    ReportBox box(doc, m_session.prompter, window());
    box.setSaveFolder(m_session.openLibraryFolder());
    box.exec();
}

} // namespace iw

// Pictures of the statistics page at the main window's size, each chart and
// one table, for a person to look at at each scale:
//   stats_screenshots <folder>
// Each name ends in the scale, "-x1" or "-x2" (from QT_SCALE_FACTOR).

#include "screenshot_support.h"
#include "stats_fixture.h"

#include "widgets/window_helpers.h"
#include "stats/stats_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QVBoxLayout>

using namespace iw;
using namespace iw::test;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto folder = screenshotFolder(argc, argv);
    if (!folder)
        return 2;
    const QString scale = scaleSuffix(QLatin1Char('-'));
    StatsLibrary lib(fixtureIssues());
    QWidget window;
    auto* page = new StatsPage(lib.session, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    window.resize(twipsToPixels(9345, 6135, &window));
    window.show();
    waitShown(&window);
    page->pageEntered();
    while (page->counting())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);

    const char* names[] = {"publisher", "grade", "type", "paid", "decade", "history"};
    auto* charts = page->findChild<QComboBox*>(QStringLiteral("cboChart"));
    for (int chart = 0; chart < StatsPage::ChartCount; ++chart) {
        charts->setCurrentIndex(chart);
        waitShown(&window);
        window.grab().save(folder->filePath(
            QStringLiteral("stats-%1%2.png").arg(QString::fromLatin1(names[chart]), scale)));
    }
    charts->setCurrentIndex(StatsPage::PaidAgainstValue);
    page->findChild<QCheckBox*>(QStringLiteral("chkTable"))->setChecked(true);
    waitShown(&window);
    window.grab().save(folder->filePath(QStringLiteral("stats-paid-table%1.png").arg(scale)));
    return 0;
}

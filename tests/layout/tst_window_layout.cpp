// Every page of the main window and every form, shown: no control cut off by
// its parent, none drawn over another, none too small for its own text.
// Runs once as it is and once with QT_SCALE_FACTOR=2 (see CMakeLists.txt).

#include "every_window.h"
#include "layout_faults.h"

#include "gui_test_main.h"

#include "shell/page_registry.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QScreen>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QtTest>

using namespace iw;
using namespace iw::test;

// Registers WindowMaker with the meta-type system so that QTest can hold the factory functions in
// a data column of forms and findsCrampedWindows.
Q_DECLARE_METATYPE(iw::test::WindowMaker)

namespace
{

// Shows `window` as a person would see it and lists what is wrong with it.
QStringList faultsWhenShown(QWidget* window)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return {QStringLiteral("%1 was not shown").arg(nameOf(window))};
    // Handles pending events so that the layouts queued by showing have placed their widgets
    // before any geometry is read.
    QCoreApplication::processEvents();
    return layoutFaults(window);
}

// The grids and lists of `page` a person sees, each with its size.
QList<std::pair<const QAbstractItemView*, QSize>> viewsOf(const QWidget* page)
{
    QList<std::pair<const QAbstractItemView*, QSize>> views;
    for (const QAbstractItemView* view : page->findChildren<QAbstractItemView*>()) {
        // Views that are parts of another control, such as a combo box's list, are left out, as in
        // layoutFaults; each size is kept so it can be compared after the window is maximised.
        if (view->isVisibleTo(page) && !isInsideAControl(view, page))
            views.append({view, view->size()});
    }
    return views;
}

} // namespace

class TestWindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mainWindowPages_data();
    void mainWindowPages();
    void pagesSmallestAndMaximised_data();
    void pagesSmallestAndMaximised();
    void forms_data();
    void forms();
    void findsCrampedWindows_data();
    void findsCrampedWindows();

private:
    // One program for the whole run, made once in initTestCase; every test after it works on the
    // same main window, so a test that resizes it puts it back before its verdict.
    std::unique_ptr<EveryWindow> m_program;
};

void TestWindowLayout::initTestCase()
{
    m_program = std::make_unique<EveryWindow>();
    m_program->window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_program->window));
}

void TestWindowLayout::mainWindowPages_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("innerPage");
    // Every page the registry gives the window, and each inner page of those
    // that have them.
    QTabWidget* tabs = m_program->window.tabMain();
    // The window's tab count must equal the registry's page count, so a page missing from the tabs
    // fails here rather than going untested.
    QCOMPARE(tabs->count(), int(programPages().size()));
    for (int page = 0; page < tabs->count(); ++page) {
        const QString name = tabs->tabText(page);
        QTabWidget* inner = m_program->innerPages(page);
        if (!inner) {
            QTest::newRow(qPrintable(name)) << page << -1;
            continue;
        }
        // A page with inner pages gets one row for each inner page and no row for itself.
        for (int i = 0; i < inner->count(); ++i)
            QTest::addRow("%s, inner page %d", qPrintable(name), i) << page << i;
    }
}

void TestWindowLayout::mainWindowPages()
{
    QFETCH(int, page);
    QFETCH(int, innerPage);
    // showPage fails when the page is missing, when the inner index is past the inner tabs, or
    // when the series list does not hold exactly one row named LongSeries.
    QVERIFY(m_program->showPage(page, innerPage));
    const QStringList faults = faultsWhenShown(&m_program->window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// Every page of the registry at the window's smallest size and maximised on
// a 1920 x 1080 screen (see CMakeLists.txt): nothing cut off or overlapping
// at either, and the grids and lists take the room the window gains.
void TestWindowLayout::pagesSmallestAndMaximised_data()
{
    QTest::addColumn<int>("page");
    const QList<PageEntry> pages = programPages();
    for (int page = 0; page < pages.size(); ++page)
        QTest::newRow(qPrintable(pages.at(page).tab)) << page;
}

void TestWindowLayout::pagesSmallestAndMaximised()
{
    QFETCH(int, page);
    MainWindow& window = m_program->window;
    const QScreen* screen = window.screen();
    // Sizes are compared in device pixels: with QT_SCALE_FACTOR=2 the screen reports 960 x 540
    // with a ratio of 2, which still gives 1920 x 1080.
    QVERIFY2(screen->geometry().size() * screen->devicePixelRatio() == QSize(1920, 1080),
             "the test needs the 1920 x 1080 screen that its CMakeLists.txt gives it");
    QVERIFY(m_program->showPage(page));
    QWidget* shown = window.tabMain()->widget(page);

    window.showNormal();
    window.resize(window.minimumSize());
    // The window system carries out the resize, so QTRY_COMPARE retries until the new size has
    // arrived or its timeout ends.
    QTRY_COMPARE(window.size(), window.minimumSize());
    QCoreApplication::processEvents();
    QStringList faults = layoutFaults(&window);
    const auto smallest = viewsOf(shown);
    QList<std::pair<const QPushButton*, QSize>> buttons;
    // The visible push buttons of the page must keep their exact size when the window grows; their
    // sizes at the smallest window are kept here.
    for (const QPushButton* button : shown->findChildren<QPushButton*>()) {
        if (button->isVisibleTo(shown))
            buttons.append({button, button->size()});
    }

    // The window system maximises a window only as far as it lets it grow.
    const QSize room = screen->availableGeometry().size();
    // Checked before maximising, because a maximum size below the screen's room would make the
    // QTRY_COMPARE below wait out its timeout with no reason given.
    QVERIFY2(window.maximumWidth() >= room.width() && window.maximumHeight() >= room.height(),
             "the window cannot grow to the size of its screen");
    window.showMaximized();
    // When maximised, the frame, title bar included, fills the available geometry, so the frame
    // size is the one compared.
    QTRY_COMPARE(window.frameGeometry().size(), room);
    QCoreApplication::processEvents();
    const QStringList maximised = layoutFaults(&window);
    for (const QString& fault : maximised)
        faults << QStringLiteral("maximised: ") + fault;
    // A grid grows both ways; a list at the side of a page may keep its width.
    for (const auto& [view, before] : smallest) {
        const QSize after = view->size();
        const bool grid = qobject_cast<const QTableView*>(view);
        // No view may get narrower, and each must get taller; a table must also get wider. A 200 x
        // 300 list that becomes 200 x 700 passes; a 600 x 300 table that becomes 600 x 700 fails.
        if (after.width() < before.width() || after.height() <= before.height() ||
            (grid && after.width() <= before.width()))
            faults << QStringLiteral("%1 is %2x%3 maximised, %4x%5 at the smallest size")
                          .arg(nameOf(view))
                          .arg(after.width())
                          .arg(after.height())
                          .arg(before.width())
                          .arg(before.height());
    }
    for (const auto& [button, before] : buttons) {
        if (button->size() != before)
            faults << QStringLiteral("%1 is %2x%3 maximised, %4x%5 at the smallest size")
                          .arg(nameOf(button))
                          .arg(button->width())
                          .arg(button->height())
                          .arg(before.width())
                          .arg(before.height());
    }
    // The window goes back to its smallest normal size before the verdict, because a failing
    // QVERIFY2 returns at once and the next row would otherwise start maximised.
    window.showNormal();
    window.resize(window.minimumSize());
    QTRY_COMPARE(window.size(), window.minimumSize());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestWindowLayout::forms_data()
{
    QTest::addColumn<WindowMaker>("make");
    // Each row carries the maker, not a form, so every form is built inside its own test function
    // and destroyed by its unique_ptr there.
    for (const auto& [name, make] : m_program->forms())
        QTest::newRow(qPrintable(name)) << make;
}

void TestWindowLayout::forms()
{
    QFETCH(WindowMaker, make);
    const std::unique_ptr<QWidget> form = make();
    QStringList faults = faultsWhenShown(form.get());
    // A window the user can resize opens no larger than its screen, unless
    // its layout needs more.
    const QSize room = form->screen()->availableGeometry().size();
    const QSize least = form->minimumSizeHint();
    // Fixed-size windows, whose minimum equals their maximum, are skipped. On each side the limit
    // is the larger of the screen's room and the layout's need: with room of 1920 x 1040 and a
    // need of 800 x 1200, a form opening at 900 x 1200 passes and one at 2000 x 600 fails.
    if (form->minimumSize() != form->maximumSize() &&
        (form->width() > std::max(room.width(), least.width()) ||
         form->height() > std::max(room.height(), least.height())))
        faults << QStringLiteral("%1 opens at %2x%3 on a screen of %4x%5")
                      .arg(nameOf(form.get()))
                      .arg(form->width())
                      .arg(form->height())
                      .arg(room.width())
                      .arg(room.height());
    form->close();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The checks themselves find what they look for.
void TestWindowLayout::findsCrampedWindows_data()
{
    QTest::addColumn<WindowMaker>("make");
    QTest::addColumn<QString>("fault");

    // Each row builds a small dialog with one known fault and names a substring that some fault
    // line must contain.
    QTest::newRow("fixed size too small") << WindowMaker([] {
        auto box = std::make_unique<QDialog>();
        auto* layout = new QVBoxLayout(box.get());
        layout->addWidget(new QLabel(QStringLiteral("Are You Sure You Want To Delete This?")));
        layout->addWidget(new QPushButton(QStringLiteral("&Yes")));
        // The label and the button need far more than 60 x 30, so layoutFaults reports the window
        // as smaller than its layout needs.
        box->setFixedSize(60, 30);
        return box;
    }) << QStringLiteral("smaller than its layout needs");
    QTest::newRow("label narrower than its text") << WindowMaker([] {
        auto box = std::make_unique<QDialog>();
        auto* layout = new QVBoxLayout(box.get());
        auto* label = new QLabel(QStringLiteral("Near Mint Value"));
        // Twenty pixels are much less than the label's minimum size hint for its text, which gives
        // a "needs WxH, has WxH" fault.
        label->setFixedWidth(20);
        layout->addWidget(label);
        return box;
    }) << QStringLiteral("needs");
    QTest::newRow("buttons on each other") << WindowMaker([] {
        auto box = std::make_unique<QDialog>();
        box->setFixedSize(300, 100);
        auto* add = new QPushButton(QStringLiteral("&Add"), box.get());
        auto* clear = new QPushButton(QStringLiteral("&Clear"), box.get());
        // Add covers x 10 to 130 and y 10 to 40, and Clear covers x 100 to 220 and y 20 to 50.
        // They share the area from 100 to 130 by 20 to 40, and both sit directly in the dialog, so
        // they count as siblings.
        add->setGeometry(10, 10, 120, 30);
        clear->setGeometry(100, 20, 120, 30);
        return box;
    }) << QStringLiteral("overlap");
    QTest::newRow("button past the edge") << WindowMaker([] {
        auto box = std::make_unique<QDialog>();
        box->setFixedSize(200, 100);
        auto* exit = new QPushButton(QStringLiteral("E&xit"), box.get());
        // The button ends at x = 270, past the dialog's width of 200, so its geometry is not
        // inside the parent's rect.
        exit->setGeometry(150, 60, 120, 30);
        return box;
    }) << QStringLiteral("cut off");
    QTest::newRow("short field too narrow") << WindowMaker([] {
        auto box = std::make_unique<QDialog>();
        auto* layout = new QHBoxLayout(box.get());
        auto* issue = new QLineEdit;
        issue->setMaxLength(4);
        // With maxLength 4, the check asks for room for "0000" plus the text margins, four pixels
        // of inner margin and both frames, which 14 pixels cannot hold.
        issue->setFixedWidth(14);
        layout->addWidget(issue);
        return box;
    }) << QStringLiteral("longest entry");
    QTest::newRow("column narrower than its caption") << WindowMaker([] {
        auto box = std::make_unique<QDialog>();
        auto* layout = new QHBoxLayout(box.get());
        // The model is parented to the dialog so that it is deleted with it.
        auto* model = new QStandardItemModel(1, 2, box.get());
        model->setHorizontalHeaderLabels({QStringLiteral("Series"), QStringLiteral("Condition")});
        auto* grid = new QTableView;
        grid->setModel(model);
        // Column 1, at 12 pixels, is narrower than the advance of "Condition" plus 6, which
        // clippedContents asks of each visible section.
        grid->setColumnWidth(1, 12);
        layout->addWidget(grid);
        return box;
    }) << QStringLiteral("column \"Condition\"");
}

void TestWindowLayout::findsCrampedWindows()
{
    QFETCH(WindowMaker, make);
    QFETCH(QString, fault);
    const std::unique_ptr<QWidget> window = make();
    // The faults are joined and searched for the substring, so any one line that contains it
    // passes; the failure message lists every fault found.
    const QStringList faults = faultsWhenShown(window.get());
    QVERIFY2(faults.join(QLatin1Char('\n')).contains(fault),
             qPrintable(QStringLiteral("expected \"%1\" among: %2")
                            .arg(fault, faults.join(QLatin1Char('\n')))));
}

IW_GUI_TEST_MAIN(TestWindowLayout)
#include "tst_window_layout.moc"

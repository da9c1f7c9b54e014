// The edit grid keeps the record selectors and the Series No., Issue and Print
// columns in view while the other columns scroll sideways; the keyboard
// crosses between them as before; every column can be widened by its edge,
// and the widths are kept for the next start.

#include "edit/edit_page.h"
#include "edit/edit_rows.h"
#include "gui_test_main.h"
#include "input/collection_fixture.h"
#include "shown_widget.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace iw;
using iw::test::Library;

namespace
{

const int SeriesNo = EditRowSet::columnOf(QStringLiteral("SeriesNo"));
const int Print = EditRowSet::columnOf(QStringLiteral("Print"));
const int Title = EditRowSet::columnOf(QStringLiteral("Title"));

// A series whose rows are far wider than the page, and the page over it,
// small, shown and entered.
struct Page : Library {
    std::unique_ptr<EditPage> page;
    Page()
    {
        for (int issue = 1; issue <= 3; ++issue)
            seedIssue(1, "Batman",
                      {{"SeriesNo", "1"},
                       {"Issue", issue},
                       {"Title", QStringLiteral("A title of some length, part %1").arg(issue)},
                       {"Comments", QStringLiteral("A long comment on issue %1").arg(issue)}});
        seedIssue(1, "Superman", {{"SeriesNo", "2"}, {"Issue", 11}});
    }
    void show(const QSettings* settings = nullptr)
    {
        page = std::make_unique<EditPage>(session);
        if (settings)
            page->restoreArrangement(*settings);
        page->resize(600, 380);
        test::showActive(page.get());
        page->pageEntered();
        QCoreApplication::processEvents();
    }
    QTableView* grid() const { return page->grid(); }
    QTableView* frozen() const { return test::control<QTableView>(page.get(), "UdgUpdateFrozen"); }
    // Where the user sees the left edge of a column's cells, in the grid.
    int shownLeft(int column) const
    {
        const QPoint at =
            grid()->viewport()->mapTo(grid(), QPoint(grid()->columnViewportPosition(column), 0));
        return at.x();
    }
    // The view the user sees at the middle of a cell, and the cell there.
    std::pair<QWidget*, QModelIndex> seenAt(int row, int column) const
    {
        QTableView* views[] = {frozen(), grid()};
        for (QTableView* view : views) {
            if (!view->isVisible() || view->isColumnHidden(column))
                continue;
            const QRect cell = view->visualRect(view->model()->index(row, column));
            const QPoint centre = view->viewport()->mapTo(page.get(), cell.center());
            QWidget* shown = page->childAt(centre);
            if (shown == view->viewport())
                return {shown, view->indexAt(cell.center())};
        }
        return {nullptr, {}};
    }
    int frozenRight() const
    {
        return grid()->columnViewportPosition(Print) + grid()->columnWidth(Print);
    }
    // Drags the right edge of `column` in `header` by `by` pixels.
    static void dragEdge(QHeaderView* header, int column, int by)
    {
        const int edge = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
        const QPoint from(edge, header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(header->viewport(), from + QPoint(by / 2, 0));
        QTest::mouseMove(header->viewport(), from + QPoint(by, 0));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, from + QPoint(by, 0));
    }
};

} // namespace

class TestFrozenColumns : public QObject
{
    Q_OBJECT
private slots:
    void frozenColumnsStayWhileScrollingRight()
    {
        Page p;
        p.show();
        QScrollBar* sideways = p.grid()->horizontalScrollBar();
        QVERIFY2(sideways->maximum() > 0, "the rows must be wider than the page");
        const int before = p.shownLeft(SeriesNo);
        for (int column = 0; column < p.grid()->model()->columnCount(); ++column)
            QCOMPARE(p.frozen()->isColumnHidden(column), column > Print);

        sideways->setValue(sideways->maximum());
        QCoreApplication::processEvents();
        // The grid itself scrolled; the frozen columns are still seen where
        // they were, with the same row's values.
        QVERIFY(p.grid()->columnViewportPosition(SeriesNo) < 0);
        QCOMPARE(p.frozen()
                     ->viewport()
                     ->mapTo(p.grid(), QPoint(p.frozen()->columnViewportPosition(SeriesNo), 0))
                     .x(),
                 before);
        for (int column = SeriesNo; column <= Print; ++column) {
            const auto [shown, index] = p.seenAt(1, column);
            QCOMPARE(shown, p.frozen()->viewport());
            QCOMPARE(index, p.grid()->model()->index(1, column));
        }
        // The record selectors stay at the left of it all.
        QVERIFY(p.grid()->verticalHeader()->isVisible());
        QVERIFY(p.grid()->verticalHeader()->geometry().right() < p.frozen()->geometry().left());
    }

    // Across the last frozen column and back, by the arrow keys: every
    // current cell is in view, none hidden under the frozen columns.
    void arrowKeysCrossTheFrozenColumns()
    {
        Page p;
        p.show();
        QTableView* grid = p.grid();
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, SeriesNo));
        const int last = grid->model()->columnCount() - 1;
        const auto currentInView = [&] {
            const int column = grid->currentIndex().column();
            const auto [shown, index] = p.seenAt(0, column);
            return shown != nullptr && index == grid->currentIndex() &&
                   (column <= Print || grid->visualRect(index).left() >= p.frozenRight());
        };
        for (int column = SeriesNo + 1; column <= last; ++column) {
            QTest::keyClick(grid, Qt::Key_Right);
            QCOMPARE(grid->currentIndex().column(), column);
            QVERIFY2(currentInView(), qPrintable(QStringLiteral("column %1").arg(column)));
        }
        QVERIFY(grid->horizontalScrollBar()->value() > 0);
        for (int column = last - 1; column >= SeriesNo; --column) {
            QTest::keyClick(grid, Qt::Key_Left);
            QCOMPARE(grid->currentIndex().column(), column);
            QVERIFY2(currentInView(), qPrintable(QStringLiteral("column %1").arg(column)));
        }
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->currentIndex(), grid->model()->index(1, SeriesNo));
        QVERIFY(grid->hasFocus());
    }

    // Scrolled far right, back to the Title by the keyboard and typed into:
    // the editor opens beside the frozen columns, and the value is stored.
    void typingBesideTheFrozenColumns()
    {
        Page p;
        p.show();
        QTableView* grid = p.grid();
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, grid->model()->columnCount() - 1));
        while (grid->currentIndex().column() > Title)
            QTest::keyClick(grid, Qt::Key_Left);
        QTest::keyClick(grid, 'n');
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("ew title"));
        QVERIFY(editor->isVisible());
        QVERIFY(editor->mapTo(grid->viewport(), QPoint(0, 0)).x() >= p.frozenRight());
        QTest::keyClick(editor, Qt::Key_Return);
        // The grid writes the cell once the editor has closed.
        QTRY_COMPARE(p.value("SELECT Title FROM \"10Batman\" WHERE Issue = 1").toString(),
                     QStringLiteral("new title"));
    }

    // A click on a frozen cell makes it the grid's current cell, with the
    // keyboard in the grid.
    void clickOnAFrozenCell()
    {
        Page p;
        p.show();
        p.grid()->horizontalScrollBar()->setValue(p.grid()->horizontalScrollBar()->maximum());
        QTableView* frozen = p.frozen();
        const QRect cell = frozen->visualRect(frozen->model()->index(2, Print));
        QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(p.grid()->currentIndex(), p.grid()->model()->index(2, Print));
        QVERIFY(p.grid()->hasFocus());
        QTest::keyClick(p.grid(), Qt::Key_Right);
        QCOMPARE(p.grid()->currentIndex().column(), Print + 1);
    }

    // A column's edge dragged, in the scrolling part and in the frozen part:
    // the column is wider, and the frozen columns still meet the others.
    void edgesWidenColumns_data()
    {
        QTest::addColumn<bool>("inFrozenPart");
        QTest::addColumn<int>("column");
        QTest::newRow("Title") << false << Title;
        QTest::newRow("Issue") << true << EditRowSet::columnOf(QStringLiteral("Issue"));
    }

    void edgesWidenColumns()
    {
        QFETCH(bool, inFrozenPart);
        QFETCH(int, column);
        Page p;
        p.show();
        const int before = p.grid()->columnWidth(column);
        Page::dragEdge(inFrozenPart ? p.frozen()->horizontalHeader() : p.grid()->horizontalHeader(),
                       column, 60);
        QCOMPARE(p.grid()->columnWidth(column), before + 60);
        QCOMPARE(p.frozen()->isColumnHidden(column) ? before + 60 : p.frozen()->columnWidth(column),
                 before + 60);
        QCOMPARE(p.frozen()->width(), p.frozenRight());
    }

    // Widths set by dragging stay for every series and come back in the next
    // start; the other columns still fit what they show.
    void widthsRemembered()
    {
        QTemporaryDir folder;
        QSettings settings(folder.filePath("settings.ini"), QSettings::IniFormat);
        Page p;
        p.show(&settings);
        const int issue = EditRowSet::columnOf(QStringLiteral("Issue"));
        const int fitIssue = p.grid()->columnWidth(issue);
        Page::dragEdge(p.grid()->horizontalHeader(), Title, 70);
        const int title = p.grid()->columnWidth(Title);
        auto* series = test::control<QListWidget>(p.page.get(), "UlbxSeries");
        series->setCurrentRow(1); // Superman, whose title is empty
        QCOMPARE(p.grid()->columnWidth(Title), title);
        p.page->saveArrangement(settings);

        Page again;
        again.show(&settings);
        QCOMPARE(again.grid()->columnWidth(Title), title);
        QCOMPARE(again.grid()->columnWidth(issue), fitIssue);
    }
};

IW_GUI_TEST_MAIN(TestFrozenColumns)
#include "tst_frozen_columns.moc"

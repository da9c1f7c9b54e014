// Pictures of the edit page with a series loaded and of the individual comic
// form, for looking at them: edit_screenshots <folder>.
#include "data/covers.h"
#include "data/grades.h"
#include "data/opened_issue.h"
#include "edit/comic_form.h"
#include "edit/edit_page.h"
#include "edit/edit_rows.h"
#include "input/collection_fixture.h"

#include "widgets/cover_image.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QTableView>

using namespace iw;

namespace
{

// A drawn cover: a masthead, the issue number and a figure.
QImage drawnCover(int issue)
{
    QImage image(600, 900, QImage::Format_RGB32);
    // The hue steps 55 degrees per issue, so issues 1 to 6 get hues 55, 110, up to 330 and every
    // cover differs.
    image.fill(QColor::fromHsv((issue * 55) % 360, 160, 200));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(0, 0, 600, 170, QColor(20, 20, 60));
    QFont font(QStringLiteral("DejaVu Sans"), 40, QFont::Black);
    painter.setFont(font);
    painter.setPen(Qt::yellow);
    painter.drawText(QRect(0, 0, 600, 170), Qt::AlignCenter, QStringLiteral("HARBOR PATROL"));
    painter.setBrush(QColor(240, 240, 240));
    painter.setPen(QPen(Qt::black, 6));
    painter.drawEllipse(QPoint(300, 430), 90, 90);
    painter.drawRect(220, 530, 160, 250);
    font.setPointSize(40);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(20, 790, 560, 100), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("#%1").arg(issue));
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Pictures go to the folder named by the first argument, or to the current folder.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    test::Library lib;
    const qlonglong acme = lib.keyOf("Pub", "Acme");
    const qlonglong box = lib.keyOf("Location", "Box 3");
    const qlonglong hawk = lib.keyOf("Charactor", "Hawk");
    lib.query("UPDATE Charactor SET HeroVillain = 1");
    lib.query("INSERT INTO Guest (GuestID, Char1, Char2) VALUES (1, ?, -1)", {hawk});
    // CondID issue % 7 gives grades 1 to 6 for issues 1 to 6. The value is derived from the NM
    // value, $12.00 for issue 1 up to $72.00 for issue 6. Date issue 3 becomes "0397".
    for (int issue = 1; issue <= 6; ++issue)
        lib.seedIssue(
            1, "Harbor Patrol",
            {{"SeriesNo", "1"},
             {"Issue", issue},
             {"PubID", acme},
             {"LocID", box},
             {"CondID", issue % 7},
             {"NMValue", QStringLiteral("$%1.00").arg(issue * 12)},
             {"Value", ConditionValue(QStringLiteral("$%1.00").arg(issue * 12), issue % 7)},
             {"Copies", "1"},
             {"Cost", "$2.50"},
             {"Date", QStringLiteral("0%1%2").arg(issue).arg(97)},
             {"Title", QStringLiteral("Night Watch part %1").arg(issue)},
             {"GuestID", issue == 2 ? QVariant(1) : QVariant()}});
    // A second series gives the page's list more than one entry.
    lib.seedIssue(1, "Dr. Strange", {{"SeriesNo", "1"}, {"Issue", 5}, {"PubID", acme}});
    {
        Transaction transaction(lib.session.library);
        // Each cover is stored against the rowid of its issue, looked up by issue number.
        for (int issue = 1; issue <= 6; ++issue)
            storeCover(lib.session.library, "10Harbor Patrol",
                       lib.value("SELECT rowid FROM \"10Harbor Patrol\" WHERE Issue = ?", {issue})
                           .toLongLong(),
                       coverFromImage(drawnCover(issue)).picture);
        transaction.commit();
    }

    EditPage page(lib.session);
    page.resize(1100, 480);
    page.show();
    // The series list is filled on entering the page, so the item is looked up only after this.
    page.pageEntered();
    auto* list = page.findChild<QListWidget*>("UlbxSeries");
    list->setCurrentItem(list->findItems("Harbor Patrol", Qt::MatchExactly).first());
    page.grid()->selectRow(1);
    // Pending events are handled so that the grid and selection are painted before the grab.
    app.processEvents();
    page.grab().save(out.filePath("edit_page.png"));
    // The tooltip of a row, as QToolTip lays out its rich text.
    QLabel tip(page.coverToolTip(2));
    tip.setWindowFlag(Qt::ToolTip);
    tip.show();
    app.processEvents();
    tip.grab().save(out.filePath("edit_page_tooltip.png"));

    const qint64 rowid = page.rows()->rowId(1);
    const auto row =
        OpenIssueHandover(lib.session.library, lib.session.state, "Harbor Patrol", rowid);
    // With no row handed over, the form cannot be opened and the program ends with code 1.
    if (!row)
        return 1;
    // The form is shown rather than run modally, so it can be grabbed without a nested event loop.
    ComicForm form(lib.session, rowid, *row);
    form.show();
    app.processEvents();
    form.grab().save(out.filePath("comic_form.png"));
    return 0;
}

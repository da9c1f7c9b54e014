// Pictures of the edit page with a series loaded and of the individual comic
// form, for looking at them: edit_screenshots <folder>.
#include "data/grades.h"
#include "data/opened_issue.h"
#include "edit/comic_form.h"
#include "edit/edit_page.h"
#include "edit/edit_rows.h"
#include "input/collection_fixture.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QListWidget>
#include <QTableView>

using namespace iw;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    test::Library lib;
    const qlonglong acme = lib.keyOf("Pub", "Acme");
    const qlonglong box = lib.keyOf("Location", "Box 3");
    const qlonglong hawk = lib.keyOf("Charactor", "Hawk");
    lib.query("UPDATE Charactor SET HeroVillain = 1");
    lib.query("INSERT INTO Guest (GuestID, Char1, Char2) VALUES (1, ?, -1)", {hawk});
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
    lib.seedIssue(1, "Dr. Strange", {{"SeriesNo", "1"}, {"Issue", 5}, {"PubID", acme}});

    EditPage page(lib.session);
    page.resize(900, 480);
    page.show();
    page.pageEntered();
    auto* list = page.findChild<QListWidget*>("UlbxSeries");
    list->setCurrentItem(list->findItems("Harbor Patrol", Qt::MatchExactly).first());
    page.grid()->selectRow(1);
    app.processEvents();
    page.grab().save(out.filePath("edit_page.png"));

    const qint64 rowid = page.rows()->rowId(1);
    const auto row =
        OpenIssueHandover(lib.session.library, lib.session.state, "Harbor Patrol", rowid);
    if (!row)
        return 1;
    ComicForm form(lib.session, rowid, *row);
    form.show();
    app.processEvents();
    form.grab().save(out.filePath("comic_form.png"));
    return 0;
}

// Pictures of every page of the main window, its pop-up menus, every form and
// a message box, for a person to look at at each scale:
//   layout_screenshots <folder>
// Each name ends in the scale, "_x1" or "_x2" (from QT_SCALE_FACTOR).

#include "every_window.h"
#include "screenshot_support.h"

#include "shell/widget_prompter.h"

#include <QApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

using namespace iw;
using namespace iw::test;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto folder = screenshotFolder(argc, argv);
    if (!folder)
        return 2;
    const QString scale = QStringLiteral("_x") + (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                                      ? qEnvironmentVariable("QT_SCALE_FACTOR")
                                                      : QStringLiteral("1"));
    auto save = [&](QWidget* widget, const QString& name) {
        widget->grab().save(folder->filePath(name + scale + QStringLiteral(".png")));
    };

    EveryWindow program;
    MainWindow& window = program.window;
    window.show();
    waitShown(&window);
    const char* pages[] = {"main_info", "main_input",     "main_edit",
                           "main_wish", "main_fieldlist", "main_reports"};
    for (int page = 0; page < 6; ++page) {
        program.showPage(page);
        waitShown(&window);
        save(&window, QString::fromLatin1(pages[page]));
    }
    for (int inner = 1; inner < 3; ++inner) {
        program.showPage(1, inner);
        save(&window, QStringLiteral("main_input_inner%1").arg(inner));
    }
    program.showPage(1, 0);

    // The grids' pop-up menus.
    for (const auto& [page, menuName] : {std::pair{2, "PopU"}, std::pair{3, "PopW"}}) {
        program.showPage(page);
        auto* grid = window.tabMain()->currentWidget()->findChild<QTableView*>();
        if (!grid)
            continue;
        emit grid->customContextMenuRequested(QPoint(40, 30));
        if (auto* menu = window.findChild<QMenu*>(QString::fromLatin1(menuName))) {
            waitShown(menu);
            save(menu, QStringLiteral("popup_") + QString::fromLatin1(menuName).toLower());
            menu->hide();
        }
    }

    // The edit grid scrolled to its last column, beside the columns kept in view.
    for (int page = 0; page < window.tabMain()->count(); ++page) {
        if (!window.page(page)->showsIssues())
            continue;
        program.showPage(page);
        if (auto* grid = window.tabMain()->currentWidget()->findChild<QTableView*>()) {
            grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
            waitShown(&window);
            save(&window, QStringLiteral("main_edit_scrolled"));
            grid->horizontalScrollBar()->setValue(0);
        }
    }

    // Every page again with the window maximised, where the grids and lists
    // take the room.
    window.showMaximized();
    waitShown(&window);
    for (int page = 0; page < window.tabMain()->count(); ++page) {
        program.showPage(page);
        waitShown(&window);
        const QString tab =
            window.tabMain()->tabText(page).remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
        save(&window, QStringLiteral("maximised_") + tab.toLower());
    }
    window.showNormal();
    waitShown(&window);

    for (const auto& [name, make] : program.forms()) {
        const std::unique_ptr<QWidget> form = make();
        form->show();
        waitShown(form.get());
        save(form.get(), name);
        form->close();
    }

    // A message box as the program asks it.
    WidgetPrompter boxes(&window);
    QTimer::singleShot(100, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            save(box, QStringLiteral("box_exit"));
            box->close();
        }
    });
    boxes.ask(QStringLiteral("Are You Sure You Want To Exit The Inkwarden Program?"),
              QStringLiteral("Thank You For Using The Inkwarden Program"), false,
              MessageIcon::Question);
    return 0;
}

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

namespace
{

// "field_list" for the class iw::FieldListPage.
QString pictureName(const QWidget& page)
{
    QString name =
        QString::fromLatin1(page.metaObject()->className()).section(QStringLiteral("::"), -1);
    if (name.endsWith(QStringLiteral("Page")))
        name.chop(4);
    QString words;
    for (const QChar c : name) {
        if (c.isUpper() && !words.isEmpty())
            words += QLatin1Char('_');
        words += c.toLower();
    }
    return words;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto folder = screenshotFolder(argc, argv);
    if (!folder)
        return 2;
    const QString scale = scaleSuffix();
    auto save = [&](QWidget* widget, const QString& name) {
        widget->grab().save(folder->filePath(name + scale + QStringLiteral(".png")));
    };

    EveryWindow program;
    MainWindow& window = program.window;
    window.show();
    waitShown(&window);
    // Every page of the registry, named for its class ("main_field_list" for
    // the FieldListPage), each inner page of those that have them, and the
    // pop-up menu of a page's grid.
    for (int page = 0; page < window.tabMain()->count(); ++page) {
        const QString name = QStringLiteral("main_") + pictureName(*window.page(page));
        program.showPage(page);
        waitShown(&window);
        save(&window, name);
        if (QTabWidget* inner = program.innerPages(page)) {
            for (int i = 1; i < inner->count(); ++i) {
                program.showPage(page, i);
                save(&window, name + QStringLiteral("_inner%1").arg(i));
            }
            program.showPage(page, 0);
        }
        auto* grid = window.page(page)->findChild<QTableView*>();
        if (!grid)
            continue;
        emit grid->customContextMenuRequested(QPoint(40, 30));
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            waitShown(menu);
            save(menu, QStringLiteral("popup_") + menu->objectName().toLower());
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

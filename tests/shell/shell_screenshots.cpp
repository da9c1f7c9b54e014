// Saves pictures of the shell's windows for a person to look at:
//   shell_screenshots <folder>
// Runs the first start in a temporary program folder with scripted answers.

#include "screenshot_support.h"
#include "shell/about_box.h"
#include "shell/main_window.h"
#include "shell/splash_box.h"
#include "shell/widget_prompter.h"
#include "support/library_fixture.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using iw::test::waitShown;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto folder = iw::test::screenshotFolder(argc, argv);
    // Without a usable folder argument nothing is pictured and the exit code is 2.
    if (!folder)
        return 2;
    const QDir& out = *folder;
    // Each picture is a PNG named after the view, written into the chosen folder.
    auto save = [&](QWidget* widget, const QString& name) {
        widget->grab().save(out.filePath(name + QStringLiteral(".png")));
    };

    // A temporary program folder holding the template as st007.ace and its own settings.ini, so
    // the run starts with no libraries and writes nowhere else.
    QTemporaryDir program;
    QFile::copy(iw::test::templatePath(), QDir(program.path()).filePath("st007.ace"));
    QSettings settings(QDir(program.path()).filePath("settings.ini"), QSettings::IniFormat);

    iw::SplashWindow splash;
    splash.show();
    waitShown(&splash);
    save(&splash, "splash");
    splash.close();

    // The real boxes of the first start, each pictured and then answered.
    iw::WidgetPrompter boxes;
    // Arms a 50 ms timer before a blocking box call. When the timer fires the box is the active
    // modal widget, so it is pictured and closed, which lets the call return. The name is captured
    // by value because the argument is gone by then.
    auto pictureNextBox = [&](const QString& name) {
        QTimer::singleShot(50, [&, name] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                save(box, name);
                box->close();
            }
        });
    };
    pictureNextBox("box_first_library");
    boxes.inform(QStringLiteral("You will be starting your first Library."), QString(),
                 iw::MessageIcon::Information);
    pictureNextBox("box_name_prompt");
    boxes.askText(QStringLiteral("Enter the name of your Collection Library File.  This will be "
                                 "the file that holds all the information about your comicbook "
                                 "collection"),
                  QStringLiteral("Name Collection Library Box"));
    pictureNextBox("box_exit");
    boxes.ask(QStringLiteral("Are You Sure You Want To Exit The Inkwarden Program?"),
              QStringLiteral("Thank You For Using The Inkwarden Program"), false,
              iw::MessageIcon::Question);
    pictureNextBox("box_open_dialog");
    boxes.chooseFile(QStringLiteral("Open Library File"),
                     QStringLiteral("Inkwarden Library (*.iwl);;All Files (*)"), program.path());

    // The scripted text mycomics answers the text prompt of the first start.
    iw::test::ScriptedPrompter prompter;
    prompter.texts << QStringLiteral("mycomics");
    iw::MainWindow window(prompter, settings, program.path());
    window.load();
    window.show();
    waitShown(&window);
    for (int page = 0; page < window.tabMain()->count(); ++page) {
        window.tabMain()->setCurrentIndex(page);
        // processEvents lets the newly chosen page lay out and paint before it is grabbed.
        QCoreApplication::processEvents();
        save(&window, QStringLiteral("main_page%1").arg(page));
    }
    // The other inner pages of the pages that have them.
    for (int page = 0; page < window.tabMain()->count(); ++page) {
        auto* inner = window.page(page)->findChild<QTabWidget*>();
        if (!inner)
            continue;
        window.tabMain()->setCurrentIndex(page);
        // Inner index 0 was already pictured with its page, so this starts at 1, and each inner
        // tab widget goes back to 0 afterwards.
        for (int i = 1; i < inner->count(); ++i) {
            inner->setCurrentIndex(i);
            QCoreApplication::processEvents();
            save(&window, QStringLiteral("main_page%1_inner%2").arg(page).arg(i));
        }
        inner->setCurrentIndex(0);
    }
    window.tabMain()->setCurrentIndex(0);

    QMenu* file = window.findChild<QMenu*>(QStringLiteral("mnuFile"));
    // Popped up just under the menu bar; the options menu sits 80 pixels further right.
    file->popup(window.mapToGlobal(QPoint(0, window.menuBar()->height())));
    waitShown(file);
    save(file, "menu_file");
    file->hide();
    QMenu* options = window.findChild<QMenu*>(QStringLiteral("mnuOptions"));
    options->popup(window.mapToGlobal(QPoint(80, window.menuBar()->height())));
    waitShown(options);
    save(options, "menu_options");
    options->hide();

    iw::AboutBox about(&window);
    about.show();
    waitShown(&about);
    save(&about, "about");
    return 0;
}

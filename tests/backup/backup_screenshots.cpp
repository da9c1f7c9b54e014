// Saves pictures of the info page with its totals and of the Restore Backup
// box for a person to look at (run it at QT_SCALE_FACTOR=1 and 2):
//   backup_screenshots <folder>

#include "backup/library_backup.h"
#include "input/collection_fixture.h"
#include "library/library_files.h"
#include "screenshot_support.h"
#include "shell/main_window.h"
#include "shell/restore_backup_box.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>

using iw::test::waitShown;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto folder = iw::test::screenshotFolder(argc, argv);
    if (!folder)
        return 2;
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    // Each picture's name carries the scale factor, e.g. info_page_totals_x2.png at
    // QT_SCALE_FACTOR=2, so runs at both scales land side by side in one folder.
    auto save = [&](QWidget* widget, const QString& name) {
        widget->grab().save(folder->filePath(name + QStringLiteral("_x") + scale + ".png"));
    };

    QTemporaryDir program;
    QFile::copy(iw::test::templatePath(), QDir(program.path()).filePath("st007.ace"));
    QString path;
    {
        iw::test::Library lib;
        const QDateTime start = QDateTime::currentDateTime().addDays(-4);
        // Twenty-four issues: two of every three go to Batman and every third to Sandman. Copies
        // alternate between 2 for odd n and 1 for even n, so the totals differ from a plain count.
        for (int n = 1; n <= 24; ++n) {
            lib.seedIssue(1, n % 3 ? QStringLiteral("Batman") : QStringLiteral("Sandman"),
                          {{"SeriesNo", "1"},
                           {"Issue", n},
                           {"Value", QStringLiteral("$%1.25").arg(n * 7)},
                           {"Copies", QString::number(1 + n % 2)},
                           {"Title", "a title"}});
            // A backup at n = 6, 12, 18 and 24, dated start plus 1 to 4 days, which is three days
            // ago up to today.
            if (n % 6 == 0)
                iw::backups::backUp(lib.session.library.path(), nullptr, start.addDays(n / 6));
        }
        lib.session.library.close();
        path = QDir(program.path()).filePath("mycomics.iwl");
        QFile::copy(lib.files.path(), path);
        for (const iw::BackupFile& backup : iw::backups::listOf(lib.files.path())) {
            // mid(4) drops the first four characters of the backup's file name and keeps its
            // stamp. mycomics or oldcomics takes their place, so the copies pass as backups of
            // those libraries.
            QFile::copy(backup.path, iw::backups::folderOf(path) + "/mycomics" +
                                         QFileInfo(backup.path).fileName().mid(4));
            // And those of a library deleted since.
            QFile::copy(backup.path, iw::backups::folderOf(path) + "/oldcomics" +
                                         QFileInfo(backup.path).fileName().mid(4));
        }
    }
    // Only mycomics is listed and marked as last opened, so window.load opens it. oldcomics has
    // backups but no entry.
    QSettings settings(QDir(program.path()).filePath("settings.ini"), QSettings::IniFormat);
    settings.setValue("Inkwarden/LibAmount", "1");
    settings.setValue("Inkwarden/Lib1", path);
    settings.setValue("Inkwarden/LastLib", "Lib1");

    iw::test::ScriptedPrompter prompter;
    iw::MainWindow window(prompter, settings, program.path());
    window.load();
    window.show();
    waitShown(&window);
    window.tabMain()->setCurrentIndex(0);
    QCoreApplication::processEvents();
    save(&window, "info_page_totals");

    iw::RestoreBackupBox box(window.session(), window.libraryFiles(), &window);
    box.show();
    waitShown(&box);
    save(&box, "restore_backup");
    auto* library = box.findChild<QComboBox*>("cbxLibrary");
    // The last entry of the library box is picked for the picture named restore_backup_deleted.
    library->setCurrentIndex(library->count() - 1);
    QCoreApplication::processEvents();
    save(&box, "restore_backup_deleted");
    library->showPopup();
    QCoreApplication::processEvents();
    // The open list is a popup widget of its own, so it is grabbed separately; if no popup is
    // active, no picture is saved.
    if (QWidget* popup = QApplication::activePopupWidget())
        save(popup, "restore_backup_libraries");
    return 0;
}

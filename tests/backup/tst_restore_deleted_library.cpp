/*
 * Runs the whole delete-and-restore path from the keyboard. It builds a three-issue Batman
 * library, copies it into the program folder as gone.iwl next to a fresh kept.iwl, and records
 * both in settings. It then deletes gone.iwl through the main window's menu action and brings it
 * back through the restore box. Checks cover the save-file request, the final message, the window
 * title and the settings entries. The restored file's dump must also match the one taken before
 * the delete.
 */
#include "backup/library_backup.h"
#include "gui_test_main.h"
#include "input/collection_fixture.h"
#include "library/library_files.h"
#include "shell/main_window.h"
#include "shell/restore_backup_box.h"
#include "shell/shell_fixture.h"
#include "support/library_dump.h"
#include "support/shown_widget.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QtTest>

using namespace iw;
using namespace iw::test;

class TestRestoreDeletedLibrary : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void deletedLibraryComesBack();
};

// A library deleted from the File menu leaves its backup; the box lists it
// among the libraries no longer kept and makes a library of it again, under
// the name the user gives, recorded and open. All from the keyboard.
void TestRestoreDeletedLibrary::deletedLibraryComesBack()
{
    ShellFolders folders;
    QSettings settings{folders.settingsFile(), QSettings::IniFormat};
    const QString gone = folders.inProgram(QStringLiteral("gone.iwl"));
    {
        // The seeding fixture lives in its own scope and closes its library before the copy, so
        // gone.iwl is copied from a closed file.
        Library seeded;
        for (int n = 1; n <= 3; ++n)
            seeded.seedIssue(1, QStringLiteral("Batman"),
                             {{"SeriesNo", "1"}, {"Issue", n}, {"Value", "$1.00"}});
        seeded.session.library.close();
        QVERIFY(QFile::copy(seeded.files.path(), gone));
    }
    const QString kept = ShellFolders::makeLibrary(folders.inProgram(QStringLiteral("kept.iwl")));
    // Two libraries are recorded with kept.iwl as the last one, so the window opens kept.iwl and
    // gone.iwl is only listed.
    writeSettings(settings,
                  {{"LibAmount", "2"}, {"LastLib", "Lib1"}, {"Lib1", kept}, {"Lib2", gone}});
    const QString rows = dumpOf(gone);
    QVERIFY(rows.contains(QStringLiteral("10Batman: ")));

    ScriptedPrompter prompter;
    MainWindow window(prompter, settings, folders.program());
    window.load();
    showActive(&window);
    // The prompter is primed for the delete: the file to delete, then yes to the confirmation.
    prompter.files << gone;
    prompter.answer(true, false);
    window.findChild<QAction*>(QStringLiteral("mnuDeleteLib"))->trigger();
    QVERIFY(!QFileInfo::exists(gone));
    // The delete removed gone.iwl from the recorded library count, dropping it from 2 to 1.
    QCOMPARE(settingsSnapshot(settings).value("LibAmount"), QStringLiteral("1"));

    RestoreBackupBox box(window.session(), window.libraryFiles(), &window);
    showActive(&box);
    auto* library = control<QComboBox>(&box, QStringLiteral("cbxLibrary"));
    auto* list = control<QTreeWidget>(&box, QStringLiteral("lstBackups"));
    auto* restore = control<QPushButton>(&box, QStringLiteral("btnRestore"));
    QCOMPARE(QApplication::focusWidget(), list);
    QCOMPARE(library->currentText(), QStringLiteral("kept.iwl (open)"));
    // Alt+L jumps to the library combo; Down moves from the open library to the deleted one.
    QTest::keyClick(list, Qt::Key_L, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), library);
    QTest::keyClick(library, Qt::Key_Down);
    QCOMPARE(library->currentText(), QStringLiteral("gone.iwl (deleted)"));
    // The backup Delete took, with the deleted library's three issues.
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("3"));
    QVERIFY(box.findChild<QLabel*>(QStringLiteral("lblWhere"))
                ->text()
                .contains(QDir::toNativeSeparators(folders.inProgram(QStringLiteral("backups")))));

    // Tab order runs combo, list, Restore button, so Return at the end presses Restore.
    QTest::keyClick(library, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), restore);
    prompter.files << gone; // its old name, free again
    QTest::keyClick(restore, Qt::Key_Return);

    QTRY_VERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Accepted));
    QVERIFY(prompter.unexpected.isEmpty());
    // The final message names the backup by its time, still read from the backups listed under the
    // old path.
    QCOMPARE(
        prompter.allTexts().last(),
        QStringLiteral("The backup of ''gone.iwl'' of %1 is now the library ''gone.iwl''.")
            .arg(QLocale().toString(backups::listOf(gone).last().taken, QLocale::ShortFormat)));
    // The file dialog started at the library's old place.
    const auto& dialog = prompter.messages.at(prompter.messages.size() - 2);
    // The second-last prompt must be the save-file dialog, opened at the deleted library's old
    // path.
    QCOMPARE(dialog.kind, ScriptedPrompter::Kind::ChooseSaveFile);
    QCOMPARE(dialog.title, QStringLiteral("Restore Backup As New Library"));
    QCOMPARE(dialog.startName, gone);
    QCOMPARE(window.session().library.path(), gone);
    QCOMPARE(window.windowTitle(), QStringLiteral("Inkwarden Library  ''gone.iwl''  In Use."));
    const auto recorded = settingsSnapshot(settings);
    QCOMPARE(recorded.value("LibAmount"), QStringLiteral("2"));
    // LastLib holds the key of a LibN entry; under the Inkwarden group that entry must give the
    // restored path.
    QCOMPARE(settings.value("Inkwarden/" + recorded.value("LastLib")).toString(), gone);
    // The library is closed before its dump is compared with the one taken before the delete.
    window.libraryFiles().CloseLibrary();
    QCOMPARE(dumpOf(gone), rows);
}

IW_GUI_TEST_MAIN(TestRestoreDeletedLibrary)
#include "tst_restore_deleted_library.moc"

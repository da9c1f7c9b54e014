/*
 * Tests the restore-backup dialog on a temporary library that gains one Batman issue before each
 * of three backups, so the backups hold one, two and three issues while the library holds four.
 * One test reads the backup list and the folder label. The other runs once per answer to the
 * confirmation question: it moves to the second backup by keyboard and presses Alt+R. On yes, the
 * library must become that backup and a new backup of the previous state must appear; on no,
 * nothing may change and the box stays open.
 */
#include "backup_fixture.h"
#include "gui_test_main.h"
#include "input/collection_fixture.h"
#include "library/library_files.h"
#include "shell/restore_backup_box.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QtTest>

using namespace iw;
using iw::test::dumpOf;

namespace
{

// Fixed base time: backup n is taken at Noon plus n days, so every backup has its own date and the
// expected list order is known.
const QDateTime Noon(QDate(2026, 3, 14), QTime(12, 0));

// Row values for one issue of series 1; only the issue number differs between rows.
QVariantMap issueOf(int number)
{
    return {{"SeriesNo", "1"}, {"Issue", number}, {"Value", "$1.00"}, {"Title", "a title"}};
}

// A library with backups of one, two and three issues; four issues now.
struct BackedUpLibrary : test::Library {
    // Members initialise in declaration order, so the temporary folder must exist before the ini
    // file path inside it is built, and libraryFiles needs both session and settings ready.
    QTemporaryDir settingsDir;
    QSettings settings{settingsDir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    LibraryFiles libraryFiles{session, settings};

    BackedUpLibrary()
    {
        // Backup n is taken right after issue n is seeded: backups hold issues 1, 1–2 and 1–3, and
        // issue 4 is added without a backup.
        for (int n = 1; n <= 4; ++n) {
            seedIssue(1, QStringLiteral("Batman"), issueOf(n));
            if (n < 4)
                backups::backUp(session.library.path(), nullptr, Noon.addDays(n));
        }
    }
    QString path() const { return session.library.path(); }
};

} // namespace

class TestRestoreBackupBox : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void listsTheBackups();
    void restoresTheChosenOne_data();
    void restoresTheChosenOne();
};

void TestRestoreBackupBox::listsTheBackups()
{
    BackedUpLibrary lib;
    RestoreBackupBox box(lib.session, lib.libraryFiles);
    auto* list = box.findChild<QTreeWidget*>(QStringLiteral("lstBackups"));
    QVERIFY(list);
    // Row 0 must be the newest, Noon+3 days with 3 issues; row 2 is Noon+1 day with 1 issue.
    QCOMPARE(list->topLevelItemCount(), 3);
    for (int row = 0; row < 3; ++row) {
        // Newest first, each with its own issue count.
        QCOMPARE(list->topLevelItem(row)->text(0),
                 QLocale().toString(Noon.addDays(3 - row), QLocale::ShortFormat));
        QCOMPARE(list->topLevelItem(row)->text(2), QString::number(3 - row));
        QVERIFY(list->topLevelItem(row)->text(1).contains(QLatin1Char('B')));
    }
    // Where they are kept.
    const QString where = box.findChild<QLabel*>(QStringLiteral("lblWhere"))->text();
    QVERIFY(where.contains(QDir::toNativeSeparators(backups::folderOf(lib.path()))));
}

void TestRestoreBackupBox::restoresTheChosenOne_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

// Down to the second backup in the list, Alt+R, and the question answered.
void TestRestoreBackupBox::restoresTheChosenOne()
{
    QFETCH(bool, yes);
    BackedUpLibrary lib;
    const QStringList now = dumpOf(lib.path());
    // Entry 1 is the middle backup, Noon+2 days, with two issues. Both dumps are taken before the
    // box opens so they can be compared afterwards.
    const QString chosen = backups::listOf(lib.path()).at(1).path;
    const QStringList atChosen = dumpOf(chosen);

    RestoreBackupBox box(lib.session, lib.libraryFiles);
    box.show();
    box.activateWindow();
    // Key clicks only reach the list once the box is the active window.
    QVERIFY(QTest::qWaitForWindowActive(&box));
    auto* list = box.findChild<QTreeWidget*>(QStringLiteral("lstBackups"));
    list->setFocus();
    // Down moves the current row from the newest backup to the second one.
    QTest::keyClick(list, Qt::Key_Down);
    // The answer is scripted before Alt+R, because the question is asked while the Restore button
    // handles the press.
    lib.prompter.answer(yes, false);
    QTest::keyClick(list, Qt::Key_R, Qt::AltModifier);

    // A button's key presses it a moment later, as a click would.
    QTRY_VERIFY(!lib.prompter.messages.isEmpty());
    if (yes)
        QTRY_VERIFY(!box.isVisible());
    QVERIFY(lib.prompter.unexpected.isEmpty());
    QVERIFY(lib.prompter.messages.at(0).text.startsWith(
        QStringLiteral("Replace the library ''test.iwl'' with its backup of ")));
    QCOMPARE(lib.prompter.messages.at(0).text.contains(
                 QLocale().toString(Noon.addDays(2), QLocale::ShortFormat)),
             true);
    QVERIFY(lib.session.library.isOpen());
    if (yes) {
        QCOMPARE(box.result(), int(QDialog::Accepted));
        QVERIFY(!box.isVisible());
        QCOMPARE(dumpOf(lib.path()), atChosen);
        QCOMPARE(
            lib.rows(SeriesTableName(SeriesType::Regular, SeriesTableState::WithIssues, "Batman")),
            2);
        // After a restore, the newest backup holds exactly the library as it was before, so the
        // replaced state can still be recovered.
        QCOMPARE(dumpOf(backups::listOf(lib.path()).first().path), now);
    } else {
        QVERIFY(box.isVisible());
        QCOMPARE(dumpOf(lib.path()), now);
        // A declined restore creates no new backup.
        QCOMPARE(backups::listOf(lib.path()).size(), 3);
    }
}

IW_GUI_TEST_MAIN(TestRestoreBackupBox)
#include "tst_restore_backup_box.moc"

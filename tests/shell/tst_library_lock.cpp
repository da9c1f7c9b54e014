#include "data/library_database.h"
#include "data/session.h"
#include "library/library_files.h"
#include "shell_fixture.h"
#include "support/full_disk.h"
#include "support/immutable.h"
#include "support/scripted_prompter.h"

#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

#include <sys/wait.h>
#include <unistd.h>

using namespace iw;
using namespace iw::test;

namespace
{

const QString AnotherCopy = QStringLiteral("The library ''Comics.iwl'' is open in another copy "
                                           "of the program. Close it there first, or open "
                                           "another library here.");
const QString DiskFull = QStringLiteral("The disk that holds the library ''Comics.iwl'' is full, "
                                        "and opening it needs a little room beside it. Make "
                                        "room on the disk, then open the library again.");
const QString LockKeptBack = QStringLiteral(
    "The library ''Comics.iwl'' is still locked by a copy of the program that has ended, and "
    "its lock file ''Comics.iwl.lock'' cannot be removed. Remove that file, then open the "
    "library again.");

// A copy of the program that had the library open and was killed: its lock
// is left beside the library, naming a process that is gone.
bool leaveTheLockOfAKilledCopy(const QString& library)
{
    const pid_t copy = fork();
    if (copy < 0)
        return false;
    if (copy == 0) {
        LibraryDatabase opened;
        _exit(opened.open(library, nullptr, LibraryDatabase::SoundnessCheck::Now) ? 0 : 1);
    }
    int status = 0;
    return waitpid(copy, &status, 0) == copy && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           QFileInfo::exists(LibraryDatabase::lockFilePath(library));
}

} // namespace

// At start, the lock beside the last library: only a copy of the program
// that still runs keeps it out as "another copy". A lock that cannot be
// taken for another reason is told as that reason.
class TestLibraryLock : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void startWithTheLibraryLocked_data()
    {
        QTest::addColumn<QString>("lock");    // who left it: "killed", "running", "none"
        QTest::addColumn<QString>("disk");    // "full", "room", "room, lock unremovable"
        QTest::addColumn<QString>("refusal"); // empty: the library opens
        // Removing the killed copy's lock frees no room here, as on a file
        // system that keeps small files in its own records; where it does,
        // the new lock takes that room and the library opens.
        QTest::newRow("a killed copy's lock, the disk full") << "killed"
                                                             << "full" << DiskFull;
        QTest::newRow("no lock, the disk full") << "none"
                                                << "full" << DiskFull;
        QTest::newRow("a running copy's lock, the disk full") << "running"
                                                              << "full" << AnotherCopy;
        QTest::newRow("a killed copy's lock, room on the disk") << "killed"
                                                                << "room"
                                                                << "";
        QTest::newRow("a killed copy's lock that cannot be removed")
            << "killed"
            << "room, lock unremovable" << LockKeptBack;
    }
    void startWithTheLibraryLocked()
    {
        QFETCH(QString, lock);
        QFETCH(QString, disk);
        QFETCH(QString, refusal);
        ShellFolders folders;
        QSettings settings{folders.settingsFile(), QSettings::IniFormat};
        ScriptedPrompter prompter;
        Session session{prompter, folders.program()};
        LibraryFiles files{session, settings};
        const QString library = ShellFolders::makeLibrary(folders.inElsewhere("Comics.iwl"));
        const QString other = ShellFolders::makeLibrary(folders.inProgram("Other.iwl"));
        writeSettings(settings, {{"LibAmount", "1"}, {"Lib1", library}, {"LastLib", "Lib1"}});
        const QString lockPath = LibraryDatabase::lockFilePath(library);

        LibraryDatabase runningCopy;
        if (lock == "killed")
            QVERIFY(leaveTheLockOfAKilledCopy(library));
        else if (lock == "running")
            QVERIFY(runningCopy.open(library, nullptr, LibraryDatabase::SoundnessCheck::Now));
        std::unique_ptr<Immutable> keptLock;
        if (disk.contains("unremovable")) {
            keptLock = std::make_unique<Immutable>(lockPath);
            if (!keptLock->ok())
                QSKIP("chattr +i does not work here");
        }
        const QByteArray bytes = fileBytes(library);
        if (!refusal.isEmpty())
            prompter.files << other; // the Open Library dialog that follows

        {
            std::unique_ptr<FullDisk> full;
            if (disk == "full")
                full = std::make_unique<FullDisk>(folders.elsewhere());
            files.OpenStartLibrary();
        }

        QVERIFY(prompter.unexpected.isEmpty());
        if (refusal.isEmpty()) {
            QCOMPARE(prompter.allTexts(), QStringList{});
            QCOMPARE(session.library.path(), library);
            return;
        }
        QCOMPARE(prompter.allTexts(), (QStringList{refusal + "\n\n" + library, QString()}));
        QCOMPARE(prompter.messages.at(1).title, QStringLiteral("Open Library File"));
        QCOMPARE(session.library.path(), other);
        QCOMPARE(fileBytes(library), bytes);

        // Once the cause is gone, the library opens.
        keptLock.reset();
        runningCopy.close();
        if (disk.contains("unremovable"))
            QVERIFY(QFile::remove(lockPath));
        files.OpenRecentLibrary(library);
        QCOMPARE(session.library.path(), library);
        QCOMPARE(prompter.messages.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestLibraryLock)
#include "tst_library_lock.moc"

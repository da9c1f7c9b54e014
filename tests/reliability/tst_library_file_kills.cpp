// New, Rename and Delete Library, with the process ended after each of their
// steps that changes a file or the settings, one step after the other. The
// next start then finds the settings and the folders in agreement: every
// recorded library is there and opens, the renamed library is under its old
// name or its new one (never both, never neither), the deleted one is there
// and recorded or gone and unrecorded, the new one whole or not recorded.
#include "shell/shell_fixture.h"

#include "data/session.h"
#include "library/library_files.h"
#include "support/crashed_library.h"
#include "support/scripted_prompter.h"

#include <QDir>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace iw;
using namespace iw::test;

namespace
{

// StoppedStatus is the exit code of a child that stopHere ended at its chosen step.
// UnscriptedStatus is the exit code when runOperation returns false. The parent reads these codes
// to tell a deliberate stop from a run that finished (0) or went off script.
constexpr int StoppedStatus = 77;
constexpr int UnscriptedStatus = 78;

// The step counter and the step to stop at are set only in the forked child. In the parent both
// stay zero, and the watcher is installed only inside runOperation.
int stepsTaken = 0;
int stopAtStep = 0;

// Installed as LibraryFiles::stepWatcher, so it is called once per step. With stopAtStep 3, the
// first two calls return and the third calls _exit. _exit skips destructors and atexit handlers,
// so the process ends as abruptly as a kill would.
void stopHere()
{
    if (++stepsTaken == stopAtStep)
        _exit(StoppedStatus);
}

// The name a library carries inside it, to know it under another file name.
QString markOf(const QString& path)
{
    // Start inserted "Marked " plus the base name, so b.iwl holds "Marked b". That mark is still
    // found after the file is renamed.
    return firstValue(path, QStringLiteral("SELECT Pub FROM Pub WHERE Pub LIKE 'Marked %'"));
}

// Returns "ok" only when the file opens and SQLite's integrity_check reports ok. Otherwise it
// returns the open error, "no answer", or the check's first finding. Callers compare with "ok" and
// print anything else.
QString integrityOf(const QString& path)
{
    LibraryDatabase library;
    QString error;
    if (!library.open(path, &error))
        return error;
    QSqlQuery check(library.database());
    if (!check.exec(QStringLiteral("PRAGMA integrity_check")) || !check.next())
        return QStringLiteral("no answer");
    return check.value(0).toString();
}

// The folders and settings one try starts from: a (open, Lib1) in the
// program's folder, b (Lib2) and loose (recorded nowhere) elsewhere.
struct Start {
    // Supplies the program folder, the elsewhere folder and the settings file used by every path
    // below.
    ShellFolders folders;
    // A folder on another file system, where no link to the program's folder
    // can be made: b lies there for "rename from another disk".
    QTemporaryDir otherDisk{QStringLiteral("/dev/shm/iw-kills-XXXXXX")};
    // a is recorded as Lib1 and opened. b is Lib2, except for "delete last". loose is never
    // recorded.
    QString a, b, loose;

    // Each library gets its mark, so a.iwl holds "Marked a". For "rename crashed", b is then
    // rewritten by writeCrashedLibrary from a source that carries the same "Marked b". The source
    // is removed afterwards, so only b remains of it.
    explicit Start(const QString& op)
    {
        a = folders.inProgram(QStringLiteral("a.iwl"));
        b = op == QLatin1String("rename from another disk")
                ? otherDisk.filePath(QStringLiteral("b.iwl"))
                : folders.inElsewhere(QStringLiteral("b.iwl"));
        loose = folders.inElsewhere(QStringLiteral("loose.iwl"));
        for (const QString& path : {a, b, loose}) {
            ShellFolders::makeLibrary(path);
            runOn(path, {QStringLiteral("INSERT INTO Pub (Pub, keycount) VALUES ('Marked %1', 0)")
                             .arg(QFileInfo(path).baseName())});
        }
        if (op == QLatin1String("rename crashed")) {
            const QString source = folders.inElsewhere(QStringLiteral("source.iwl"));
            ShellFolders::makeLibrary(source);
            runOn(source, {QStringLiteral("INSERT INTO Pub (Pub, keycount) VALUES ('Marked b', "
                                          "0)")});
            writeCrashedLibrary(source, b, true);
            QFile::remove(source);
        }
        QSettings settings(folders.settingsFile(), QSettings::IniFormat);
        // "first run" writes no values, so the next start finds no library recorded.
        if (op == QLatin1String("first run"))
            return;
        QMap<QString, QString> values{
            {"LibAmount", "2"}, {"LastLib", "Lib1"}, {"Lib1", a}, {"Lib2", b}};
        // Only a is recorded here, so deleting it leaves no library at all.
        if (op == QLatin1String("delete last"))
            values = {{"LibAmount", "1"}, {"LastLib", "Lib1"}, {"Lib1", a}};
        writeSettings(settings, values);
    }
};

// Runs the operation in this process, as the user would with the program
// started on `start`.
bool runOperation(const QString& op, const Start& start)
{
    // The session opens a as the current library, except on first run. The function returns false
    // when a cannot be opened or the prompter was asked something the script did not queue.
    QSettings settings(start.folders.settingsFile(), QSettings::IniFormat);
    ScriptedPrompter prompter;
    Session session{prompter, start.folders.program()};
    LibraryFiles files{session, settings};
    if (op != QLatin1String("first run") && !session.library.open(start.a))
        return false;
    // Maps each rename or delete operation to the file the user picks. "new" and "first run" have
    // no entry.
    const QMap<QString, QString> chosen{{"rename open", start.a},
                                        {"rename other", start.b},
                                        {"rename from another disk", start.b},
                                        {"rename crashed", start.b},
                                        {"rename unrecorded", start.loose},
                                        {"delete open", start.a},
                                        {"delete other", start.b},
                                        {"delete last", start.a}};
    // The watcher is set after a has been opened, so only the operation's own steps are counted.
    // It is cleared afterwards so that a run that completes counts nothing more.
    LibraryFiles::stepWatcher = stopHere;
    if (op == QLatin1String("first run")) {
        // The first library is named "mine". checkNextStart then expects mine.iwl in the program
        // folder.
        prompter.texts << QStringLiteral("mine");
        files.OpenStartLibrary();
    } else if (op == QLatin1String("new")) {
        prompter.files << start.folders.inElsewhere(QStringLiteral("fresh.iwl"));
        files.NewLibrary();
    } else if (op.startsWith(QLatin1String("rename"))) {
        prompter.files << chosen.value(op);
        // The new name "renamed" leads checkNextStart to look for renamed.iwl in the program
        // folder.
        prompter.texts << QStringLiteral("renamed");
        files.RenameLibrary();
    } else {
        prompter.files << chosen.value(op);
        prompter.answer(true, false);
        // Deleting the last library offers a new one: declined.
        prompter.files << QString();
        files.DeleteLibrary();
    }
    LibraryFiles::stepWatcher = nullptr;
    // unexpected collects the questions the script left unanswered. Any entry makes the child exit
    // with UnscriptedStatus.
    return prompter.unexpected.isEmpty();
}

} // namespace

class TestLibraryFileKills : public QObject
{
    Q_OBJECT

private slots:
    // Operation names are matched as plain strings in Start, runOperation and checkNextStart, so a
    // new row needs handling in all three.
    void endedAfterEveryStep_data()
    {
        QTest::addColumn<QString>("op");
        for (const char* op :
             {"first run", "new", "rename open", "rename other", "rename from another disk",
              "rename crashed", "rename unrecorded", "delete open", "delete other", "delete last"})
            QTest::newRow(op) << QString::fromLatin1(op);
    }
    // Round N builds fresh folders, forks, and ends the child after step N. The loop stops at the
    // first round whose child completes, because N has passed the operation's last step; that
    // round checks the completed operation. stopped counts the rounds that were ended.
    void endedAfterEveryStep()
    {
        QFETCH(QString, op);
        // The probe exists only for this check. Without a valid directory on a separate file
        // system, the row cannot test a rename across disks.
        if (op == "rename from another disk") {
            const Start probe(op);
            if (!probe.otherDisk.isValid() ||
                QStorageInfo(probe.otherDisk.path()) == QStorageInfo(probe.folders.program()))
                QSKIP("no second file system at /dev/shm");
        }
        int stopped = 0;
        for (int step = 1;; ++step) {
            // Every round needs untouched folders, because the previous child changed them.
            Start start(op);
            const pid_t child = fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                stepsTaken = 0;
                stopAtStep = step;
                // _exit keeps the child from returning into the test loop or running Start's
                // destructor, whose QTemporaryDir would remove a folder the parent still checks.
                _exit(runOperation(op, start) ? 0 : UnscriptedStatus);
            }
            int status = 0;
            QCOMPARE(waitpid(child, &status, 0), child);
            // A child ended by a signal or a crash fails the row here.
            QVERIFY(WIFEXITED(status));
            const bool ended = WEXITSTATUS(status) == StoppedStatus;
            QVERIFY2(ended || WEXITSTATUS(status) == 0,
                     qPrintable(QStringLiteral("the operation asked an unscripted question")));
            const QString where = QStringLiteral("%1, ended after step %2: ").arg(op).arg(step);
            checkNextStart(op, start, ended, where);
            // A failed QVERIFY inside checkNextStart returns only from that helper, so the loop
            // has to test for failure itself.
            if (QTest::currentTestFailed())
                return;
            if (!ended)
                break;
            ++stopped;
        }
        qInfo("%s: ended after each of %d steps", qPrintable(op), stopped);
    }

private:
    // Starts afresh on what the ended operation left, then judges it.
    void checkNextStart(const QString& op, const Start& start, bool ended, const QString& where)
    {
        {
            // The inner block runs a normal start on whatever the child left, which may finish
            // interrupted work. Its objects are destroyed before the settings are read again
            // below.
            QSettings settings(start.folders.settingsFile(), QSettings::IniFormat);
            QVERIFY2(settings.status() == QSettings::NoError,
                     qPrintable(where + "the settings cannot be read"));
            ScriptedPrompter prompter;
            // Whatever the start asks for (a library to open, a first
            // library's name) is declined.
            prompter.files << QString() << QString() << QString() << QString();
            prompter.texts << QString() << QString() << QString();
            Session session{prompter, start.folders.program()};
            LibraryFiles files{session, settings};
            files.OpenStartLibrary();
            files.CloseLibrary();
        }
        QSettings settings(start.folders.settingsFile(), QSettings::IniFormat);
        QVERIFY2(settings.status() == QSettings::NoError,
                 qPrintable(where + "the settings cannot be read"));
        // The keys below are read within the "Inkwarden" group. "Unfinished" there means the start
        // did not complete the interrupted work.
        settings.beginGroup(QStringLiteral("Inkwarden"));
        QVERIFY2(!settings.contains(QStringLiteral("Unfinished")),
                 qPrintable(where + "the start left the interrupted work unfinished"));

        QStringList recorded;
        // Every non-empty slot must exist and pass the integrity check. LibAmount must equal the
        // count of such slots: after a completed "delete other", only Lib1 remains and LibAmount
        // is "1".
        for (int n = 1; n <= LibraryFiles::SlotCount; ++n) {
            const QString path = settings.value(QStringLiteral("Lib%1").arg(n)).toString();
            if (path.isEmpty())
                continue;
            recorded << path;
            QVERIFY2(QFileInfo::exists(path), qPrintable(where + "recorded but missing: " + path));
            QVERIFY2(integrityOf(path) == QStringLiteral("ok"),
                     qPrintable(where + path + ": " + integrityOf(path)));
        }
        QCOMPARE(settings.value(QStringLiteral("LibAmount")).toString(),
                 QString::number(recorded.size()));
        const QString lastLib = settings.value(QStringLiteral("LastLib")).toString();
        // LastLib holds a slot key such as "Lib1", which is then looked up as a key in its own
        // right.
        QVERIFY2(lastLib.isEmpty() || !settings.value(lastLib).toString().isEmpty(),
                 qPrintable(where + "LastLib names an empty slot"));

        // Nothing half-made or left over beside the libraries.
        for (const QString& folder :
             {start.folders.program(), start.folders.elsewhere(), start.otherDisk.path()}) {
            // Files ending in .part and files starting with qt_temp are never allowed. A journal,
            // wal or lock file is allowed only beside its library: "a.iwl-journal" needs "a.iwl".
            for (const QString& name : QDir(folder).entryList(QDir::Files)) {
                const QString path = QDir(folder).filePath(name);
                QVERIFY2(!name.endsWith(QLatin1String(".part")) && !name.startsWith("qt_temp"),
                         qPrintable(where + "left over: " + name));
                for (const char* suffix : {"-journal", "-wal", ".lock"}) {
                    if (name.endsWith(QLatin1String(suffix)))
                        QVERIFY2(QFileInfo::exists(path.chopped(qstrlen(suffix))),
                                 qPrintable(where + "left beside no library: " + name));
                }
            }
        }

        // The libraries the operation did not choose are as they were.
        const QString renamed = start.folders.inProgram(QStringLiteral("renamed.iwl"));
        // chosen stays empty for "new" and "first run", which pick no existing library.
        QString chosen;
        if (op == "rename open" || op == "delete open" || op == "delete last")
            chosen = start.a;
        else if (op == "rename other" || op == "rename from another disk" ||
                 op == "rename crashed" || op == "delete other")
            chosen = start.b;
        else if (op == "rename unrecorded")
            chosen = start.loose;
        // a is recorded in every operation that has settings. b is recorded in all of them but
        // "delete last". loose is never recorded. Each library not chosen must keep both its mark
        // and that status.
        if (op != "first run") {
            for (const QString& path : {start.a, start.b, start.loose}) {
                if (path == chosen)
                    continue;
                QCOMPARE(markOf(path), QStringLiteral("Marked ") + QFileInfo(path).baseName());
                const bool wasRecorded =
                    path == start.a || (path == start.b && op != "delete last");
                QCOMPARE(recorded.contains(path), wasRecorded);
            }
        }

        // For "rename crashed" this is "Marked b", the mark the crashed copy was built with.
        const QString mark = QStringLiteral("Marked ") + QFileInfo(chosen).baseName();
        if (op.startsWith("rename")) {
            // Under one name, never both, never neither, recorded by it.
            const bool underOld = QFileInfo::exists(chosen);
            const bool underNew = QFileInfo::exists(renamed);
            QVERIFY2(underOld != underNew,
                     qPrintable(where + QStringLiteral("old name %1, new name %2")
                                            .arg(underOld ? "there" : "gone")
                                            .arg(underNew ? "there" : "gone")));
            // Exactly one of the two files exists here, so now names the library wherever it ended
            // up.
            const QString now = underOld ? chosen : renamed;
            QCOMPARE(markOf(now), mark);
            QVERIFY2(integrityOf(now) == QStringLiteral("ok"), qPrintable(where + now));
            // loose was never recorded, so renaming it need not record it.
            if (op != "rename unrecorded")
                QVERIFY2(recorded.contains(now), qPrintable(where + now + " is not recorded"));
            // A rename that ran to the end must leave the library under its new name.
            if (!ended)
                QVERIFY(underNew);
        } else if (op.startsWith("delete")) {
            // Fully there, or fully gone.
            const bool there = QFileInfo::exists(chosen);
            // A deleted library that still exists must still be recorded, and one that is gone
            // must be unrecorded.
            QVERIFY2(there == recorded.contains(chosen),
                     qPrintable(where +
                                QStringLiteral("the library is %1 and %2")
                                    .arg(there ? "there" : "gone")
                                    .arg(recorded.contains(chosen) ? "recorded" : "not recorded")));
            if (there)
                QCOMPARE(markOf(chosen), mark);
            // A delete that ran to the end must leave no file.
            if (!ended)
                QVERIFY(!there);
        } else {
            // Whole when there, and there when recorded (checked above).
            const QString made = op == "new"
                                     ? start.folders.inElsewhere(QStringLiteral("fresh.iwl"))
                                     : start.folders.inProgram(QStringLiteral("mine.iwl"));
            // An early stop may leave no file at all. A recorded file was already shown to exist
            // by the slot loop.
            if (QFileInfo::exists(made))
                QVERIFY2(integrityOf(made) == QStringLiteral("ok"),
                         qPrintable(where + made + ": " + integrityOf(made)));
            // A completed new library or first run must be recorded.
            if (!ended)
                QVERIFY(recorded.contains(made));
        }
    }
};

QTEST_GUILESS_MAIN(TestLibraryFileKills)
#include "tst_library_file_kills.moc"

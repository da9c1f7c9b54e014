// The process killed with SIGKILL at a random moment of long work (a block
// add, a price update over many series), many times: every reopened library
// passes the engine's integrity check and holds whole work only, all of it
// or none.
//
// The same again with the whole program in the killed process: its main
// window, the form opened from the keyboard, the work started with its
// button, as a user does it.
//
// IW_KILL_ROUNDS=N kills each operation N times (default 6; the full run
// named in the README uses 60).
#include "gui_test_main.h"
#include "input/collection_fixture.h"
#include "library_dump.h"
#include "priceupdate/update_file_maker.h"
#include "shell/shell_fixture.h"
#include "shown_widget.h"

#include "block/add_issue_block.h"
#include "priceupdate/price_update.h"
#include "shell/main_window.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace iw;
using iw::test::Library;
using iw::test::ScriptedPrompter;

namespace
{

// 150 series of 12 issues each gives 1,800 issues for the price update to rewrite, enough work for
// a random kill to land inside it.
constexpr int SeriesCount = 150;
constexpr int IssuesEach = 12;
// The publisher key the update file gives DC.
constexpr int PubKey = 70;

// qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number. Zero, negative
// and missing values all fall back to 6.
int rounds()
{
    const int n = qEnvironmentVariableIntValue("IW_KILL_ROUNDS");
    return n > 0 ? n : 6;
}

// Pads the number to three digits, so 7 gives "Series 007" and 150 gives "Series 150"; every name
// has the same width.
QString seriesName(int s)
{
    return QStringLiteral("Series %1").arg(s, 3, 10, QLatin1Char('0'));
}

// The operation, run to its end in this process; true when it succeeded.
bool runOperation(const QString& op, const QString& library, const QString& updateFile)
{
    // A session of its own on the library at `library`, opened in whichever process calls this:
    // the timing run or a forked child.
    ScriptedPrompter prompter;
    Session session{prompter};
    if (!session.library.open(library))
        return false;
    session.state.CurrentSeriesType = SeriesType::Regular;
    if (op == QLatin1String("block")) {
        BlockRequest r;
        r.series = QStringLiteral("Flash");
        r.publisher = QStringLiteral("DC");
        r.condition = QStringLiteral("Near Mint");
        r.from = QStringLiteral("1");
        // The largest block allowed, so the work runs as long as it can. The checks later compare
        // the Flash count with MaxBlockIssues: all or nothing.
        r.to = QString::number(MaxBlockIssues);
        r.price = QStringLiteral("$1.50");
        return AddBlock(session, r).outcome == BlockOutcome::Added;
    }
    // Every op other than "block" is the price update from `updateFile`.
    return RunPriceUpdate(session.library, prompter, updateFile).outcome ==
           PriceUpdateOutcome::Completed;
}

// Exit statuses of a program run that went wrong before it was killed.
constexpr int FormNotAsExpected = 3;
// Exit statuses 3 and 4 tell a broken script apart from a question the prompter was not scripted
// for.
constexpr int UnscriptedQuestion = 4;

// The whole program on `library`, with the settings in `folders`: the main
// window loads, the block form (F9) or the AutoUpdate form (F11) opens, its
// fields are typed as a user types them and the work is started from the
// keyboard. One byte goes to `ready` just before the work starts. Ends the
// process: 0 when the work was done.
[[noreturn]] void runProgram(const QString& op, const test::ShellFolders& folders,
                             const QString& library, const QString& updateFile, int ready)
{
    // The settings name a single library and make it the last one used, so window.load() opens
    // `library`.
    QSettings settings(folders.settingsFile(), QSettings::IniFormat);
    test::writeSettings(settings, {{"LibAmount", "1"}, {"LastLib", "Lib1"}, {"Lib1", library}});
    ScriptedPrompter prompter;
    MainWindow window(prompter, settings, folders.program());
    window.load();
    // A library that does not open ends the child with status 3. The parent's read then returns
    // nothing and the round fails.
    if (!window.session().library.isOpen())
        _exit(FormNotAsExpected);
    test::showActive(&window);
    int status = FormNotAsExpected;
    // Keys go to whichever widget has focus, so each step types into the field the form has moved
    // focus to.
    auto key = [](int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods);
    };
    // Each text is followed by Return; the block script relies on this to step from field to
    // field.
    auto type = [&key](const QString& text) {
        QTest::keyClicks(QApplication::focusWidget(), text);
        key(Qt::Key_Return);
    };
    // Writes the one byte the parent waits for. A failed write ends the child, since the parent
    // could then not time the kill.
    auto go = [&] {
        const char byte = 1;
        if (::write(ready, &byte, 1) != 1)
            _exit(FormNotAsExpected);
    };
    // Queued before the F9/F11 key is sent. When the form opens modally, its event loop runs this,
    // and the form is found as the active modal widget.
    QTimer::singleShot(0, &window, [&] {
        QWidget* form = QApplication::activeModalWidget();
        if (form != nullptr)
            test::showActive(form);
        // Ends the child with status 3 if no form opened or focus is outside it, as the script
        // would otherwise type into the wrong window.
        if (form == nullptr || QApplication::focusWidget() == nullptr ||
            QApplication::focusWidget()->window() != form)
            _exit(FormNotAsExpected);
        if (op == QLatin1String("block")) {
            type(QStringLiteral("Flash"));
            type(QStringLiteral("DC"));
            key(Qt::Key_Return); // the grade the form shows
            key(Qt::Key_Return); // series number 1
            type(QStringLiteral("1"));
            type(QString::number(MaxBlockIssues));
            type(QStringLiteral("1.50"));
            // After the price, focus must have reached the Add button; otherwise the fields were
            // not filled in the order the script assumes.
            if (QApplication::focusWidget()->objectName() != QLatin1String("btnBlkAdd"))
                _exit(FormNotAsExpected);
            // The byte goes just before the Return that starts the block, so the parent's kill
            // delay counts from the start of the work.
            go();
            key(Qt::Key_Return);
        } else {
            // The scripted answer to the file chooser that the browse button opens.
            prompter.files << updateFile;
            auto* path = test::control<QLineEdit>(form, QStringLiteral("AtxtPath"));
            // A mnemonic presses its button a moment after the key.
            key(Qt::Key_B, Qt::AltModifier);
            // Waits until the path field shows the chosen file, which confirms the browse went
            // through before starting.
            if (!QTest::qWaitFor([&] { return path->text() == updateFile; }))
                _exit(FormNotAsExpected);
            // QPushButton emits released before clicked, so the byte reaches the parent just
            // before the work that the click starts.
            QObject::connect(test::control<QPushButton>(form, QStringLiteral("AbtnStart")),
                             &QPushButton::released, go);
            key(Qt::Key_S, Qt::AltModifier);
            // The run ends with its one message.
            if (!QTest::qWaitFor([&] { return prompter.messages.size() > 1; }, 120000))
                _exit(FormNotAsExpected);
        }
        // Status 0 only when every question the program asked was scripted.
        status = prompter.unexpected.isEmpty() ? 0 : UnscriptedQuestion;
        _exit(status);
    });
    // F9 opens the block form and F11 the AutoUpdate form. The timer above always ends the
    // process, so reaching the next line means the script never ran.
    QTest::keyClick(&window, op == QLatin1String("block") ? Qt::Key_F9 : Qt::Key_F11);
    _exit(FormNotAsExpected);
}

// What the work changed, as counts: issues of the block's series, and issues
// that carry the update's value.
struct Work {
    // The integrity check's lines joined with newlines, "ok" for a sound file, or the open error
    // when the library would not open.
    QString integrity;
    // -1 marks a count that was not taken because the library did not open.
    int blockIssues = -1;
    // Counts Flash issues with every column the block sets, series number 1 and the block's $1.50.
    // It must equal blockIssues, so no issue was left half-written.
    int wholeBlockIssues = -1;
    int priced = -1;
    int issues = -1;
};

// Opens the library at `path` afresh and reads its integrity and its counts; it is used on the
// master, after the full run, and after every kill.
Work workIn(const QString& path)
{
    Work w;
    LibraryDatabase library;
    QString error;
    if (!library.open(path, &error)) {
        w.integrity = error;
        return w;
    }
    const QSqlDatabase db = library.database();
    QSqlQuery check = runSql(db, QStringLiteral("PRAGMA integrity_check"));
    QStringList lines;
    while (check.next())
        lines << check.value(0).toString();
    w.integrity = lines.join(QLatin1Char('\n'));
    auto count = [&](const QString& sql) {
        QSqlQuery q = runSql(db, sql);
        return q.next() ? q.value(0).toInt() : -1;
    };
    // No Flash table means the block left nothing behind, so both counts are 0.
    if (library.hasTable(QStringLiteral("10Flash"))) {
        w.blockIssues = count(QStringLiteral("SELECT count(*) FROM \"10Flash\""));
        w.wholeBlockIssues = count(QStringLiteral(
            "SELECT count(*) FROM \"10Flash\" WHERE Issue IS NOT NULL AND PubID IS NOT NULL AND "
            "CondID IS NOT NULL AND SeriesNo = '1' AND Cost = '$1.50'"));
    } else {
        w.blockIssues = w.wholeBlockIssues = 0;
    }
    w.priced = 0;
    w.issues = 0;
    // Sums over all 150 series. priced must be 0 or 1,800, and issues must match the master's
    // 1,800.
    for (int s = 1; s <= SeriesCount; ++s) {
        const QString table = quoteIdentifier(QStringLiteral("10") + seriesName(s));
        w.priced +=
            count(QStringLiteral("SELECT count(*) FROM %1 WHERE NMValue = '$9.99'").arg(table));
        w.issues += count(QStringLiteral("SELECT count(*) FROM %1").arg(table));
    }
    return w;
}

} // namespace

class TestKillMidWork : public QObject
{
    Q_OBJECT
    QTemporaryDir m_folder;
    QString m_master;
    QString m_update;

private slots:
    // Builds the master library once. Every run works on a copy of it, so all rounds start from
    // the same state.
    void initTestCase()
    {
        Library lib(QStringLiteral("master.iwl"));
        const qlonglong dc = lib.keyOf(QStringLiteral("Pub"), QStringLiteral("DC"));
        {
            Transaction t(lib.session.library);
            for (int s = 1; s <= SeriesCount; ++s) {
                QString name = seriesName(s);
                CreateSeriesTable(lib.session.library, lib.session.state, name,
                                  SeriesTableState::WithIssues);
                for (int i = 1; i <= IssuesEach; ++i) {
                    IssueRow row;
                    row.set(QStringLiteral("SeriesNo"), QStringLiteral("1"));
                    row.set(QStringLiteral("Issue"), i);
                    row.set(QStringLiteral("Print"), QString());
                    row.set(QStringLiteral("PubID"), dc);
                    row.set(QStringLiteral("CondID"), 1);
                    row.set(QStringLiteral("NMValue"), QStringLiteral("$2.00"));
                    row.set(QStringLiteral("Value"), QStringLiteral("$1.00"));
                    insertIssue(lib.session.library, QStringLiteral("10") + name, row);
                }
            }
            t.commit();
        }
        // Closed before the copy, so the copied file holds all the committed work.
        lib.session.library.close();
        m_master = m_folder.filePath(QStringLiteral("master.iwl"));
        QVERIFY(QFile::copy(lib.files.path(), m_master));

        // The update file wraps all its series in BEGIN and COMMIT. Every row carries $9.99, the
        // value workIn counts as priced.
        m_update = m_folder.filePath(QStringLiteral("Dec99.cbo"));
        test::UpdateFileMaker file(m_update);
        file.sql(QStringLiteral("BEGIN"));
        file.info(QStringLiteral("12/99")).pub(QStringLiteral("DC"), PubKey);
        for (int s = 1; s <= SeriesCount; ++s) {
            QList<test::UpdateRow> rows;
            for (int i = 1; i <= IssuesEach; ++i)
                rows.append({i, "1", "", PubKey, "$9.99"});
            file.series(seriesName(s), rows);
        }
        file.sql(QStringLiteral("COMMIT"));
    }

    void killedAtRandomMoments_data()
    {
        QTest::addColumn<QString>("op");
        QTest::newRow("block add") << "block";
        QTest::newRow("price update") << "price";
    }
    // For each op: one full run to measure its length, then rounds of a forked child killed after
    // a random delay, each checked for integrity and all-or-nothing work.
    void killedAtRandomMoments()
    {
        QFETCH(QString, op);
        const QString work = m_folder.filePath(QStringLiteral("work.iwl"));
        // Removes the journal and lock a killed round may have left, so each round starts from the
        // master file alone.
        auto freshCopy = [&] {
            QFile::remove(work);
            QFile::remove(work + QStringLiteral("-journal"));
            QFile::remove(work + QStringLiteral(".lock"));
            QVERIFY(QFile::copy(m_master, work));
            // Makes the copy writable by its owner, whatever permissions the copy carried over.
            QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner);
        };
        const Work before = workIn(m_master);
        QCOMPARE(before.integrity, QStringLiteral("ok"));

        // Once to the end, to know how long the work takes and what it leaves.
        freshCopy();
        QElapsedTimer timer;
        timer.start();
        QVERIFY(runOperation(op, work, m_update));
        // At least 5 ms, so the random delay range below is never near zero.
        const qint64 whole = std::max<qint64>(timer.elapsed(), 5);
        const Work after = workIn(work);
        QCOMPARE(after.integrity, QStringLiteral("ok"));
        QVERIFY(op == "block" ? after.blockIssues == MaxBlockIssues
                              : after.priced == SeriesCount * IssuesEach);

        // A fixed seed gives the same kill delays on every run.
        QRandomGenerator random(2026);
        int midway = 0;
        int killedRounds = 0;
        for (int round = 0; round < rounds(); ++round) {
            freshCopy();
            const pid_t child = fork();
            QVERIFY(child >= 0);
            // The child ends with _exit, skipping the exit-time cleanup of the forked copy of the
            // test process.
            if (child == 0)
                _exit(runOperation(op, work, m_update) ? 0 : 1);
            // Somewhere in the work, start-up included.
            usleep(useconds_t(random.bounded(int(whole * 1000 + 20000))));
            ::kill(child, SIGKILL);
            int status = 0;
            QCOMPARE(waitpid(child, &status, 0), child);
            // False when the child finished before the kill arrived; such a round must then hold
            // the whole work.
            const bool killed = WIFSIGNALED(status);
            // The program is started again later than a starting copy could
            // be writing its lock: one left empty by the kill is then stale.
            {
                QFile lock(LibraryDatabase::lockFilePath(QFileInfo(work).absoluteFilePath()));
                if (lock.exists() && lock.open(QIODevice::ReadWrite))
                    lock.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                     QFileDevice::FileModificationTime);
            }
            // Noted before workIn opens the library, since the log reports a journal as left to
            // play back at that open.
            const bool journal = QFile::exists(work + QStringLiteral("-journal"));
            const Work state = workIn(work);
            const QString where =
                QStringLiteral("round %1: %2")
                    .arg(round)
                    .arg(killed ? QStringLiteral("killed") : QStringLiteral("done"));
            QVERIFY2(state.integrity == QStringLiteral("ok"),
                     qPrintable(where + ": " + state.integrity));
            // The total of the 150 series never changes: the block writes only to Flash, and the
            // update only rewrites values.
            QCOMPARE(state.issues, before.issues);
            QCOMPARE(state.wholeBlockIssues, state.blockIssues);
            if (op == "block")
                QVERIFY2(state.blockIssues == 0 || state.blockIssues == MaxBlockIssues,
                         qPrintable(where + QStringLiteral(": %1 issues").arg(state.blockIssues)));
            else
                QVERIFY2(state.priced == 0 || state.priced == SeriesCount * IssuesEach,
                         qPrintable(where + QStringLiteral(": %1 priced").arg(state.priced)));
            // Counts kills that struck while a journal was on disk, that is, mid-transaction.
            midway += killed && journal;
            killedRounds += killed;
        }
        qInfo("%s: %d rounds, %d killed, %d of them with a journal left to play back (work of "
              "%lld ms)",
              qPrintable(op), rounds(), killedRounds, midway, whole);
    }

    // The same two ops as the in-process test.
    void programKilledAtRandomMoments_data() { killedAtRandomMoments_data(); }
    void programKilledAtRandomMoments()
    {
        QFETCH(QString, op);
        test::ShellFolders folders;
        const QString work = folders.inElsewhere(QStringLiteral("work.iwl"));
        const Work before = workIn(m_master);
        // Runs the program on a fresh copy; the work's start is told through
        // the pipe. Killed `delay` microseconds after the start, or never.
        auto runOnce = [&](qint64 delay, qint64* took, bool* killed, bool* started) {
            QFile::remove(work);
            QFile::remove(work + QStringLiteral("-journal"));
            QFile::remove(work + QStringLiteral(".lock"));
            QVERIFY(QFile::copy(m_master, work));
            QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner);
            int pipeEnds[2];
            QVERIFY(::pipe(pipeEnds) == 0);
            const pid_t child = fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                ::close(pipeEnds[0]);
                runProgram(op, folders, work, m_update, pipeEnds[1]);
            }
            ::close(pipeEnds[1]);
            // read returns 0 when the child exits without writing, so started is false and the
            // round fails below.
            char byte = 0;
            *started = ::read(pipeEnds[0], &byte, 1) == 1;
            ::close(pipeEnds[0]);
            QElapsedTimer timer;
            timer.start();
            // The kill timer starts only once the work has begun, so start-up and form filling are
            // never killed here.
            if (*started && delay >= 0) {
                usleep(useconds_t(delay));
                ::kill(child, SIGKILL);
            }
            int status = 0;
            QCOMPARE(waitpid(child, &status, 0), child);
            *took = timer.elapsed();
            *killed = WIFSIGNALED(status);
            // A child that was not killed must have exited with 0; 3 or 4 shows which part of the
            // script went wrong.
            if (!*killed)
                QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0,
                         qPrintable(QStringLiteral("the program ended with %1 before it was "
                                                   "killed")
                                        .arg(WIFEXITED(status) ? WEXITSTATUS(status) : -1)));
            // Checked after waitpid, so a child that never started the work is still reaped.
            QVERIFY(*started);
            // The same aging of a lock left by the kill as in the in-process test, before the
            // library is reopened.
            QFile lock(LibraryDatabase::lockFilePath(QFileInfo(work).absoluteFilePath()));
            if (lock.exists() && lock.open(QIODevice::ReadWrite))
                lock.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                 QFileDevice::FileModificationTime);
        };

        // Once to the end through the window, to know how long the work takes.
        qint64 whole = 0;
        bool killed = false;
        bool started = false;
        runOnce(-1, &whole, &killed, &started);
        // A QVERIFY inside runOnce returns only from the lambda, so the test checks for a failure
        // and stops here itself.
        if (QTest::currentTestFailed())
            return;
        const Work after = workIn(work);
        QCOMPARE(after.integrity, QStringLiteral("ok"));
        QVERIFY(op == "block" ? after.blockIssues == MaxBlockIssues
                              : after.priced == SeriesCount * IssuesEach);
        // At least 5 ms, so the delay range below never collapses.
        whole = std::max<qint64>(whole, 5);

        // A fixed seed, different from the in-process test's, gives repeatable delays.
        QRandomGenerator random(1997);
        int killedRounds = 0;
        int midway = 0;
        for (int round = 0; round < rounds(); ++round) {
            qint64 took = 0;
            // Delays reach 1.1 times the full run (whole × 1100 µs), so some rounds end before the
            // kill and are checked as done.
            runOnce(random.bounded(int(whole * 1100)), &took, &killed, &started);
            if (QTest::currentTestFailed())
                return;
            const bool journal = QFile::exists(work + QStringLiteral("-journal"));
            const Work state = workIn(work);
            const QString where =
                QStringLiteral("round %1 (%2): ")
                    .arg(round)
                    .arg(killed ? QStringLiteral("killed") : QStringLiteral("done"));
            QVERIFY2(state.integrity == QStringLiteral("ok"), qPrintable(where + state.integrity));
            QCOMPARE(state.issues, before.issues);
            QCOMPARE(state.wholeBlockIssues, state.blockIssues);
            if (op == "block")
                QVERIFY2(state.blockIssues == 0 || state.blockIssues == MaxBlockIssues,
                         qPrintable(where + QStringLiteral("%1 issues").arg(state.blockIssues)));
            else
                QVERIFY2(state.priced == 0 || state.priced == SeriesCount * IssuesEach,
                         qPrintable(where + QStringLiteral("%1 priced").arg(state.priced)));
            killedRounds += killed;
            midway += killed && journal;
        }
        qInfo("%s through the window: %d rounds, %d killed, %d of them with a journal left to "
              "play back (work of %lld ms)",
              qPrintable(op), rounds(), killedRounds, midway, whole);
    }
};

// IW_GUI_TEST_MAIN is used here because the forked child runs the program's windows.
IW_GUI_TEST_MAIN(TestKillMidWork)
#include "tst_kill_mid_work.moc"

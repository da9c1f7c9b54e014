// Every write point of the operations that change a library, made to fail:
// the disk refuses a write, a sync, a truncate or a delete (once, or from
// then on as a full disk does), or the process dies there. After a refusal
// the operation has said so and the library is as it was before; after a
// death the reopened library is as before or as after, never between.
//
// IW_FAULT_SWEEP_STEP=N tries every Nth point only (default 1: all).
#include "fault_vfs.h"
#include "input/collection_fixture.h"
#include "library_dump.h"
#include "priceupdate/update_file_maker.h"

#include "block/add_issue_block.h"
#include "data/delete_issue.h"
#include "data/opened_issue.h"
#include "edit/save_edited_issue.h"
#include "fieldlist/field_entries.h"
#include "input/add_issue.h"
#include "priceupdate/price_update.h"
#include "wish/wish_list.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace iw;
using iw::test::dumpOf;
using iw::test::Library;
using iw::test::ScriptedPrompter;
namespace faults = iw::test::faults;

namespace
{

// A library opened as the program opens it, for one try of an operation.
struct Trial {
    // The prompter is declared before the session because members are built in declaration order
    // and the session is built from it.
    ScriptedPrompter prompter;
    Session session{prompter};

    explicit Trial(const QString& path)
    {
        QString error;
        // A library that will not open aborts the process, since no trial can run without it.
        if (!session.library.open(path, &error))
            qFatal("cannot open %s: %s", qPrintable(path), qPrintable(error));
    }
};

struct Operation {
    QString name;
    // Makes the library the operation starts from.
    std::function<void(Library&)> setup;
    // Runs it once; true when it reported success.
    std::function<bool(Trial&, const QString& folder)> run;
};

// Every request carries the same near-mint value, $20.00.
AddIssueRequest request(const QString& series, const QString& publisher, const QString& issue)
{
    AddIssueRequest r;
    r.series = series;
    r.publisher = publisher;
    r.issue = issue;
    r.nearMint = QStringLiteral("$20.00");
    return r;
}

void seedBatman(Library& lib)
{
    const qlonglong dc = lib.keyOf(QStringLiteral("Pub"), QStringLiteral("DC"));
    for (int issue : {1, 2})
        lib.seedIssue(1, QStringLiteral("Batman"),
                      {{"SeriesNo", "1"},
                       {"Issue", issue},
                       {"PubID", dc},
                       {"CondID", 0},
                       {"NMValue", "$20.00"},
                       {"Value", "$20.00"},
                       {"Copies", "1"}});
}

// Each operation's run returns true only on its success outcome; each setup is chosen so that a
// fault-free run changes the library.
QList<Operation> operations()
{
    QList<Operation> ops;
    ops.append({QStringLiteral("first issue of a new series"), [](Library&) {},
                [](Trial& t, const QString&) {
                    // The add reads the series type from session state, so it is set before each
                    // call.
                    t.session.state.CurrentSeriesType = SeriesType::Regular;
                    return AddIssue(t.session, request(QStringLiteral("Brave & Bold"),
                                                       QStringLiteral("DC"), QStringLiteral("1")))
                        .stored();
                }});
    ops.append({QStringLiteral("an issue with new names and guests"), seedBatman,
                [](Trial& t, const QString&) {
                    t.session.state.CurrentSeriesType = SeriesType::Regular;
                    AddIssueRequest r =
                        request(QStringLiteral("Batman"), QStringLiteral("Detective Press"),
                                QStringLiteral("3"));
                    r.seriesNo = QStringLiteral("1");
                    r.writer = QStringLiteral("Bill Finger");
                    r.penciller = QStringLiteral("Dick Sprang");
                    r.location = QStringLiteral("Long Box 4");
                    r.guestsChanged = true;
                    r.guests[0] = {QStringLiteral("Ra's al Ghul"), false};
                    r.guests[1] = {QStringLiteral("Robin"), true};
                    return AddIssue(t.session, r).stored();
                }});
    ops.append({QStringLiteral("saving an edited issue"), seedBatman, [](Trial& t, const QString&) {
                    t.session.state.CurrentSeriesType = SeriesType::Regular;
                    // min(rowid) picks the first seeded Batman issue.
                    QSqlQuery q = runSql(t.session.library.database(),
                                         QStringLiteral("SELECT min(rowid) FROM \"10Batman\""));
                    q.next();
                    const qint64 rowid = q.value(0).toLongLong();
                    // The issue is handed over as opened before the save; if that fails, the run
                    // reports failure.
                    if (!OpenIssueHandover(t.session.library, t.session.state,
                                           QStringLiteral("Batman"), rowid))
                        return false;
                    EditedIssue e;
                    e.series = QStringLiteral("Batman");
                    e.rowid = rowid;
                    e.publisher = QStringLiteral("DC");
                    e.writer = QStringLiteral("Denny O'Neil");
                    e.grade = QStringLiteral("Very Fine");
                    e.guestsChanged = true;
                    e.guests[0] = {QStringLiteral("Talia"), false};
                    e.title = QStringLiteral("Daughter of the Demon");
                    e.copies = QStringLiteral("2");
                    e.nearMint = QStringLiteral("$40.00");
                    e.comments = QStringLiteral("signed \"twice\"");
                    return SaveEditedIssue(t.session, e).saved();
                }});
    ops.append({QStringLiteral("deleting the last issue of a series"),
                [](Library& lib) {
                    lib.seedIssue(1, QStringLiteral("Dr. Strange"),
                                  {{"SeriesNo", "1"}, {"Issue", 1}, {"Copies", "1"}});
                },
                [](Trial& t, const QString&) {
                    t.session.state.CurrentSeriesType = SeriesType::Regular;
                    // Turning off confirmation keeps the delete from prompting.
                    t.session.state.ConfirmDeletes = false;
                    const QString table =
                        SeriesTableName(SeriesType::Regular, SeriesTableState::WithIssues,
                                        EncodeSeriesName(QStringLiteral("Dr. Strange")));
                    QSqlQuery q =
                        runSql(t.session.library.database(),
                               QStringLiteral("SELECT rowid FROM %1").arg(quoteIdentifier(table)));
                    q.next();
                    // Dr. Strange holds one issue, so deleting it must empty the series.
                    return DeleteIssue(t.session, QStringLiteral("Dr. Strange"),
                                       q.value(0).toLongLong()) == DeleteOutcome::SeriesEmptied;
                }});
    ops.append({QStringLiteral("a price update"), seedBatman, [](Trial& t, const QString& folder) {
                    // The update reads the file that makeUpdateFile wrote into the trial's folder.
                    return RunPriceUpdate(t.session.library, t.prompter,
                                          QDir(folder).filePath(QStringLiteral("Nov99.cbo")))
                               .outcome == PriceUpdateOutcome::Completed;
                }});
    ops.append({QStringLiteral("renaming a series"), seedBatman, [](Trial& t, const QString&) {
                    // The prompter's answers are scripted before the rename asks.
                    t.prompter.answer(true, true);
                    return RenameSeriesEntry(t.session, QStringLiteral("1  Batman"),
                                             QStringLiteral("Dark Knight"), [] {
                                                 return SeriesType::Regular;
                                             }) == EntryOutcome::Done;
                }});
    ops.append({QStringLiteral("a wish transferred to the collection"),
                [](Library& lib) {
                    seedBatman(lib);
                    lib.query(QStringLiteral("INSERT INTO QWish (Type, Series, SeriesNo, Issue, "
                                             "Print, Title, Comments) VALUES (1, 'Robin', '1', "
                                             "'5', '', 'Year One', 'from the fair')"));
                },
                [](Trial& t, const QString&) {
                    // max(WishID) picks the newest wish, the one the setup inserted.
                    QSqlQuery q = runSql(t.session.library.database(),
                                         QStringLiteral("SELECT max(WishID) FROM Wish"));
                    q.next();
                    // DC is queued as the text answer for the transfer's prompt.
                    t.prompter.texts << QStringLiteral("DC");
                    return TransferToCollection(t.session, q.value(0).toLongLong(), [] {
                               return SeriesType::Regular;
                           }).outcome == TransferOutcome::Transferred;
                }});
    ops.append({QStringLiteral("an issue transferred to the wish list"), seedBatman,
                [](Trial& t, const QString&) {
                    t.session.state.CurrentSeriesType = SeriesType::Regular;
                    QSqlQuery q = runSql(t.session.library.database(),
                                         QStringLiteral("SELECT min(rowid) FROM \"10Batman\""));
                    q.next();
                    return TransferToWishList(t.session, QStringLiteral("Batman"),
                                              q.value(0).toLongLong()) == DeleteOutcome::Deleted;
                }});
    ops.append({QStringLiteral("a block add"), seedBatman, [](Trial& t, const QString&) {
                    BlockRequest r;
                    r.series = QStringLiteral("Flash");
                    r.publisher = QStringLiteral("Quality");
                    r.condition = QStringLiteral("Near Mint");
                    r.from = QStringLiteral("1");
                    r.to = QStringLiteral("6");
                    r.price = QStringLiteral("$1.50");
                    const BlockResult result = AddBlock(t.session, r);
                    // The block add counts as a success only if all six issues, 1 to 6, were
                    // added.
                    return result.outcome == BlockOutcome::Added && result.notAdded.isEmpty();
                }});
    return ops;
}

// The file prices Batman 1 and 2 and lists issue 9, which the library lacks. dc is the master
// library's own DC key, so the file's PubID matches it. An existing file is left as it is.
void makeUpdateFile(const QString& folder, qlonglong dc)
{
    const QString path = QDir(folder).filePath(QStringLiteral("Nov99.cbo"));
    if (QFile::exists(path))
        return;
    test::UpdateFileMaker file(path);
    file.info(QStringLiteral("11/99")).pub(QStringLiteral("DC"), dc);
    file.series(
        QStringLiteral("Batman"),
        {{1, "1", "", dc, "$31.00"}, {2, "1", "", dc, "$32.00"}, {9, "1", "", dc, "$9.00"}});
}

int sweepStep()
{
    // The variable reads as 0 when unset or not a number, so the result is at least 1; with 5, the
    // sweep tries points 1, 6, 11 and so on.
    return std::max(1, qEnvironmentVariableIntValue("IW_FAULT_SWEEP_STEP"));
}

} // namespace

class TestFaultSweep : public QObject
{
    Q_OBJECT
private slots:
    // The fault layer is installed once, before any test opens a library.
    void initTestCase() { faults::install(); }

    void everyWritePoint_data()
    {
        QTest::addColumn<int>("operation");
        const QList<Operation> ops = operations();
        for (int i = 0; i < ops.size(); ++i)
            QTest::newRow(qPrintable(ops.at(i).name)) << i;
    }

    void everyWritePoint()
    {
        QFETCH(int, operation);
        const Operation op = operations().at(operation);
        QTemporaryDir folder;
        QString master;
        {
            // The master is built and closed before it is copied, so the copy holds the finished
            // setup.
            Library lib(QStringLiteral("master.iwl"));
            op.setup(lib);
            makeUpdateFile(folder.path(), lib.keyOf(QStringLiteral("Pub"), QStringLiteral("DC")));
            lib.session.library.close();
            master = folder.filePath(QStringLiteral("master.iwl"));
            QVERIFY(QFile::copy(lib.files.path(), master));
        }
        const QString work = folder.filePath(QStringLiteral("work.iwl"));
        // Removing the work file and its -journal keeps a journal left by an earlier trial,
        // including a killed one, from acting on the fresh copy. The copy is then made writable by
        // its owner.
        auto freshCopy = [&] {
            QFile::remove(work);
            QFile::remove(work + QStringLiteral("-journal"));
            QVERIFY(QFile::copy(master, work));
            QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner);
        };
        const QString before = dumpOf(master);
        // The dump must begin with a passing integrity check, or later comparisons would start
        // from a damaged library.
        QVERIFY(before.startsWith(QStringLiteral("integrity: ok\n")));

        // Once without faults, counting the points on its way.
        freshCopy();
        int points = 0;
        {
            Trial trial(work);
            // Disarmed, the run meets no fault while the layer still counts the write points it
            // passes.
            faults::disarm();
            QVERIFY2(op.run(trial, folder.path()),
                     qPrintable(trial.prompter.allTexts().join('\n')));
            points = faults::points();
            trial.session.library.close();
        }
        const QString after = dumpOf(work);
        // The run must change the library, or "as before" could not be told from "as after".
        QVERIFY(after != before);
        QVERIFY(points > 0);

        struct Mode {
            faults::Fault fault;
            bool sticky;
        };
        int tried = 0;
        int refused = 0;
        // The sweep runs in two modes: a single I/O error at point n, and a disk-full that refuses
        // point n and every later point.
        for (const Mode mode :
             {Mode{faults::Fault::IoError, false}, Mode{faults::Fault::DiskFull, true}}) {
            // n is the 1-based write point that fails in this trial.
            for (int n = 1; n <= points; n += sweepStep()) {
                freshCopy();
                bool ok = false;
                bool struck = false;
                QStringList said;
                {
                    Trial trial(work);
                    faults::arm(n, mode.fault, mode.sticky);
                    ok = op.run(trial, folder.path());
                    // Whether the fault struck and what the user was told are read while the trial
                    // is still open, before it is closed.
                    struck = faults::struck();
                    faults::disarm();
                    said = trial.prompter.allTexts();
                    trial.session.library.close();
                }
                const QString state = dumpOf(work);
                const QString where = QStringLiteral("point %1 of %2, %3")
                                          .arg(n)
                                          .arg(points)
                                          .arg(mode.sticky ? QStringLiteral("disk full")
                                                           : QStringLiteral("I/O error"));
                if (ok) {
                    // A fault the library could ride out (a temporary file):
                    // then everything was done.
                    QVERIFY2(state == after, qPrintable(where + "\n" + state));
                } else {
                    // A failure must come from the injected fault, must have told the user
                    // something, and must leave the library exactly as before.
                    QVERIFY2(struck, qPrintable(where + ": failed with no fault"));
                    QVERIFY2(!said.isEmpty(), qPrintable(where + ": failed without a word"));
                    QVERIFY2(state == before,
                             qPrintable(where + ": " + said.join(' ') + "\n" + state));
                    ++refused;
                }
                ++tried;
            }
        }

        // At least one point in the sweep must make the operation fail.
        QVERIFY2(refused > 0, "no fault made the operation fail");

        // Killed at each point: as before or as after, never between.
        int killed = 0;
        for (int n = 1; n <= points; n += sweepStep()) {
            freshCopy();
            // Each death happens in a forked child, so the test process survives to reopen and
            // inspect the library.
            const pid_t child = fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                Trial trial(work);
                faults::arm(n, faults::Fault::Crash);
                op.run(trial, folder.path());
                // A run that never reaches point n finishes, and _exit(0) ends the child without
                // running Qt's cleanup or exit handlers.
                _exit(0);
            }
            int status = 0;
            QCOMPARE(waitpid(child, &status, 0), child);
            // The fault layer ends the child with an exit status, not a signal, so a signal death
            // fails here.
            QVERIFY(WIFEXITED(status));
            // Only children that exited with the crash status count as killed; the others ran to
            // completion.
            if (WEXITSTATUS(status) == faults::CrashStatus)
                ++killed;
            const QString state = dumpOf(work);
            // Whatever the child left on disk, once dumped it must equal the state before or the
            // state after.
            QVERIFY2(state == before || state == after,
                     qPrintable(QStringLiteral("killed at point %1 of %2:\n").arg(n).arg(points) +
                                state));
            ++tried;
        }
        // At least one point must actually have killed the child.
        QVERIFY(killed > 0);
        qInfo("%s: %d write points, %d faults tried, %d refused, %d killed", qPrintable(op.name),
              points, tried, refused, killed);
    }
};

QTEST_GUILESS_MAIN(TestFaultSweep)
#include "tst_fault_sweep.moc"

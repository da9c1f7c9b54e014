// The process killed with SIGKILL at a random moment of long work (a block
// add, a price update over many series), many times: every reopened library
// passes the engine's integrity check and holds whole work only, all of it
// or none.
//
// IW_KILL_ROUNDS=N kills each operation N times (default 6; the full run
// named in the README uses 60).
#include "input/collection_fixture.h"
#include "library_dump.h"
#include "priceupdate/update_file_maker.h"

#include "block/add_issue_block.h"
#include "priceupdate/price_update.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace iw;
using iw::test::Library;
using iw::test::ScriptedPrompter;

namespace
{

constexpr int SeriesCount = 150;
constexpr int IssuesEach = 12;
constexpr int PubKey = 70;

int rounds()
{
    const int n = qEnvironmentVariableIntValue("IW_KILL_ROUNDS");
    return n > 0 ? n : 6;
}

QString seriesName(int s)
{
    return QStringLiteral("Series %1").arg(s, 3, 10, QLatin1Char('0'));
}

// The operation, run to its end in this process; true when it succeeded.
bool runOperation(const QString& op, const QString& library, const QString& updateFile)
{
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
        r.to = QString::number(MaxBlockIssues);
        r.price = QStringLiteral("$1.50");
        return AddBlock(session, r).outcome == BlockOutcome::Added;
    }
    return RunPriceUpdate(session.library, prompter, updateFile).outcome ==
           PriceUpdateOutcome::Completed;
}

// What the work changed, as counts: issues of the block's series, and issues
// that carry the update's value.
struct Work {
    QString integrity;
    int blockIssues = -1;
    int wholeBlockIssues = -1;
    int priced = -1;
    int issues = -1;
};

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
    void initTestCase()
    {
        Library lib(QStringLiteral("master.iwl"));
        const qlonglong dc = lib.keyOf(QStringLiteral("Pub"), QStringLiteral("DC"));
        {
            Transaction t(lib.session.library);
            for (int s = 1; s <= SeriesCount; ++s) {
                QString name = seriesName(s);
                CreateSeriesTable(lib.session.library, lib.session.state, name, 0);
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
        lib.session.library.close();
        m_master = m_folder.filePath(QStringLiteral("master.iwl"));
        QVERIFY(QFile::copy(lib.files.path(), m_master));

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
    void killedAtRandomMoments()
    {
        QFETCH(QString, op);
        const QString work = m_folder.filePath(QStringLiteral("work.iwl"));
        auto freshCopy = [&] {
            QFile::remove(work);
            QFile::remove(work + QStringLiteral("-journal"));
            QFile::remove(work + QStringLiteral(".lock"));
            QVERIFY(QFile::copy(m_master, work));
            QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner);
        };
        const Work before = workIn(m_master);
        QCOMPARE(before.integrity, QStringLiteral("ok"));

        // Once to the end, to know how long the work takes and what it leaves.
        freshCopy();
        QElapsedTimer timer;
        timer.start();
        QVERIFY(runOperation(op, work, m_update));
        const qint64 whole = std::max<qint64>(timer.elapsed(), 5);
        const Work after = workIn(work);
        QCOMPARE(after.integrity, QStringLiteral("ok"));
        QVERIFY(op == "block" ? after.blockIssues == MaxBlockIssues
                              : after.priced == SeriesCount * IssuesEach);

        QRandomGenerator random(2026);
        int midway = 0;
        int killedRounds = 0;
        for (int round = 0; round < rounds(); ++round) {
            freshCopy();
            const pid_t child = fork();
            QVERIFY(child >= 0);
            if (child == 0)
                _exit(runOperation(op, work, m_update) ? 0 : 1);
            // Somewhere in the work, start-up included.
            usleep(useconds_t(random.bounded(int(whole * 1000 + 20000))));
            ::kill(child, SIGKILL);
            int status = 0;
            QCOMPARE(waitpid(child, &status, 0), child);
            const bool killed = WIFSIGNALED(status);
            // The program is started again later than a starting copy could
            // be writing its lock: one left empty by the kill is then stale.
            {
                QFile lock(LibraryDatabase::lockFilePath(QFileInfo(work).absoluteFilePath()));
                if (lock.exists() && lock.open(QIODevice::ReadWrite))
                    lock.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                     QFileDevice::FileModificationTime);
            }
            const bool journal = QFile::exists(work + QStringLiteral("-journal"));
            const Work state = workIn(work);
            const QString where =
                QStringLiteral("round %1: %2")
                    .arg(round)
                    .arg(killed ? QStringLiteral("killed") : QStringLiteral("done"));
            QVERIFY2(state.integrity == QStringLiteral("ok"),
                     qPrintable(where + ": " + state.integrity));
            QCOMPARE(state.issues, before.issues);
            QCOMPARE(state.wholeBlockIssues, state.blockIssues);
            if (op == "block")
                QVERIFY2(state.blockIssues == 0 || state.blockIssues == MaxBlockIssues,
                         qPrintable(where + QStringLiteral(": %1 issues").arg(state.blockIssues)));
            else
                QVERIFY2(state.priced == 0 || state.priced == SeriesCount * IssuesEach,
                         qPrintable(where + QStringLiteral(": %1 priced").arg(state.priced)));
            midway += killed && journal;
            killedRounds += killed;
        }
        qInfo("%s: %d rounds, %d killed, %d of them with a journal left to play back (work of "
              "%lld ms)",
              qPrintable(op), rounds(), killedRounds, midway, whole);
    }
};

QTEST_GUILESS_MAIN(TestKillMidWork)
#include "tst_kill_mid_work.moc"

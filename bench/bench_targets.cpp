// The performance targets, measured on the program's own code beside the
// floor (the same work through the bare SQLite C API), as a user waits for
// them: wall time and CPU time side by side, medians of --runs rounds (3 by
// default), each round running the program and then its floor, so that the
// machine's load falls on both. The verdicts go by CPU time.
//
// Usage: bench_targets [--quick | --full | --sizes 1000,5000] [--runs N] [--fresh]
//   --quick  1,000 series (the default)
//   --full   1,000, 5,000 and 20,000 series
// The report, the import of 10,000 rows and the price update are measured at
// the size nearest to 5,000 series (100,000 issues) only, each by its own
// benchmark (bench_reports, bench_import, bench_price_update --measure) in a
// process of its own, beside its floor.
// Start-up is a whole process (--child) until its main window is shown and
// takes input, on its own copy of the library with settings of its own: the
// first start of a day with no backup yet, a later start with today's backup
// beside the library. Its floors are processes too (--floor): opening the
// library and reading its list of tables; for the first start also the check
// and the backup. Page entries and adds run in the first start's process.
#include "bare_sqlite.h"
#include "synthetic_library.h"

#include "data/delete_issue.h"
#include "data/library_database.h"
#include "data/series_tables.h"
#include "data/session.h"
#include "data/shared_state.h"
#include "data/sql_names.h"
#include "input/add_issue.h"
#include "input/input_page.h"
#include "library/library_files.h"
#include "priceupdate/price_update.h"
#include "shell/application.h"
#include "shell/info_page.h"
#include "shell/main_window.h"
#include "stats/stats_page.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace iw;
using namespace iw::bench;

namespace
{

using Samples = QMap<QString, QList<double>>;

double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double cpuMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Wall time and the CPU time of the thread that does the work: on a loaded
// machine the wall time grows, the CPU time hardly.
struct Times {
    double wall = 0, cpu = 0;
};

class Stopwatch
{
public:
    Stopwatch() { restart(); }
    void restart()
    {
        m_wall.start();
        m_cpu = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    }
    Times elapsed() const { return {msSince(m_wall), cpuMs(CLOCK_THREAD_CPUTIME_ID) - m_cpu}; }

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

// A sample under `key`, its CPU time under `key@cpu`.
void add(Samples& samples, const QString& key, Times t)
{
    samples[key] << t.wall;
    samples[key + QStringLiteral("@cpu")] << t.cpu;
}

double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// ---- the child: start-up, pages and adds in a fresh process -------------------

struct ChildNames {
    QString existing;    // a regular series with issues
    QStringList empties; // regular series without issues
    QString publisher;
};

ChildNames childNames(const LibraryDatabase& library)
{
    ChildNames names;
    for (const QString& table : library.tables()) {
        if (table.startsWith(QLatin1String("10")) && names.existing.isEmpty())
            names.existing = DecodeSeriesName(table.mid(2));
        if (table.startsWith(QLatin1String("11")))
            names.empties << DecodeSeriesName(table.mid(2));
    }
    QSqlQuery pub(library.database());
    pub.exec(QStringLiteral("SELECT Pub FROM Pub ORDER BY PubID LIMIT 1"));
    if (pub.next())
        names.publisher = pub.value(0).toString();
    return names;
}

// Prints "ready" once the main window is shown and takes input, then its
// figures as "key wall cpu" (or "key value"). With `full` false it ends after
// the start-up.
int runChild(int argc, char** argv, const QString& libraryPath, const QString& settingsPath,
             int repeats, bool full)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    Application app(argc, argv);
    QSettings settings(settingsPath, QSettings::IniFormat);
    QuietPrompter prompter;
    app.setPrompter(&prompter);
    MainWindow window(prompter, settings, QCoreApplication::applicationDirPath());
    window.load();
    window.show();
    QCoreApplication::processEvents();
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    // The whole process's CPU time, the threads behind the window included,
    // and the main thread's, which alone keeps the window from the user.
    out << "startup_cpu " << cpuMs(CLOCK_PROCESS_CPUTIME_ID) << "\nstartup_main_cpu "
        << cpuMs(CLOCK_THREAD_CPUTIME_ID) << "\nstartup_inprocess " << msSince(sinceStart)
        << "\npeak_startup " << peakMiB() << "\n";
    Session& session = window.session();
    // When a write could start: the check and the day's backup are done.
    session.library.settleBeforeWriting();
    out << "behind_done " << msSince(sinceStart) << "\npeak_behind " << peakMiB() << "\n";
    if (!full) {
        out << "peak_end " << peakMiB() << "\n";
        out.flush();
        return session.library.isOpen() && !prompter.messages ? 0 : 1;
    }
    // The info page's totals are counted on a thread of their own once the
    // window is ready: when they show is measured on its own.
    const auto pageOf = [&window]<typename P>(P*) -> P* {
        for (int page = 0; page < window.tabMain()->count(); ++page) {
            if (auto* found = qobject_cast<P*>(window.page(page)))
                return found;
        }
        return nullptr;
    };
    if (auto* info = pageOf(static_cast<InfoPage*>(nullptr))) {
        while (info->countingTotals())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        out << "totals_shown " << msSince(sinceStart) << "\npeak_totals " << peakMiB() << "\n";
    }
    // The statistics page, turned to: when its first chart shows, and when
    // every chart has been drawn.
    if (auto* stats = window.findChild<StatsPage*>()) {
        QElapsedTimer sincePage;
        sincePage.start();
        window.tabMain()->setCurrentWidget(stats);
        QCoreApplication::processEvents();
        // The charts are drawn as soon as the count is done.
        while (stats->counting())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        out << "stats_first " << msSince(sincePage) << "\n";
        auto* charts = stats->findChild<QComboBox*>(QStringLiteral("cboChart"));
        for (int chart = 0; charts && chart < charts->count(); ++chart) {
            charts->setCurrentIndex(chart);
            QCoreApplication::processEvents();
        }
        out << "stats_all " << msSince(sincePage) << "\npeak_stats " << peakMiB() << "\n";
    }
    if (!session.library.isOpen() || prompter.messages) {
        out << "error start-up: " << prompter.last << Qt::endl;
        return 1;
    }
    (void)libraryPath;
    const ChildNames names = childNames(session.library);

    QTabWidget* tabs = window.tabMain();
    QElapsedTimer timer;
    Stopwatch watch;
    const auto print = [&out](const QString& key, Times t) {
        out << key << " " << t.wall << " " << t.cpu << "\n";
    };
    // Every page after the first, which is shown already.
    for (int page = 1; page < tabs->count(); ++page) {
        timer.restart();
        tabs->setCurrentIndex(page);
        QCoreApplication::processEvents();
        out << "page_" << page << " " << msSince(timer) << "\n";
    }
    out << "peak_pages " << peakMiB() << "\n";
    tabs->setCurrentWidget(pageOf(static_cast<InputPage*>(nullptr)));
    QCoreApplication::processEvents();

    auto* series = window.findChild<QComboBox*>(QStringLiteral("NcdbSeries"));
    auto* pub = window.findChild<QComboBox*>(QStringLiteral("NcdbPub"));
    auto* issue = window.findChild<QLineEdit*>(QStringLiteral("NtxtIssue"));
    auto* add = window.findChild<QPushButton*>(QStringLiteral("NbtnAdd"));
    if (!series || !pub || !issue || !add) {
        out << "error: input page fields not found" << Qt::endl;
        return 1;
    }
    int nextIssue = 9000;
    const auto viaButton = [&](const QString& key, const QString& name) {
        series->setEditText(name);
        pub->setEditText(names.publisher);
        issue->setText(QString::number(++nextIssue));
        watch.restart();
        add->click();
        QCoreApplication::processEvents();
        print(key, watch.elapsed());
    };
    const auto viaCore = [&](const QString& key, const QString& name) {
        AddIssueRequest request;
        request.series = name;
        request.seriesNo = QStringLiteral("1");
        request.publisher = names.publisher;
        request.issue = QString::number(++nextIssue);
        watch.restart();
        const AddIssueResult result = AddIssue(session, request);
        print(key, watch.elapsed());
        if (!result.stored())
            out << "error " << key << ": " << prompter.last << "\n";
    };
    session.state.CurrentSeriesType = SeriesType::Regular;
    QStringList made;
    for (int r = 0; r < repeats; ++r) {
        viaButton(QStringLiteral("button_existing"), names.existing);
        made << QStringLiteral("Bench Button %1").arg(r);
        viaButton(QStringLiteral("button_new"), made.last());
        if (names.empties.size() > 2 * r)
            viaButton(QStringLiteral("button_empty"), names.empties.at(2 * r));
        viaCore(QStringLiteral("core_existing"), names.existing);
        made << QStringLiteral("Bench Core %1").arg(r);
        viaCore(QStringLiteral("core_new"), made.last());
        if (names.empties.size() > 2 * r + 1)
            viaCore(QStringLiteral("core_empty"), names.empties.at(2 * r + 1));
    }
    // Deleting the last issue of a series: its table takes the empty name.
    session.state.ConfirmDeletes = false;
    for (const QString& name : made) {
        QSqlQuery row(session.library.database());
        row.exec(
            QStringLiteral("SELECT rowid FROM %1")
                .arg(quoteIdentifier(SeriesTableName(
                    SeriesType::Regular, SeriesTableState::WithIssues, EncodeSeriesName(name)))));
        if (!row.next())
            continue;
        const qint64 rowid = row.value(0).toLongLong();
        row.finish();
        watch.restart();
        const DeleteOutcome outcome = DeleteIssue(session, name, rowid);
        print(QStringLiteral("delete_last"), watch.elapsed());
        (void)outcome;
    }
    out << "peak_end " << peakMiB() << "\n";
    if (prompter.messages)
        out << "note: " << prompter.messages << " messages, last: " << prompter.last << "\n";
    out.flush();
    window.hide();
    return 0;
}

// ---- the floor: the same statements through the bare C API ------------------------

Times timed(const std::function<void()>& work)
{
    const Stopwatch watch;
    work();
    return watch.elapsed();
}

// One round of the floor's work, into `floor`; run between the program's runs.
void measureFloor(const QString& libraryPath, Samples& floor)
{
    {
        const int r = 0;
        sqlite3* db = nullptr;
        add(floor, QStringLiteral("open"), timed([&] {
                db = openDb(libraryPath, SQLITE_OPEN_READWRITE);
                sqlite3_stmt* list =
                    prepare(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
                while (sqlite3_step(list) == SQLITE_ROW) {
                }
                sqlite3_finalize(list);
            }));
        // The layout of the program's series tables, taken from the library.
        std::string table, tableSql, empty;
        std::vector<std::string> indexSql;
        {
            sqlite3_stmt* s =
                prepare(db, "SELECT name, sql FROM sqlite_master WHERE type = 'table' "
                            "AND name LIKE '10%' LIMIT 1");
            if (sqlite3_step(s) == SQLITE_ROW) {
                table = columnText(s, 0);
                tableSql = columnText(s, 1);
            }
            sqlite3_finalize(s);
            s = prepare(db, "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?");
            bindText(s, 1, table);
            while (sqlite3_step(s) == SQLITE_ROW)
                indexSql.push_back(columnText(s, 0));
            sqlite3_finalize(s);
            s = prepare(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE "
                            "'11%' LIMIT 1 OFFSET ?");
            sqlite3_bind_int(s, 1, r);
            if (sqlite3_step(s) == SQLITE_ROW)
                empty = columnText(s, 0);
            sqlite3_finalize(s);
        }
        const auto insertInto = [&](const std::string& into, int issue) {
            sqlite3_stmt* ins = prepare(db, "INSERT INTO " + sqlName(into) +
                                                " (SeriesNo, Issue, Print, PubID, CondID, Copies) "
                                                "VALUES ('1', ?, '', 1, 2, '1')");
            sqlite3_bind_int(ins, 1, issue);
            check(sqlite3_step(ins), db, "insert");
            sqlite3_finalize(ins);
        };
        add(floor, QStringLiteral("add_existing"), timed([&] {
                exec(db, "BEGIN");
                insertInto(table, 8000 + r);
                exec(db, "COMMIT");
            }));
        const std::string fresh = "10Floor New " + std::to_string(r);
        add(floor, QStringLiteral("add_new"), timed([&] {
                exec(db, "BEGIN");
                std::string create = tableSql;
                create.replace(create.find(sqlName(table)), sqlName(table).size(), sqlName(fresh));
                exec(db, create);
                int n = 0;
                for (std::string sql : indexSql) {
                    const auto on = sql.find(" ON ");
                    sql = "CREATE UNIQUE INDEX " + sqlName(fresh + ":" + std::to_string(++n)) +
                          sql.substr(on, sql.find('(', on) - on) + sql.substr(sql.find('(', on));
                    sql.replace(sql.find(sqlName(table)), sqlName(table).size(), sqlName(fresh));
                    exec(db, sql);
                }
                insertInto(fresh, 1);
                exec(db, "COMMIT");
            }));
        if (!empty.empty()) {
            const std::string filled = "10" + empty.substr(2);
            add(floor, QStringLiteral("rename"), timed([&] {
                    exec(db, "BEGIN");
                    exec(db, "ALTER TABLE " + sqlName(empty) + " RENAME TO " + sqlName(filled));
                    insertInto(filled, 1);
                    exec(db, "COMMIT");
                }));
        }
        const std::string emptied = "11" + fresh.substr(2);
        add(floor, QStringLiteral("delete_last"), timed([&] {
                exec(db, "BEGIN");
                exec(db, "DELETE FROM " + sqlName(fresh));
                exec(db, "ALTER TABLE " + sqlName(fresh) + " RENAME TO " + sqlName(emptied));
                exec(db, "COMMIT");
            }));
        sqlite3_close(db);
    }
}

// The floors of start-up, each a process of its own as the program's start
// is: "open" reads the library's list of tables, "first" also checks the
// library and backs it up, as the first start of a day does.
int runFloorProcess(const QString& kind, const QString& libraryPath, const QString& backupPath)
{
    sqlite3* db = openDb(libraryPath, SQLITE_OPEN_READWRITE);
    sqlite3_stmt* list = prepare(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
    while (sqlite3_step(list) == SQLITE_ROW) {
    }
    sqlite3_finalize(list);
    if (kind == QLatin1String("first")) {
        sqlite3_stmt* checkStmt = prepare(db, "PRAGMA quick_check");
        while (sqlite3_step(checkStmt) == SQLITE_ROW) {
        }
        sqlite3_finalize(checkStmt);
        sqlite3* copy = openDb(backupPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db, "main");
        sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        sqlite3_close(copy);
    }
    printf("ready\ncpu %f\npeak %f\n", cpuMs(CLOCK_PROCESS_CPUTIME_ID), peakMiB());
    fflush(stdout);
    sqlite3_close(db);
    return 0;
}

// ---- one size ---------------------------------------------------------------------------

struct SizeResult {
    int series = 0;
    Samples program; // ms, and MiB for the peaks; CPU times under "key@cpu"
    Samples floor;
    int priceIssues = 0;
    int reportPages = 0;
    bool apart = false; // the report, import and price update measured at this size
};

void copyFresh(const QString& from, const QString& to)
{
    QFile::remove(to);
    QFile::remove(to + QStringLiteral("-journal"));
    if (!QFile::copy(from, to))
        throw std::runtime_error("cannot copy the library");
}

// A generated library, kept beside the benchmark for the next run: making
// 20,000 series takes the engine half an hour, since every new table makes it
// read the whole schema again. The name holds what the library depends on;
// --fresh makes it anew.
QString generatedOnce(QTextStream& out, int series, bool regularOnly, bool fresh)
{
    const QDir cache(QCoreApplication::applicationDirPath() + QStringLiteral("/generated"));
    cache.mkpath(QStringLiteral("."));
    const QString path = cache.filePath(QStringLiteral("%1%2x20-schema%3-gen%4.iwl")
                                            .arg(regularOnly ? "regular" : "made")
                                            .arg(series)
                                            .arg(LibraryDatabase::SchemaVersion)
                                            .arg(GeneratorVersion));
    if (!fresh && LibraryDatabase::checkLibraryFile(path).isEmpty()) {
        out << "reusing " << QFileInfo(path).fileName() << " (--fresh makes it anew)\n";
        return path;
    }
    // Named only once complete: a run stopped half-way leaves no library to reuse.
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    QFile::remove(part + QStringLiteral("-journal"));
    generateLibrary(out, part, {series, 20}, regularOnly);
    QFile::remove(path);
    if (!QFile::rename(part, path))
        throw std::runtime_error("cannot keep the generated library");
    return path;
}

// A program or floor process: the wall time until it printed "ready", and
// every figure it printed after.
struct ProcessRun {
    double wall = -1;
    QStringList lines;
    bool ok = false;
};

ProcessRun runProcess(const QString& self, const QStringList& arguments)
{
    ProcessRun run;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(self, arguments);
    bool ready = false;
    while (!ready && child.waitForReadyRead(600000)) {
        while (child.canReadLine()) {
            const QString line = QString::fromUtf8(child.readLine()).trimmed();
            if (line == QLatin1String("ready")) {
                run.wall = msSince(timer);
                ready = true;
                break;
            }
        }
    }
    child.waitForFinished(-1);
    run.lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n');
    run.ok = ready && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    return run;
}

// "key wall cpu" or "key value" into `into`; anything else is shown.
void takeFigures(QTextStream& out, const ProcessRun& run, Samples& into, const QString& prefix)
{
    for (const QString& line : run.lines) {
        const QStringList parts = line.split(u' ');
        bool a = false, b = false;
        const double first = parts.value(1).toDouble(&a);
        const double second = parts.value(2).toDouble(&b);
        if (parts.size() == 3 && a && b)
            add(into, prefix + parts.at(0), {first, second});
        else if (parts.size() == 2 && a)
            into[prefix + parts.at(0)] << first;
        else if (!line.trimmed().isEmpty())
            out << "  child: " << line << "\n";
    }
}

// One of the other benchmarks, beside this one, in its --measure mode: its
// figures (medians over its own runs), each "key wall cpu" or "key value",
// into a sample each; its lines for every run are left out. False if it
// failed, with its last lines shown.
bool runApart(QTextStream& out, const QString& name, const QStringList& arguments, Samples& figures)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QDir(QCoreApplication::applicationDirPath()).filePath(name), arguments);
    if (!child.waitForStarted(-1)) {
        out << "  " << name << " did not start: " << child.errorString() << "\n";
        return false;
    }
    child.waitForFinished(-1);
    ProcessRun run;
    for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split(u'\n')) {
        if (!line.startsWith(QLatin1String("run ")))
            run.lines << line;
    }
    takeFigures(out, run, figures, QString());
    const bool ok = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!ok)
        out << "  " << name << " " << arguments.value(0) << " failed (exit " << child.exitCode()
            << ")\n";
    return ok;
}

// A folder of its own for one start: the library, and beside it the folder of
// its backups, empty for the first start of a day.
QString freshFolder(QTemporaryDir& dir, const QString& name)
{
    QDir folder(dir.filePath(name));
    folder.removeRecursively();
    QDir().mkpath(folder.path());
    return folder.path();
}

QString freshSettings(const QString& folder, const QString& library)
{
    const QString settings = QDir(folder).filePath(QStringLiteral("settings.ini"));
    QSettings ini(settings, QSettings::IniFormat);
    ini.clear();
    const QString group = QLatin1String(SettingsGroup) + QLatin1Char('/');
    ini.setValue(group + QStringLiteral("LibAmount"), QStringLiteral("1"));
    ini.setValue(group + QStringLiteral("LastLib"), QStringLiteral("Lib1"));
    ini.setValue(group + QStringLiteral("Lib1"), library);
    ini.sync();
    return settings;
}

// The report, the import and the price update, each by the benchmark of its
// own, which runs the program and its floor by turns in one process: the
// report (until its first page is painted) on the library of regular series,
// the import of 10,000 rows on the mixed one, the price update on the regular
// one; each on a copy, since the import and the update write.
void measureApart(QTextStream& out, QTemporaryDir& dir, int series, int runs, bool fresh,
                  SizeResult& result)
{
    const QString made = generatedOnce(out, series, false, fresh);
    const QString regular = generatedOnce(out, series, true, fresh);
    const QString work = dir.filePath(QStringLiteral("apart.iwl"));
    const QString runsArg = QString::number(runs);
    // The child's medians under `key`, its floor's under the same key in the floor's samples.
    const auto take = [&result](const Samples& figures, const QString& program,
                                const QString& floor, const QString& key) {
        for (const QString& suffix : {QString(), QStringLiteral("@cpu")}) {
            if (figures.contains(program + suffix))
                result.program[key + suffix] << figures.value(program + suffix);
            if (!floor.isEmpty() && figures.contains(floor + suffix))
                result.floor[key + suffix] << figures.value(floor + suffix);
        }
    };
    {
        copyFresh(regular, work);
        Samples figures;
        runApart(out, QStringLiteral("bench_reports"), {QStringLiteral("--measure"), work, runsArg},
                 figures);
        take(figures, QStringLiteral("report_program"), QString(), QStringLiteral("report_shown"));
        take(figures, QStringLiteral("report_rows"), QStringLiteral("report_floor"),
             QStringLiteral("report_rows"));
        take(figures, QStringLiteral("report_peak_mib"), QString(), QStringLiteral("report_peak"));
        result.reportPages = int(median(figures.value(QStringLiteral("report_pages"))));
    }
    {
        copyFresh(made, work);
        Samples figures;
        runApart(out, QStringLiteral("bench_import"),
                 {QStringLiteral("--measure"), work, QStringLiteral("10000"), runsArg}, figures);
        const double stored = median(figures.value(QStringLiteral("import_stored")));
        const double floorStored = median(figures.value(QStringLiteral("import_stored@cpu")));
        if (stored != floorStored)
            out << "  import: the program stored " << stored << " rows, the floor " << floorStored
                << "\n";
        take(figures, QStringLiteral("import_program"), QStringLiteral("import_floor"),
             QStringLiteral("import"));
    }
    {
        copyFresh(regular, work);
        Samples figures;
        runApart(out, QStringLiteral("bench_price_update"),
                 {QStringLiteral("--measure"), work, runsArg}, figures);
        if (median(figures.value(QStringLiteral("price_same"))) != 1)
            out << "  price update: the program and the floor differ!\n";
        take(figures, QStringLiteral("price_program"), QStringLiteral("price_floor"),
             QStringLiteral("price"));
        result.priceIssues = int(median(figures.value(QStringLiteral("price_issues"))));
    }
    QFile::remove(work);
}

SizeResult measureSize(QTextStream& out, const QString& self, QTemporaryDir& dir, int series,
                       bool apart, int runs, bool fresh)
{
    SizeResult result;
    result.series = series;
    result.apart = apart;
    const QString made = generatedOnce(out, series, false, fresh);
    Samples& program = result.program;
    Samples& floor = result.floor;

    // Each round: the program's run, then its floor's, so that a change in the
    // machine's load falls on both.
    for (int r = 0; r < runs; ++r) {
        // The first start of a day, with the adds and pages after it.
        {
            const QString folder = freshFolder(dir, QStringLiteral("first"));
            const QString work = QDir(folder).filePath(QStringLiteral("work.iwl"));
            copyFresh(made, work);
            const ProcessRun run =
                runProcess(self, {QStringLiteral("--child"), work, freshSettings(folder, work),
                                  QStringLiteral("3"), QStringLiteral("full")});
            if (!run.ok)
                out << "  program's first start " << r + 1 << " failed\n";
            Samples figures;
            takeFigures(out, run, figures, QString());
            program[QStringLiteral("first_start")] << run.wall;
            program[QStringLiteral("first_start@cpu")]
                << figures.value(QStringLiteral("startup_cpu"));
            program[QStringLiteral("first_start@main")]
                << figures.value(QStringLiteral("startup_main_cpu"));
            for (auto it = figures.begin(); it != figures.end(); ++it)
                program[it.key()] << it.value();
        }
        {
            const QString folder = freshFolder(dir, QStringLiteral("floor-first"));
            const QString work = QDir(folder).filePath(QStringLiteral("work.iwl"));
            copyFresh(made, work);
            const ProcessRun run =
                runProcess(self, {QStringLiteral("--floor"), QStringLiteral("first"), work,
                                  QDir(folder).filePath(QStringLiteral("copy.iwl"))});
            Samples figures;
            takeFigures(out, run, figures, QString());
            floor[QStringLiteral("first_start")] << run.wall;
            floor[QStringLiteral("first_start@cpu")] << figures.value(QStringLiteral("cpu"));
        }
        // A later start the same day: today's backup is there already.
        {
            const QString folder = freshFolder(dir, QStringLiteral("later"));
            const QString work = QDir(folder).filePath(QStringLiteral("work.iwl"));
            copyFresh(made, work);
            QDir(folder).mkpath(QStringLiteral("backups"));
            copyFresh(made, QDir(folder).filePath(QStringLiteral("backups/work-%1.iwl")
                                                      .arg(QDateTime::currentDateTime().toString(
                                                          QStringLiteral("yyyyMMdd-HHmmss-zzz")))));
            const ProcessRun run =
                runProcess(self, {QStringLiteral("--child"), work, freshSettings(folder, work),
                                  QStringLiteral("0"), QStringLiteral("startup")});
            if (!run.ok)
                out << "  program's later start " << r + 1 << " failed\n";
            Samples figures;
            takeFigures(out, run, figures, QString());
            program[QStringLiteral("later_start")] << run.wall;
            program[QStringLiteral("later_start@cpu")]
                << figures.value(QStringLiteral("startup_cpu"));
            program[QStringLiteral("later_start@main")]
                << figures.value(QStringLiteral("startup_main_cpu"));
            program[QStringLiteral("later_peak")] << figures.value(QStringLiteral("peak_end"));
        }
        {
            const QString folder = freshFolder(dir, QStringLiteral("floor-later"));
            const QString work = QDir(folder).filePath(QStringLiteral("work.iwl"));
            copyFresh(made, work);
            const ProcessRun run = runProcess(
                self, {QStringLiteral("--floor"), QStringLiteral("open"), work, QString()});
            Samples figures;
            takeFigures(out, run, figures, QString());
            floor[QStringLiteral("later_start")] << run.wall;
            floor[QStringLiteral("later_start@cpu")] << figures.value(QStringLiteral("cpu"));
        }
        // The adds' floor, on a fresh copy.
        {
            const QString work = dir.filePath(QStringLiteral("floor-adds.iwl"));
            copyFresh(made, work);
            measureFloor(work, floor);
            QFile::remove(work);
        }
    }

    if (apart)
        measureApart(out, dir, series, runs, fresh, result);
    return result;
}

QString number(double value, int decimals = 1)
{
    return QString::number(value, 'f', decimals);
}

double medianOf(const Samples& samples, const QString& key)
{
    return median(samples.value(key));
}

void printFigures(QTextStream& out, const SizeResult& s)
{
    // Wall and CPU time of the program, then of its floor, and their ratio by CPU.
    const auto row = [&](const QString& name, const QString& key, const QString& floorKey) {
        const double wall = medianOf(s.program, key);
        const double cpu = medianOf(s.program, key + QStringLiteral("@cpu"));
        out << "  " << name.leftJustified(44) << number(wall).rightJustified(9) << " ms";
        if (cpu >= 0)
            out << number(cpu).rightJustified(9) << " cpu";
        else
            out << QString(13, u' ');
        if (!floorKey.isEmpty()) {
            const double floorWall = medianOf(s.floor, floorKey);
            const double floorCpu = medianOf(s.floor, floorKey + QStringLiteral("@cpu"));
            out << "   floor " << number(floorWall).rightJustified(8) << " ms"
                << number(floorCpu).rightJustified(9) << " cpu  x" << number(cpu / floorCpu, 2)
                << " cpu";
        }
        out << "\n";
    };
    out << "\n"
        << s.series << " series (medians of "
        << s.program.value(QStringLiteral("first_start")).size()
        << " runs, each beside its floor; ms wall, ms CPU):\n";
    row(QStringLiteral("first start of a day to a usable window"), QStringLiteral("first_start"),
        QStringLiteral("first_start"));
    out << "  " << QStringLiteral("  main thread's CPU").leftJustified(44)
        << number(medianOf(s.program, QStringLiteral("first_start@main"))).rightJustified(22)
        << " cpu\n";
    out << "  " << QStringLiteral("  check and backup done, writes can start").leftJustified(44)
        << number(medianOf(s.program, QStringLiteral("behind_done"))).rightJustified(9) << " ms\n";
    row(QStringLiteral("later start to a usable window"), QStringLiteral("later_start"),
        QStringLiteral("later_start"));
    out << "  " << QStringLiteral("  main thread's CPU").leftJustified(44)
        << number(medianOf(s.program, QStringLiteral("later_start@main"))).rightJustified(22)
        << " cpu\n";
    row(QStringLiteral("totals on the info page shown"), QStringLiteral("totals_shown"), {});
    row(QStringLiteral("statistics page: first chart"), QStringLiteral("stats_first"), {});
    row(QStringLiteral("statistics page: every chart"), QStringLiteral("stats_all"), {});
    for (int page = 1; page < int(programPages().size()); ++page)
        row(QStringLiteral("enter page %1").arg(page), QStringLiteral("page_%1").arg(page), {});
    const QString existing = QStringLiteral("add_existing"), fresh = QStringLiteral("add_new"),
                  rename = QStringLiteral("rename");
    row(QStringLiteral("add, existing series: Add button"), QStringLiteral("button_existing"),
        existing);
    row(QStringLiteral("add, existing series: core"), QStringLiteral("core_existing"), existing);
    row(QStringLiteral("add, new series: Add button"), QStringLiteral("button_new"), fresh);
    row(QStringLiteral("add, new series: core"), QStringLiteral("core_new"), fresh);
    row(QStringLiteral("add, empty series (rename): Add button"), QStringLiteral("button_empty"),
        rename);
    row(QStringLiteral("add, empty series (rename): core"), QStringLiteral("core_empty"), rename);
    row(QStringLiteral("delete the last issue of a series"), QStringLiteral("delete_last"),
        QStringLiteral("delete_last"));
    if (s.apart) {
        // Measured by the benchmarks of their own, on medians of their runs.
        row(QStringLiteral("collection report: click to the first page"),
            QStringLiteral("report_shown"), {});
        row(QStringLiteral("  its rows (%1 pages)").arg(s.reportPages),
            QStringLiteral("report_rows"), QStringLiteral("report_rows"));
        out << "  " << QStringLiteral("  peak memory of the report").leftJustified(44)
            << number(medianOf(s.program, QStringLiteral("report_peak"))).rightJustified(9)
            << " MiB\n";
        row(QStringLiteral("import of 10,000 rows"), QStringLiteral("import"),
            QStringLiteral("import"));
        row(QStringLiteral("price update of %1 issues, from Start").arg(s.priceIssues),
            QStringLiteral("price"), QStringLiteral("price"));
    }
    out << "  " << QStringLiteral("peak memory at start-up").leftJustified(44)
        << number(medianOf(s.program, QStringLiteral("peak_startup"))).rightJustified(9)
        << " MiB\n";
    // Where the peak grows, in the order the child gets there.
    for (const char* phase : {"behind", "totals", "stats", "pages"})
        out << "  "
            << QStringLiteral("peak memory after %1").arg(QLatin1String(phase)).leftJustified(44)
            << number(medianOf(s.program, QStringLiteral("peak_") + QLatin1String(phase)))
                   .rightJustified(9)
            << " MiB\n";
    out << "  " << QStringLiteral("peak memory after adds and renames").leftJustified(44)
        << number(medianOf(s.program, QStringLiteral("peak_end"))).rightJustified(9) << " MiB\n";
    out.flush();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 6 && qstrcmp(argv[1], "--child") == 0) {
        int childArgc = 1;
        return runChild(childArgc, argv, QString::fromLocal8Bit(argv[2]),
                        QString::fromLocal8Bit(argv[3]), atoi(argv[4]),
                        qstrcmp(argv[5], "full") == 0);
    }
    if (argc >= 4 && qstrcmp(argv[1], "--floor") == 0)
        return runFloorProcess(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                               argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString());
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QList<int> sizes = {1000};
    int runs = 3;
    bool fresh = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--full")) {
            sizes = {1000, 5000, 20000};
        } else if (args.at(i) == QLatin1String("--sizes") && i + 1 < args.size()) {
            sizes.clear();
            for (const QString& n : args.at(++i).split(u','))
                sizes << n.toInt();
        } else if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size()) {
            runs = std::max(1, args.at(++i).toInt());
        } else if (args.at(i) == QLatin1String("--fresh")) {
            fresh = true;
        } else if (args.at(i) != QLatin1String("--quick")) {
            fprintf(stderr,
                    "usage: bench_targets [--quick | --full | --sizes 1000,5000] [--runs N] "
                    "[--fresh]\n");
            return 2;
        }
    }
    QTextStream out(stdout);
    QTemporaryDir dir;
    QList<SizeResult> results;
    try {
        // The report, import and price update only at the size their targets
        // are judged at, the nearest to 5,000 series (100,000 issues): their
        // libraries of regular series take long to make at 20,000.
        int apartAt = sizes.first();
        for (int series : sizes) {
            if (std::abs(series - 5000) < std::abs(apartAt - 5000))
                apartAt = series;
        }
        for (int series : sizes) {
            results << measureSize(out, app.applicationFilePath(), dir, series, series == apartAt,
                                   runs, fresh);
            printFigures(out, results.last());
        }
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << Qt::endl;
        return 1;
    }

    // The targets, each judged at the size it names, or the nearest measured,
    // on medians of CPU time: a loaded machine stretches the wall time.
    const auto at = [&](int series) -> const SizeResult& {
        const SizeResult* best = &results.first();
        for (const SizeResult& r : results) {
            if (std::abs(r.series - series) < std::abs(best->series - series))
                best = &r;
        }
        return *best;
    };
    const auto m = [](const SizeResult& s, const QString& key) { return medianOf(s.program, key); };
    const auto cpu = [&](const SizeResult& s, const QString& key) {
        return m(s, key + QStringLiteral("@cpu"));
    };
    const auto floorCpu = [](const SizeResult& s, const QString& key) {
        return medianOf(s.floor, key + QStringLiteral("@cpu"));
    };
    const auto where = [](const SizeResult& s, int named) {
        return s.series == named
                   ? QStringLiteral("%1 series").arg(s.series)
                   : QStringLiteral("%1 series, the target names %2").arg(s.series).arg(named);
    };
    int met = 0, total = 0, unmeasured = 0;
    const auto target = [&](const QString& name, double value, const QString& unit,
                            const QString& goal, bool ok) {
        ++total;
        met += ok;
        out << name << ": " << number(value, unit == QLatin1String("x") ? 2 : 1) << " " << unit
            << " (target: " << goal << ") " << (ok ? "met" : "missed") << "\n";
    };
    // A figure that is missing (a child that failed) is -1: its ratio too.
    const auto ratioOf = [](double program, double floor) {
        return program > 0 && floor > 0 ? program / floor : -1.0;
    };
    const auto ratioTarget = [&](const QString& name, double ratio, double most) {
        target(name, ratio, QStringLiteral("x"),
               QStringLiteral("at most %1x, by CPU time").arg(most), ratio > 0 && ratio <= most);
    };
    out << "\n";
    {
        const SizeResult& s = at(5000);
        // The main thread alone keeps the window from the user; the check and
        // the backup run beside it on the other core.
        target(QStringLiteral("first start of a day, main thread's CPU (%1; wall %2 ms, process "
                              "CPU %3 ms)")
                   .arg(where(s, 5000), number(m(s, QStringLiteral("first_start"))),
                        number(cpu(s, QStringLiteral("first_start")))),
               m(s, QStringLiteral("first_start@main")), QStringLiteral("ms"),
               QStringLiteral("at most 500 ms"), m(s, QStringLiteral("first_start@main")) <= 500);
        ratioTarget(
            QStringLiteral("later start / open floor, process CPU (%1)").arg(where(s, 5000)),
            cpu(s, QStringLiteral("later_start")) / floorCpu(s, QStringLiteral("later_start")),
            1.5);
        target(QStringLiteral("add to an existing series (%1)").arg(where(s, 5000)),
               cpu(s, QStringLiteral("button_existing")), QStringLiteral("ms CPU"),
               QStringLiteral("under 30 ms"), cpu(s, QStringLiteral("button_existing")) < 30);
        target(QStringLiteral("add to a new series (%1)").arg(where(s, 5000)),
               cpu(s, QStringLiteral("button_new")), QStringLiteral("ms CPU"),
               QStringLiteral("under 30 ms"), cpu(s, QStringLiteral("button_new")) < 30);
        target(QStringLiteral("statistics page: first chart (%1)").arg(where(s, 5000)),
               m(s, QStringLiteral("stats_first")), QStringLiteral("ms"),
               QStringLiteral("at most 1 s"),
               m(s, QStringLiteral("stats_first")) >= 0 &&
                   m(s, QStringLiteral("stats_first")) <= 1000);
        target(QStringLiteral("statistics page: every chart (%1)").arg(where(s, 5000)),
               m(s, QStringLiteral("stats_all")), QStringLiteral("ms"),
               QStringLiteral("at most 3 s"),
               m(s, QStringLiteral("stats_all")) >= 0 && m(s, QStringLiteral("stats_all")) <= 3000);
        // The report, import and price update come from the benchmarks of
        // their own, run at this size (a missing figure counts as missed).
        const double shown = cpu(s, QStringLiteral("report_shown"));
        target(QStringLiteral("collection report: click to the first page shown, CPU (%1; wall "
                              "%2 ms)")
                   .arg(where(s, 5000), number(m(s, QStringLiteral("report_shown")))),
               shown, QStringLiteral("ms"), QStringLiteral("within 1 s for 100,000 issues"),
               shown >= 0 && shown <= 1000);
        ratioTarget(
            QStringLiteral("collection report's rows / reading them (%1)").arg(where(s, 5000)),
            ratioOf(cpu(s, QStringLiteral("report_rows")),
                    floorCpu(s, QStringLiteral("report_rows"))),
            3);
        const double reportPeak = m(s, QStringLiteral("report_peak"));
        target(QStringLiteral("peak memory of the collection report (%1)").arg(where(s, 5000)),
               reportPeak, QStringLiteral("MiB"), QStringLiteral("under 150 MB"),
               reportPeak > 0 && reportPeak * 1.048576 < 150);
        ratioTarget(
            QStringLiteral("import of 10,000 rows / the same statements (%1)").arg(where(s, 5000)),
            ratioOf(cpu(s, QStringLiteral("import")), floorCpu(s, QStringLiteral("import"))), 2);
        ratioTarget(QStringLiteral("price update of %1 issues / floor, both from Start (%2)")
                        .arg(s.priceIssues)
                        .arg(where(s, 5000)),
                    ratioOf(cpu(s, QStringLiteral("price")), floorCpu(s, QStringLiteral("price"))),
                    1.5);
    }
    {
        const SizeResult& s = at(20000);
        target(QStringLiteral("first start of a day, main thread's CPU (%1; wall %2 ms, process "
                              "CPU %3 ms)")
                   .arg(where(s, 20000), number(m(s, QStringLiteral("first_start"))),
                        number(cpu(s, QStringLiteral("first_start")))),
               m(s, QStringLiteral("first_start@main")), QStringLiteral("ms"),
               QStringLiteral("at most 2 s"), m(s, QStringLiteral("first_start@main")) <= 2000);
        // An empty series is made again under its new name rather than renamed
        // by the engine, which reads the whole schema: the target is the
        // absolute one, with the bare rename beside it.
        const double renameCpu = cpu(s, QStringLiteral("core_empty"));
        target(QStringLiteral("rename: the first issue of an empty series, CPU (%1; bare rename "
                              "%2 ms, %3x it)")
                   .arg(where(s, 20000), number(floorCpu(s, QStringLiteral("rename"))),
                        number(ratioOf(renameCpu, floorCpu(s, QStringLiteral("rename"))), 2)),
               renameCpu, QStringLiteral("ms"), QStringLiteral("within 0.5 s"),
               renameCpu >= 0 && renameCpu <= 500);
        const double peak =
            std::max({m(s, QStringLiteral("peak_startup")), m(s, QStringLiteral("peak_end")),
                      m(s, QStringLiteral("later_peak"))});
        target(QStringLiteral("peak memory: start-up, adds and renames (%1)").arg(where(s, 20000)),
               peak, QStringLiteral("MiB"), QStringLiteral("under 150 MB"),
               peak > 0 && peak * 1.048576 < 150);
    }
    {
        const SizeResult& small = at(1000);
        const SizeResult& large = at(20000);
        if (small.series == large.series) {
            ++total;
            ++unmeasured;
            out << "growth of an add, 20,000 / 1,000 series: not measured with one size (target: "
                   "at most 4x) missed\n";
        } else {
            const double growth = std::max(cpu(large, QStringLiteral("button_existing")) /
                                               cpu(small, QStringLiteral("button_existing")),
                                           cpu(large, QStringLiteral("button_new")) /
                                               cpu(small, QStringLiteral("button_new")));
            target(QStringLiteral("growth of an add by CPU, %1 / %2 series")
                       .arg(large.series)
                       .arg(small.series),
                   growth, QStringLiteral("x"), QStringLiteral("at most 4x"), growth <= 4);
        }
    }
    out << met << " of " << total << " targets met";
    if (unmeasured)
        out << " (" << unmeasured << " not measured in this run)";
    out << Qt::endl;
    return 0;
}

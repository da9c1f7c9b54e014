// The performance targets, measured on the program's own code beside the
// floor (the same statements through the bare SQLite C API, in the same run).
//
// Usage: bench_targets [--quick | --full | --sizes 1000,5000] [--runs N] [--fresh]
//   --quick  1,000 series, the price update on 20,000 issues (the default)
//   --full   1,000, 5,000 and 20,000 series; the price update on 100,000
//            issues (5,000 series) and on 400,000 (20,000 series)
// Start-up, page entries and the adds through the Add button run in fresh
// processes of this program (--child), each on its own copy of the library.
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
#include "reports/report_engine.h"
#include "reports/report_layout.h"
#include "shell/application.h"
#include "shell/info_page.h"
#include "shell/main_window.h"
#include "stats/stats_page.h"

#include <QComboBox>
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

int runChild(int argc, char** argv, const QString& libraryPath, const QString& settingsPath,
             int repeats)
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
    out << "startup_inprocess " << msSince(sinceStart) << "\npeak_startup " << peakMiB() << "\n";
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
        out << "totals_shown " << msSince(sinceStart) << "\n";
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
        out << "stats_all " << msSince(sincePage) << "\n";
    }
    Session& session = window.session();
    if (!session.library.isOpen() || prompter.messages) {
        out << "error start-up: " << prompter.last << Qt::endl;
        return 1;
    }
    (void)libraryPath;
    const ChildNames names = childNames(session.library);

    QTabWidget* tabs = window.tabMain();
    QElapsedTimer timer;
    // Every page after the first, which is shown already.
    for (int page = 1; page < tabs->count(); ++page) {
        timer.restart();
        tabs->setCurrentIndex(page);
        QCoreApplication::processEvents();
        out << "page_" << page << " " << msSince(timer) << "\n";
    }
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
        timer.restart();
        add->click();
        QCoreApplication::processEvents();
        out << key << " " << msSince(timer) << "\n";
    };
    const auto viaCore = [&](const QString& key, const QString& name) {
        AddIssueRequest request;
        request.series = name;
        request.seriesNo = QStringLiteral("1");
        request.publisher = names.publisher;
        request.issue = QString::number(++nextIssue);
        timer.restart();
        const AddIssueResult result = AddIssue(session, request);
        out << key << " " << msSince(timer) << "\n";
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
        timer.restart();
        const DeleteOutcome outcome = DeleteIssue(session, name, rowid);
        out << "delete_last " << msSince(timer) << "\n";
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

struct Floor {
    double open = 0, addExisting = 0, addNew = 0, rename = 0, deleteLast = 0, report = 0;
};

double timed(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return msSince(timer);
}

Floor measureFloor(const QString& libraryPath, int repeats)
{
    Floor floor;
    QList<double> open, existing, made, renamed, deleted;
    for (int r = 0; r < repeats; ++r) {
        sqlite3* db = nullptr;
        open << timed([&] {
            db = openDb(libraryPath, SQLITE_OPEN_READWRITE);
            sqlite3_stmt* list = prepare(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
            while (sqlite3_step(list) == SQLITE_ROW) {
            }
            sqlite3_finalize(list);
        });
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
        existing << timed([&] {
            exec(db, "BEGIN");
            insertInto(table, 8000 + r);
            exec(db, "COMMIT");
        });
        const std::string fresh = "10Floor New " + std::to_string(r);
        made << timed([&] {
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
        });
        if (!empty.empty()) {
            const std::string filled = "10" + empty.substr(2);
            renamed << timed([&] {
                exec(db, "BEGIN");
                exec(db, "ALTER TABLE " + sqlName(empty) + " RENAME TO " + sqlName(filled));
                insertInto(filled, 1);
                exec(db, "COMMIT");
            });
        }
        const std::string emptied = "11" + fresh.substr(2);
        deleted << timed([&] {
            exec(db, "BEGIN");
            exec(db, "DELETE FROM " + sqlName(fresh));
            exec(db, "ALTER TABLE " + sqlName(fresh) + " RENAME TO " + sqlName(emptied));
            exec(db, "COMMIT");
        });
        sqlite3_close(db);
    }
    floor.open = median(open);
    floor.addExisting = median(existing);
    floor.addNew = median(made);
    floor.rename = median(renamed);
    floor.deleteLast = median(deleted);
    // The report's floor: every row of every series table read once.
    floor.report = timed([&] {
        sqlite3* db = openDb(libraryPath, SQLITE_OPEN_READONLY);
        std::vector<std::string> tables;
        sqlite3_stmt* list = prepare(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                         "name GLOB '[1-4][01]*' ORDER BY name COLLATE NOCASE");
        while (sqlite3_step(list) == SQLITE_ROW)
            tables.push_back(columnText(list, 0));
        sqlite3_finalize(list);
        for (const std::string& t : tables) {
            sqlite3_stmt* rows =
                prepare(db, "SELECT * FROM " + sqlName(t) + " ORDER BY SeriesNo, Issue");
            while (sqlite3_step(rows) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(rows); ++c)
                    sqlite3_column_text(rows, c);
            }
            sqlite3_finalize(rows);
        }
        sqlite3_close(db);
    });
    return floor;
}

// ---- one size ---------------------------------------------------------------------------

struct SizeResult {
    int series = 0;
    Samples program; // ms, and MiB for the peaks
    Floor floor;
    double priceMs = -1, priceFloorMs = -1;
    int priceIssues = 0;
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

SizeResult measureSize(QTextStream& out, const QString& self, QTemporaryDir& dir, int series,
                       int priceSeries, int runs, bool fresh)
{
    SizeResult result;
    result.series = series;
    const QString made = generatedOnce(out, series, false, fresh);

    // Start-up and the work behind the buttons, each run a fresh process.
    const QString settings = dir.filePath(QStringLiteral("settings.ini"));
    const QString work = dir.filePath(QStringLiteral("work.iwl"));
    for (int r = 0; r < runs; ++r) {
        copyFresh(made, work);
        {
            QSettings ini(settings, QSettings::IniFormat);
            ini.clear();
            const QString group = QLatin1String(SettingsGroup) + QLatin1Char('/');
            ini.setValue(group + QStringLiteral("LibAmount"), QStringLiteral("1"));
            ini.setValue(group + QStringLiteral("LastLib"), QStringLiteral("Lib1"));
            ini.setValue(group + QStringLiteral("Lib1"), work);
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        child.start(self, {QStringLiteral("--child"), work, settings, QStringLiteral("3")});
        bool ready = false;
        while (!ready && child.waitForReadyRead(600000)) {
            while (child.canReadLine()) {
                const QString line = QString::fromUtf8(child.readLine()).trimmed();
                if (line == QLatin1String("ready")) {
                    result.program[QStringLiteral("startup")] << msSince(timer);
                    ready = true;
                    break;
                }
            }
        }
        child.waitForFinished(-1);
        const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n');
        for (const QString& line : lines) {
            const QStringList parts = line.split(u' ');
            bool number = false;
            const double value = parts.value(1).toDouble(&number);
            if (parts.size() == 2 && number)
                result.program[parts.at(0)] << value;
            else if (!line.trimmed().isEmpty())
                out << "  child: " << line << "\n";
        }
        if (!ready || child.exitCode() != 0)
            out << "  child run " << r + 1 << " failed (exit " << child.exitCode() << ")\n";
    }

    copyFresh(made, work);
    result.floor = measureFloor(work, std::max(5, runs));

    // The collection report, on the program's own engine.
    {
        LibraryDatabase library;
        QString error;
        if (!library.open(made, &error))
            throw std::runtime_error(error.toStdString());
        const ReportLayout layout =
            loadReportLayout(QDir(QStringLiteral(IW_REPORT_LAYOUTS))
                                 .filePath(QStringLiteral("collection_issues.rpt")));
        QElapsedTimer timer;
        timer.start();
        const auto doc = produceReport(library, layout, {{}, reportLibraryName(library)}, {});
        result.program[QStringLiteral("report")] << msSince(timer);
        (void)doc;
    }

    // The price update on a library of regular series, beside the bare run.
    if (priceSeries > 0) {
        const QString regular = generatedOnce(out, priceSeries, true, fresh);
        const QString update = dir.filePath(QStringLiteral("Oct99.cbo"));
        QFile::remove(update);
        makeUpdateFile(regular, update);
        copyFresh(regular, work);
        LibraryDatabase library;
        QString error;
        if (!library.open(work, &error))
            throw std::runtime_error(error.toStdString());
        // The soundness check the opening starts is part of the opening (and
        // long done when a user has picked the update file): it is not
        // counted in the update's time.
        library.damageFound();
        QuietPrompter prompter;
        QElapsedTimer timer;
        timer.start();
        const PriceUpdateResult r =
            RunPriceUpdate(library, prompter, update, [](int, int) { return true; });
        result.priceMs = msSince(timer);
        library.close();
        if (r.outcome != PriceUpdateOutcome::Completed)
            throw std::runtime_error(prompter.last.toStdString());
        result.priceIssues = r.issuesFound + r.issuesNotFound + r.issuesNotUpdated;
        const QString floorCopy = dir.filePath(QStringLiteral("floor.iwl"));
        copyFresh(regular, floorCopy);
        timer.restart();
        bareRun(floorCopy, update);
        result.priceFloorMs = msSince(timer);
        if (differences(work, floorCopy) != 0)
            out << "  price update: the program and the floor differ!\n";
        QFile::remove(floorCopy);
    }
    QFile::remove(work);
    return result;
}

QString number(double value, int decimals = 1)
{
    return QString::number(value, 'f', decimals);
}

void printFigures(QTextStream& out, const SizeResult& s)
{
    const auto m = [&](const char* key) {
        return median(s.program.value(QString::fromLatin1(key)));
    };
    const auto row = [&](const QString& name, double value, double floor) {
        out << "  " << name.leftJustified(40) << number(value).rightJustified(10) << " ms";
        if (floor > 0)
            out << "   floor " << number(floor, 2).rightJustified(9) << " ms  x"
                << number(value / floor, 1);
        out << "\n";
    };
    out << "\n"
        << s.series << " series (medians of " << s.program.value(QStringLiteral("startup")).size()
        << " processes):\n";
    row(QStringLiteral("start-up to a ready main window"), m("startup"), s.floor.open);
    row(QStringLiteral("totals on the info page shown (in-process)"), m("totals_shown"), -1);
    row(QStringLiteral("statistics page: first chart"), m("stats_first"), -1);
    row(QStringLiteral("statistics page: every chart"), m("stats_all"), -1);
    for (int page = 1; page < int(programPages().size()); ++page)
        row(QStringLiteral("enter page %1").arg(page),
            m(qPrintable(QStringLiteral("page_%1").arg(page))), -1);
    row(QStringLiteral("add, existing series: Add button"), m("button_existing"),
        s.floor.addExisting);
    row(QStringLiteral("add, existing series: core"), m("core_existing"), s.floor.addExisting);
    row(QStringLiteral("add, new series: Add button"), m("button_new"), s.floor.addNew);
    row(QStringLiteral("add, new series: core"), m("core_new"), s.floor.addNew);
    row(QStringLiteral("add, empty series (rename): Add button"), m("button_empty"),
        s.floor.rename);
    row(QStringLiteral("add, empty series (rename): core"), m("core_empty"), s.floor.rename);
    row(QStringLiteral("delete the last issue of a series"), m("delete_last"), s.floor.deleteLast);
    row(QStringLiteral("collection report"), m("report"), s.floor.report);
    if (s.priceMs >= 0) {
        row(QStringLiteral("price update, %1 issues").arg(s.priceIssues), s.priceMs,
            s.priceFloorMs);
        out << "  " << QStringLiteral("price update rate").leftJustified(40)
            << number(s.priceIssues / s.priceMs * 1000, 0).rightJustified(10) << " issues/s\n";
    }
    out << "  " << QStringLiteral("peak memory at start-up").leftJustified(40)
        << number(m("peak_startup")).rightJustified(10) << " MiB\n";
    out << "  " << QStringLiteral("peak memory after the adds").leftJustified(40)
        << number(m("peak_end")).rightJustified(10) << " MiB\n";
    out.flush();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 5 && qstrcmp(argv[1], "--child") == 0) {
        int childArgc = 1;
        return runChild(childArgc, argv, QString::fromLocal8Bit(argv[2]),
                        QString::fromLocal8Bit(argv[3]), atoi(argv[4]));
    }
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QList<int> sizes = {1000};
    int runs = 3;
    bool full = false;
    bool fresh = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--full")) {
            sizes = {1000, 5000, 20000};
            full = true;
        } else if (args.at(i) == QLatin1String("--sizes") && i + 1 < args.size()) {
            sizes.clear();
            for (const QString& n : args.at(++i).split(u','))
                sizes << n.toInt();
            full = true;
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
        for (int series : sizes) {
            // The price update's sizes: 20,000 issues in the quick mode,
            // 100,000 at 5,000 series and all of them at 20,000 in the full one.
            const int priceSeries = !full ? 1000 : series >= 5000 ? series : 0;
            results << measureSize(out, app.applicationFilePath(), dir, series, priceSeries, runs,
                                   fresh);
            printFigures(out, results.last());
        }
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << Qt::endl;
        return 1;
    }

    // The targets, each judged at the size it names, or the nearest measured.
    const auto at = [&](int series) -> const SizeResult& {
        const SizeResult* best = &results.first();
        for (const SizeResult& r : results) {
            if (std::abs(r.series - series) < std::abs(best->series - series))
                best = &r;
        }
        return *best;
    };
    const auto m = [](const SizeResult& s, const char* key) {
        return median(s.program.value(QString::fromLatin1(key)));
    };
    const auto where = [](const SizeResult& s, int named) {
        return s.series == named
                   ? QStringLiteral("%1 series").arg(s.series)
                   : QStringLiteral("%1 series, the target names %2").arg(s.series).arg(named);
    };
    int met = 0, total = 0, skipped = 0;
    const auto target = [&](const QString& name, double value, const QString& unit,
                            const QString& goal, bool ok) {
        ++total;
        met += ok;
        out << name << ": " << number(value, unit == QLatin1String("x") ? 2 : 1) << " " << unit
            << " (target: " << goal << ") " << (ok ? "met" : "missed") << "\n";
    };
    out << "\n";
    {
        const SizeResult& s = at(5000);
        target(QStringLiteral("start-up to a ready main window (%1)").arg(where(s, 5000)),
               m(s, "startup"), QStringLiteral("ms"), QStringLiteral("at most 500 ms"),
               m(s, "startup") <= 500);
        target(QStringLiteral("add to an existing series (%1)").arg(where(s, 5000)),
               m(s, "button_existing"), QStringLiteral("ms"), QStringLiteral("under 30 ms"),
               m(s, "button_existing") < 30);
        target(QStringLiteral("add to a new series (%1)").arg(where(s, 5000)), m(s, "button_new"),
               QStringLiteral("ms"), QStringLiteral("under 30 ms"), m(s, "button_new") < 30);
        const double ratio = m(s, "button_empty") / s.floor.rename;
        target(QStringLiteral("add to an empty series / bare rename (%1)").arg(where(s, 5000)),
               ratio, QStringLiteral("x"), QStringLiteral("at most 1.2x"), ratio <= 1.2);
        target(QStringLiteral("statistics page: first chart (%1)").arg(where(s, 5000)),
               m(s, "stats_first"), QStringLiteral("ms"), QStringLiteral("at most 1 s"),
               m(s, "stats_first") >= 0 && m(s, "stats_first") <= 1000);
        target(QStringLiteral("statistics page: every chart (%1)").arg(where(s, 5000)),
               m(s, "stats_all"), QStringLiteral("ms"), QStringLiteral("at most 3 s"),
               m(s, "stats_all") >= 0 && m(s, "stats_all") <= 3000);
        const double price = s.priceFloorMs > 0 ? s.priceMs / s.priceFloorMs : -1;
        target(QStringLiteral("price update of %1 issues / floor (%2)")
                   .arg(s.priceIssues)
                   .arg(where(s, 5000)),
               price, QStringLiteral("x"), QStringLiteral("at most 2x"), price > 0 && price <= 2);
    }
    {
        const SizeResult& s = at(20000);
        const double five = 5000;
        target(QStringLiteral("open: start-up (%1)").arg(where(s, 20000)), m(s, "startup"),
               QStringLiteral("ms"), QStringLiteral("at most 5 s"), m(s, "startup") <= five);
        const double add = std::max({m(s, "button_existing"), m(s, "button_new")});
        target(QStringLiteral("slowest add (%1)").arg(where(s, 20000)), add, QStringLiteral("ms"),
               QStringLiteral("at most 5 s"), add <= five);
        target(QStringLiteral("rename: add to an empty series (%1)").arg(where(s, 20000)),
               m(s, "button_empty"), QStringLiteral("ms"), QStringLiteral("at most 5 s"),
               m(s, "button_empty") <= five);
        target(QStringLiteral("price update (%1)").arg(where(s, 20000)), s.priceMs,
               QStringLiteral("ms"), QStringLiteral("at most 5 s"),
               s.priceMs >= 0 && s.priceMs <= five);
        target(QStringLiteral("collection report (%1)").arg(where(s, 20000)), m(s, "report"),
               QStringLiteral("ms"), QStringLiteral("at most 5 s"), m(s, "report") <= five);
        const double peak = std::max(m(s, "peak_startup"), m(s, "peak_end"));
        target(QStringLiteral("peak memory (%1)").arg(where(s, 20000)), peak, QStringLiteral("MiB"),
               QStringLiteral("under 150 MB"), peak * 1.048576 < 150);
    }
    {
        const SizeResult& small = at(1000);
        const SizeResult& large = at(20000);
        if (small.series == large.series) {
            ++total;
            ++skipped;
            out << "growth of an add, 20,000 / 1,000 series: not measured with one size (target: "
                   "at "
                   "most 4x) missed\n";
        } else {
            const double growth =
                std::max(m(large, "button_existing") / m(small, "button_existing"),
                         m(large, "button_new") / m(small, "button_new"));
            target(QStringLiteral("growth of an add, %1 / %2 series")
                       .arg(large.series)
                       .arg(small.series),
                   growth, QStringLiteral("x"), QStringLiteral("at most 4x"), growth <= 4);
        }
    }
    out << met << " of " << total << " targets met";
    if (skipped)
        out << " (" << skipped << " not measured: run --full)";
    out << Qt::endl;
    return 0;
}

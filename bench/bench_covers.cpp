// Covers at 5,000 series: start-up and the Edit\Update page of a library
// holding 5,000 covers beside the same library without them, against the
// start-up target; and the add of a cover from a 6,000 x 4,000 JPEG.
//
// Usage: bench_covers [--runs N] [--fresh]
// Start-up and the page run in fresh processes of this program (--child).
#include "bare_sqlite.h"
#include "synthetic_library.h"

#include "data/covers.h"
#include "data/db_error.h"
#include "data/library_database.h"
#include "data/sql_names.h"
#include "edit/edit_page.h"
#include "library/library_files.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "widgets/cover_image.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <stdexcept>

using namespace iw;
using namespace iw::bench;

namespace
{

// The series count of the generated library, and how many of its issues get a cover.
constexpr int Series = 5000;
constexpr int Covers = 5000;

// Elapsed nanoseconds as fractional ms.
double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The middle value of a sorted copy, or the mean of the two middle ones: {3, 1, 4, 2} gives 2.5.
// An empty list gives -1, which passes every "at most" or "under" check below.
double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// A picture with some detail, as a scanned cover has, so that its JPEG
// comes near a real cover's size.
QImage coverLike(int width, int height)
{
    // A blue ground with 400 coloured lines and labels, placed by stepping modulo width and
    // height; both must be above zero.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(30, 60, 140));
    for (int i = 0; i < 400; ++i) {
        painter.setPen(QColor::fromHsv((i * 37) % 360, 200, 230));
        painter.drawLine((i * 97) % width, (i * 53) % height, (i * 31) % width, (i * 71) % height);
        painter.drawText((i * 89) % width, (i * 43) % height, QStringLiteral("POW #%1").arg(i));
    }
    return image;
}

// The child: the window on the library, then the Edit\Update page turned to.
int runChild(int argc, char** argv, const QString& settingsPath)
{
    // The child runs the real application on the settings file the parent wrote, with a prompter
    // that refuses every question.
    Application app(argc, argv);
    QSettings settings(settingsPath, QSettings::IniFormat);
    QuietPrompter prompter;
    app.setPrompter(&prompter);
    MainWindow window(prompter, settings, QCoreApplication::applicationDirPath());
    window.load();
    window.show();
    QCoreApplication::processEvents();
    QTextStream out(stdout);
    // The parent stops its start-up clock when it reads this line, so start-up spans from process
    // launch to the shown window.
    out << "ready" << Qt::endl;
    EditPage* edit = window.findChild<EditPage*>();
    // A missing page or an unopened library is reported as an error line, which the parent turns
    // into an exception.
    if (!edit || !window.session().library.isOpen()) {
        out << "error: no library or no edit page" << Qt::endl;
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    // Processing events after the switch makes the measured time include the page's own work.
    window.tabMain()->setCurrentWidget(edit);
    QCoreApplication::processEvents();
    out << "edit_page " << msSince(timer) << "\n";
    // The first issue chosen: its cover is read and shown.
    timer.restart();
    // Choosing the first row of the page's grid.
    edit->grid()->selectRow(0);
    QCoreApplication::processEvents();
    out << "edit_select " << msSince(timer) << "\n";
    return 0;
}

// One entry per run for start-up, entering the page and choosing an issue.
struct Timings {
    QList<double> startup, page, select;
};

// Each run works on a fresh copy of the library and a settings file that names it as the one and
// last library, so no run sees another's changes.
Timings measure(const QString& self, const QString& library, QTemporaryDir& dir, int runs)
{
    Timings t;
    const QString settings = dir.filePath(QStringLiteral("settings.ini"));
    const QString work = dir.filePath(QStringLiteral("work.iwl"));
    for (int r = 0; r < runs; ++r) {
        QFile::remove(work);
        if (!QFile::copy(library, work))
            throw std::runtime_error("cannot copy the library");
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
        // The child gets --child and the settings path, which main checks before anything else.
        child.start(self, {QStringLiteral("--child"), settings});
        bool ready = false;
        // Waits up to ten minutes per read for the "ready" line. Lines read before it are
        // consumed, and the page timings come after it.
        while (!ready && child.waitForReadyRead(600000)) {
            while (child.canReadLine()) {
                if (QString::fromUtf8(child.readLine()).trimmed() == QLatin1String("ready")) {
                    t.startup << msSince(timer);
                    ready = true;
                    break;
                }
            }
        }
        child.waitForFinished(-1);
        // The rest of the child's output is read after it exits; an error line aborts the whole
        // measurement.
        for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split(u'\n')) {
            const QStringList parts = line.split(u' ');
            if (parts.value(0) == QLatin1String("edit_page"))
                t.page << parts.value(1).toDouble();
            else if (parts.value(0) == QLatin1String("edit_select"))
                t.select << parts.value(1).toDouble();
            else if (parts.value(0) == QLatin1String("error"))
                throw std::runtime_error(line.toStdString());
        }
    }
    return t;
}

// The library without covers, kept for the next run, and a copy of it with
// a cover on 5,000 issues.
std::pair<QString, QString> libraries(QTextStream& out, bool fresh)
{
    // The generated libraries are kept next to the executable between runs.
    const QDir cache(QCoreApplication::applicationDirPath() + QStringLiteral("/generated"));
    cache.mkpath(QStringLiteral("."));
    // The file name carries the series count and the schema and generator versions, so a library
    // built under other versions is never reused.
    const QString plain = cache.filePath(QStringLiteral("covers%1-schema%2-gen%3-plain.iwl")
                                             .arg(Series)
                                             .arg(LibraryDatabase::SchemaVersion)
                                             .arg(GeneratorVersion));
    const QString covered =
        cache.filePath(QFileInfo(plain).completeBaseName().replace(QStringLiteral("-plain"),
                                                                   QStringLiteral("-covered")) +
                       QStringLiteral(".iwl"));
    // Both files are reused when checkLibraryFile finds nothing wrong with either, unless --fresh
    // was given.
    if (!fresh && LibraryDatabase::checkLibraryFile(plain).isEmpty() &&
        LibraryDatabase::checkLibraryFile(covered).isEmpty()) {
        out << "reusing " << QFileInfo(plain).fileName() << " and its copy with covers\n";
        return {plain, covered};
    }
    QFile::remove(plain);
    generateLibrary(out, plain, {Series, 20});
    QFile::remove(covered);
    if (!QFile::copy(plain, covered))
        throw std::runtime_error("cannot copy the library");
    // One 1000 x 1500 cover is made once and stored on every chosen issue.
    const CoverLoad cover = coverFromImage(coverLike(1000, 1500));
    out << "one cover: " << cover.picture.size() / 1024 << " KB\n";
    LibraryDatabase library;
    QString error;
    if (!library.open(covered, &error))
        throw std::runtime_error(error.toStdString());
    QElapsedTimer timer;
    timer.start();
    // All covers are stored in one transaction.
    Transaction transaction(library);
    int given = 0;
    // The first issues of every series with issues, then the second ones.
    for (int pass = 0; pass < 20 && given < Covers; ++pass) {
        for (const QString& table : library.tables()) {
            if (given >= Covers)
                break;
            if (!table.startsWith(QLatin1Char('1')) && !table.startsWith(QLatin1Char('2')) &&
                !table.startsWith(QLatin1Char('3')) && !table.startsWith(QLatin1Char('4')))
                continue;
            // Only tables whose second character is '0' are issue tables here.
            if (table.size() < 2 || table.at(1) != QLatin1Char('0'))
                continue;
            QSqlQuery row = runSql(library.database(),
                                   QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid LIMIT 1 "
                                                  "OFFSET ?")
                                       .arg(quoteIdentifier(table)),
                                   {pass});
            if (!row.next())
                continue;
            storeCover(library, table, row.value(0).toLongLong(), cover.picture);
            ++given;
        }
    }
    transaction.commit();
    out << "gave " << given << " covers in " << msSince(timer) / 1000 << " s; file "
        << QFileInfo(covered).size() / (1024 * 1024) << " MB\n";
    return {plain, covered};
}

} // namespace

int main(int argc, char** argv)
{
    // Child mode is chosen before any application object exists, since the child builds its own
    // Application.
    if (argc >= 3 && QByteArray(argv[1]) == "--child")
        return runChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    QGuiApplication app(argc, argv);
    int runs = 3;
    bool fresh = false;
    for (int i = 1; i < argc; ++i) {
        // A count below 1, or text atoi cannot read, gives one run.
        if (QByteArray(argv[i]) == "--runs" && i + 1 < argc)
            runs = std::max(1, atoi(argv[++i]));
        else if (QByteArray(argv[i]) == "--fresh")
            fresh = true;
    }
    QTextStream out(stdout);
    QTemporaryDir dir;
    try {
        const auto [plain, covered] = libraries(out, fresh);
        // Both libraries are measured with the same number of runs.
        const Timings without = measure(app.applicationFilePath(), plain, dir, runs);
        const Timings with = measure(app.applicationFilePath(), covered, dir, runs);

        // A cover from a camera-sized JPEG: read, scaled, stored.
        const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
        // The camera-sized picture is saved as a JPEG at quality 92.
        coverLike(6000, 4000).save(photo, "JPEG", 92);
        QList<double> adds;
        {
            LibraryDatabase library;
            const QString work = dir.filePath(QStringLiteral("add.iwl"));
            // Covers are added to a copy, so the cached covered library stays unchanged.
            QFile::copy(covered, work);
            if (!library.open(work))
                throw std::runtime_error("cannot open the library");
            for (int r = 0; r < runs; ++r) {
                QElapsedTimer timer;
                timer.start();
                const CoverLoad load = loadCoverFile(photo);
                if (!load.problem.isEmpty())
                    throw std::runtime_error(load.problem.toStdString());
                Transaction transaction(library);
                // Each run stores on rowid 1 + r of "10Bench" inside its own transaction, and the
                // timer spans loading the file through the commit.
                storeCover(library, QStringLiteral("10Bench"), 1 + r, load.picture);
                transaction.commit();
                adds << msSince(timer);
            }
        }

        // Prints one result with its target and whether it was met.
        const auto line = [&out](const QString& what, double value, const QString& goal, bool ok) {
            out << what << ": " << QString::number(value, 'f', 1) << " ms (target: " << goal << ") "
                << (ok ? "met" : "missed") << "\n";
        };
        out << "\n";
        line(QStringLiteral("start-up, %1 series without covers").arg(Series),
             median(without.startup), QStringLiteral("at most 500 ms"),
             median(without.startup) <= 500);
        line(QStringLiteral("start-up, %1 series with %2 covers").arg(Series).arg(Covers),
             median(with.startup), QStringLiteral("at most 500 ms"), median(with.startup) <= 500);
        line(QStringLiteral("Edit\\Update page entered, without covers"), median(without.page),
             QStringLiteral("for comparison"), true);
        line(QStringLiteral("Edit\\Update page entered, with covers"), median(with.page),
             QStringLiteral("within 10% or 20 ms of the page without"),
             median(with.page) <= std::max(median(without.page) * 1.1, median(without.page) + 20));
        line(QStringLiteral("an issue chosen, its cover shown"), median(with.select),
             QStringLiteral("under 100 ms"), median(with.select) < 100);
        line(QStringLiteral("cover added from a 6,000 x 4,000 JPEG"), median(adds),
             QStringLiteral("under 500 ms"), median(adds) < 500);
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << Qt::endl;
        return 1;
    }
    return 0;
}

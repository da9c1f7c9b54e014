#include "synthetic_library.h"

#include "data/db_error.h"
#include "data/issue_row.h"
#include "data/library_database.h"
#include "data/lookup_tables.h"
#include "data/series_tables.h"
#include "data/shared_state.h"
#include "data/sql_names.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTextStream>

#include <stdexcept>

namespace iw::bench
{

BenchSize benchSize(int argc, char** argv, int defaultSeries, int defaultIssues)
{
    return {argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : defaultSeries,
            argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : defaultIssues};
}

void generateLibrary(QTextStream& out, const QString& path, BenchSize size, bool regularOnly)
{
    QElapsedTimer timer;
    timer.start();
    makeSyntheticLibrary(QStringLiteral(IW_TEMPLATE_PATH), QStringLiteral(IW_HERO_NAMES), path,
                         size.series, size.issues, regularOnly);
    out << "generate " << size.series << " series x " << size.issues
        << " issues: " << timer.elapsed() << " ms, " << QFileInfo(path).size() / 1024 << " KiB"
        << Qt::endl;
}

void makeSyntheticLibrary(const QString& templatePath, const QString& heroNamesPath,
                          const QString& path, int seriesCount, int issuesPerSeries,
                          bool regularOnly)
{
    QFile::remove(path);
    if (!QFile::copy(templatePath, path))
        throw std::runtime_error("cannot copy the template");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QFile names(heroNamesPath);
    if (!names.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the hero names");
    QStringList heroes;
    for (const auto& v : QJsonDocument::fromJson(names.readAll()).array())
        heroes << v.toString().trimmed().left(40);

    LibraryDatabase library;
    QString error;
    if (!library.open(path, &error))
        throw std::runtime_error(error.toStdString());
    QRandomGenerator random(20261213);
    SharedState state;
    Transaction transaction(library);
    QStringList pubs;
    for (int i = 0; i < 40; ++i)
        pubs << KeyForName(library, state, heroes.at(i % heroes.size()) + QStringLiteral(" Comics"),
                           QStringLiteral("Pub"));
    for (int s = 0; s < seriesCount; ++s) {
        state.CurrentSeriesType = regularOnly ? SeriesType::Regular : AllSeriesTypes[s % 4];
        QString name = heroes.at(s % heroes.size());
        if (s >= heroes.size())
            name += QStringLiteral(" %1").arg(s / heroes.size() + 1);
        QString probe = name;
        FindSeriesTable(library, state, probe);
        if (state.SeriesState != 2 || !seriesNameProblem(name).isEmpty())
            continue;
        const int withIssues = (!regularOnly && s % 10 == 9) ? 1 : 0;
        CreateSeriesTable(library, state, name, withIssues);
        if (withIssues)
            continue;
        const QString table = SeriesTableName(state.CurrentSeriesType, 0, name);
        const QString pub = pubs.at(random.bounded(pubs.size()));
        for (int i = 1; i <= issuesPerSeries; ++i) {
            const int cents = random.bounded(100, 50000);
            IssueRow row;
            row.set(u"SeriesNo", QString::number(1 + i / 300))
                .set(u"Issue", i % 300 + 1)
                .set(u"Print", QString())
                .set(u"Value", QStringLiteral("$%1.%2")
                                   .arg(cents / 100)
                                   .arg(cents % 100, 2, 10, QLatin1Char('0')))
                .set(u"NMValue", QStringLiteral("$%1.00").arg(cents / 100))
                .set(u"Title", heroes.at(random.bounded(heroes.size())))
                .set(u"PubID", pub.toLongLong())
                .set(u"CondID", random.bounded(7))
                .set(u"Copies", QStringLiteral("1"))
                .set(u"Sale", 0)
                .set(u"Autograph", QStringLiteral("0"))
                .set(u"Cost", QStringLiteral("$1.00"))
                .set(u"Date", QStringLiteral("0997"));
            insertIssue(library, table, row);
        }
    }
    transaction.commit();
}

} // namespace iw::bench

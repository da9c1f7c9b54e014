#pragma once

#include "input/collection_fixture.h"
#include "update_file_maker.h"

#include <QProcess>
#include <QTemporaryDir>

namespace iw::test
{

// The folder of the report layouts in the source tree.
inline QString priceReportLayouts()
{
    return QStringLiteral(IW_REPORT_LAYOUTS);
}

// A small collection and an update file for it, in a folder of the test's own:
// Batman 5 and 6 are revalued, Batman 7 keeps its value, Batman 9 is not in
// the file, Dr. Strange has no table in it and the file lacks Spawn's
// publisher.
struct PricedLibrary : Library {
    QTemporaryDir dir;
    QString updatePath = dir.filePath(QStringLiteral("Oct99.cbo"));

    PricedLibrary()
    {
        session.programFolder = priceReportLayouts();
        const qint64 dc = keyOf(QStringLiteral("Pub"), QStringLiteral("DC"));
        const qint64 marvel = keyOf(QStringLiteral("Pub"), QStringLiteral("Marvel"));
        const qint64 image = keyOf(QStringLiteral("Pub"), QStringLiteral("Image"));
        seedIssue(1, QStringLiteral("Batman"), issue(5, dc, "$10.00", 3));
        seedIssue(1, QStringLiteral("Batman"), issue(6, dc, "$5.00", 1));
        seedIssue(1, QStringLiteral("Batman"), issue(7, dc, "", 1));
        seedIssue(1, QStringLiteral("Batman"), issue(9, dc, "$2.00", 1));
        seedIssue(1, QStringLiteral("Dr. Strange"), issue(1, marvel, "$90.00", 0));
        seedIssue(1, QStringLiteral("Spawn"), issue(1, image, "$8.00", 1));

        UpdateFileMaker file(updatePath);
        file.info(QStringLiteral("10/99")).pub(QStringLiteral("DC"), 70);
        file.series(
            QStringLiteral("Batman"),
            {{5, "1", "", 70, "$30.00"}, {6, "1", "", 70, "$4.50"}, {7, "1", "", 70, "$3.00"}});
        file.series(QStringLiteral("Spawn"), {{1, "1", "", 70, "$1.00"}});
    }

    static QVariantMap issue(int number, qint64 pubId, const char* value, int condId)
    {
        return {{"SeriesNo", "1"}, {"Issue", number},    {"Print", ""},      {"PubID", pubId},
                {"Value", value},  {"NMValue", "$1.00"}, {"CondID", condId}, {"Title", "a title"}};
    }
};

// The text of a PDF, laid out as on its pages; ligatures ("ﬁ") as letters.
inline QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ") +
               QString::fromLocal8Bit(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

} // namespace iw::test

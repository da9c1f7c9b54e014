// The disk made to fail at every write point of an import: the import
// throws, and the reopened library is as it was before; or the fault was
// ridden out and everything was added.
#include "fault_vfs.h"
#include "importexport/collection_columns.h"
#include "importexport/import_collection.h"
#include "input/collection_fixture.h"
#include "library_dump.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace iw;
using iw::test::Library;
namespace faults = iw::test::faults;

namespace
{

// What the library at `path` holds, read after opening it anew.
QStringList dumpOf(const QString& path)
{
    LibraryDatabase library;
    if (!library.open(path))
        return {QStringLiteral("cannot open")};
    // The first row of the integrity check goes at the top of the dump, so a damaged file can
    // never match the state from before.
    QSqlQuery check = runSql(library.database(), QStringLiteral("PRAGMA integrity_check"));
    check.next();
    QStringList dump = iw::test::libraryDump(library);
    dump.prepend(QStringLiteral("integrity: ") + check.value(0).toString());
    // The table names are appended, so a table that was created but left empty still makes the
    // dump differ.
    dump << library.tables();
    return dump;
}

// Imports the spreadsheet into the library at `path`; false when it threw.
bool importInto(const QString& path, const CsvTable& table)
{
    test::ScriptedPrompter prompter;
    // A fresh session is made for each import, so nothing carries over from an earlier run.
    Session session(prompter);
    if (!session.library.open(path))
        qFatal("cannot open %s", qPrintable(path));
    try {
        importCollection(session.library, session.state, table, guessMapping(table.headers), {},
                         true);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

} // namespace

class TestImportFaults : public QObject
{
    Q_OBJECT
private slots:
    // The faulting disk layer is installed once, before any library is opened.
    void initTestCase() { faults::install(); }

    void failedImportLeavesTheLibraryAsItWas()
    {
        QTemporaryDir folder;
        const QString master = folder.filePath(QStringLiteral("master.iwl"));
        {
            Library lib(QStringLiteral("master.iwl"));
            lib.seedIssue(1, QStringLiteral("Amazing Spider-Man"),
                          {{"SeriesNo", "1"}, {"Issue", 1}, {"CondID", 1}, {"Copies", "1"}});
            // The library is closed before copying, so the master file is complete on disk.
            lib.session.library.close();
            QVERIFY(QFile::copy(lib.files.path(), master));
        }
        QString error;
        const auto table =
            readCsvFile(QStringLiteral(IW_TEST_FILES "/messy_collection.csv"), &error);
        QVERIFY(table);
        const QString work = folder.filePath(QStringLiteral("work.iwl"));
        auto freshCopy = [&] {
            QFile::remove(work);
            // A journal left by a failed run is removed, so it cannot be replayed onto the fresh
            // copy.
            QFile::remove(work + QStringLiteral("-journal"));
            QVERIFY(QFile::copy(master, work));
            // The copy is made writable by its owner, whatever permissions it came with.
            QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner);
        };
        const QStringList before = dumpOf(master);

        freshCopy();
        faults::disarm();
        QVERIFY(importInto(work, *table));
        // A run with no fault counts the write points, so the loop below strikes each one in turn.
        const int points = faults::points();
        const QStringList after = dumpOf(work);
        // The import must change the library; otherwise matching "before" would prove nothing.
        QVERIFY(after != before);

        int refused = 0;
        for (int n = 1; n <= points; ++n) {
            freshCopy();
            faults::arm(n, faults::Fault::DiskFull, true);
            const bool ok = importInto(work, *table);
            // This is read before disarming, so a failed import can be tied to the injected fault.
            const bool struck = faults::struck();
            faults::disarm();
            const QStringList state = dumpOf(work);
            if (ok) {
                QCOMPARE(state, after);
            } else {
                QVERIFY2(struck,
                         qPrintable(QStringLiteral("point %1 failed with no fault").arg(n)));
                QCOMPARE(state, before);
                ++refused;
            }
        }
        // At least one point must make the import throw, so the rollback path is actually tested.
        QVERIFY(refused > 0);
    }
};

QTEST_GUILESS_MAIN(TestImportFaults)
#include "tst_import_faults.moc"

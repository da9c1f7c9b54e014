/*
 * Tests backing up, restoring, renaming and deleting libraries against real SQLite files in
 * temporary folders. Most cases build an OpenedLibrary, which opens a template copy the way the
 * program does and waits for the day's backup. They then compare dumpOf snapshots of the library
 * and its backups to prove what each step kept or changed. Backups are given explicit times, so
 * their order and stamps are known. The ScriptedPrompter supplies file and text answers and
 * records every message, and the tests count these messages to catch anything asked or said
 * unexpectedly. Folders sealed with Immutable stand for places that cannot be written, and those
 * cases are skipped where chattr is missing.
 */
#include "backup/library_backup.h"
#include "backup_fixture.h"
#include "data/library_database.h"
#include "data/session.h"
#include "library/library_files.h"
#include "support/immutable.h"
#include "support/library_fixture.h"
#include "support/scripted_prompter.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace iw;
using iw::test::dumpOf;
using iw::test::execOn;

namespace
{

// A fixed time for backups, so stamps and order are predictable; tests add seconds or days to it
// to make distinct backups in a known order.
const QDateTime Noon(QDate(2026, 3, 14), QTime(12, 0));

// A library copied from the template, opened through the library files as
// the program opens one, with settings of the test's own; the day's backup,
// made behind the window, is waited for.
struct OpenedLibrary {
    QTemporaryDir dir;
    // Each member below uses ones declared above it: path uses dir, session uses prompter, files
    // uses session and settings. Their declaration order is their construction order and must not
    // change.
    QString path = dir.filePath(QStringLiteral("comics.iwl"));
    test::ScriptedPrompter prompter;
    Session session{prompter, dir.path()};
    QSettings settings{dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    LibraryFiles files{session, settings};

    OpenedLibrary()
    {
        QFile::copy(test::templatePath(), path);
        // The copy is made owner read/write, so the library opens writable whatever the template's
        // own permissions are.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        files.OpenRecentLibrary(path);
        // Waits for the backup made behind the window on opening, so listOf sees it and no copy is
        // still running when the test goes on.
        files.settleBehindWork();
    }
    bool exec(const QString& sql) { return QSqlQuery(session.library.database()).exec(sql); }
};

} // namespace

class TestLibraryBackup : public QObject
{
    Q_OBJECT
private slots:
    // Test mode moves AppDataLocation to a test folder, so the data-folder fallback never writes
    // into the user's real data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void keepsTheLastTen();
    void backupWhileAnotherConnectionWrites();
    void openingBacksUpOnceADay();
    void openingAgainTodayKeepsEarlierDays_data();
    void openingAgainTodayKeepsEarlierDays();
    void unwritableFolderUsesTheDataFolder();
    void restoreEqualsTheBackup();
    void restoreOfTheOldestBackup();
    void failedRestoreLeavesTheLibrary_data();
    void failedRestoreLeavesTheLibrary();
    void renameTakesTheBackupsAlong();
    void deleteLeavesABackup();
    void backupsOfLibrariesNoLongerKept();
    void restoreAsNewLibrary_data();
    void restoreAsNewLibrary();
};

void TestLibraryBackup::keepsTheLastTen()
{
    test::LibraryFixture fixture;
    QVERIFY(fixture.ok());
    QStringList taken;
    // Twelve backups a minute apart. prepend keeps taken newest first, the order listOf gives, so
    // the ten kept must equal taken's first ten, and indexes 10 and 11, the two oldest, must be
    // deleted.
    for (int n = 0; n < 12; ++n) {
        QString error;
        const QString backup = backups::backUp(fixture.path(), &error, Noon.addSecs(n * 60));
        QVERIFY2(!backup.isEmpty(), qPrintable(error));
        taken.prepend(backup);
    }
    const QList<BackupFile> kept = backups::listOf(fixture.path());
    QCOMPARE(kept.size(), backups::KeptPerLibrary);
    for (int n = 0; n < kept.size(); ++n) {
        QCOMPARE(kept.at(n).path, taken.at(n));
        // Example: n = 0 is the newest at Noon plus 11 minutes; n = 9 is Noon plus 2 minutes.
        QCOMPARE(kept.at(n).taken, Noon.addSecs((11 - n) * 60));
        QVERIFY(kept.at(n).size > 0);
        QCOMPARE(LibraryDatabase::checkLibraryFile(kept.at(n).path), QString());
    }
    QVERIFY(!QFileInfo::exists(taken.at(10)));
    QVERIFY(!QFileInfo::exists(taken.at(11)));
    // A library whose name begins the same has backups of its own.
    QVERIFY(QFile::copy(test::templatePath(), fixture.folder() + QStringLiteral("/test-2.iwl")));
    QVERIFY(backups::listOf(fixture.folder() + QStringLiteral("/test-2.iwl")).isEmpty());
}

// The copy holds what was committed, never a half-written transaction of
// another connection, and it is a sound library file.
void TestLibraryBackup::backupWhileAnotherConnectionWrites()
{
    test::LibraryFixture fixture;
    QVERIFY(fixture.ok());
    QSqlQuery own(fixture.library.database());
    QVERIFY(own.exec(QStringLiteral("CREATE TABLE Notes (text TEXT)")));
    QVERIFY(own.exec(QStringLiteral("INSERT INTO Notes VALUES ('committed')")));

    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "writer");
        other.setDatabaseName(fixture.path());
        QVERIFY(other.open());
        QSqlQuery writer(other);
        // BEGIN IMMEDIATE takes the write lock, and the insert and update stay uncommitted while
        // backUp runs. This shows whether the copy holds only committed data.
        QVERIFY(writer.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(writer.exec(QStringLiteral("INSERT INTO Notes VALUES ('pending')")));
        QVERIFY(writer.exec(QStringLiteral("UPDATE Notes SET text = 'changed'")));
        QString error;
        const QString backup = backups::backUp(fixture.path(), &error, Noon);
        QVERIFY2(!backup.isEmpty(), qPrintable(error));
        QVERIFY(writer.exec(QStringLiteral("COMMIT")));

        QStringList notes = dumpOf(backup).filter(QStringLiteral("Notes|"));
        // Only the committed row is in the copy, untouched by the pending UPDATE.
        QCOMPARE(notes, QStringList{QStringLiteral("Notes|committed")});
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "check");
        check.setDatabaseName(backup);
        QVERIFY(check.open());
        QSqlQuery integrity(check);
        QVERIFY(integrity.exec(QStringLiteral("PRAGMA integrity_check")) && integrity.next());
        QCOMPARE(integrity.value(0).toString(), QStringLiteral("ok"));
        check.close();
        other.close();
    }
    // Removed only after the block, once the QSqlDatabase handles are gone, because Qt warns when
    // a connection still in use is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));

    QString error;
    const QString after = backups::backUp(fixture.path(), &error, Noon.addSecs(60));
    QVERIFY2(!after.isEmpty(), qPrintable(error));
    // Once the writer has committed, a new backup matches the library row for row, the formerly
    // pending rows included.
    QCOMPARE(dumpOf(after), dumpOf(fixture.path()));
}

void TestLibraryBackup::openingBacksUpOnceADay()
{
    OpenedLibrary opened;
    QVERIFY(opened.session.library.isOpen());
    QCOMPARE(opened.prompter.messages.size(), 0);
    const QList<BackupFile> first = backups::listOf(opened.path);
    QCOMPARE(first.size(), 1);
    // The first backup goes into a backups folder beside the library.
    QCOMPARE(QFileInfo(first.at(0).path).absolutePath(),
             QDir(opened.dir.path()).filePath(QStringLiteral("backups")));
    QCOMPARE(dumpOf(first.at(0).path), dumpOf(opened.path));

    // Opened again the same day: no second backup.
    opened.files.CloseLibrary();
    opened.files.OpenRecentLibrary(opened.path);
    opened.files.settleBehindWork();
    QVERIFY(opened.session.library.isOpen());
    QCOMPARE(backups::listOf(opened.path).size(), 1);
    // The next day there is one more.
    QString error;
    // A time one day ahead counts as a new day, so a second backup is taken.
    QVERIFY(
        backups::backUpOncePerDay(opened.path, &error, QDateTime::currentDateTime().addDays(1)));
    QCOMPARE(backups::listOf(opened.path).size(), 2);
}

void TestLibraryBackup::openingAgainTodayKeepsEarlierDays_data()
{
    QTest::addColumn<int>("earlierDays");
    QTest::newRow("two earlier days") << 2;
    // Nine earlier backups plus today's make ten, the number kept, so one more backup would push
    // the oldest out.
    QTest::newRow("nine earlier days: ten backups, all that are kept") << 9;
}

// Backups of earlier days and one of today: opening the library again today
// takes none, so no earlier day's backup is pushed out.
void TestLibraryBackup::openingAgainTodayKeepsEarlierDays()
{
    QFETCH(int, earlierDays);
    OpenedLibrary opened; // today's backup
    QVERIFY(opened.session.library.isOpen());
    opened.files.CloseLibrary();
    const QDateTime now = QDateTime::currentDateTime();
    // Taken oldest first, from earlierDays back to yesterday, while today's backup stays the
    // newest.
    for (int day = earlierDays; day >= 1; --day) {
        QString error;
        QVERIFY2(!backups::backUp(opened.path, &error, now.addDays(-day)).isEmpty(),
                 qPrintable(error));
    }
    auto backupPaths = [&] {
        QStringList paths;
        for (const BackupFile& backup : backups::listOf(opened.path))
            paths << backup.path;
        return paths;
    };
    const QStringList before = backupPaths();
    QCOMPARE(before.size(), earlierDays + 1);
    QCOMPARE(backups::listOf(opened.path).first().taken.date(), now.date());

    opened.files.OpenRecentLibrary(opened.path);
    opened.files.settleBehindWork();

    QVERIFY(opened.session.library.isOpen());
    QCOMPARE(opened.prompter.messages.size(), 0);
    // The same paths in the same order: no backup was added and none was deleted.
    QCOMPARE(backupPaths(), before);
}

void TestLibraryBackup::unwritableFolderUsesTheDataFolder()
{
    test::LibraryFixture fixture;
    QVERIFY(fixture.ok());
    fixture.library.close();
    // The library's folder is sealed so nothing can be written beside the library; the test is
    // skipped where sealing is not possible.
    test::Immutable sealed(fixture.folder());
    if (!sealed.ok())
        QSKIP("chattr is not available here");
    const QString folder = backups::folderOf(fixture.path());
    QVERIFY(!folder.startsWith(fixture.folder()));
    QVERIFY(folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    QString error;
    const QString backup = backups::backUp(fixture.path(), &error, Noon);
    QVERIFY2(!backup.isEmpty(), qPrintable(error));
    QCOMPARE(dumpOf(backup), dumpOf(fixture.path()));
    // Removed by hand because the data folder lies outside the fixture's temporary folder.
    QFile::remove(backup);
}

void TestLibraryBackup::restoreEqualsTheBackup()
{
    OpenedLibrary opened;
    QVERIFY(opened.exec(QStringLiteral("CREATE TABLE Notes (text TEXT)")));
    QVERIFY(opened.exec(QStringLiteral("INSERT INTO Notes VALUES ('kept')")));
    QString error;
    const QString backup = backups::backUp(opened.path, &error, Noon);
    QVERIFY2(!backup.isEmpty(), qPrintable(error));
    const QStringList atBackup = dumpOf(backup);
    QVERIFY(opened.exec(QStringLiteral("INSERT INTO Notes VALUES ('later')")));
    const QStringList beforeRestore = dumpOf(opened.path);
    // The later row makes the library differ from the backup, so the restore has something to
    // undo.
    QVERIFY(atBackup != beforeRestore);

    // The restore must show no message, keep the library open at its own path and leave no
    // .restoring file behind.
    QVERIFY(opened.files.RestoreBackup(backup));
    QCOMPARE(opened.prompter.allTexts(), QStringList());
    QVERIFY(opened.session.library.isOpen());
    QCOMPARE(opened.session.library.path(), opened.path);
    QCOMPARE(dumpOf(opened.path), atBackup);
    QVERIFY(opened.session.library.hasTable(QStringLiteral("Notes")));
    QVERIFY(!QFileInfo::exists(opened.path + QStringLiteral(".restoring")));
    // The library as it was just before is the newest backup.
    const QList<BackupFile> all = backups::listOf(opened.path);
    QVERIFY(all.size() >= 2);
    QCOMPARE(dumpOf(all.first().path), beforeRestore);
}

// The backup taken before a restore pushes the oldest of ten out; the oldest
// can still be restored.
void TestLibraryBackup::restoreOfTheOldestBackup()
{
    OpenedLibrary opened;
    QVERIFY(opened.exec(QStringLiteral("CREATE TABLE Notes (text TEXT)")));
    QString error;
    // Ten backups a day apart, each after one more row, so each copy's Notes differ. With the
    // opening backup that makes eleven, and ten are kept; last() is the oldest of those.
    for (int n = 0; n < backups::KeptPerLibrary; ++n) {
        QVERIFY(opened.exec(QStringLiteral("INSERT INTO Notes VALUES ('%1')").arg(n)));
        QVERIFY(!backups::backUp(opened.path, &error, Noon.addDays(-20 + n)).isEmpty());
    }
    const BackupFile oldest = backups::listOf(opened.path).last();
    const QStringList atOldest = dumpOf(oldest.path);
    QVERIFY(opened.files.RestoreBackup(oldest.path));
    QCOMPARE(dumpOf(opened.path), atOldest);
    // Still ten after the restore's own backup, so the cap holds here too.
    QCOMPARE(backups::listOf(opened.path).size(), backups::KeptPerLibrary);
}

void TestLibraryBackup::failedRestoreLeavesTheLibrary_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("not a library") << "text";
    QTest::newRow("backup gone") << "gone";
    QTest::newRow("folder cannot be written") << "sealed";
}

void TestLibraryBackup::failedRestoreLeavesTheLibrary()
{
    QFETCH(QString, failure);
    OpenedLibrary opened;
    QVERIFY(opened.exec(QStringLiteral("CREATE TABLE Notes (text TEXT)")));
    QVERIFY(opened.exec(QStringLiteral("INSERT INTO Notes VALUES ('now')")));
    QString error;
    QString backup = backups::backUp(opened.path, &error, Noon);
    QVERIFY(!backup.isEmpty());
    // "text" overwrites the backup with CSV so it is no library file. "gone" deletes the backup.
    // "sealed" leaves the backup intact and seals the library's folder further down.
    if (failure == QLatin1String("text")) {
        QFile text(backup);
        QVERIFY(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
        text.write("Series,Issue\nBatman,5\n");
    } else if (failure == QLatin1String("gone")) {
        QVERIFY(QFile::remove(backup));
    }
    const QStringList before = dumpOf(opened.path);
    const int backupsBefore = backups::listOf(opened.path).size();
    // The seal is set after the dumps. The unique_ptr lets it be lifted right after RestoreBackup,
    // before the checks that write.
    std::unique_ptr<test::Immutable> sealed;
    if (failure == QLatin1String("sealed")) {
        sealed = std::make_unique<test::Immutable>(opened.dir.path());
        if (!sealed->ok())
            QSKIP("chattr is not available here");
    }

    QVERIFY(!opened.files.RestoreBackup(backup));
    sealed.reset();
    QCOMPARE(opened.prompter.messages.size(), 1);
    QVERIFY(opened.prompter.messages.at(0).text.contains(QStringLiteral("is left as it was")));
    QVERIFY(opened.session.library.isOpen());
    QCOMPARE(dumpOf(opened.path), before);
    // The connection can still write, so the failed restore left the library neither closed nor
    // read-only.
    QVERIFY(opened.exec(QStringLiteral("INSERT INTO Notes VALUES ('still writable')")));
    QVERIFY(!QFileInfo::exists(opened.path + QStringLiteral(".restoring")));
    // Nothing was changed, so no backup was taken for it.
    QCOMPARE(backups::listOf(opened.path).size(), backupsBefore);
}

void TestLibraryBackup::renameTakesTheBackupsAlong()
{
    OpenedLibrary opened;
    QVERIFY(opened.exec(QStringLiteral("CREATE TABLE Notes (text TEXT)")));
    const QStringList before = dumpOf(opened.path);
    // Queued answers: the library to rename, then the new name without extension; the expected
    // renamed.iwl shows that .iwl is added.
    opened.prompter.files << opened.path;
    opened.prompter.texts << QStringLiteral("renamed");
    opened.files.RenameLibrary();
    const QString renamed = opened.dir.filePath(QStringLiteral("renamed.iwl"));
    QCOMPARE(opened.session.library.path(), renamed);
    // No backups remain under the old name: they moved with the library.
    QVERIFY(backups::listOf(opened.path).isEmpty());
    const QList<BackupFile> moved = backups::listOf(renamed);
    // The backup on opening and the one before the rename.
    QCOMPARE(moved.size(), 2);
    // listOf is newest first, so first() is the backup taken just before the rename, which holds
    // Notes.
    QCOMPARE(dumpOf(moved.first().path), before);
}

void TestLibraryBackup::deleteLeavesABackup()
{
    OpenedLibrary opened;
    QVERIFY(opened.exec(QStringLiteral("CREATE TABLE Notes (text TEXT)")));
    QVERIFY(opened.exec(QStringLiteral("INSERT INTO Notes VALUES ('years of records')")));
    const QStringList before = dumpOf(opened.path);
    // The settings list this library as the only one and the last opened.
    opened.settings.setValue(QStringLiteral("Inkwarden/LibAmount"), QStringLiteral("1"));
    opened.settings.setValue(QStringLiteral("Inkwarden/Lib1"), opened.path);
    opened.settings.setValue(QStringLiteral("Inkwarden/LastLib"), QStringLiteral("Lib1"));
    opened.prompter.files << opened.path;
    opened.prompter.answer(true, false);
    opened.prompter.files << QString(); // no new library after it
    opened.files.DeleteLibrary();
    // The file is gone, yet its backups are still listed under the old path, and the newest
    // matches the library as it was when deleted.
    QVERIFY(!QFileInfo::exists(opened.path));
    const QList<BackupFile> kept = backups::listOf(opened.path);
    QVERIFY(!kept.isEmpty());
    QCOMPARE(dumpOf(kept.first().path), before);
}

// The backups of a deleted library beside a kept one, of a library in the
// program's folder no longer recorded, and in the data folder are found; a
// kept library's own backups, wherever they went, and unfinished copies are
// not; no folder is made by looking.
void TestLibraryBackup::backupsOfLibrariesNoLongerKept()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("program")));
    const QString kept = dir.filePath(QStringLiteral("kept.iwl"));
    const QString gone = dir.filePath(QStringLiteral("gone.iwl"));
    const QString unlisted = dir.filePath(QStringLiteral("program/unlisted.iwl"));
    // Three template copies: kept stays on record, gone is deleted below, and unlisted sits in the
    // program folder without being recorded.
    for (const QString& path : {kept, gone, unlisted})
        QVERIFY(QFile::copy(test::templatePath(), path));
    QString error;
    // Two backups each for kept and gone, at Noon and a day later, so gone's expected stamps list
    // two, newest first.
    for (int n = 0; n < 2; ++n) {
        QVERIFY(!backups::backUp(kept, &error, Noon.addDays(n)).isEmpty());
        QVERIFY(!backups::backUp(gone, &error, Noon.addDays(n)).isEmpty());
    }
    QVERIFY(!backups::backUp(unlisted, &error, Noon).isEmpty());
    QVERIFY(QFile::remove(gone));
    // A copy cut short.
    QFile part(dir.filePath(QStringLiteral("backups/gone-20260320-120000-000.iwl.part")));
    QVERIFY(part.open(QIODevice::WriteOnly));
    part.close();
    // A kept library whose folder could not be written to has its backups
    // in the data folder.
    const QString sealedFolder = dir.filePath(QStringLiteral("sealed"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sealed")));
    const QString sealedKept = QDir(sealedFolder).filePath(QStringLiteral("kept.iwl"));
    QVERIFY(QFile::copy(test::templatePath(), sealedKept));
    QString sealedBackup;
    {
        test::Immutable sealed(sealedFolder);
        // If sealing fails, no backup is taken, sealedBackup stays empty, and the later
        // QFile::remove has nothing to do.
        if (sealed.ok())
            sealedBackup = backups::backUp(sealedKept, &error, Noon);
    }
    // The backups of a library of a folder the data folder's name no longer tells.
    const QString dataFolder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
            .filePath(QStringLiteral("backups/00test0lost0"));
    // A made-up data folder with one backup whose library cannot be traced. It is reported with an
    // empty library path, which gives the two spaces in "lost.iwl  0301".
    QVERIFY(QDir().mkpath(dataFolder));
    QVERIFY(QFile::copy(test::templatePath(),
                        QDir(dataFolder).filePath(QStringLiteral("lost-20260301-080000-000.iwl"))));
    const QString nowhere = dir.filePath(QStringLiteral("nowhere/none.iwl"));

    // The kept list includes a path in a folder that does not exist and an empty path; the checks
    // at the end show that no folder was made for either.
    const QList<backups::LostLibraryBackups> found = backups::backupsOfLostLibraries(
        {kept, sealedKept, nowhere, QString()}, {dir.filePath(QStringLiteral("program"))});
    QFile::remove(sealedBackup);
    QDir(dataFolder).removeRecursively();

    QStringList seen;
    for (const backups::LostLibraryBackups& lost : found) {
        // Other tests of this program may leave backups in the data folder.
        if (!QStringList{"gone.iwl", "kept.iwl", "lost.iwl", "unlisted.iwl"}.contains(
                lost.libraryName))
            continue;
        QStringList stamps;
        for (const BackupFile& file : lost.files)
            stamps << file.taken.toString(QStringLiteral("MMdd"));
        seen << lost.libraryName + QLatin1Char(' ') + QFileInfo(lost.libraryPath).fileName() +
                    QLatin1Char(' ') + stamps.join(QLatin1Char(','));
    }
    // Each entry reads as the library's name, its file name and its stamps, newest first.
    QCOMPARE(seen, (QStringList{"gone.iwl gone.iwl 0315,0314", "lost.iwl  0301",
                                "unlisted.iwl unlisted.iwl 0314"}));
    for (const backups::LostLibraryBackups& lost : found) {
        if (lost.libraryName == QLatin1String("gone.iwl"))
            QCOMPARE(lost.libraryPath, QDir(QFileInfo(dir.path()).canonicalFilePath())
                                           .filePath(QStringLiteral("gone.iwl")));
    }
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("nowhere"))));
    // No backups folder appeared beside sealedKept, even after the seal was lifted and the lookup
    // ran.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("sealed/backups"))));
}

void TestLibraryBackup::restoreAsNewLibrary_data()
{
    QTest::addColumn<QString>("answer"); // the file dialog's: a name, or "" for cancelled
    QTest::addColumn<QString>("told");
    QTest::newRow("new name") << "back.iwl" << QString();
    QTest::newRow("cancelled") << "" << QString();
    // The open library, another existing file and the template are each refused with one Inform
    // message containing "told". A cancelled dialog tells nothing.
    QTest::newRow("the open library") << "comics.iwl"
                                      << "Library Already On File.";
    QTest::newRow("another file") << "notes.txt"
                                  << "Library Already On File.";
    QTest::newRow("the template") << "st007.ace"
                                  << "is the template";
}

// A backup made a new library lands only on a free name: never over the open
// library, another file or the template; the new one is recorded and open.
void TestLibraryBackup::restoreAsNewLibrary()
{
    QFETCH(QString, answer);
    QFETCH(QString, told);
    OpenedLibrary opened;
    QVERIFY(opened.exec(QStringLiteral("CREATE TABLE Notes (text TEXT)")));
    QVERIFY(opened.exec(QStringLiteral("INSERT INTO Notes VALUES ('then')")));
    QString error;
    const QString backup = backups::backUp(opened.path, &error, Noon);
    QVERIFY(!backup.isEmpty());
    QVERIFY(opened.exec(QStringLiteral("INSERT INTO Notes VALUES ('now')")));
    // The template and notes.txt are placed in the folder, so the refused names point at real
    // files.
    QVERIFY(QFile::copy(test::templatePath(), opened.dir.filePath(QStringLiteral("st007.ace"))));
    QFile notes(opened.dir.filePath(QStringLiteral("notes.txt")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("not a library");
    notes.close();
    opened.settings.setValue(QStringLiteral("Inkwarden/LibAmount"), QStringLiteral("1"));
    opened.settings.setValue(QStringLiteral("Inkwarden/Lib1"), opened.path);
    opened.settings.setValue(QStringLiteral("Inkwarden/LastLib"), QStringLiteral("Lib1"));
    // The folder listing, the open library's dump and the recorded list are taken first, to prove
    // that a refused or cancelled restore changed none of them.
    const QStringList files = QDir(opened.dir.path()).entryList(QDir::Files);
    const QStringList openBefore = dumpOf(opened.path);
    const QStringList recordedBefore = opened.files.recordedLibraries();

    const QString target = answer.isEmpty() ? QString() : opened.dir.filePath(answer);
    opened.prompter.files << target;
    const QString made = opened.files.RestoreAsNewLibrary(backup, opened.dir.path());
    // Any prompt the script did not expect lands in unexpected; none may occur.
    QVERIFY(opened.prompter.unexpected.isEmpty());
    if (answer == QLatin1String("back.iwl")) {
        QCOMPARE(made, target);
        QCOMPARE(opened.session.library.path(), target);
        QCOMPARE(dumpOf(target), dumpOf(backup));
        QVERIFY(opened.files.recordedLibraries().contains(target));
        // LibAmount goes from 1 to 2 because the new library is added to the record, while the
        // library that was open keeps its data.
        QCOMPARE(opened.files.setting(QStringLiteral("LibAmount")), QStringLiteral("2"));
        QCOMPARE(dumpOf(opened.path), openBefore);
        return;
    }
    QCOMPARE(made, QString());
    QStringList informed;
    for (const auto& message : opened.prompter.messages) {
        if (message.kind == test::ScriptedPrompter::Kind::Inform)
            informed << message.text;
    }
    QCOMPARE(informed.size(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty())
        QVERIFY2(informed.first().contains(told), qPrintable(informed.first()));
    QCOMPARE(opened.session.library.path(), opened.path);
    QCOMPARE(dumpOf(opened.path), openBefore);
    QCOMPARE(QDir(opened.dir.path()).entryList(QDir::Files), files);
    // notes.txt keeps its text, so the backup was not written over it.
    QVERIFY(notes.open(QIODevice::ReadOnly));
    QCOMPARE(notes.readAll(), QByteArray("not a library"));
    QCOMPARE(opened.files.recordedLibraries(), recordedBefore);
}

QTEST_GUILESS_MAIN(TestLibraryBackup)
#include "tst_library_backup.moc"

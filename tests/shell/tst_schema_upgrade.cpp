#include "shell_fixture.h"

#include "backup/library_backup.h"
#include "data/db_error.h"
#include "data/library_database.h"
#include "data/schema_upgrade.h"
#include "data/session.h"
#include "input/add_issue.h"
#include "library/library_files.h"
#include "support/library_dump.h"
#include "support/scripted_prompter.h"
#include "wish/wish_list.h"

#include <QStandardPaths>
#include <QtTest>

using namespace iw;
using namespace iw::test;

namespace
{

// The program's own steps and two of a later version: a table, and a column on it.
constexpr int Later = LibraryDatabase::SchemaVersion + 1;

QList<SchemaStep> laterSteps()
{
    QList<SchemaStep> steps = schema::steps();
    steps
        << SchemaStep{Later,
                      [](LibraryDatabase& library) {
                          runSql(
                              library.database(),
                              QStringLiteral(
                                  "CREATE TABLE \"Later\" (\"Day\" TEXT, \"Value\" REAL) STRICT"));
                      }}
        << SchemaStep{Later + 1, [](LibraryDatabase& library) {
                          runSql(library.database(),
                                 QStringLiteral("ALTER TABLE \"Later\" ADD COLUMN \"Note\" TEXT"));
                      }};
    return steps;
}

struct Shell {
    ShellFolders folders;
    QSettings settings{folders.settingsFile(), QSettings::IniFormat};
    ScriptedPrompter prompter;
    Session session{prompter, folders.program()};
    LibraryFiles files{session, settings};

    // A library of the current version with issues, names, a guest and a
    // wish, recorded in Lib1 and closed again.
    QString fullLibrary(const QString& name)
    {
        const QString path = ShellFolders::makeLibrary(folders.inProgram(name));
        if (!session.library.open(path, nullptr, LibraryDatabase::SoundnessCheck::Now))
            return {};
        AddIssueRequest request;
        request.series = QStringLiteral("Dr. Strange");
        request.publisher = QStringLiteral("Marvel");
        request.issue = QStringLiteral("12");
        request.copies = QStringLiteral("2");
        request.nearMint = QStringLiteral("$12.50");
        request.writer = QStringLiteral("O'Neil");
        request.guestsChanged = true;
        request.guests[0].name = QStringLiteral("Mole Man");
        if (AddIssue(session, request).outcome != AddOutcome::Added)
            return {};
        WishEntry wish;
        wish.series = QStringLiteral("Batman");
        wish.issue = QStringLiteral("5");
        wish.typeIndex = 0;
        if (AddWish(session, wish).outcome != AddWishOutcome::Added)
            return {};
        session.library.close();
        settings.setValue(QStringLiteral("Inkwarden/Lib1"), path);
        settings.setValue(QStringLiteral("Inkwarden/LibAmount"), 1);
        settings.setValue(QStringLiteral("Inkwarden/LastLib"), QStringLiteral("Lib1"));
        settings.sync();
        return path;
    }
};

// The dump without the later table and without the rows of the value
// history, which the day's first opening adds to.
QString withoutLaterTable(QString dump)
{
    QStringList kept;
    for (const QString& line : dump.split(QLatin1Char('\n'))) {
        if (!line.contains(QLatin1String("Later")) &&
            !line.startsWith(QLatin1String("ValueHistory: ")))
            kept << line;
    }
    return kept.join(QLatin1Char('\n'));
}

} // namespace

class TestSchemaUpgrade : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Burlstone"));
        QCoreApplication::setApplicationName(QStringLiteral("InkwardenSchemaUpgradeTest"));
    }

    // The template is a library of the version the program's steps make,
    // and that is the newest version the program opens.
    void templateHasTheLatestVersion()
    {
        QCOMPARE(schema::latestVersion(schema::steps()), LibraryDatabase::SchemaVersion);
        QCOMPARE(firstValue(templatePath(), QStringLiteral("PRAGMA user_version")),
                 QString::number(LibraryDatabase::SchemaVersion));
    }

    // A library of this version opened by a program that knows later steps:
    // upgraded on opening, after a backup, with every row it held unchanged.
    void olderLibraryIsUpgradedOnOpening()
    {
        Shell shell;
        const QString path = shell.fullLibrary(QStringLiteral("old.iwl"));
        QVERIFY(!path.isEmpty());
        const QString before = dumpOf(path);
        QVERIFY(before.contains(QLatin1String("Mole Man")));
        QVERIFY(before.contains(QLatin1String("Batman")));
        // A backup of today already there: the upgrade makes one of its own.
        QVERIFY(!backups::backUp(path, nullptr).isEmpty());

        shell.files.useSchemaSteps(laterSteps());
        shell.files.OpenStartLibrary();

        QCOMPARE(shell.prompter.allTexts(), QStringList());
        QCOMPARE(shell.session.library.path(), path);
        QCOMPARE(schema::versionOf(shell.session.library), Later + 1);
        QVERIFY(shell.session.library.hasTable(QStringLiteral("Later")));
        runSql(shell.session.library.database(),
               QStringLiteral("INSERT INTO \"Later\" (\"Day\", \"Value\", \"Note\") "
                              "VALUES ('2026-12-14', 1.5, 'x')"));
        shell.session.library.close();

        const QList<BackupFile> taken = backups::listOf(path);
        QCOMPARE(taken.size(), 2);
        QCOMPARE(dumpOf(taken.first().path), before);
        // Apart from the new table and the stamp, the library is as it was.
        QCOMPARE(firstValue(path, QStringLiteral("PRAGMA user_version")),
                 QString::number(Later + 1));
        QCOMPARE(firstValue(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        // Read on a connection of the test's own: the program refuses a stamp newer than its own.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("upgraded"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QCOMPARE(withoutLaterTable(dumpOf(db)), before);
        db.close();
        db = {};
        QSqlDatabase::removeDatabase(QStringLiteral("upgraded"));
    }

    // A step that fails leaves the library as it was, and it is not opened.
    void failedUpgradeChangesNothing()
    {
        Shell shell;
        const QString path = shell.fullLibrary(QStringLiteral("old.iwl"));
        QVERIFY(!path.isEmpty());
        const QString before = dumpOf(path);
        QList<SchemaStep> steps = laterSteps();
        steps << SchemaStep{Later + 2, [](LibraryDatabase& library) {
                                runSql(library.database(),
                                       QStringLiteral("ALTER TABLE \"Nowhere\" ADD COLUMN x"));
                            }};
        shell.files.useSchemaSteps(steps);
        shell.prompter.files << path;

        shell.files.OpenLibrary();

        QVERIFY(!shell.session.library.isOpen());
        QCOMPARE(shell.prompter.messages.size(), 2); // the file box, then the refusal
        const QString told = shell.prompter.messages.last().text;
        QVERIFY2(told.startsWith(QStringLiteral("The library ''%1'' could not be brought up to "
                                                "date and is left as it was: ")
                                     .arg(QFileInfo(path).fileName())),
                 qPrintable(told));
        QVERIFY2(told.contains(QLatin1String("Nowhere")), qPrintable(told));
        shell.session.library.close();
        QCOMPARE(firstValue(path, QStringLiteral("PRAGMA user_version")),
                 QString::number(LibraryDatabase::SchemaVersion));
        QCOMPARE(dumpOf(path), before);
    }

    // A library stamped by a newer program is refused before anything is
    // read from it, and its file is left byte for byte.
    void newerLibraryIsRefusedUnwritten()
    {
        Shell shell;
        const QString path = shell.fullLibrary(QStringLiteral("new.iwl"));
        QVERIFY(!path.isEmpty());
        QVERIFY(runOn(
            path,
            {QStringLiteral("PRAGMA user_version = %1").arg(LibraryDatabase::SchemaVersion + 1)}));
        const QByteArray bytes = fileHash(path);

        shell.prompter.files << path;
        shell.files.OpenLibrary();

        QVERIFY(!shell.session.library.isOpen());
        QVERIFY(!shell.prompter.messages.isEmpty());
        QVERIFY2(shell.prompter.allTexts().join('\n').contains(
                     QStringLiteral("The library ''%1'' was made by a newer version of Inkwarden.")
                         .arg(QFileInfo(path).fileName())),
                 qPrintable(shell.prompter.allTexts().join('\n')));
        QCOMPARE(fileHash(path), bytes);
        QVERIFY(backups::listOf(path).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schema_upgrade.moc"

/*
 * Checks OpenGivenLibrary with a path named at start. A real library, also when reached through
 * .., opens and is recorded as Lib2 and as the last library. A text file or a missing file gives
 * one message naming it, and the start library opens as usual. Each row builds fresh folders, a
 * start library recorded as Lib1 and the two candidate files.
 */
#include "data/session.h"
#include "library/library_files.h"
#include "shell_fixture.h"
#include "support/scripted_prompter.h"

#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

using namespace iw;
using iw::test::ShellFolders;

// "inkwarden <library>" at start: that library opens in place of the one
// the settings name, and is recorded like any opened library.
class TestGivenLibrary : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void opensTheGivenLibrary_data();
    void opensTheGivenLibrary();
};

void TestGivenLibrary::opensTheGivenLibrary_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("opens");
    QTest::newRow("a library elsewhere") << "elsewhere/Given.iwl" << true;
    QTest::newRow("reached through ..") << "program/../elsewhere/Given.iwl" << true;
    QTest::newRow("a text file") << "elsewhere/notes.iwl" << false;
    QTest::newRow("no such file") << "elsewhere/gone.iwl" << false;
}

void TestGivenLibrary::opensTheGivenLibrary()
{
    QFETCH(QString, given);
    QFETCH(bool, opens);
    ShellFolders folders;
    QSettings settings{folders.settingsFile(), QSettings::IniFormat};
    test::ScriptedPrompter prompter;
    Session session{prompter, folders.program()};
    LibraryFiles files{session, settings};

    const QString start = ShellFolders::makeLibrary(folders.inProgram("Start.iwl"));
    const QString library = ShellFolders::makeLibrary(folders.inElsewhere("Given.iwl"));
    QFile notes(folders.inElsewhere("notes.iwl"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    // A file with the library extension but plain text inside, which must be refused.
    notes.write("Batman,5\n");
    notes.close();
    test::writeSettings(settings, {{"LibAmount", "1"}, {"Lib1", start}, {"LastLib", "Lib1"}});
    // The parent of the program folder, so given paths such as elsewhere/Given.iwl resolve against
    // the folder both sit in.
    const QString root = QFileInfo(folders.program()).absolutePath();

    files.OpenGivenLibrary(root + QLatin1Char('/') + given);

    QVERIFY(session.library.isOpen());
    QVERIFY(prompter.unexpected.isEmpty());
    const auto stored = test::settingsSnapshot(settings);
    if (opens) {
        // Canonical paths are compared because the given path may pass through ..
        QCOMPARE(QFileInfo(session.library.path()).canonicalFilePath(),
                 QFileInfo(library).canonicalFilePath());
        QCOMPARE(prompter.messages.size(), 0);
        QCOMPARE(stored.value("LibAmount"), QStringLiteral("2"));
        QCOMPARE(QFileInfo(stored.value("Lib2")).canonicalFilePath(),
                 QFileInfo(library).canonicalFilePath());
        QCOMPARE(stored.value("LastLib"), QStringLiteral("Lib2"));
        QCOMPARE(files.libraryCaption(),
                 QStringLiteral("Inkwarden Library  ''Given.iwl''  In Use."));
    } else {
        // Told why, and the start library opens as on any start.
        QCOMPARE(prompter.messages.size(), 1);
        QVERIFY(prompter.messages.at(0).text.contains(QFileInfo(given).fileName()));
        QCOMPARE(session.library.path(), start);
        // A refused file leaves the settings as written: one library, with Lib1 as the last.
        QCOMPARE(stored.value("LibAmount"), QStringLiteral("1"));
        QCOMPARE(stored.value("LastLib"), QStringLiteral("Lib1"));
    }
}

QTEST_GUILESS_MAIN(TestGivenLibrary)
#include "tst_given_library.moc"

#include "gui_test_main.h"
#include "importexport/export_collection.h"
#include "importexport/import_form.h"
#include "input/collection_fixture.h"
#include "input/input_page.h"
#include "library_dump.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "support/window_pages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using namespace iw;
using namespace iw::test;

namespace
{

const QString Messy = QStringLiteral(IW_TEST_FILES "/messy_collection.csv");

QStringList column(const QTableWidget* table, int c)
{
    QStringList cells;
    for (int r = 0; r < table->rowCount(); ++r)
        cells << table->item(r, c)->text();
    return cells;
}

QStringList informed(const ScriptedPrompter& prompter)
{
    QStringList texts;
    for (const auto& m : prompter.messages) {
        if (m.kind == ScriptedPrompter::Kind::Inform)
            texts << m.text;
    }
    return texts;
}

// Runs `work` on the modal form as soon as it is open.
void onModalForm(const std::function<void(ImportForm*)>& work)
{
    QTimer::singleShot(0, [work] {
        auto* form = qobject_cast<ImportForm*>(QApplication::activeModalWidget());
        QVERIFY2(form, "the import form is not open");
        work(form);
    });
}

// Rows of `table` committed to the library's file, read through a connection
// of their own: a transaction left open on the program's connection does not
// show there.
int committedRows(const LibraryDatabase& library, const QString& table)
{
    int count = -1;
    {
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("committed"));
        other.setDatabaseName(library.path());
        other.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (other.open()) {
            QSqlQuery q(other);
            if (q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(table))) &&
                q.next())
                count = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("committed"));
    return count;
}

// Rows the program's connection has inserted, changed or deleted so far.
qint64 changesMade(Library& lib)
{
    return lib.value(QStringLiteral("SELECT total_changes()")).toLongLong();
}

} // namespace

class TestImportForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A column whose header names no field is picked from the keyboard; the
    // preview follows, and Enter on Import adds what it shows.
    void pickAColumnThenImport()
    {
        Library lib;
        const CsvTable table = parseCsv(QStringLiteral("Series;No.;Publisher;Grade\r\n"
                                                       "Hulk;1;Marvel;Mint\r\n"
                                                       "Hulk;2;Marvel;Awful\r\n"));
        ImportForm form(lib.session, table, QStringLiteral("hulk.csv"));
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(column(form.IdgPreview, 2), (QStringList{"Issue", "Issue"}));
        QCOMPARE(column(form.IdgPreview, 4),
                 (QStringList{"Refused: You need to specify an Issue Number.",
                              "Refused: Condition ''Awful'' is not a grade (Mint, Near Mint, "
                              "Very Fine, Very Good, Good, Fine, Poor)."}));
        QVERIFY(!form.IbtnImport->isEnabled());

        QComboBox* issue = form.fieldColumn(IssueField::Issue);
        QCOMPARE(issue->currentText(), QStringLiteral("(none)"));
        issue->setFocus();
        QTest::keyClick(issue, Qt::Key_Down);
        QTest::keyClick(issue, Qt::Key_Down);
        QCOMPARE(issue->currentText(), QStringLiteral("No."));
        // Until the preview shows the columns as picked, nothing is imported.
        QVERIFY(!form.previewFinished());
        QVERIFY(!form.IbtnImport->isEnabled());
        QTRY_VERIFY(form.previewFinished());
        QCOMPARE(column(form.IdgPreview, 0), (QStringList{"2", "3"}));
        QCOMPARE(column(form.IdgPreview, 4).first(), QStringLiteral("Added"));
        QCOMPARE(form.IlblSummary->text(),
                 QStringLiteral("Issues to add: 1. Copies to count again: 0. Rows refused: 1."));
        QCOMPARE(committedRows(lib.session.library, QStringLiteral("Pub")), 0);

        // Import keeps what the preview did: not one row is added again.
        const qint64 changesOfPreview = changesMade(lib);
        form.IbtnImport->setFocus();
        QTest::keyClick(form.IbtnImport, Qt::Key_Return);
        QCOMPARE(changesMade(lib), changesOfPreview);
        QCOMPARE(committedRows(lib.session.library, QStringLiteral("Pub")), 1);

        QVERIFY(form.imported());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(lib.prompter.allTexts(),
                 QStringList{"Issues added: 1. Copies counted again: 0. Rows refused: 1."});
        QCOMPARE(lib.value(QStringLiteral("SELECT \"Issue\" FROM \"10Hulk\"")).toInt(), 1);
        QCOMPARE(lib.useCount(QStringLiteral("Pub"), QStringLiteral("Marvel")), 1);
    }

    // A large file's preview goes on slice by slice while the form answers:
    // the rows read are shown at once, the library's verdicts follow, Import
    // waits for the last of them, and a picker changed meanwhile starts the
    // preview again. What it shows at the end is what the import does.
    void largeFilePreviewKeepsTheFormUsable()
    {
        Library lib;
        QString text = QStringLiteral("Series,Series Type,Issue#,Publisher,Condition,Title\n");
        // Now and then an issue of the same series again, in another grade
        // (refused by the library) or the same (another copy).
        for (int n = 1; n <= 300; ++n)
            text += QStringLiteral("Hulk %1,%2,%3,Marvel,%4,Title %3\n")
                        .arg(n % 7)
                        .arg(n % 11 == 0  ? "Comic"
                             : n % 7 == 3 ? "Annual"
                                          : "Issue")
                        .arg(n % 13 == 0 || n % 17 == 0 ? n - 7 : n)
                        .arg(n % 13 == 0 ? "Good" : "Mint");
        const CsvTable table = parseCsv(text);
        ImportForm form(lib.session, table, QStringLiteral("hulk.csv"));
        form.setPreviewSlice(0); // one check of the clock's worth of rows per slice
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTRY_VERIFY(form.previewFinished());

        // The title column off: the preview runs again, a slice at a time.
        QComboBox* title = form.fieldColumn(IssueField::Title);
        title->setFocus();
        QTest::keyClick(title, Qt::Key_Home);
        QCOMPARE(form.IlblSummary->text(), QStringLiteral("Reading the rows..."));
        // Events one pass at a time, until the first slice is shown.
        QDeadlineTimer deadline(5000);
        while (!form.IlblSummary->text().startsWith(QLatin1String("Checking")) &&
               !deadline.hasExpired())
            QCoreApplication::processEvents();
        QCOMPARE(form.IlblSummary->text(),
                 QStringLiteral("Checking the rows against the library: 50 of 300..."));
        QVERIFY(!form.previewFinished());
        QCOMPARE(form.cursor().shape(), Qt::BusyCursor);
        QCOMPARE(form.IdgPreview->rowCount(), 300);
        QCOMPARE(column(form.IdgPreview, 2).mid(9, 3), (QStringList{"Annual", "Comic", "Issue"}));
        QCOMPARE(column(form.IdgPreview, 4).at(0), QStringLiteral("Added"));
        QCOMPARE(column(form.IdgPreview, 4).at(10),
                 QStringLiteral("Refused: Series Type ''Comic'' is not Issue, Annual, Trade or "
                                "Misc."));
        QCOMPARE(column(form.IdgPreview, 4).last(), QStringLiteral("..."));
        form.IbtnImport->setFocus();
        QTest::keyClick(form.IbtnImport, Qt::Key_Return);
        QVERIFY(!form.imported());
        // And back on again before that preview ends.
        title->setFocus();
        QTest::keyClick(title, Qt::Key_End);
        QCOMPARE(form.IlblSummary->text(), QStringLiteral("Reading the rows..."));
        QTRY_VERIFY(form.previewFinished());
        QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);

        // The form's run is still open on this library: the import of the
        // same rows into a library as this one was tells what it should show.
        Library same;
        const ImportReport expected = importCollection(
            same.session.library, same.session.state, table, form.mapping(), form.options(), false);
        QStringList shown, told;
        for (int r = 0; r < form.IdgPreview->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 5; ++c)
                cells << form.IdgPreview->item(r, c)->text();
            shown << cells.join(QLatin1Char('|'));
        }
        for (const RowVerdict& row : expected.rows)
            told << QStringList{QString::number(row.line), row.series, row.type, row.issue,
                                row.outcome == RowOutcome::Added ? QStringLiteral("Added")
                                : row.outcome == RowOutcome::CopiesAdded
                                    ? QStringLiteral("Counted as another copy")
                                    : QStringLiteral("Refused: ") + row.reason}
                        .join(QLatin1Char('|'));
        QCOMPARE(shown, told);
        QVERIFY(expected.refused > 0 && expected.added > 0 && expected.copiesAdded > 0);
        QVERIFY(told.filter(QStringLiteral("already in another condition")).size() > 0);
        QCOMPARE(form.IlblSummary->text(),
                 QStringLiteral("Issues to add: %1. Copies to count again: %2. Rows refused: %3.")
                     .arg(expected.added)
                     .arg(expected.copiesAdded)
                     .arg(expected.refused));

        form.IbtnImport->setFocus();
        QTest::keyClick(form.IbtnImport, Qt::Key_Return);
        QVERIFY(form.imported());
        QCOMPARE(lib.prompter.allTexts().last(),
                 QStringLiteral("Issues added: %1. Copies counted again: %2. Rows refused: %3.")
                     .arg(expected.added)
                     .arg(expected.copiesAdded)
                     .arg(expected.refused));
    }

    // A finished preview left without Import, by Cancel, Escape or a picker
    // changed, leaves the library as it was, in the file and as the program
    // sees it; a later Import stores only the last preview.
    void previewLeftWithoutImport()
    {
        Library lib;
        const QStringList before = libraryDump(lib.session.library);
        const QStringList tables = lib.session.library.tables();
        const CsvTable table = parseCsv(QStringLiteral("Series,Issue,Publisher,Condition,Title\r\n"
                                                       "Hulk,1,Marvel,Mint,One\r\n"
                                                       "Thor,2,Marvel,Good,Two\r\n"));
        // Escape in a picker, Enter on the focused Cancel, the window closed,
        // Alt+C from inside a picker.
        for (const int way : {0, 1, 2, 3}) {
            ImportForm form(lib.session, table, QStringLiteral("hulk.csv"));
            form.show();
            QVERIFY(QTest::qWaitForWindowActive(&form));
            QTRY_VERIFY(form.previewFinished());
            QCOMPARE(form.preview().added, 2);
            // The preview's adds, kept for Import.
            QVERIFY(lib.session.library.tables().contains(QStringLiteral("10Hulk")));
            if (way == 0) {
                QTest::keyClick(form.fieldColumn(IssueField::Title), Qt::Key_Escape);
            } else if (way == 1) {
                form.IbtnCancel->setFocus();
                QTest::keyClick(form.IbtnCancel, Qt::Key_Return);
            } else if (way == 2) {
                QVERIFY(form.close());
            } else {
                // Alt+W reaches the condition's list, so Alt+C is Cancel's alone.
                QComboBox* title = form.fieldColumn(IssueField::Title);
                title->setFocus();
                QTest::keyClick(title, Qt::Key_W, Qt::AltModifier);
                QTRY_COMPARE(QApplication::focusWidget(), form.IcbxGrade);
                QVERIFY(form.isVisible());
                QTest::keyClick(form.IcbxGrade, Qt::Key_C, Qt::AltModifier);
            }
            QTRY_VERIFY(!form.isVisible());
            QCOMPARE(form.result(), int(QDialog::Rejected));
            QCOMPARE(libraryDump(lib.session.library), before);
            QCOMPARE(lib.session.library.tables(), tables);
            QCOMPARE(committedRows(lib.session.library, QStringLiteral("Pub")), 0);
        }

        ImportForm form(lib.session, table, QStringLiteral("hulk.csv"));
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTRY_VERIFY(form.previewFinished());
        // The Thor row refused now: its issue is read from the title column.
        QComboBox* issue = form.fieldColumn(IssueField::Issue);
        issue->setCurrentIndex(issue->findText(QStringLiteral("Title")));
        QTRY_VERIFY(form.previewFinished());
        QCOMPARE(form.preview().added, 0);
        issue->setCurrentIndex(issue->findText(QStringLiteral("Issue")));
        form.fieldColumn(IssueField::Series)->setCurrentIndex(0);
        QTRY_VERIFY(form.previewFinished());
        QCOMPARE(form.preview().refused, 2);
        form.fieldColumn(IssueField::Series)->setCurrentIndex(1);
        QTRY_VERIFY(form.previewFinished());
        QCOMPARE(form.preview().added, 2);
        form.IbtnImport->click();
        QVERIFY(form.imported());
        QCOMPARE(lib.rows(QStringLiteral("10Hulk")), 1);
        QCOMPARE(lib.rows(QStringLiteral("10Thor")), 1);
        QCOMPARE(committedRows(lib.session.library, QStringLiteral("10Thor")), 1);
        QCOMPARE(lib.useCount(QStringLiteral("Pub"), QStringLiteral("Marvel")), 2);
    }

    // File > Import Collection... shows the form on the chosen file; after the
    // import the pages show the new series. Export writes the collection.
    void menuItemsImportAndExport()
    {
        ShellFolders folders;
        QSettings settings{folders.settingsFile(), QSettings::IniFormat};
        ScriptedPrompter prompter;
        MainWindow window(prompter, settings, folders.program());
        const QString library = ShellFolders::makeLibrary(folders.inProgram("a.iwl"));
        writeSettings(settings, {{"LibAmount", "1"}, {"LastLib", "Lib1"}, {"Lib1", library}});
        window.load();
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(turnTo<InputPage>(window));
        auto* series = window.findChild<QListWidget*>(QStringLiteral("NlbxSeries"));
        QCOMPARE(series->count(), 0);

        prompter.files << Messy;
        bool shown = false;
        onModalForm([&shown](ImportForm* form) {
            shown = true;
            QCOMPARE(form->preview().added, 4);
            form->IbtnImport->setFocus();
            QTest::keyClick(form->IbtnImport, Qt::Key_Return);
        });
        window.findChild<QAction*>(QStringLiteral("mnuImport"))->trigger();
        QVERIFY(shown);
        QCOMPARE(prompter.messages.first().title, QStringLiteral("Import Collection"));
        QCOMPARE(prompter.allTexts().last(),
                 QStringLiteral("Issues added: 4. Copies counted again: 1. Rows refused: 5."));
        QCOMPARE(series->count(), 1);
        QCOMPARE(series->item(0)->text(), QStringLiteral("Amazing Spider-Man"));

        const QString out = folders.inElsewhere("out.csv");
        prompter.files << out;
        window.findChild<QAction*>(QStringLiteral("mnuExport"))->trigger();
        QCOMPARE(prompter.allTexts().last(), QStringLiteral("Issues written to ''out.csv'': 4."));
        QFile written(out);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(),
                 QByteArray("\xEF\xBB\xBF") + collectionCsv(window.session().library).toUtf8());
        QVERIFY(prompter.unexpected.isEmpty());
    }

    // A cancelled file dialog, a file with headers only and a read-only
    // library show no form and change nothing.
    void nothingToImport()
    {
        Library lib;
        lib.prompter.files << QString();
        QVERIFY(!ImportCollection(lib.session, nullptr));
        QCOMPARE(informed(lib.prompter), QStringList{});

        QTemporaryDir dir;
        const QString headersOnly = dir.filePath(QStringLiteral("empty.csv"));
        QFile file(headersOnly);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Series,Issue\r\n\r\n,\r\n");
        file.close();
        lib.prompter.files << headersOnly;
        QVERIFY(!ImportCollection(lib.session, nullptr));
        QCOMPARE(informed(lib.prompter),
                 QStringList{"The file ''empty.csv'' holds no rows under its headers."});
        QCOMPARE(lib.tablesInFile(), Library().tablesInFile());
    }
};

IW_GUI_TEST_MAIN(TestImportForm)
#include "tst_import_form.moc"

#include "gui_test_main.h"
#include "importexport/export_collection.h"
#include "importexport/import_form.h"
#include "input/collection_fixture.h"
#include "library_dump.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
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
        QCOMPARE(column(form.IdgPreview, 3),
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
        QCOMPARE(column(form.IdgPreview, 0), (QStringList{"2", "3"}));
        QCOMPARE(column(form.IdgPreview, 3).first(), QStringLiteral("Added"));
        QCOMPARE(form.IlblSummary->text(),
                 QStringLiteral("Issues to add: 1. Copies to count again: 0. Rows refused: 1."));
        QCOMPARE(lib.rows(QStringLiteral("Pub")), 0); // the preview wrote nothing

        form.IbtnImport->setFocus();
        QTest::keyClick(form.IbtnImport, Qt::Key_Return);

        QVERIFY(form.imported());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(lib.prompter.allTexts(),
                 QStringList{"Issues added: 1. Copies counted again: 0. Rows refused: 1."});
        QCOMPARE(lib.value(QStringLiteral("SELECT \"Issue\" FROM \"10Hulk\"")).toInt(), 1);
        QCOMPARE(lib.useCount(QStringLiteral("Pub"), QStringLiteral("Marvel")), 1);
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
        window.tabMain()->setCurrentIndex(MainWindow::PageInput);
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

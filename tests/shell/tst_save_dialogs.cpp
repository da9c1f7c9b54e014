// The program's save dialogs, driven through its windows with the real file
// dialog: each asks before it replaces a file, and starts in a folder the
// user would look in, never the program's working folder.
#include "gui_test_main.h"
#include "input/collection_fixture.h"
#include "reports/report_box.h"
#include "reports/reports_page.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "shell/widget_prompter.h"
#include "support/modal_steps.h"
#include "support/shown_widget.h"
#include "support/window_pages.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolBar>
#include <QtTest>

#include <memory>

using namespace iw;
using namespace iw::test;

namespace
{

const QByteArray UsersOwn = "the user's own work\n";

QString replaceQuestion(const QString& name)
{
    return name + QStringLiteral(" already exists.\nDo you want to replace it?");
}

// The main window on the real prompter, over settings of the test's own and
// a library with one issue, kept in a folder of the user's.
struct Desk {
    ShellFolders folders;
    QTemporaryDir mine;
    QSettings settings{folders.settingsFile(), QSettings::IniFormat};
    WidgetPrompter prompter;
    std::unique_ptr<MainWindow> window;
    QString library;

    Desk()
    {
        const QDir layouts(QStringLiteral(IW_REPORT_LAYOUTS));
        for (const QString& name : layouts.entryList({QStringLiteral("*.rpt")}))
            QFile::copy(layouts.filePath(name), folders.inProgram(name));
        library = inMine(QStringLiteral("comics.iwl"));
        {
            Library seeded;
            seeded.seedIssue(1, QStringLiteral("Batman"),
                             {{"SeriesNo", "1"}, {"Issue", 1}, {"Value", "$1.00"}});
            seeded.session.library.close();
            QFile::copy(seeded.files.path(), library);
        }
        writeSettings(settings, {{"LibAmount", "1"}, {"LastLib", "Lib1"}, {"Lib1", library}});
        prompter.setSettings(&settings);
        window = std::make_unique<MainWindow>(prompter, settings, folders.program());
        prompter.setOwner(window.get());
        window->load();
        showActive(window.get());
    }

    QString inMine(const QString& name) const { return QDir(mine.path()).filePath(name); }

    // The Collection report "Series Names", from the reports page's keys.
    void printSeriesNames()
    {
        QVERIFY(turnTo<ReportsPage>(*window));
        control<QPushButton>(window.get(), QStringLiteral("RbtnReport0"))->click();
        auto* list = control<QListWidget>(window.get(), QStringLiteral("RcdbReport"));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        QCOMPARE(list->currentItem()->text(), QStringLiteral("*1.Print Just Series Names*"));
        QTest::keyClick(list, Qt::Key_P, Qt::AltModifier);
    }
};

// What a file dialog and the question after it showed.
struct Seen {
    QString title;
    QString directory;
    QString name; // the name filled in
    QString saveButton;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QString question;
    QMessageBox::StandardButton questionDefault = QMessageBox::NoButton;
    bool openAfterNo = false;
};

void readDialog(Seen& seen, QFileDialog* dialog)
{
    seen.title = dialog->windowTitle();
    seen.directory = dialog->directory().absolutePath();
    seen.name = control<QLineEdit>(dialog, QStringLiteral("fileNameEdit"))->text();
    seen.saveButton = dialog->labelText(QFileDialog::Accept);
    seen.mode = dialog->acceptMode();
}

// Types `typed` over the name filled in and presses Enter.
void typeName(QFileDialog* dialog, const QString& typed)
{
    auto* name = control<QLineEdit>(dialog, QStringLiteral("fileNameEdit"));
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, typed);
    // The list of matching names the field may show is closed first, as the
    // user's Escape would, else Enter would only take a name from it.
    if (QCompleter* completer = name->completer(); completer && completer->popup()->isVisible())
        QTest::keyClick(completer->popup(), Qt::Key_Escape);
    QTest::keyClick(name, Qt::Key_Return);
}

// The file dialog: read, `typed` entered; the question about replacing a
// file answered Yes or No (its default); after No the dialog, still open,
// is cancelled with Escape.
void saveOver(ModalSteps& steps, Seen& seen, const QString& typed, bool replace)
{
    steps
        .then<QFileDialog>([&seen, typed](QFileDialog* dialog) {
            readDialog(seen, dialog);
            typeName(dialog, typed);
        })
        .then<QMessageBox>([&seen, replace](QMessageBox* question) {
            seen.question = question->text();
            seen.questionDefault = question->standardButton(question->defaultButton());
            // No is the default button, for Enter.
            if (QAbstractButton* yes = question->button(QMessageBox::Yes); yes && replace)
                QTest::mouseClick(yes, Qt::LeftButton);
            else
                QTest::keyClick(question, Qt::Key_Return);
        });
    if (!replace)
        steps.then<QFileDialog>([&seen](QFileDialog* dialog) {
            seen.openAfterNo = dialog->isVisible();
            QTest::keyClick(control<QLineEdit>(dialog, QStringLiteral("fileNameEdit")),
                            Qt::Key_Escape);
        });
}

// Clicks the report window's tool button for `action`.
void clickTool(ReportBox* box, const QString& action)
{
    QWidget* button =
        box->findChild<QToolBar*>()->widgetForAction(box->findChild<QAction*>(action));
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

class TestSaveDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The program's own file dialog on every desktop, so the test reads
        // the same dialog everywhere.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

    void reportWindowAsksBeforeReplacing_data();
    void reportWindowAsksBeforeReplacing();
    void exportCollectionAsksBeforeReplacing_data();
    void exportCollectionAsksBeforeReplacing();
    void newLibraryAsksAndStillRefusesAFileOnDisk();
    void saveStartsInTheFolderLastSavedInto();
};

void TestSaveDialogs::reportWindowAsksBeforeReplacing_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("replace");
    QTest::newRow("Save as CSV, No") << "actSaveCsv"
                                     << "mine.csv" << false;
    QTest::newRow("Save as CSV, the name typed without extension, No") << "actSaveCsv"
                                                                       << "mine" << false;
    QTest::newRow("Save as CSV, Yes") << "actSaveCsv"
                                      << "mine.csv" << true;
    QTest::newRow("Save as PDF, No") << "actSavePdf"
                                     << "mine.pdf" << false;
    QTest::newRow("Save as PDF, Yes") << "actSavePdf"
                                      << "mine.pdf" << true;
}

// A file of the user's, named again in Save as CSV or PDF of a report window
// and Enter: the desktop's question comes, with No as its default; No leaves
// the file as it was, Yes replaces it with the report.
void TestSaveDialogs::reportWindowAsksBeforeReplacing()
{
    QFETCH(QString, action);
    QFETCH(QString, typed);
    QFETCH(bool, replace);
    const bool pdf = action == QLatin1String("actSavePdf");
    const QString extension = pdf ? QStringLiteral(".pdf") : QStringLiteral(".csv");
    Desk desk;
    const QString existing = desk.inMine(QStringLiteral("mine") + extension);
    {
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(UsersOwn);
    }

    ModalSteps steps;
    Seen seen;
    steps.then<ReportBox>([&, action](ReportBox* box) {
        clickTool(box, action);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    saveOver(steps, seen, typed, replace);
    desk.printSeriesNames();

    QVERIFY2(steps.finish(), qPrintable(steps.left().join(", ")));
    QVERIFY2(steps.unexpected.isEmpty(), qPrintable(steps.unexpected.join(", ")));
    QCOMPARE(seen.title, pdf ? QStringLiteral("Save as PDF") : QStringLiteral("Save as CSV"));
    QCOMPARE(seen.mode, QFileDialog::AcceptSave);
    QCOMPARE(seen.saveButton, QStringLiteral("&Save"));
    // Beside the library, under the report's title with nothing stray in it.
    QCOMPARE(seen.directory, QDir(desk.mine.path()).absolutePath());
    QCOMPARE(seen.name, QStringLiteral("Collection Series Names") + extension);
    QCOMPARE(seen.question, replaceQuestion(QStringLiteral("mine") + extension));
    QCOMPARE(seen.questionDefault, QMessageBox::No);
    QFile file(existing);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    if (!replace) {
        QVERIFY(seen.openAfterNo);
        QCOMPARE(stored, UsersOwn);
    } else if (pdf) {
        QVERIFY(stored.startsWith("%PDF"));
    } else {
        QVERIFY2(stored.contains("Batman"), stored.constData());
    }
}

void TestSaveDialogs::exportCollectionAsksBeforeReplacing_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
}

// File > Export Collection... over a file of the user's.
void TestSaveDialogs::exportCollectionAsksBeforeReplacing()
{
    QFETCH(bool, replace);
    Desk desk;
    const QString existing = desk.inMine(QStringLiteral("collection.csv"));
    {
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(UsersOwn);
    }

    ModalSteps steps;
    Seen seen;
    QString told;
    // The name filled in is the file's own: Enter alone names it.
    saveOver(steps, seen, QStringLiteral("collection.csv"), replace);
    if (replace)
        steps.then<QMessageBox>([&told](QMessageBox* box) {
            told = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
    desk.window->findChild<QAction*>(QStringLiteral("mnuExport"))->trigger();

    QVERIFY2(steps.finish(), qPrintable(steps.left().join(", ")));
    QVERIFY2(steps.unexpected.isEmpty(), qPrintable(steps.unexpected.join(", ")));
    QCOMPARE(seen.title, QStringLiteral("Export Collection"));
    QCOMPARE(seen.mode, QFileDialog::AcceptSave);
    QCOMPARE(seen.saveButton, QStringLiteral("&Save"));
    QCOMPARE(seen.directory, QDir(desk.mine.path()).absolutePath());
    QCOMPARE(seen.name, QStringLiteral("collection.csv"));
    QCOMPARE(seen.question, replaceQuestion(QStringLiteral("collection.csv")));
    QCOMPARE(seen.questionDefault, QMessageBox::No);
    QFile file(existing);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    if (replace) {
        QCOMPARE(told, QStringLiteral("Issues written to ''collection.csv'': 1."));
        QVERIFY2(stored.contains("Batman"), stored.constData());
    } else {
        QVERIFY(seen.openAfterNo);
        QCOMPARE(stored, UsersOwn);
    }
}

// Ctrl+N names a file on disk: the dialog asks, as every save dialog does,
// and even after Yes a new library never takes the place of a file.
void TestSaveDialogs::newLibraryAsksAndStillRefusesAFileOnDisk()
{
    Desk desk;
    const QString other = desk.inMine(QStringLiteral("other.iwl"));
    {
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(UsersOwn);
    }

    ModalSteps steps;
    Seen seen;
    QString told;
    saveOver(steps, seen, QStringLiteral("other"), true);
    steps.then<QMessageBox>([&told](QMessageBox* box) {
        told = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    QWidget* field = QApplication::focusWidget();
    QVERIFY(field);
    QTest::keyClick(field, Qt::Key_N, Qt::ControlModifier);

    QVERIFY2(steps.finish(), qPrintable(steps.left().join(", ")));
    QVERIFY2(steps.unexpected.isEmpty(), qPrintable(steps.unexpected.join(", ")));
    QCOMPARE(seen.title, QStringLiteral("New Library File"));
    QCOMPARE(seen.mode, QFileDialog::AcceptSave);
    QCOMPARE(seen.saveButton, QStringLiteral("&Save"));
    // Among the libraries: beside the open one.
    QCOMPARE(seen.directory, QDir(desk.mine.path()).absolutePath());
    QCOMPARE(seen.question, replaceQuestion(QStringLiteral("other.iwl")));
    QCOMPARE(told, QStringLiteral("Library Already On File."));
    QCOMPARE(fileBytes(other), UsersOwn);
    QCOMPARE(desk.window->session().library.path(), desk.library);
}

// A report saved into a folder of the user's choosing: the next save, in
// this start of the program or the next, starts there; new libraries keep
// starting among the libraries.
void TestSaveDialogs::saveStartsInTheFolderLastSavedInto()
{
    Desk desk;
    QVERIFY(QDir(desk.mine.path()).mkdir(QStringLiteral("exports")));
    const QString exports = desk.inMine(QStringLiteral("exports"));

    ModalSteps steps;
    Seen first;
    Seen second;
    steps
        .then<ReportBox>([](ReportBox* box) {
            clickTool(box, QStringLiteral("actSaveCsv"));
            clickTool(box, QStringLiteral("actSavePdf"));
            QTest::keyClick(box, Qt::Key_Escape);
        })
        .then<QFileDialog>([&](QFileDialog* dialog) {
            readDialog(first, dialog);
            // Into the folder beside the library, named on the way.
            typeName(dialog, QStringLiteral("exports/names"));
        })
        .then<QFileDialog>([&](QFileDialog* dialog) {
            readDialog(second, dialog);
            QTest::keyClick(control<QLineEdit>(dialog, QStringLiteral("fileNameEdit")),
                            Qt::Key_Escape);
        });
    desk.printSeriesNames();

    QVERIFY2(steps.finish(), qPrintable(steps.left().join(", ")));
    QVERIFY2(steps.unexpected.isEmpty(), qPrintable(steps.unexpected.join(", ")));
    QCOMPARE(first.directory, QDir(desk.mine.path()).absolutePath());
    QVERIFY(QFileInfo::exists(QDir(exports).filePath(QStringLiteral("names.csv"))));
    QCOMPARE(second.title, QStringLiteral("Save as PDF"));
    QCOMPARE(second.directory, QDir(exports).absolutePath());

    // The next start, another prompter over the same settings.
    desk.settings.sync();
    WidgetPrompter next;
    next.setSettings(&desk.settings);
    Seen again;
    Seen library;
    ModalSteps more;
    more.then<QFileDialog>([&](QFileDialog* dialog) {
            readDialog(again, dialog);
            dialog->reject();
        })
        .then<QFileDialog>([&](QFileDialog* dialog) {
            readDialog(library, dialog);
            dialog->reject();
        });
    QCOMPARE(next.chooseSaveFile(QStringLiteral("Save as CSV"), QStringLiteral("CSV files (*.csv)"),
                                 QStringLiteral("x.csv"), desk.mine.path()),
             QString());
    QCOMPARE(next.chooseSaveFile(QStringLiteral("New Library File"),
                                 QStringLiteral("Inkwarden Library (*.iwl);;All Files (*)"),
                                 QString(), desk.mine.path()),
             QString());
    QVERIFY2(more.finish(), qPrintable(more.left().join(", ")));
    QCOMPARE(again.directory, QDir(exports).absolutePath());
    QCOMPARE(library.directory, QDir(desk.mine.path()).absolutePath());
}

IW_GUI_TEST_MAIN(TestSaveDialogs)
#include "tst_save_dialogs.moc"

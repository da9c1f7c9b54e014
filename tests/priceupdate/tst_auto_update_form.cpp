/*
 * Drives the AutoUpdate form over a PricedLibrary as a user would, with keys and clicks on its
 * named controls, while the fixture's ScriptedPrompter answers file dialogs and takes messages.
 * The Form fixture shows the form active and keeps LastAuto in a string of its own through the
 * LastAutoSetting getter and setter, so tests can set it and read it back. Runs are judged by the
 * gauge, the shown month, the library's tables and the messages the prompter got. The last test
 * opens the form from MainWindow, through F11 on the input page and through the reports page's
 * button.
 */
#include "backup/library_backup.h"
#include "priceupdate/auto_update_form.h"
#include "priceupdate/price_update.h"
#include "shell/main_window.h"
#include "widgets/window_helpers.h"

#include "gui_test_main.h"
#include "input/input_page.h"
#include "price_update_fixture.h"
#include "reports/reports_page.h"
#include "shell/shell_fixture.h"
#include "shown_widget.h"
#include "support/window_pages.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>

using namespace iw;
using namespace iw::test;
using iw::test::PricedLibrary;

namespace
{

// The text of the message a completed run leaves last in the prompter.
const QString Complete = QStringLiteral("AutoUpdate is complete.");

// The form over a priced library, shown and active, remembering LastAuto in
// a text of its own.
struct Form : PricedLibrary {
    // The form reads and writes this only through the two lambdas given in the constructor.
    QString lastAuto;
    std::unique_ptr<AutoUpdate> form;

    Form()
    {
        // The lambdas capture this, so the fixture must outlive the form; as the last member, the
        // unique_ptr is destroyed before lastAuto and the base.
        form = std::make_unique<AutoUpdate>(
            session, LastAutoSetting{[this] { return lastAuto; },
                                     [this](const QString& path) { lastAuto = path; }});
        // Shown and active so that key clicks and focus changes in the tests reach its controls.
        test::showActive(form.get());
    }
    template <class W = QWidget> W* find(const QString& name) const
    {
        return test::control<W>(form.get(), name);
    }
    QLineEdit* path() const { return find<QLineEdit>(QStringLiteral("AtxtPath")); }
    QProgressBar* gauge() const { return find<QProgressBar>(QStringLiteral("Agauge")); }
    QPushButton* button(const QString& name) const { return find<QPushButton>(name); }
    QString shownMonth() const { return find<QLabel>(QStringLiteral("Label0"))->text(); }
    // Types the path and presses Start with Alt+S from inside the path box.
    void startWith(const QString& file)
    {
        path()->setFocus();
        path()->clear();
        QTest::keyClicks(path(), file);
        // Alt+S goes to the path box, not to the button, so the shortcut must work wherever focus
        // lies.
        QTest::keyClick(path(), Qt::Key_S, Qt::AltModifier);
    }
    // The library keeps Batman in a table named 10Batman; its issue 5 starts at $10.00 in the
    // fixture.
    QString batman5() { return value("SELECT Value FROM \"10Batman\" WHERE Issue = 5").toString(); }
    QString lastUpdated() { return value("SELECT LastUpdated FROM \"**Info\"").toString(); }
};

} // namespace

class TestAutoUpdateForm : public QObject
{
    Q_OBJECT
private slots:
    // Test mode keeps QStandardPaths away from the user's own folders during each test.
    void init() { QStandardPaths::setTestModeEnabled(true); }

    void showsItsControlsAndTheLastUpdate()
    {
        Form f;
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Inkwarden AutoUpdate Engine"));
        QCOMPARE(f.find<QLabel>("Label2")->text(), QStringLiteral("Update File"));
        QCOMPARE(f.path()->toolTip(), QStringLiteral("Path to the AutoUpdate file.  (Month.cbo)"));
        QCOMPARE(f.button("AbtnBrowse")->text(), QStringLiteral("&Browse"));
        QCOMPARE(f.button("AbtnBrowse")->toolTip(), QStringLiteral("Find AutoUpdate File"));
        QCOMPARE(f.button("AbtnStart")->text(), QStringLiteral("&Start"));
        QCOMPARE(f.button("AbtnCancel")->text(), QStringLiteral("&Exit"));
        QCOMPARE(f.find<QLabel>("Label3")->text(), QStringLiteral("Collection Updating Progress"));
        QCOMPARE(f.find<QLabel>("Label1")->text(), QStringLiteral("Last AutoUpdated"));
        // With no LastUpdated in **Info, the month label reads None.
        QCOMPARE(f.shownMonth(), QStringLiteral("None"));
        QCOMPARE(f.find<QLabel>("Label0")->toolTip(),
                 QStringLiteral("Month/Year of last AutoUpdate"));
        QCOMPARE(f.button("AbtnAutoReport0")->text(), QStringLiteral("&Price Change Report"));
        QCOMPARE(f.button("AbtnAutoReport0")->toolTip(),
                 QStringLiteral("Repot on all Series Issues that had changed value."));
        QCOMPARE(f.button("AbtnAutoReport1")->text(), QStringLiteral("&No Match Report"));
        QCOMPARE(f.button("AbtnAutoReport1")->toolTip(),
                 QStringLiteral("Report of all Series Issues that did not match or not found."));

        // A library already updated shows its month.
        f.query("UPDATE \"**Info\" SET LastUpdated = '08/99'");
        // A new form is built after the change, so its label shows the updated **Info month; its
        // setting is left empty, as it plays no part here.
        AutoUpdate again(f.session, {});
        QCOMPARE(again.findChild<QLabel*>("Label0")->text(), QStringLiteral("08/99"));
    }

    void browseStartsAtLastAutoAndKeepsTheChoice()
    {
        Form f;
        f.lastAuto = QStringLiteral("/old/Sep99.cbo");
        // The prompter's files list is the queue of answers its file dialogs give, one per dialog.
        f.prompter.files << f.updatePath;
        f.path()->setFocus();
        QTest::keyClick(f.path(), Qt::Key_B, Qt::AltModifier);
        QTRY_COMPARE(f.path()->text(), f.updatePath);
        QCOMPARE(f.lastAuto, f.updatePath);
        QCOMPARE(f.prompter.messages.size(), 1);
        QCOMPARE(f.prompter.messages.at(0).title, QStringLiteral("AutoUpdate File box"));
        // The dialog starts from the LastAuto value set above.
        QCOMPARE(f.prompter.messages.at(0).startName, QStringLiteral("/old/Sep99.cbo"));

        // A cancelled dialog changes nothing.
        f.prompter.files << QString();
        f.button("AbtnBrowse")->click();
        QCOMPARE(f.path()->text(), f.updatePath);
        QCOMPARE(f.lastAuto, f.updatePath);
        QCOMPARE(f.prompter.messages.size(), 2);
    }

    // The gauge moves table by table under the busy pointer and ends full.
    void runMovesTheGaugeToItsEnd()
    {
        Form f;
        QList<int> seen;
        bool busy = true;
        // Each change of the gauge is recorded, and busy stays true only if every change happened
        // under a wait cursor.
        QObject::connect(f.gauge(), &QProgressBar::valueChanged, [&](int value) {
            seen << value;
            const QCursor* cursor = QGuiApplication::overrideCursor();
            busy = busy && cursor && cursor->shape() == Qt::WaitCursor;
        });
        f.startWith(f.updatePath);
        // QTRY_VERIFY polls the event loop until the run's message has arrived.
        QTRY_VERIFY(!f.prompter.messages.isEmpty());
        QCOMPARE(f.prompter.messages.last().text, Complete);
        QVERIFY(!f.form->isRunning());
        QVERIFY(!QGuiApplication::overrideCursor());

        const int tables = int(f.session.library.tables().size());
        // The gauge counts tables from 0, so a library of n tables ends at n - 1.
        QCOMPARE(f.gauge()->maximum(), tables - 1);
        QCOMPARE(f.gauge()->value(), tables - 1);
        // More than half the tables must show as steps and the values never go back, so a gauge
        // that jumped straight to its end would fail.
        QVERIFY2(seen.size() > tables / 2, qPrintable(QString::number(seen.size())));
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QVERIFY(busy);

        QCOMPARE(f.shownMonth(), QStringLiteral("10/99"));
        QCOMPARE(f.lastUpdated(), QStringLiteral("10/99"));
        // $30.00 from the file with the issue's CondID 3 gives Value 15.
        QCOMPARE(f.batman5(), QStringLiteral("15"));
        // NewPrice gets Batman 5, 6 and 7; AutoNoMatch gets Batman 9, Dr. Strange and Spawn, which
        // the file does not cover.
        QCOMPARE(f.rows("NewPrice"), 3);
        QCOMPARE(f.rows("AutoNoMatch"), 3);
        QVERIFY(f.form->libraryUpdated());
    }

    // The library as it was before the run is kept as a backup.
    void startBacksUpFirst()
    {
        Form f;
        // The value before the run, to be found again in the backup.
        const QString before = f.batman5();
        f.startWith(f.updatePath);
        QTRY_COMPARE(f.prompter.messages.size(), 1);
        QVERIFY(f.batman5() != before);
        // One backup is listed for the library's path after a single run.
        const QList<BackupFile> kept = backups::listOf(f.session.library.path());
        QCOMPARE(kept.size(), 1);
        // A connection of its own name reads the backup apart from the library's connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "backup");
        db.setDatabaseName(kept.first().path);
        QVERIFY(db.open());
        QSqlQuery old(db);
        QVERIFY(old.exec("SELECT Value FROM \"10Batman\" WHERE Issue = 5") && old.next());
        QCOMPARE(old.value(0).toString(), before);
        db.close();
        // The last handle to the connection is dropped before removeDatabase, which Qt needs to
        // remove it without a warning of a connection still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("backup"));
    }

    void emptyPathChangesNothing()
    {
        Form f;
        // Start with an empty path box shows one message and never begins a run.
        f.button("AbtnStart")->click();
        QCOMPARE(f.prompter.messages.size(), 1);
        QCOMPARE(f.prompter.messages.at(0).text, QStringLiteral("Update file was not entered."));
        QCOMPARE(f.gauge()->value(), 0);
        QCOMPARE(f.shownMonth(), QStringLiteral("None"));
        QVERIFY(!f.form->libraryUpdated());
    }

    // Exit during a run cancels it: the library as it was, the form still open.
    void exitDuringARunCancelsIt()
    {
        Form f;
        QString captionDuringRun;
        QObject::connect(f.gauge(), &QProgressBar::valueChanged, [&](int value) {
            // At the gauge's third value the run is under way: the caption and the disabled Start
            // are read there, then the button, now labelled Cancel, is clicked from inside the
            // run.
            if (value == 2) {
                captionDuringRun = f.button("AbtnCancel")->text();
                QVERIFY(!f.button("AbtnStart")->isEnabled());
                f.button("AbtnCancel")->click();
            }
        });
        f.startWith(f.updatePath);
        QTRY_VERIFY(!f.prompter.messages.isEmpty());
        QCOMPARE(captionDuringRun, QStringLiteral("&Cancel"));
        QVERIFY2(f.prompter.messages.last().text.startsWith(
                     QStringLiteral("The AutoUpdate was cancelled.")),
                 qPrintable(f.prompter.messages.last().text));
        QVERIFY(f.form->isVisible());
        QCOMPARE(f.button("AbtnCancel")->text(), QStringLiteral("&Exit"));
        QVERIFY(f.button("AbtnStart")->isEnabled());
        // After the cancel the gauge is back at 0 and the library and the form's month are as they
        // were before the run.
        QCOMPARE(f.gauge()->value(), 0);
        QCOMPARE(f.shownMonth(), QStringLiteral("None"));
        // **Info had no LastUpdated before the run, so it reads as an empty string.
        QCOMPARE(f.lastUpdated(), QString());
        QCOMPARE(f.batman5(), QStringLiteral("$10.00"));
        QCOMPARE(f.rows("NewPrice"), 0);
        QVERIFY(!f.form->libraryUpdated());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Esc during a run: cancelled, then the form closes.
    void escapeDuringARunCancelsAndCloses()
    {
        Form f;
        QObject::connect(f.gauge(), &QProgressBar::valueChanged, [&](int value) {
            // Esc is sent to the form while the run is going, from the gauge's handler.
            if (value == 2)
                QTest::keyClick(f.form.get(), Qt::Key_Escape);
        });
        f.startWith(f.updatePath);
        // The test waits for the form to hide, then checks that the run was cancelled and Batman 5
        // kept $10.00.
        QTRY_VERIFY(!f.form->isVisible());
        QVERIFY(f.prompter.messages.last().text.startsWith(
            QStringLiteral("The AutoUpdate was cancelled.")));
        QCOMPARE(f.batman5(), QStringLiteral("$10.00"));
    }

    void enterMovesOnAndExitFoldsAway()
    {
        Form f;
        f.path()->setFocus();
        // Return in the path box moves focus to the next control instead of starting a run, which
        // would leave a message.
        QTest::keyClick(f.path(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.button("AbtnBrowse"));
        QVERIFY(f.prompter.messages.isEmpty());
        f.button("AbtnCancel")->setFocus();
        QTest::keyClick(f.button("AbtnCancel"), Qt::Key_Return);
        QVERIFY(!f.form->isVisible());
        // Folded to its last step before it was hidden.
        QVERIFY2(f.form->width() < twipsToPixelsX(300, f.form.get()),
                 qPrintable(QString::number(f.form->width())));
    }

    void reportButtonsOpenTheReports()
    {
        Form f;
        QList<ReportDocument> shown;
        // The report shower gathers documents so the test can read their titles and row counts.
        f.form->setReportShower([&shown](const ReportDocument& doc) { shown << doc; });
        f.startWith(f.updatePath);
        QTRY_COMPARE(f.prompter.messages.size(), 1);
        // Alt+P and Alt+N are pressed from the path box to reach the two report buttons.
        QTest::keyClick(f.path(), Qt::Key_P, Qt::AltModifier);
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown.last().title, QStringLiteral("Price Change Report"));
        // The fixture's run gives a Price Change Report of 2 rows and a NoMatch Report of 3.
        QCOMPARE(shown.last().rowCount, 2);
        QTest::keyClick(f.path(), Qt::Key_N, Qt::AltModifier);
        QTRY_COMPARE(shown.size(), 2);
        QCOMPARE(shown.last().title, QStringLiteral("NoMatch Report"));
        QCOMPARE(shown.last().rowCount, 3);
    }

    // F11 from a text field of the input page and the button of the reports
    // page open the form; LastAuto is the user's setting; a completed run
    // shows its month on the info page.
    void mainWindowOpensTheForm()
    {
        test::ShellFolders folders;
        // Settings live in an INI file under the test's folders, so the user's own settings are
        // untouched.
        QSettings settings(folders.settingsFile(), QSettings::IniFormat);
        test::ScriptedPrompter prompter;
        const QString library = test::ShellFolders::makeLibrary(folders.inProgram("a.iwl"));
        const QString update = folders.inElsewhere("Nov99.cbo");
        {
            test::UpdateFileMaker file(update);
            file.info(QStringLiteral("11/99")).pub(QStringLiteral("DC"), 1);
        }
        // One library is listed and named as the last one, so load opens it.
        test::writeSettings(settings, {{"LibAmount", "1"}, {"LastLib", "Lib1"}, {"Lib1", library}});
        MainWindow window(prompter, settings, folders.program());
        window.load();
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(turnTo<InputPage>(window));
        QLabel* month = window.findChild<QLabel*>(QStringLiteral("ClblLastAuto"));
        QCOMPARE(month->text(), QStringLiteral("Not Yet AutoUpdated"));

        int opened = 0;
        // F11 and the button open the form modally and do not return until it closes, so a zero
        // timer lets the lambda act once the form's own event loop is running.
        auto driveForm = [&](bool run) {
            QTimer::singleShot(0, [&, run] {
                // The lambda acts only when the active modal widget is an AutoUpdate form;
                // otherwise opened stays unchanged and the count checks fail.
                auto* form = qobject_cast<AutoUpdate*>(QApplication::activeModalWidget());
                if (!form)
                    return;
                ++opened;
                if (run) {
                    prompter.files << update;
                    // browse takes the queued path from the prompter and stores it as LastAuto
                    // before start runs the update.
                    form->browse();
                    form->start();
                }
                form->exitForm();
            });
        };
        driveForm(true);
        // F11 is sent to whatever field of the input page holds focus, which must be a line edit
        // or a combo box.
        QWidget* field = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit*>(field) || qobject_cast<QComboBox*>(field));
        QTest::keyClick(field, Qt::Key_F11);
        QCOMPARE(opened, 1);
        QCOMPARE(prompter.messages.last().text, Complete);
        QCOMPARE(month->text(), QStringLiteral("11/99"));
        settings.sync();
        // The form saved LastAuto into the user's settings under Inkwarden/LastAuto.
        QCOMPARE(settings.value("Inkwarden/LastAuto").toString(), update);

        QVERIFY(turnTo<ReportsPage>(window));
        // This time the form is only opened and closed; the count shows that the reports page's
        // button opened it.
        driveForm(false);
        window.findChild<QPushButton*>(QStringLiteral("RbtnAuto0"))->click();
        QCOMPARE(opened, 2);
    }
};

IW_GUI_TEST_MAIN(TestAutoUpdateForm)
#include "tst_auto_update_form.moc"

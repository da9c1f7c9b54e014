/*
 * Exercises the program's widget prompter by answering its modal boxes from inside their own event
 * loops. Before each blocking call, a zero-delay timer is queued; it fires once the box's loop
 * runs, records what the box shows into a Seen, lets the test's answer act, and rejects the box if
 * it is still open so the call returns. A run of several boxes in a row goes through ModalSteps
 * instead. The checks cover titles, buttons and default choices, the pointer shape, file dialog
 * modes, the folder a dialog starts in and how a typed name gets its extension.
 */
#include "shell/widget_prompter.h"
#include "support/modal_steps.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace iw;
using iw::test::ModalSteps;

namespace
{

// What a modal box showed, read while it was open.
struct Seen {
    // The class name from the meta-object, such as "QMessageBox", so a check can tell which kind
    // of box came up.
    QString type;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // Mapped from the default push button back to its standard button; stays NoButton when the box
    // has none.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Set only for input dialogs, from the first label found among the dialog's children.
    bool labelWraps = false;
    QStringList nameFilters;
    QString selectedFilter;
    // These start as ExistingFile and AcceptSave and change only when the box is a file dialog, so
    // a test that expects AnyFile fails if no file dialog was shown.
    QFileDialog::FileMode fileMode = QFileDialog::ExistingFile;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptSave;
    QString directory;
    int pointer = -1; // the application's pointer shape while the box was open
};

// Reads the next modal box, then lets `answer` close it; the box is always
// closed, so a failed check cannot leave the test waiting on it.
void whenModal(Seen& seen, std::function<void(QWidget*)> answer)
{
    // A zero timer fires only once an event loop runs, which here is the modal loop of the
    // prompter call that follows, so whenModal must be called before that call. `seen` is captured
    // by reference and must outlive the box; `answer` is copied in.
    QTimer::singleShot(0, [&seen, answer] {
        // With no modal box up, nothing is recorded and the fields keep their defaults, so the
        // checks that follow fail instead of the test waiting.
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        seen.type = QString::fromLatin1(box->metaObject()->className());
        seen.title = box->windowTitle();
        // With no override cursor set, `pointer` stays -1.
        if (const QCursor* pointer = QGuiApplication::overrideCursor())
            seen.pointer = pointer->shape();
        if (auto* message = qobject_cast<QMessageBox*>(box)) {
            seen.text = message->text();
            seen.icon = message->icon();
            seen.buttons = message->standardButtons();
            seen.defaultButton = message->standardButton(message->defaultButton());
        }
        if (auto* input = qobject_cast<QInputDialog*>(box)) {
            seen.text = input->labelText();
            const auto* label = input->findChild<QLabel*>();
            seen.labelWraps = label && label->wordWrap();
        }
        if (auto* files = qobject_cast<QFileDialog*>(box)) {
            seen.nameFilters = files->nameFilters();
            seen.selectedFilter = files->selectedNameFilter();
            seen.fileMode = files->fileMode();
            seen.acceptMode = files->acceptMode();
            seen.directory = files->directory().absolutePath();
        }
        // The answer may accept, reject or only read the box; if it leaves the box visible, the
        // reject below ends the modal loop and the call returns as cancelled.
        answer(box);
        if (box->isVisible())
            static_cast<QDialog*>(box)->reject();
    });
}

} // namespace

class TestWidgetPrompter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Keeps the standard locations under test folders, so the run does not touch the user's
        // own.
        QStandardPaths::setTestModeEnabled(true);
        // The program's own file dialog on every desktop, so the test reads
        // the same dialog everywhere.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

    // A box asked in the middle of long work shows the normal pointer, and
    // the busy one comes back after it.
    void boxesShowTheNormalPointer()
    {
        WidgetPrompter prompter;
        // The wait cursor stands for long work in progress; each box must show the arrow over it
        // and leave the wait cursor in place afterwards.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        Seen informed;
        whenModal(informed, [](QWidget*) {});
        prompter.inform(QStringLiteral("Done."), QString(), MessageIcon::Information);
        Seen asked;
        whenModal(asked, [](QWidget*) {});
        prompter.ask(QStringLiteral("Sure?"), QString(), false, MessageIcon::Question);
        Seen typed;
        whenModal(typed, [](QWidget*) {});
        prompter.askText(QStringLiteral("Name?"), QString());
        // Read after all three boxes have closed: the wait cursor must be on top again.
        const int after = QGuiApplication::overrideCursor()->shape();
        QGuiApplication::restoreOverrideCursor();
        QCOMPARE(informed.pointer, int(Qt::ArrowCursor));
        QCOMPARE(asked.pointer, int(Qt::ArrowCursor));
        QCOMPARE(typed.pointer, int(Qt::ArrowCursor));
        QCOMPARE(after, int(Qt::WaitCursor));
        // One restore emptied the override stack, so each box took off every override it pushed.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void askOffersYesAndNo_data()
    {
        QTest::addColumn<bool>("defaultYes");
        QTest::newRow("No is the default") << false;
        QTest::newRow("Yes is the default") << true;
    }
    void askOffersYesAndNo()
    {
        QFETCH(bool, defaultYes);
        WidgetPrompter prompter;
        Seen seen;
        // Return presses whichever button is the default, so the answer equals the row's
        // defaultYes.
        whenModal(seen, [](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });

        const bool answer =
            prompter.ask(QStringLiteral("Delete it?"), QStringLiteral("Inkwarden Delete Box"),
                         defaultYes, MessageIcon::Question);

        QCOMPARE(seen.type, QStringLiteral("QMessageBox"));
        QCOMPARE(seen.title, QStringLiteral("Inkwarden Delete Box"));
        QCOMPARE(seen.text, QStringLiteral("Delete it?"));
        QCOMPARE(seen.icon, QMessageBox::Question);
        QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(seen.defaultButton, defaultYes ? QMessageBox::Yes : QMessageBox::No);
        // Enter presses the default button.
        QCOMPARE(answer, defaultYes);
    }

    void escapeAnswersNo()
    {
        WidgetPrompter prompter;
        Seen seen;
        whenModal(seen, [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
        // Escape answers No even with Yes as the default, and an empty title becomes the
        // application's title.
        QVERIFY(!prompter.ask(QStringLiteral("Sure?"), QString(), true, MessageIcon::Question));
        QCOMPARE(seen.title, QStringLiteral("Inkwarden"));
    }

    void informWithoutTitleShowsApplicationTitle()
    {
        WidgetPrompter prompter;
        Seen seen;
        whenModal(seen, [](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });

        prompter.inform(QStringLiteral("Library Already On File."), QString(),
                        MessageIcon::Information);

        QCOMPARE(seen.title, QStringLiteral("Inkwarden"));
        QCOMPARE(seen.text, QStringLiteral("Library Already On File."));
        QCOMPARE(seen.icon, QMessageBox::Information);
        // An inform box offers Ok and nothing else.
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void askText_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("expected");
        // The spaces around the name are kept, to show the answer comes back untrimmed.
        QTest::newRow("answered") << true << " my comics ";
        QTest::newRow("cancelled") << false << "";
    }
    void askText()
    {
        QFETCH(bool, accept);
        QFETCH(QString, expected);
        WidgetPrompter prompter;
        Seen seen;
        // On the cancelled row the answer only types the text; the dialog stays open, whenModal
        // rejects it, and askText returns an empty string.
        whenModal(seen, [accept](QWidget* box) {
            auto* input = static_cast<QInputDialog*>(box);
            input->setTextValue(QStringLiteral(" my comics "));
            if (accept)
                input->accept();
        });

        const QString answer = prompter.askText(QStringLiteral("Enter the name of your library."),
                                                QStringLiteral("Name Collection Library Box"));

        QCOMPARE(seen.title, QStringLiteral("Name Collection Library Box"));
        QCOMPARE(seen.text, QStringLiteral("Enter the name of your library."));
        QVERIFY(seen.labelWraps);
        QCOMPARE(answer, expected); // as typed: the caller trims where it should
    }

    // The open dialogs (Open Library, the update file, the import) take the
    // name of a file that does not exist too: the caller says what is wrong.
    void chooseFileTakesANewName()
    {
        // The new folder is empty, so "newlib.iwl" does not exist in it.
        QTemporaryDir folder;
        WidgetPrompter prompter;
        Seen seen;
        whenModal(seen, [](QWidget* box) {
            auto* dialog = static_cast<QFileDialog*>(box);
            dialog->selectFile(QStringLiteral("newlib"));
            static_cast<QDialog*>(dialog)->accept(); // as the Open button does
        });

        const QString path = prompter.chooseFile(
            QStringLiteral("Open Library File"),
            QStringLiteral("Inkwarden Library (*.iwl);;All Files (*)"), folder.path());

        QCOMPARE(seen.title, QStringLiteral("Open Library File"));
        QCOMPARE(seen.nameFilters, (QStringList{"Inkwarden Library (*.iwl)", "All Files (*)"}));
        QCOMPARE(seen.selectedFilter, QStringLiteral("Inkwarden Library (*.iwl)"));
        QCOMPARE(seen.fileMode, QFileDialog::AnyFile);
        QCOMPARE(seen.acceptMode, QFileDialog::AcceptOpen);
        QCOMPARE(seen.directory, QDir(folder.path()).absolutePath());
        // A file that does not exist is taken, with the library extension added.
        QCOMPARE(path, QDir(folder.path()).filePath(QStringLiteral("newlib.iwl")));
    }

    // Where a save dialog starts and the name it fills in.
    void saveDialogStartsWhereTheUserLooks_data()
    {
        QTest::addColumn<QString>("remembered"); // a folder under the test's own, or "gone"
        QTest::addColumn<QString>("folder");     // given by the caller
        QTest::addColumn<QString>("suggested");  // "<lib>/" stands for the library folder
        QTest::addColumn<QString>("expected");   // "home" for the home folder
        // The remembered folder exists, so the dialog starts there rather than in the library
        // folder.
        QTest::newRow("the folder last saved into") << "saved"
                                                    << "library"
                                                    << "Names.csv"
                                                    << "saved";
        // "gone" names a folder that is never created under the root, so the remembered setting
        // points nowhere and the library folder is used.
        QTest::newRow("the folder last saved into is gone: the library's") << "gone"
                                                                           << "library"
                                                                           << "Names.csv"
                                                                           << "library";
        QTest::newRow("nothing saved yet: the library's") << ""
                                                          << "library"
                                                          << "Names.csv"
                                                          << "library";
        QTest::newRow("nothing saved, no library: home") << ""
                                                         << ""
                                                         << "Names.csv"
                                                         << "home";
        // "." reaches the prompter unchanged, and the dialog still starts in the home folder.
        QTest::newRow("a relative folder is never the working folder") << ""
                                                                       << "."
                                                                       << "Names.csv"
                                                                       << "home";
        // A suggested name with a folder in it starts in that folder even though a remembered
        // folder exists.
        QTest::newRow("a whole path starts in its own folder") << "saved"
                                                               << "library"
                                                               << "<lib>/Names.iwl"
                                                               << "library";
    }
    void saveDialogStartsWhereTheUserLooks()
    {
        QFETCH(QString, remembered);
        QFETCH(QString, folder);
        QFETCH(QString, suggested);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QDir(root.path()).mkpath(QStringLiteral("saved"));
        QDir(root.path()).mkpath(QStringLiteral("library"));
        // Turns a row's name into a path: empty and "." pass as they are, "home" becomes the home
        // folder, any other name becomes a folder under the root, e.g. "saved" becomes root/saved.
        auto place = [&](const QString& name) {
            if (name.isEmpty() || name == QLatin1String("."))
                return name;
            return name == QLatin1String("home") ? QDir::homePath() : root.filePath(name);
        };
        QSettings settings(root.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        if (!remembered.isEmpty()) {
            // Both keys get the same folder, so the row holds for either kind of file the filter
            // picks.
            settings.setValue(QStringLiteral("Inkwarden/SaveFolder"), place(remembered));
            settings.setValue(QStringLiteral("Inkwarden/LibrarySaveFolder"), place(remembered));
        }
        // E.g. "<lib>/Names.iwl" becomes root/library/Names.iwl, a whole path whose folder is the
        // library's.
        suggested.replace(QStringLiteral("<lib>"), root.filePath(QStringLiteral("library")));
        // The filter follows the suggested name's suffix, so a library name is offered as a
        // library file and any other as CSV.
        const QString filter = suggested.endsWith(QLatin1String(".iwl"))
                                   ? QStringLiteral("Inkwarden Library (*.iwl)")
                                   : QStringLiteral("CSV files (*.csv)");
        WidgetPrompter prompter;
        prompter.setSettings(&settings);
        Seen seen;
        QString name;
        QString saveButton;
        // The answer only reads the dialog; whenModal then rejects it, which is why chooseSaveFile
        // is expected to return an empty string.
        whenModal(seen, [&](QWidget* box) {
            auto* dialog = static_cast<QFileDialog*>(box);
            // "fileNameEdit" is the line edit of Qt's own file dialog, present because native
            // dialogs are turned off in initTestCase.
            name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            saveButton = dialog->labelText(QFileDialog::Accept);
        });

        QCOMPARE(prompter.chooseSaveFile(QStringLiteral("Save as CSV"), filter, suggested,
                                         place(folder)),
                 QString());

        QCOMPARE(seen.acceptMode, QFileDialog::AcceptSave);
        QCOMPARE(saveButton, QStringLiteral("&Save"));
        QCOMPARE(seen.directory, QDir(place(expected)).absolutePath());
        // Only the file name part of the suggestion is filled in, never its folder.
        QCOMPARE(name, QFileInfo(suggested).fileName());
    }

    // A name typed with another extension gets the one of the file type
    // chosen only after the dialog asked about the name as typed: when that
    // makes the name of a file on disk, the same question comes; after No
    // the dialog is there again.
    void nameGivenItsExtensionIsAskedAbout_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void nameGivenItsExtensionIsAskedAbout()
    {
        QFETCH(bool, replace);
        QTemporaryDir folder;
        // "notes.txt" as typed does not exist, but with the PDF extension added it names this
        // file, so the replace question comes from the prompter after the dialog has accepted.
        const QString existing = QDir(folder.path()).filePath(QStringLiteral("notes.txt.pdf"));
        {
            QFile file(existing);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        WidgetPrompter prompter;
        ModalSteps steps;
        QString question;
        bool reopened = false;
        steps
            .then<QFileDialog>([](QFileDialog* dialog) {
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                // Ctrl+A selects whatever the dialog filled in, so the typed keys replace it.
                QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(name, QStringLiteral("notes.txt"));
                // An open completer list would take the Return key meant for the name field.
                if (QCompleter* list = name->completer(); list && list->popup()->isVisible())
                    QTest::keyClick(list->popup(), Qt::Key_Escape);
                QTest::keyClick(name, Qt::Key_Return);
            })
            .then<QMessageBox>([&](QMessageBox* box) {
                question = box->text();
                // Yes is clicked rather than Return, since Return presses the default, which the
                // No row shows to be No.
                if (replace)
                    QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
                else
                    QTest::keyClick(box, Qt::Key_Return);
            });
        // Only after No is the dialog expected again; rejecting it there makes chooseSaveFile
        // return an empty string.
        if (!replace)
            steps.then<QFileDialog>([&](QFileDialog* dialog) {
                reopened = true;
                dialog->reject();
            });

        const QString path =
            prompter.chooseSaveFile(QStringLiteral("Save as PDF"),
                                    QStringLiteral("PDF files (*.pdf)"), QString(), folder.path());

        // finish() is false when a step never ran; left() names those steps for the failure
        // message.
        QVERIFY2(steps.finish(), qPrintable(steps.left().join(", ")));
        QCOMPARE(question,
                 QStringLiteral("notes.txt.pdf already exists.\nDo you want to replace it?"));
        QCOMPARE(reopened, !replace);
        QCOMPARE(path, replace ? existing : QString());
    }

    void chooseFileCancelled()
    {
        WidgetPrompter prompter;
        Seen seen;
        // The answer does nothing, so whenModal rejects the dialog and chooseFile returns an empty
        // string as a cancel.
        whenModal(seen, [](QWidget*) {});
        QCOMPARE(prompter.chooseFile(QStringLiteral("Open Library File"),
                                     QStringLiteral("Inkwarden Library (*.iwl)"), QString()),
                 QString());
        QCOMPARE(seen.title, QStringLiteral("Open Library File"));
    }
};

// A full QApplication is needed here, since the prompter shows real widgets.
QTEST_MAIN(TestWidgetPrompter)
#include "tst_widget_prompter.moc"

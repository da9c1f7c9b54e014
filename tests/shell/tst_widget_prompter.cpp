#include "shell/widget_prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace iw;

namespace
{

// What a modal box showed, read while it was open.
struct Seen {
    QString type;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    bool labelWraps = false;
    QStringList nameFilters;
    QString selectedFilter;
    QFileDialog::FileMode fileMode = QFileDialog::ExistingFile;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptSave;
    QString directory;
    int pointer = -1; // the application's pointer shape while the box was open
};

// Reads the next modal box, then lets `answer` close it; the box is always
// closed, so a failed check cannot leave the test waiting on it.
void whenModal(Seen& seen, std::function<void(QWidget*)> answer)
{
    QTimer::singleShot(0, [&seen, answer] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        seen.type = QString::fromLatin1(box->metaObject()->className());
        seen.title = box->windowTitle();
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
    // A box asked in the middle of long work shows the normal pointer, and
    // the busy one comes back after it.
    void boxesShowTheNormalPointer()
    {
        WidgetPrompter prompter;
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
        const int after = QGuiApplication::overrideCursor()->shape();
        QGuiApplication::restoreOverrideCursor();
        QCOMPARE(informed.pointer, int(Qt::ArrowCursor));
        QCOMPARE(asked.pointer, int(Qt::ArrowCursor));
        QCOMPARE(typed.pointer, int(Qt::ArrowCursor));
        QCOMPARE(after, int(Qt::WaitCursor));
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
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void askText_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("expected");
        QTest::newRow("answered") << true << " my comics ";
        QTest::newRow("cancelled") << false << "";
    }
    void askText()
    {
        QFETCH(bool, accept);
        QFETCH(QString, expected);
        WidgetPrompter prompter;
        Seen seen;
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

    void chooseFileTakesANewName()
    {
        QTemporaryDir folder;
        WidgetPrompter prompter;
        Seen seen;
        whenModal(seen, [](QWidget* box) {
            auto* dialog = static_cast<QFileDialog*>(box);
            dialog->selectFile(QStringLiteral("newlib"));
            static_cast<QDialog*>(dialog)->accept(); // as the Open button does
        });

        const QString path = prompter.chooseFile(
            QStringLiteral("New Library File"),
            QStringLiteral("Inkwarden Library (*.iwl);;All Files (*)"), folder.path());

        QCOMPARE(seen.title, QStringLiteral("New Library File"));
        QCOMPARE(seen.nameFilters, (QStringList{"Inkwarden Library (*.iwl)", "All Files (*)"}));
        QCOMPARE(seen.selectedFilter, QStringLiteral("Inkwarden Library (*.iwl)"));
        QCOMPARE(seen.fileMode, QFileDialog::AnyFile);
        QCOMPARE(seen.acceptMode, QFileDialog::AcceptOpen);
        QCOMPARE(seen.directory, QDir(folder.path()).absolutePath());
        // A file that does not exist is taken, with the library extension added.
        QCOMPARE(path, QDir(folder.path()).filePath(QStringLiteral("newlib.iwl")));
    }

    void chooseFileCancelled()
    {
        WidgetPrompter prompter;
        Seen seen;
        whenModal(seen, [](QWidget*) {});
        QCOMPARE(prompter.chooseFile(QStringLiteral("Open Library File"),
                                     QStringLiteral("Inkwarden Library (*.iwl)"), QString()),
                 QString());
        QCOMPARE(seen.title, QStringLiteral("Open Library File"));
    }
};

QTEST_MAIN(TestWidgetPrompter)
#include "tst_widget_prompter.moc"

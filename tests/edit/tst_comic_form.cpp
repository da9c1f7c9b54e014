#include "edit/comic_form.h"
#include "edit/edit_page.h"
#include "gui_test_main.h"
#include "input/collection_fixture.h"

#include "data/covers.h"
#include "shown_widget.h"
#include "test_pictures.h"
#include "widgets/cover_area.h"
#include "widgets/cover_image.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <QtTest>

#include <functional>
#include <memory>

using namespace iw;
using iw::test::Library;

namespace
{

const QString Success = QStringLiteral("Your Update Was Successful.");

// Batman #7 (Acme, Very Good, titled "Dark") on the Edit\Update page; the
// form is opened from the page's grid as a user opens it.
struct Page : Library {
    std::unique_ptr<EditPage> page;
    qlonglong acme = 0;
    Page()
    {
        acme = keyOf("Pub", "Acme");
        keyOf("Pub", "Marvel");
        seedIssue(1, "Batman",
                  {{"SeriesNo", "1"},
                   {"Issue", 7},
                   {"PubID", acme},
                   {"CondID", 3},
                   {"NMValue", "$20.00"},
                   {"Value", "11"},
                   {"Copies", "2"},
                   {"Date", "0997"},
                   {"Title", "Dark"}});
        page = std::make_unique<EditPage>(session);
        page->resize(900, 500);
        test::showActive(page.get());
        page->pageEntered();
    }
    qint64 rowid(const QString& table = "10Batman")
    {
        return value(QStringLiteral("SELECT rowid FROM %1").arg(quoteIdentifier(table)))
            .toLongLong();
    }
    QVariant column(const QString& c, const QString& table = "10Batman")
    {
        return value(
            QStringLiteral("SELECT %1 FROM %2").arg(quoteIdentifier(c), quoteIdentifier(table)));
    }
    // Selects the issue in the grid, opens it with Alt+E and runs `steps` in
    // the form while it is open. A form the steps leave open is closed as
    // Exit closes it. False when no form opened or it did not close.
    bool openIssue(SeriesType type, const QString& series,
                   const std::function<void(ComicForm&)>& steps)
    {
        if (!page->showIssue(type, series,
                             rowid(SeriesTableName(type, SeriesTableState::WithIssues, series))))
            return false;
        test::showActive(page.get()); // as after a form closed
        bool opened = false;
        // The button is pressed a moment after the key, and the form is
        // modal: the steps run inside its own event loop.
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* form = qobject_cast<ComicForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            watch.stop();
            opened = true;
            test::showActive(form);
            steps(*form);
            if (form->isVisible())
                form->reject();
        });
        watch.start();
        QTest::keyClick(page->grid(), Qt::Key_E, Qt::AltModifier);
        const bool closed =
            QTest::qWaitFor([&] { return opened && !QApplication::activeModalWidget(); });
        watch.stop();
        return closed;
    }
    bool openBatman(const std::function<void(ComicForm&)>& steps)
    {
        return openIssue(SeriesType::Regular, "Batman", steps);
    }
};

template <class W = QWidget> W* field(const ComicForm& form, const QString& name)
{
    return test::control<W>(&form, name);
}

QString focusName()
{
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
}

// Puts the focus in `field`, selects what it holds and types `text` over it.
void typeOver(QWidget* field, const QString& text)
{
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, text);
}

// Alt+`letter` from the focused field; true once it has pressed `button`
// (a mnemonic presses its button a moment after the key).
bool pressWithAlt(const ComicForm& form, const QString& button, Qt::Key letter)
{
    QSignalSpy pressed(field<QPushButton>(form, button), &QPushButton::clicked);
    QTest::keyClick(QApplication::focusWidget(), letter, Qt::AltModifier);
    return !pressed.isEmpty() || pressed.wait();
}

bool update(const ComicForm& form)
{
    return pressWithAlt(form, "UbtnUpdate", Qt::Key_U);
}

bool exitForm(const ComicForm& form)
{
    return pressWithAlt(form, "UbtnExit", Qt::Key_X);
}

// Alt+R from the title: the cover's file dialog, answered with `path`.
bool chooseCover(Page& p, const ComicForm& form, const QString& path)
{
    p.prompter.files << path;
    field(form, "UtxtTitle")->setFocus(Qt::MouseFocusReason);
    return pressWithAlt(form, "UbtnCover", Qt::Key_R);
}

// A picture shown in the form's cover area.
bool showsCover(const QWidget* root, const QString& prefix)
{
    const auto* picture = test::control<QLabel>(root, prefix + "imgCover");
    return !picture->pixmap().isNull();
}

// The stored cover of the only issue of Batman, as a picture.
QImage storedBatmanCover(Page& p)
{
    return coverPicture(readCover(p.session.library, "10Batman", p.rowid()).value_or(QByteArray()));
}

// A JPEG of `width` x `height` in `dir`.
QString pictureFile(const QTemporaryDir& dir, int width, int height,
                    const QString& name = "cover.jpg")
{
    const QString path = dir.filePath(name);
    test::writeFile(path, test::encodedPicture(test::drawnPicture(width, height), "jpeg"));
    return path;
}

} // namespace

class TestComicForm : public QObject
{
    Q_OBJECT
private slots:
    // The comments take what their column holds, as every other field does:
    // what the user sees is what is stored, never cut behind their back.
    void commentsTakeTheirColumnsWidth()
    {
        Page p;
        const QString typed = QString(31, QLatin1Char('a')) + QString(31, QLatin1Char('b'));
        QString shown;
        QVERIFY(p.openBatman([&](ComicForm& form) {
            auto* comments = field<QPlainTextEdit>(form, "UtxtComments");
            typeOver(comments, typed);
            QCOMPARE(comments->toPlainText(), typed.left(50));

            // A full field takes nothing more, wherever the caret is: the end
            // of the comment is not pushed out.
            QTextCursor caret = comments->textCursor();
            caret.setPosition(10);
            comments->setTextCursor(caret);
            QTest::keyClicks(comments, "XY");
            QCOMPARE(comments->toPlainText(), typed.left(50));
            shown = comments->toPlainText();

            QVERIFY(update(form));
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }));
        QCOMPARE(p.prompter.allTexts(), QStringList{Success});
        QCOMPARE(p.column("Comments").toString(), shown);
    }

    void enterInCommentsMovesOn_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier);
    }
    // Enter in the comments moves on as Tab does, and the next field takes
    // what is typed next.
    void enterInCommentsMovesOn()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Page p;
        QVERIFY(p.openBatman([&](ComicForm& form) {
            auto* comments = field<QPlainTextEdit>(form, "UtxtComments");
            typeOver(comments, "signed");
            QTest::keyClick(comments, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QCOMPARE(comments->toPlainText(), QStringLiteral("signed"));
            QCOMPARE(focusName(), QStringLiteral("Text1"));
            QTest::keyClicks(QApplication::focusWidget(), "1");
            QVERIFY(update(form));
        }));
        QCOMPARE(p.prompter.allTexts(), QStringList{Success});
        QCOMPARE(p.column("Comments").toString(), QStringLiteral("signed"));
        QCOMPARE(p.column("Sale").toInt(), 1);
    }

    void escapeKeepsWhatWasTyped_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("title") << "UtxtTitle";
        QTest::newRow("publisher") << "UcdbPub";
        QTest::newRow("condition") << "UcdbCondition";
        QTest::newRow("comments") << "UtxtComments";
        QTest::newRow("Update button") << "UbtnUpdate";
    }
    // The form closes only through Update and Exit: Escape, pressed anywhere
    // in it, neither closes it nor throws away what was typed.
    void escapeKeepsWhatWasTyped()
    {
        QFETCH(QString, where);
        Page p;
        QVERIFY(p.openBatman([&](ComicForm& form) {
            typeOver(field(form, "UtxtTitle"), "Keyed");
            field(form, where)->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(form.isVisible());
            QCOMPARE(field<QLineEdit>(form, "UtxtTitle")->text(), QStringLiteral("Keyed"));
            QVERIFY(p.prompter.messages.isEmpty());
            QVERIFY(update(form));
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }));
        QCOMPARE(p.prompter.allTexts(), QStringList{Success});
        QCOMPARE(p.column("Title").toString(), QStringLiteral("Keyed"));
    }

    void refusedSaveFocusesTheRefusedField_data()
    {
        QTest::addColumn<QString>("typedInto");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("mint");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("message");
        QTest::newRow("for sale, no number")
            << "Text1"
            << "two" << false << "Text1"
            << "The # Of Copies For Sale ''two'' is not a whole number.";
        QTest::newRow("for sale, out of range")
            << "Text1"
            << "40000" << false << "Text1"
            << "The # Of Copies For Sale ''40000'' is out of range: it must lie between -32768 and "
               "32767.";
        QTest::newRow("autographs") << "UtxtAutographNo"
                                    << "ab" << false << "UtxtAutographNo"
                                    << "The # Of Autographed Copies ''ab'' is not a whole number.";
        // Typed in one field, refused in another: the focus goes to the one named.
        QTest::newRow("condition value of a Mint $9,000,000 issue")
            << "UmeNMValue"
            << "9000000" << true << "UmbxComicValue"
            << "The Condition Value ''$13,500,000.00'' is too long: it can hold at most 13 "
               "characters.";
    }
    // After a refused save the focus is on the field the message names, not
    // on the field last used, and nothing is written.
    void refusedSaveFocusesTheRefusedField()
    {
        QFETCH(QString, typedInto);
        QFETCH(QString, typed);
        QFETCH(bool, mint);
        QFETCH(QString, refused);
        QFETCH(QString, message);
        Page p;
        QVERIFY(p.openBatman([&](ComicForm& form) {
            if (mint) {
                field(form, "UcdbCondition")->setFocus(Qt::MouseFocusReason);
                QTest::keyClick(field(form, "UcdbCondition"), Qt::Key_Home);
            }
            typeOver(field(form, typedInto), typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            typeOver(field(form, "UtxtTitle"), "Keyed");
            QVERIFY(update(form));

            QCOMPARE(p.prompter.allTexts(), QStringList{message});
            QVERIFY(form.isVisible());
            QCOMPARE(focusName(), refused);
            QVERIFY(exitForm(form));
        }));
        QCOMPARE(p.column("Title").toString(), QStringLiteral("Dark"));
        QCOMPARE(p.column("CondID").toInt(), 3);
        QVERIFY(p.column("Sale").isNull());
    }

    void nameBoxesKeepTheirOwnColumns_data()
    {
        QTest::addColumn<bool>("misc");
        QTest::newRow("series issue") << false;
        QTest::newRow("miscellaneous issue, with its category") << true;
    }
    // Each name box of the form is stored in its own column, from its own
    // list, and shows its own name again when the issue is opened anew.
    void nameBoxesKeepTheirOwnColumns()
    {
        QFETCH(bool, misc);
        struct NameBox {
            const char* box;
            const char* column; // of the series table
            const char* table;  // the name list, its key and its name column
            const char* key;
            const char* name;
            QString typed;
        };
        QList<NameBox> boxes = {
            {"UcdbPub", "PubID", "Pub", "PubID", "Pub", "Nova Press"},
            {"UcdbLoc", "LocID", "Location", "LocID", "Location", "Shelf Nine"},
            {"UcbxCreator0", "ArtistID", "Artist", "ArtistID", "Artist", "Pia Lund"},
            {"UcbxCreator1", "InkID", "Inker", "InkID", "Inker", "Ike Moss"},
            {"UcbxCreator2", "WriterID", "Writer", "WriterID", "Writer", "Wren Hale"},
        };
        Page p;
        SeriesType type = SeriesType::Regular;
        QString series = QStringLiteral("Batman");
        if (misc) {
            type = SeriesType::Misc;
            series = QStringLiteral("Odds");
            p.seedIssue(type, series,
                        {{"SeriesNo", "1"},
                         {"PubID", p.acme},
                         {"CatID", p.keyOf("Catagory", "Posters")},
                         {"CondID", 1}});
            boxes.append({"UcdbCat", "CatID", "Catagory", "CatagoryID", "Catagory", "Prints"});
        }
        const QString table = SeriesTableName(type, SeriesTableState::WithIssues, series);

        QVERIFY(p.openIssue(type, series, [&](ComicForm& form) {
            for (const NameBox& b : boxes) {
                typeOver(field(form, b.box), b.typed);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
            QVERIFY(update(form));
        }));
        QCOMPARE(p.prompter.allTexts(), QStringList{Success});
        for (const NameBox& b : boxes) {
            const QString stored =
                p.value(QStringLiteral("SELECT n.%1 FROM %2 AS n JOIN %3 AS i ON n.%4 = i.%5")
                            .arg(quoteIdentifier(b.name), quoteIdentifier(b.table),
                                 quoteIdentifier(table), quoteIdentifier(b.key),
                                 quoteIdentifier(b.column)))
                    .toString();
            QVERIFY2(
                stored == b.typed,
                qPrintable(
                    QStringLiteral("%1 holds ''%2''").arg(QString::fromLatin1(b.column), stored)));
        }

        QStringList shown;
        QStringList typed;
        QVERIFY(p.openIssue(type, series, [&](ComicForm& form) {
            for (const NameBox& b : boxes) {
                const QString box = QString::fromLatin1(b.box);
                shown << box + ": " + field<QComboBox>(form, box)->currentText();
                typed << box + ": " + b.typed;
            }
            QVERIFY(exitForm(form));
        }));
        QCOMPARE(shown, typed);
    }

    // A cover chosen in the form is stored with Update, scaled down, and
    // shown again by the form and the page once the library is opened anew.
    void coverGivenWithUpdateIsShownAfterRestart()
    {
        QTemporaryDir dir;
        Page p;
        QVERIFY(p.openBatman([&](ComicForm& form) {
            QVERIFY(!showsCover(&form, "U"));
            QVERIFY(chooseCover(p, form, pictureFile(dir, 1500, 2250)));
            QVERIFY(showsCover(&form, "U"));
            QVERIFY(update(form));
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }));
        QCOMPARE(p.prompter.messages.last().text, Success);
        QCOMPARE(storedBatmanCover(p).size(), QSize(666, 1000));

        p.page.reset();
        p.session.library.close();
        QVERIFY(p.session.library.open(p.files.path()));
        p.page = std::make_unique<EditPage>(p.session);
        p.page->resize(900, 500);
        test::showActive(p.page.get());
        p.page->pageEntered();
        QVERIFY(p.page->showIssue(SeriesType::Regular, "Batman", p.rowid()));
        QVERIFY(showsCover(p.page.get(), "E"));
        QVERIFY(p.openBatman([&](ComicForm& form) {
            QVERIFY(showsCover(&form, "U"));
            QVERIFY(exitForm(form));
        }));
    }

    // Exit throws away a cover given or removed, like every other change;
    // Update writes a removal.
    void coverChangesFollowUpdateOrExit_data()
    {
        QTest::addColumn<bool>("storedBefore");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("pressUpdate");
        QTest::addColumn<bool>("storedAfter");
        QTest::newRow("new cover, Exit") << false << false << false << false;
        QTest::newRow("removed, Exit") << true << true << false << true;
        QTest::newRow("removed, Update") << true << true << true << false;
    }
    void coverChangesFollowUpdateOrExit()
    {
        QFETCH(bool, storedBefore);
        QFETCH(bool, remove);
        QFETCH(bool, pressUpdate);
        QFETCH(bool, storedAfter);
        QTemporaryDir dir;
        Page p;
        const QByteArray before = test::encodedPicture(test::drawnPicture(100, 150), "jpeg");
        if (storedBefore) {
            Transaction transaction(p.session.library);
            storeCover(p.session.library, "10Batman", p.rowid(), before);
            transaction.commit();
        }
        QVERIFY(p.openBatman([&](ComicForm& form) {
            QCOMPARE(showsCover(&form, "U"), storedBefore);
            if (remove) {
                field(form, "UtxtTitle")->setFocus(Qt::MouseFocusReason);
                QVERIFY(pressWithAlt(form, "UbtnRemoveCover", Qt::Key_M));
            } else {
                QVERIFY(chooseCover(p, form, pictureFile(dir, 200, 300)));
            }
            QCOMPARE(showsCover(&form, "U"), !remove);
            QVERIFY(pressUpdate ? update(form) : exitForm(form));
        }));
        QCOMPARE(p.rows(CoverTable), storedAfter ? 1 : 0);
        if (storedAfter)
            QCOMPARE(readCover(p.session.library, "10Batman", p.rowid()).value(), before);
    }

    // A picture that cannot be a cover is refused with its reason, shown
    // nowhere and written nowhere.
    void hostilePictureIsRefusedInTheForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        const QByteArray jpeg = test::encodedPicture(test::drawnPicture(400, 600), "jpeg");
        QTest::newRow("bomb") << "bomb.png" << test::pngBomb(30000, 30000)
                              << "at 30000 x 30000 pixels it is too large.";
        QTest::newRow("truncated JPEG")
            << "cut.jpg" << jpeg.left(jpeg.size() / 2) << "the file is damaged or cut short.";
        QTest::newRow("text named .jpg") << "notes.jpg" << QByteArray("only words\n")
                                         << "it is not a picture this program can read.";
    }
    void hostilePictureIsRefusedInTheForm()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(test::writeFile(path, bytes));
        Page p;
        QVERIFY(p.openBatman([&](ComicForm& form) {
            QVERIFY(chooseCover(p, form, path));
            QCOMPARE(p.prompter.messages.last().text,
                     "The picture ''" + name + "'' cannot be used as a cover: " + why);
            QVERIFY(!showsCover(&form, "U"));
            QVERIFY(update(form));
        }));
        QCOMPARE(p.rows(CoverTable), 0);
    }

    // A picture pasted into the focused cover area, or a file dropped on
    // it, is the cover Update stores.
    void pastedOrDroppedPictureIsTheCover_data()
    {
        QTest::addColumn<bool>("paste");
        QTest::newRow("paste") << true;
        QTest::newRow("drop") << false;
    }
    void pastedOrDroppedPictureIsTheCover()
    {
        QFETCH(bool, paste);
        QTemporaryDir dir;
        Page p;
        QVERIFY(p.openBatman([&](ComicForm& form) {
            auto* area = field<CoverArea>(form, "UfraCover");
            if (paste) {
                QApplication::clipboard()->setImage(test::drawnPicture(1200, 1800));
                // A click on the picture gives it the focus that Ctrl+V needs.
                QTest::mouseClick(area, Qt::LeftButton);
                QCOMPARE(QApplication::focusWidget(), area);
                QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
            } else {
                QMimeData data;
                data.setUrls({QUrl::fromLocalFile(pictureFile(dir, 1200, 1800))});
                const QPointF at = area->rect().center();
                QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton,
                                      Qt::NoModifier);
                QApplication::sendEvent(area, &enter);
                QVERIFY(enter.isAccepted());
                QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(area, &drop);
            }
            QVERIFY(showsCover(&form, "U"));
            QVERIFY(update(form));
        }));
        QCOMPARE(storedBatmanCover(p).size(), QSize(666, 1000));
    }

    // Update writes the issue and its cover together, or neither.
    void failedUpdateStoresNoCover()
    {
        QTemporaryDir dir;
        Page p;
        p.query("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.\"10Batman\" "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QVERIFY(p.openBatman([&](ComicForm& form) {
            QVERIFY(chooseCover(p, form, pictureFile(dir, 200, 300)));
            QVERIFY(update(form));
            QVERIFY(form.isVisible());
            QVERIFY(exitForm(form));
        }));
        QCOMPARE(p.rows(CoverTable), 0);
    }
};

IW_GUI_TEST_MAIN(TestComicForm)
#include "tst_comic_form.moc"

/*
 * Tests of SeriesTypeForm: each test builds a SharedState, hands it to the form by reference and
 * checks what the form writes into CurrentSeriesType. Opening the form resets that type to Regular
 * and checks the first option. Clicking an option stores its type at once. OK, by mouse, Return or
 * keypad Enter, hides the dialog as accepted. The static askSeriesType runs the form modally, so
 * its test acts on the dialog from a zero-delay timer that fires inside the modal loop.
 */
#include "data/shared_state.h"
#include "input/series_type_form.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

using namespace iw;

namespace
{

// A click on the option's round mark, where a user clicks it.
void choose(QWidget* form, int option)
{
    auto* button = form->findChild<QRadioButton*>(QStringLiteral("sType%1").arg(option));
    // The point six pixels from the left and halfway down falls on the round mark at the button's
    // left end rather than on its caption.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

} // namespace

class TestSeriesTypeForm : public QObject
{
    Q_OBJECT
private slots:
    void opensOnTheRegularSeries()
    {
        SharedState state;
        // Set to Trade first, so the check below shows that the constructor itself resets the type
        // to Regular.
        state.CurrentSeriesType = SeriesType::Trade;
        SeriesTypeForm form(state);
        QCOMPARE(form.windowTitle(), QStringLiteral("Series Identification"));
        QVERIFY(form.isModal());
        QVERIFY(form.findChild<QRadioButton*>("sType0")->isChecked());
        QCOMPARE(state.CurrentSeriesType, SeriesType::Regular);
        const QStringList captions = {"Series Issue", "Annual", "Trade", "Misc"};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(form.findChild<QRadioButton*>(QStringLiteral("sType%1").arg(i))->text(),
                     captions.at(i));
        QCOMPARE(form.findChild<QPushButton*>("TypeExit")->text(), QStringLiteral("OK"));
        QVERIFY(!form.findChildren<QLabel*>().isEmpty());
        QCOMPARE(form.findChildren<QLabel*>().first()->text(),
                 QStringLiteral("Identify what type of Comic Book if is."));
    }

    void eachOptionSetsTheType_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("type");
        QTest::newRow("annual") << 1 << 2;
        QTest::newRow("trade") << 2 << 3;
        QTest::newRow("misc") << 3 << 4;
        // Option n stores type n + 1; for example, option 2 (Trade) gives 3.
        QTest::newRow("back to series issue") << 0 << 1;
    }
    void eachOptionSetsTheType()
    {
        QFETCH(int, option);
        QFETCH(int, type);
        SharedState state;
        SeriesTypeForm form(state);
        form.show();
        // Option 0 is already checked when the form opens, so clicking it alone would change
        // nothing; choosing Misc first makes the click a real switch back to the series issue.
        if (option == 0)
            choose(&form, 3);
        choose(&form, option);
        QCOMPARE(state.CurrentSeriesType, SeriesType(type));
        QTest::mouseClick(form.findChild<QPushButton*>("TypeExit"), Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }

    // Enter on the focused OK button presses it, the key on the keypad too.
    void enterPressesOK_data()
    {
        QTest::addColumn<bool>("keypad");
        QTest::newRow("Return") << false;
        QTest::newRow("keypad Enter") << true;
    }
    void enterPressesOK()
    {
        QFETCH(bool, keypad);
        SharedState state;
        SeriesTypeForm form(state);
        form.show();
        // Key clicks reach the focused button only in the active window, so the test waits until
        // the window system has activated the form.
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        choose(&form, 3);
        auto* ok = form.findChild<QPushButton*>("TypeExit");
        ok->setFocus(Qt::TabFocusReason);
        QVERIFY(ok->hasFocus());
        QTest::keyClick(ok, keypad ? Qt::Key_Enter : Qt::Key_Return,
                        keypad ? Qt::KeypadModifier : Qt::NoModifier);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(state.CurrentSeriesType, SeriesType::Misc);
    }

    // The question waits for its answer and is centred on the screen.
    void askWaitsForOK()
    {
        SharedState state;
        QPoint centre;
        QPoint screenCentre;
        // askSeriesType blocks in its own modal loop, so the choice is made from a zero-delay
        // timer that runs inside that loop and finds the form as the active modal widget; the
        // captured positions are read after it returns.
        QTimer::singleShot(0, this, [&] {
            auto* form = qobject_cast<SeriesTypeForm*>(QApplication::activeModalWidget());
            QVERIFY(form);
            centre = form->frameGeometry().center();
            screenCentre = form->screen()->availableGeometry().center();
            choose(form, 2);
            QTest::mouseClick(form->findChild<QPushButton*>("TypeExit"), Qt::LeftButton);
        });
        QCOMPARE(SeriesTypeForm::askSeriesType(state), SeriesType::Trade);
        QCOMPARE(state.CurrentSeriesType, SeriesType::Trade);
        // Allows two pixels in total, across both axes, for rounding when a window of odd size is
        // centred.
        QVERIFY((centre - screenCentre).manhattanLength() <= 2);
    }
};

QTEST_MAIN(TestSeriesTypeForm)
#include "tst_series_type_form.moc"

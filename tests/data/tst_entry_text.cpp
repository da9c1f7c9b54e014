/*
 * Table-driven tests of two text helpers that need no widgets. moneyShownText turns typed money
 * into the shown dollar form, and storedDate turns the text of a date field into its stored
 * digits.
 */
#include "data/entry_text.h"

#include <QtTest>

using namespace iw;

// The texts money and date fields show and store, apart from any widget.
class TestEntryText : public QObject
{
    Q_OBJECT

private slots:
    void moneyShownText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("cents added") << "12.5"
                                     << "$12.50";
        QTest::newRow("whole") << "4"
                               << "$4.00";
        QTest::newRow("grouped") << "1234.5"
                                 << "$1,234.50";
        // Groups of three are separated by commas counted from the decimal point, as in
        // $1,234,567.00.
        QTest::newRow("millions") << "1234567"
                                  << "$1,234,567.00";
        // Whole parts of exactly three or six digits take no leading comma.
        QTest::newRow("three digits") << "100"
                                      << "$100.00";
        QTest::newRow("six digits") << "100000"
                                    << "$100,000.00";
        QTest::newRow("nine digits") << "123456789"
                                     << "$123,456,789.00";
        QTest::newRow("three digits negative") << "-999.5"
                                               << "-$999.50";
        QTest::newRow("six digits shown again") << "$123,456.78"
                                                << "$123,456.78";
        // The largest money value is written out in full, with no exponent form.
        QTest::newRow("largest money") << "9999999.99"
                                       << "$9,999,999.99";
        // Text already in the shown form comes back unchanged, so formatting twice is harmless.
        QTest::newRow("already shown") << "$1,234.50"
                                       << "$1,234.50";
        // The half cent rounds up: 8.755 is shown as $8.76.
        QTest::newRow("rounded to cents") << "8.755"
                                          << "$8.76";
        QTest::newRow("below a dollar") << ".3"
                                        << "$0.30";
        QTest::newRow("negative") << "-3"
                                  << "-$3.00";
        QTest::newRow("computed value") << "0.3"
                                        << "$0.30";
        // Text that holds no amount, whether empty, a bare dollar sign or letters, is returned
        // exactly as typed.
        QTest::newRow("empty stays empty") << ""
                                           << "";
        QTest::newRow("bare dollar kept") << "$"
                                          << "$";
        QTest::newRow("no amount kept") << "abc"
                                        << "abc";
    }
    void moneyShownText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(iw::moneyShownText(typed), shown);
    }

    void dateCompletion_data()
    {
        QTest::addColumn<QString>("fieldText");
        QTest::addColumn<QString>("stored");
        QTest::newRow("four digits") << "09/97"
                                     << "0997";
        // Whether or not the slash is there, three digits get one leading zero to make four: 99/7
        // and 997 both become 0997.
        QTest::newRow("three digits get a leading 0") << "99/7"
                                                      << "0997";
        QTest::newRow("three digits as typed") << "997"
                                               << "0997";
        // The mask left empty reads as no date at all, not as zeros.
        QTest::newRow("empty mask") << "/"
                                    << "";
        // Two digits are stored as they are, with no padding.
        QTest::newRow("two digits left alone") << "12/"
                                               << "12";
    }
    void dateCompletion()
    {
        QFETCH(QString, fieldText);
        QFETCH(QString, stored);
        QCOMPARE(storedDate(fieldText), stored);
    }
};

QTEST_GUILESS_MAIN(TestEntryText)
#include "tst_entry_text.moc"

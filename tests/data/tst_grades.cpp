/*
 * Table-driven tests of the condition grades: the grade table and its names, parseMoney,
 * ConditionValue, and the lookups between names and codes. ConditionValue reads a Near Mint amount
 * with parseMoney and scales it by the multiplier of a grade code. It returns plain number text,
 * or an empty string when the amount or the code cannot be read. The names in gradeNames are in
 * code order, from Mint at 0 to Poor at 6.
 */
#include "data/grades.h"
#include "data/shared_state.h"

#include <QtTest>

using namespace iw;

class TestGrades : public QObject
{
    Q_OBJECT
private slots:
    void conditionValue_data()
    {
        QTest::addColumn<QString>("nearMint");
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<QString>("expected");
        // The rows give each grade's ratio to Near Mint. For example, $12.50 at Very Fine gives
        // 8.75, which is 0.7 of the amount, and 10 at Mint gives 15, which is 1.5 times it.
        QTest::newRow("money text, Very Fine") << "$12.50" << QVariant(2) << "8.75";
        QTest::newRow("plain number, Mint") << "10" << QVariant(0) << "15";
        QTest::newRow("Poor is a tenth") << "$3.00" << QVariant(6) << "0.3";
        QTest::newRow("Near Mint keeps it") << "$4" << QVariant(1) << "4";
        // The result has no dollar sign and no trailing zeros: 12.50 comes back as 12.5.
        QTest::newRow("no dollar, whole") << "12.50" << QVariant(1) << "12.5";
        QTest::newRow("zero") << "$0.00" << QVariant(3) << "0";
        QTest::newRow("Fine is a quarter") << "$10.00" << QVariant(5) << "2.5";
        QTest::newRow("Good below Very Good") << "$10.00" << QVariant(4) << "4";
        QTest::newRow("Very Good is a half") << "$10.00" << QVariant(3) << "5";
        QTest::newRow("grouping") << "$1,234.50" << QVariant(1) << "1234.5";
        // A code held as the text "3", as a grid cell holds it, is read as the number 3: $8.00 ×
        // 0.5 gives 4.
        QTest::newRow("grid cell code as text") << "$8.00" << QVariant(QStringLiteral("3")) << "4";
        // An amount parseMoney rejects, or a code outside 0–6 or not a number, gives an empty
        // result instead of a value.
        QTest::newRow("bare dollar") << "$" << QVariant(1) << "";
        QTest::newRow("code 7") << "$5.00" << QVariant(7) << "";
        QTest::newRow("code -1") << "$5.00" << QVariant(-1) << "";
        QTest::newRow("code not a number") << "$5.00" << QVariant(QStringLiteral("x")) << "";
        QTest::newRow("not a number") << "abc" << QVariant(1) << "";
        QTest::newRow("bad grouping") << "12,50" << QVariant(1) << "";
        QTest::newRow("empty") << "" << QVariant(1) << "";
        // A tiny result is written as plain decimals, 0.00001, with no exponent.
        QTest::newRow("tiny amount stays plain") << "$0.0001" << QVariant(6) << "0.00001";
        // Amounts are valued to their last cent, not rounded to a few digits.
        QTest::newRow("seven digits at Near Mint") << "$12,345.67" << QVariant(1) << "12345.67";
        // $12,345.67 × 1.5 is 18518.505; all three decimals are kept, with no rounding to cents.
        QTest::newRow("seven digits at Mint") << "$12,345.67" << QVariant(0) << "18518.505";
        QTest::newRow("nine digits at Near Mint") << "$1,234,567.89" << QVariant(1) << "1234567.89";
        // $9,999,999.99 × 0.7 is 6999999.993, still exact at the top of the money range.
        QTest::newRow("largest money at Very Fine")
            << "$9,999,999.99" << QVariant(2) << "6999999.993";
        QTest::newRow("key issue at Mint") << "$12,500.00" << QVariant(0) << "18750";
    }
    void conditionValue()
    {
        QFETCH(QString, nearMint);
        QFETCH(QVariant, code);
        QFETCH(QString, expected);
        QCOMPARE(ConditionValue(nearMint, code), expected);
    }

    // The plain shapes are read on a quick path; every shape must read as
    // the general pattern reads it, to the last bit of the number.
    void moneyText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected"); // null: not an amount
        QTest::newRow("dollars and cents") << "$12.50" << QVariant(12.5);
        QTest::newRow("whole") << "4" << QVariant(4.0);
        QTest::newRow("leading zeros") << "007.10" << QVariant(7.1);
        // A point may come last or first, but not alone ("$." is refused below).
        QTest::newRow("point last") << "$1." << QVariant(1.0);
        QTest::newRow("cents only") << "$.99" << QVariant(0.99);
        QTest::newRow("not exact in binary") << "0.1" << QVariant(0.1);
        QTest::newRow("longest plain") << "0.1234567890123457" << QVariant(0.1234567890123457);
        QTest::newRow("long fraction") << "$0.123456789012345678" << QVariant(0.123456789012345678);
        QTest::newRow("grouped") << "$1,234.50" << QVariant(1234.5);
        // Spaces around the text and a sign after the dollar sign are accepted.
        QTest::newRow("spaces and sign") << " $ -3.25 " << QVariant(-3.25);
        QTest::newRow("two points") << "1.2.3" << QVariant();
        QTest::newRow("two dollars") << "$$1" << QVariant();
        QTest::newRow("point alone") << "$." << QVariant();
        QTest::newRow("dollar alone") << "$" << QVariant();
        QTest::newRow("letters") << "12a" << QVariant();
        // Exponent notation and non-ASCII digit characters are refused, though a general number
        // parser might accept them.
        QTest::newRow("exponent") << "1e5" << QVariant();
        QTest::newRow("other digits") << QString::fromUtf8("\uFF11\uFF12") << QVariant();
    }
    void moneyText()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        const std::optional<double> read = parseMoney(text);
        // A null expected value means parseMoney must return no value at all.
        QCOMPARE(read.has_value(), !expected.isNull());
        if (read)
            QVERIFY2(*read == expected.toDouble(), qPrintable(QString::number(*read, 'g', 17)));
    }

    void multipliersFallWithCode()
    {
        const auto& grades = gradeTable();
        // Each grade's multiplier is strictly lower than the one before, so a higher code is
        // always worth less.
        for (size_t i = 1; i < grades.size(); ++i)
            QVERIFY(grades[i].multiplier < grades[i - 1].multiplier);
        QCOMPARE(gradeNames(), QStringList({"Mint", "Near Mint", "Very Fine", "Very Good", "Good",
                                            "Fine", "Poor"}));
    }

    void readConditionTakesOnlyExactNames()
    {
        SharedState state;
        ReadCondition(state, QStringLiteral("Poor"));
        QCOMPARE(int(state.CurrentCondID), 6);
        // Wrong case, doubled spaces and empty text are all ignored, leaving the code at 6 from
        // the exact "Poor".
        ReadCondition(state, QStringLiteral("poor"));
        ReadCondition(state, QStringLiteral("Very  Fine"));
        ReadCondition(state, QString());
        QCOMPARE(int(state.CurrentCondID), 6);
        ReadCondition(state, QStringLiteral("Mint"));
        QCOMPARE(int(state.CurrentCondID), 0);
    }

    void gridReadsCodeAsName()
    {
        QCOMPARE(gradeNameOfCode(5), QStringLiteral("Fine"));
        // A code given as text is read the same as a number; code 7 and a null value give an empty
        // name.
        QCOMPARE(gradeNameOfCode(QStringLiteral("0")), QStringLiteral("Mint"));
        QCOMPARE(gradeNameOfCode(7), QString());
        QCOMPARE(gradeNameOfCode(QVariant()), QString());
    }
};

QTEST_GUILESS_MAIN(TestGrades)
#include "tst_grades.moc"

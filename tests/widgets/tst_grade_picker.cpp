/*
 * Checks that FillConditionList leaves Near Mint selected through the combo box's own change
 * signal, so the condition id follows as it would after a user's choice.
 */
#include "data/grades.h"
#include "data/shared_state.h"
#include "widgets/grade_picker.h"

#include <QComboBox>
#include <QtTest>

using namespace iw;

class TestGradePicker : public QObject
{
    Q_OBJECT
private slots:
    void fillConditionListSelectsNearMintAsAUserWould()
    {
        SharedState state;
        QComboBox picker;
        QObject::connect(&picker, &QComboBox::currentTextChanged,
                         [&](const QString& text) { ReadCondition(state, text); });
        picker.addItem(QStringLiteral("left over"));
        // Set to 6 first, so the 1 read afterwards can only come from the selection the fill
        // makes.
        state.CurrentCondID = 6;
        FillConditionList(&picker);
        QCOMPARE(picker.count(), 7);
        QCOMPARE(picker.currentText(), QStringLiteral("Near Mint"));
        QCOMPARE(int(state.CurrentCondID), 1);
        // Filling again still counts as a selection.
        ReadCondition(state, QStringLiteral("Poor"));
        FillConditionList(&picker);
        QCOMPARE(int(state.CurrentCondID), 1);
    }
};

QTEST_MAIN(TestGradePicker)
#include "tst_grade_picker.moc"

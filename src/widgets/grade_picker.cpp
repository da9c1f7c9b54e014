#include "widgets/grade_picker.h"

#include "data/grades.h"

#include <QComboBox>

namespace iw
{

void FillConditionList(QComboBox* picker)
{
    picker->clear();
    picker->addItems(gradeNames());
    // clear() left the index at -1, so this is a change and its signals fire.
    picker->setCurrentIndex(1);
}

} // namespace iw
